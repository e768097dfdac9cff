/*
 * Tests the engine settings helpers against a settings file chosen per test with setSettingsFile,
 * inside a temporary folder. Stored Left and Top values are written with writeSettings, and
 * restoreWindowGeometry must then place a window only where that position lies on a screen.
 * writeSettings and readSetting must refuse a path that is a fifo, a folder or inside a missing
 * folder, leaving it as found. storeSettings must warn through the dialog interceptor only once,
 * however many stores fail. POSIX mkfifo limits the file to systems that have it.
 */
#include "report_engine/enginesettings.h"
#include "utilities/dialogseam.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <sys/stat.h>

using namespace report;

class TestEngineSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so no later test keeps a path into a temporary folder that
    // has already been removed.
    void cleanup() { setSettingsFile({}); }

    // A position from the file is used only when its title bar lies on a screen; values at the
    // ends of the integer range are no position at all (and must not overflow).
    void storedPositionOnlyOnAScreen_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("used");
        QTest::newRow("on the screen") << "100"
                                       << "80" << true;
        // 2147483647 is the largest int, so adding any size to it would overflow int arithmetic;
        // the position must still be refused.
        QTest::newRow("largest left and top") << "2147483647"
                                              << "2147483647" << false;
        // 27 below the largest int, so adding any width or height over 27 would already pass it.
        QTest::newRow("left just below the largest") << "2147483620"
                                                     << "80" << false;
        QTest::newRow("top just below the largest") << "100"
                                                    << "2147483630" << false;
        // One above the smallest int, so subtracting anything more than 1 from it would overflow
        // int arithmetic.
        QTest::newRow("smallest but one") << "-2147483647"
                                          << "-2147483647" << false;
        // Fits an int easily but lies far right of any screen, so it is refused by position alone.
        QTest::newRow("far right of every screen") << "100000"
                                                   << "80" << false;
    }
    void storedPositionOnlyOnAScreen()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(bool, used);
        QTemporaryDir dir;
        setSettingsFile(dir.filePath("FRKonfig.ini"));
        // Each row writes its own Left and Top strings under the Okno group, including values no
        // screen could hold.
        QVERIFY(writeSettings("Okno", {{"Left", left}, {"Top", top}}));
        QWidget window;
        restoreWindowGeometry(window, "Okno", 0.5, QSize(100, 100));
        // WA_Moved is set only once a position has been given to the window, so its absence shows
        // the stored one was passed over.
        QCOMPARE(window.testAttribute(Qt::WA_Moved), used);
        if (used)
            QCOMPARE(window.pos(), QPoint(left.toInt(), top.toInt()));
    }

    // What the settings reader refuses to read it does not replace, and the caller hears so.
    void refusedFileIsNotWrittenAndSaysSo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("fifo") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing folder") << "missing folder" << false;
    }
    void refusedFileIsNotWrittenAndSaysSo()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QString path = dir.filePath("FRKonfig.ini");
        // Each kind puts something other than a missing regular file at the path: a fifo, a
        // folder, or a path inside a folder that does not exist.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "missing folder")
            path = dir.filePath("chybi/FRKonfig.ini");
        setSettingsFile(path);
        QCOMPARE(writeSettings("Okno", {{"Width", "640"}}), written);
        // For a refused path readSetting returns empty as well, so nothing was written anywhere it
        // reads.
        QCOMPARE(readSetting("Okno", "Width"), written ? QString("640") : QString());
        // The fifo is still there and was not replaced by a regular file.
        if (kind == "fifo")
            QVERIFY(!QFileInfo(path).isFile() && QFileInfo::exists(path));
        if (kind == "folder")
            QVERIFY(QFileInfo(path).isDir());
        // Lists the files in the temporary folder, hidden ones included, so no temporary or backup
        // file may be left beside the path; only the written ini itself may appear.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 written ? QStringList {"FRKonfig.ini"} : QStringList {});
    }

    // The windows' settings that cannot be written are said in Czech, naming the file, with the
    // system's words in the details; once per run, not at every window closed.
    void windowSettingsNotWrittenSaidOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("chybi/FRKonfig.ini");
        setSettingsFile(path);
        QList<DialogRequest> shown;
        // Each dialog is recorded and answered with DialogAnswer {1, {}} instead of being shown;
        // the interceptor is cleared before the checks, since a failing check returns at once and
        // would leave it holding a reference to the local list.
        setDialogInterceptor([&](const DialogRequest &r) {
            shown << r;
            return DialogAnswer {1, {}};
        });
        storeSettings("Okno", {{"Width", "640"}});
        // The second failing store must not warn again.
        storeSettings("Okno", {{"Width", "800"}});
        setDialogInterceptor({});
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QString("warning"));
        QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(shown[0].text));
        QVERIFY(!shown[0].expandedText.isEmpty());
    }
};

QTEST_MAIN(TestEngineSettings)
#include "tst_enginesettings.moc"
