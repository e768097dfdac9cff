/*
 * Qt Test suite that drives the program's main window Thlavni through an AppFixture, which starts
 * the window, creates register files and settings files in its own folder, and records each dialog
 * request in app.dialogs.seen instead of showing it. Answers for dialogs are queued with
 * app.dialogs.answer before the command that asks, in the order the dialogs will come. Each test
 * checks the window's labels, action states, settings file and the recorded requests. The helpers
 * at the top read labels and actions, inspect file system nodes with lstat and pick warning
 * requests. Data-driven tests pair a _data slot, which adds the rows, with the slot of the same
 * name, which fetches them.
 */
#include "apptestfixture.h"

#include "data_controls/datagrid.h"
#include "data_controls/datanavigator.h"
#include "dataset/memtable.h"
#include "record_store/sqlite_db.h"
#include "utilities/application.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <limits>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Precondition: a QLabel with this object name must be a child of w, because the result of
// findChild is used without a check.
QString text(Thlavni *w, const char *label)
{
    return w->findChild<QLabel *>(QLatin1String(label))->text();
}

// Looks the action up through the window's Akce by object name, so the name must match an action
// the window registers there.
bool enabled(Thlavni *w, const char *action)
{
    return w->Akce(QLatin1String(action))->isEnabled();
}

// Gives an empty array both for an empty file and for one that cannot be opened, so comparisons
// treat a missing file like an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A symbolic link to a character device that never ends. As root it points to a device node of
// the test's own, so a save that wrongly replaced the link's target could not harm /dev/zero;
// others cannot replace /dev/zero.
bool linkToEndlessDevice(const QString &link, const QString &directory)
{
    const QString node = directory + QStringLiteral("/zero-device");
    // mknod succeeds only with the privilege to create device nodes; without it ownNode is false
    // and the link points at /dev/zero itself.
    const bool ownNode
        = ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    // QFile::link does not replace an existing name, so the caller must pass a name that does not
    // exist yet.
    return QFile::link(ownNode ? node : QStringLiteral("/dev/zero"), link);
}

// What stands under the name itself (a symbolic link is not followed).
QString nodeKind(const QString &fileName)
{
    // lstat rather than stat, so a symbolic link is reported as a link and its target is never
    // opened.
    struct stat st = {};
    // Any lstat failure is reported as "missing", not only a name that does not exist.
    if (::lstat(QFile::encodeName(fileName).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("directory");
    // The checks run FIFO, directory, then link; anything else falls through to the size text, so
    // a regular file of 10 bytes gives "file of 10 bytes".
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFileInfo(fileName).symLinkTarget();
    return QStringLiteral("file of %1 bytes").arg(st.st_size);
}

// Keeps only requests whose icon string is "warning", in the order they were seen.
QList<DialogRequest> warnings(const AppFixture &app)
{
    QList<DialogRequest> out;
    for (const DialogRequest &r : app.dialogs.seen) {
        if (r.icon == QLatin1String("warning"))
            out << r;
    }
    return out;
}

// Extreme coordinates for the position tests, where adding the window size would overflow int.
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// Actions that need an open register: verifyNoFileState requires every one disabled,
// newFileThroughTheDialog every one enabled.
const char *const fileActions[]
    = {"Akce_ZavritSouborDB", "Akce_ExportSpotrebice", "Akce_Smazat_spotr",
       "Akce_Editace_mer",    "Akce_Report3",          "Akce_Statistika"};

// The state after start, after closing a register and after a failed open. A failing QVERIFY here
// returns only from this helper, so the calling test goes on after the failure is recorded.
void verifyNoFileState(Thlavni *w)
{
    QCOMPARE(w->windowTitle(), QString("Lumeta"));
    QVERIFY(!w->DBModel);
    QVERIFY(enabled(w, "Akce_NovySouborDB"));
    QVERIFY(enabled(w, "Akce_OtevritSouborDB"));
    QVERIFY(w->HMenu_Historie->menuAction()->isEnabled());
    for (const char *a : fileActions)
        QVERIFY2(!enabled(w, a), a);
    QVERIFY(!w->DBGrid_Spotrebice->isEnabled());
}

} // namespace

// Each private slot is one test; QTest::qExec runs them in declaration order, and every test
// builds its own AppFixture, so no state passes between them.
class TstHlavni : public QObject
{
    Q_OBJECT
private slots:
    // Two copies on one register: a write that must wait for the other copy's lock shows the
    // wait cursor while it waits; it is gone once the event loop runs again (with the message),
    // and a write that need not wait shows none.
    void writeWaitingForTheFileShowsTheWaitCursor()
    {
        AppFixture app;
        Thlavni *w = app.start();
        const QString file = app.newRegister();
        w->OtevritDatabazi(file);
        // Lets any cursor left over from opening be cleared, so the checks below see only the
        // cursor of the waiting write.
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());

        record_store::Connection other;
        other.open(file);
        // The other connection now holds the write lock, so this copy's DeleteRecord has to wait
        // and ends in a DatabaseError.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QVERIFY_THROWS_EXCEPTION(record_store::DatabaseError,
                                 w->DBModel->DeleteRecord(QStringLiteral("spotrebice"), 1));
        // The cursor is still set right after the exception; it goes away only once the event loop
        // runs.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());

        other.exec(QStringLiteral("ROLLBACK"));
        // With the lock released the write need not wait; the empty register has no appliance with
        // id 1, so the call reports false and no cursor appears.
        QVERIFY(!w->DBModel->DeleteRecord(QStringLiteral("spotrebice"), 1));
        QVERIFY(!QApplication::overrideCursor());
    }

    void startsWithDefaultsAndNoFile()
    {
        AppFixture app;
        Thlavni *w = app.start();
        // Without a settings file the window takes the default position of 150, 70.
        QCOMPARE(w->pos(), QPoint(150, 70));
        QCOMPARE(w->NastavProgramu.Jazyk, QString("Czech"));
        QCOMPARE(w->NastavProgramu.VychoziTypUkonu, QString("Revize"));
        QCOMPARE(w->NastavProgramu.VychoziDatum, 0);
        verifyNoFileState(w);
        QVERIFY(enabled(w, "Akce_Lhuta"));
        QVERIFY(enabled(w, "Akce_OProgramu"));
        QVERIFY(!enabled(w, "Akce_RazeniZrusit"));
        QCOMPARE(text(w, "La_SpotrebPocitadlo"), QString());
        // A clean start with the localization in place raises no dialog at all.
        QVERIFY(app.dialogs.seen.isEmpty());
        // Every history item exists, hidden while its slot is empty.
        for (int i = 1; i <= 20; ++i) {
            auto *item = w->findChild<QAction *>(QStringLiteral("Menu_Hist%1").arg(i));
            QVERIFY(item);
            QVERIFY(!item->isVisible());
        }
        // The context menu actions are looked up by name only to prove they exist.
        QVERIFY(w->findChild<QAction *>("HMenu_Zrusit_FiltrRazeni"));
        QVERIFY(w->findChild<QAction *>("Hmenu_Smazat_mer"));
    }

    void startupWarnings_data()
    {
        // Passed to the AppFixture constructor; the row names show that false leaves the fixture
        // without the localization folder.
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        // Without the folder the warning has no expanded text.
        QTest::newRow("no folder")
            << false << QByteArray()
            << "Není nalezen adresář s texty pro jazykovou lokalizaci programu. Nedostatek "
               "napravíte správnou instalací produktu."
            << "";
        // The folder exists, but the settings ask for a language whose file is absent, so the
        // expanded text names that file.
        QTest::newRow("no file for the language")
            << true << QByteArray("[Nastaveni]\nJazyk=Slovak\n")
            << "Není nalezen soubor s texty pro jazykovou lokalizaci programu. Nedostatek "
               "napravíte správnou instalací produktu."
            << "Soubor má název \"Slovak.xml\" a musí být umístěný v podadresáři \"Lokalizace\".";
    }
    void startupWarnings()
    {
        QFETCH(bool, folder);
        QFETCH(QByteArray, ini);
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        AppFixture app(folder);
        app.writeIni(ini);
        app.start();
        // Exactly one dialog: the component check stops at its first problem.
        QCOMPARE(app.dialogs.seen.size(), 1);
        const DialogRequest &r = app.dialogs.seen.first();
        QCOMPARE(r.caption, QString("Kontrola součástí programu"));
        QCOMPARE(r.title, QString("Upozornění"));
        QCOMPARE(r.text, text);
        QCOMPARE(r.expandedText, expanded);
    }

    void badSettingsFallBackToDefaults()
    {
        AppFixture app;
        // The file starts with a UTF-8 BOM, uses CRLF, has a non-numeric Zleva, a line of control
        // bytes and a VychoziDatum of "1x"; each bad key falls back on its own.
        app.writeIni("\xEF\xBB\xBF[Formular]\r\nZleva=abc\r\nZhora=45\r\n\x01\x02garbage\r\n"
                     "[Nastaveni]\r\nVychoziDatum=1x\r\nPosledniSoubor=0\r\n"
                     "[Uzivatel]\r\nNazev= Elektro, s.r.o. \r\n");
        Thlavni *w = app.start();
        // Zleva "abc" falls back to 150 while the valid Zhora 45 is kept, giving 150, 45.
        QCOMPARE(w->pos(), QPoint(150, 45));
        QCOMPARE(w->NastavProgramu.VychoziDatum, 0);
        // The company name is stored with spaces around it and read back trimmed.
        QCOMPARE(w->Uzivatel.Nazev, QString("Elektro, s.r.o."));
    }

    void windowPositionRoundTrip()
    {
        AppFixture app;
        {
            Thlavni *w = app.start();
            w->move(333, 222);
            w->close();
        }
        QVERIFY(app.readIni().contains("Zleva=333"));
        // Destroying the window makes the second start read the settings file again.
        app.window.reset();
        QCOMPARE(app.start()->pos(), QPoint(333, 222));
    }

    // The offscreen platform has one 800 x 800 screen; the window is 850 x 600.
    void storedPositionMustLeaveTheTitleBarReachable_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<QPoint>("expected");
        // Any position that would leave too little of the title bar on the screen is replaced by
        // this default.
        const QPoint fallback(150, 70);
        QTest::newRow("normal") << 333 << 222 << QPoint(333, 222);
        QTest::newRow("top left corner") << 0 << 0 << QPoint(0, 0);
        // At -700 the 850-wide window still shows its right 150 pixels, enough to keep; at -780
        // only 70 remain and the row below falls back.
        QTest::newRow("partly off to the left") << -700 << 100 << QPoint(-700, 100);
        QTest::newRow("partly off to the right") << 650 << 500 << QPoint(650, 500);
        // A bar 10 pixels above the top is kept, one 40 above is not.
        QTest::newRow("bar partly above the top") << 100 << -10 << QPoint(100, -10);
        // Here x plus the width would overflow int; the expected fallback shows the check must not
        // wrap around.
        QTest::newRow("largest int") << IntMax << IntMax << fallback;
        QTest::newRow("largest int, left only") << IntMax << 70 << fallback;
        QTest::newRow("smallest int") << IntMin << IntMin << fallback;
        QTest::newRow("far off") << -50000 << 90000 << fallback;
        QTest::newRow("right of the screen") << 5000 << 100 << fallback;
        QTest::newRow("bar above the top") << 100 << -40 << fallback;
        // At 790 the bar starts 10 pixels above the bottom of the 800-high screen, which is too
        // little to keep.
        QTest::newRow("bar below the bottom") << 100 << 790 << fallback;
        QTest::newRow("too little of the bar on the left") << -780 << 100 << fallback;
    }
    void storedPositionMustLeaveTheTitleBarReachable()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(QPoint, expected);
        // Guards the assumptions of the rows: a single offscreen screen of 800 x 800.
        QCOMPARE(QGuiApplication::screens().size(), 1);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
        AppFixture app;
        app.writeIni(
            QStringLiteral("[Formular]\nZleva=%1\nZhora=%2\n").arg(left).arg(top).toUtf8());
        Thlavni *w = app.start();
        QCOMPARE(w->pos(), expected);
        // The stored position never changes the size; the window stays 850 x 600.
        QCOMPARE(w->size(), QSize(850, 600));
        QVERIFY(app.dialogs.seen.isEmpty());
    }

    // Tests PolohaOkna directly with given screen rectangles, so several screens can be tried
    // without a platform that has them.
    void windowFrameOnScreens_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        const QPoint defaultPosition(150, 70);
        const QSize defaultSize(850, 600);
        // A tall screen on the left of the primary one.
        const QList<QRect> two {QRect(-1920, 0, 1920, 1080), QRect(0, 0, 1280, 1024)};
        const QList<QRect> one {QRect(0, 0, 1920, 1080)};
        QTest::newRow("on the left screen")
            << QPoint(-1500, 100) << defaultSize << two << QRect(QPoint(-1500, 100), defaultSize);
        QTest::newRow("low on the taller screen")
            << QPoint(-1000, 1050) << defaultSize << two << QRect(QPoint(-1000, 1050), defaultSize);
        // The primary screen is 1024 high, so y 1050 lies below it and outside the left screen's x
        // range; the default position is used.
        QTest::newRow("below the shorter screen")
            << QPoint(100, 1050) << defaultSize << two << QRect(defaultPosition, defaultSize);
        // The title bar crosses both screens; the part on each together keeps the stored position.
        QTest::newRow("bar split between the screens")
            << QPoint(-400, 10) << defaultSize << two << QRect(QPoint(-400, 10), defaultSize);
        QTest::newRow("right edge beyond int") << QPoint(IntMax - 500, 100) << defaultSize << one
                                               << QRect(defaultPosition, defaultSize);
        QTest::newRow("bottom edge beyond int") << QPoint(100, IntMax - 10) << defaultSize << one
                                                << QRect(defaultPosition, defaultSize);
        // A size of zero or with a negative side is replaced by the default size while the
        // position stays.
        QTest::newRow("zero size")
            << QPoint(100, 100) << QSize(0, 0) << one << QRect(QPoint(100, 100), defaultSize);
        QTest::newRow("negative size")
            << QPoint(100, 100) << QSize(-850, 600) << one << QRect(QPoint(100, 100), defaultSize);
        // 5000 is wider than the 1920 screen, so the default size is used; the position 0, 0 still
        // fits.
        QTest::newRow("larger than the screens")
            << QPoint(0, 0) << QSize(5000, 900) << one << QRect(QPoint(0, 0), defaultSize);
        // The two screens together are 3200 wide, so a 3000-wide frame starting at the left one is
        // kept as stored.
        QTest::newRow("larger than one screen, not than both")
            << QPoint(-1920, 0) << QSize(3000, 900) << two << QRect(-1920, 0, 3000, 900);
        // The default frame is kept even when it does not fit the only screen.
        QTest::newRow("default larger than the screen")
            << QPoint(150, 70) << defaultSize << QList<QRect> {QRect(0, 0, 800, 600)}
            << QRect(QPoint(150, 70), defaultSize);
        // The IntMax size is dropped for the default size, and the position 100, 100 then still
        // stands.
        QTest::newRow("huge size moves a position that fitted only with it")
            << QPoint(100, 100) << QSize(IntMax, IntMax) << one
            << QRect(QPoint(100, 100), defaultSize);
        // With an empty screen list nothing can be checked, so the stored position is kept as it
        // is.
        QTest::newRow("no screen known") << QPoint(5000, 5000) << defaultSize << QList<QRect>()
                                         << QRect(QPoint(5000, 5000), defaultSize);
    }
    void windowFrameOnScreens()
    {
        QFETCH(QPoint, stored);
        QFETCH(QSize, size);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        // Arguments: stored position, stored size, default position, default size and the screen
        // rectangles.
        QCOMPARE(PolohaOkna(stored, size, QPoint(150, 70), QSize(850, 600), screens), expected);
    }

    void settingsFileThatIsNoFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo"
                              << "není obyčejným souborem";
        QTest::newRow("directory") << "directory"
                                   << "není obyčejným souborem";
        QTest::newRow("link to a device") << "device"
                                          << "není obyčejným souborem";
        // Twice the 1 MiB limit named in the reason.
        QTest::newRow("2 MiB") << "large"
                               << "je větší než 1 MiB";
    }
    // Opening a FIFO for reading would wait for ever: a regression hangs here until ctest's
    // timeout ends the run.
    void settingsFileThatIsNoFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        AppFixture app;
        const QString iniName = app.path("Lumeta.ini");
        QByteArray bytes;
        if (kind == "fifo") {
            // 0600 keeps the FIFO to the user running the test.
            QCOMPARE(::mkfifo(QFile::encodeName(iniName).constData(), 0600), 0);
        } else if (kind == "directory") {
            // A directory stands under the settings file's name.
            QVERIFY(QDir().mkpath(iniName));
        } else if (kind == "device") {
            QVERIFY(linkToEndlessDevice(iniName, app.dir.path()));
        } else {
            // Read, it would change the language and the position.
            bytes = "[Nastaveni]\nJazyk=Slovak\n[Formular]\nZleva=333\n;";
            // The padding makes the whole file exactly 2 MiB: a header of N bytes, then 2097152 −
            // N − 1 'x' bytes and a final newline.
            bytes += QByteArray(2 * 1024 * 1024 - bytes.size() - 1, 'x') + '\n';
            app.writeIni(bytes);
        }
        // What stands under the name before start, compared at the end to show the program left it
        // as it was.
        const QString before = nodeKind(iniName);
        const QString file = app.newRegister();

        Thlavni *w = app.start();
        // One warning only, even though the later saves would otherwise try to write the file
        // again.
        QCOMPARE(warnings(app).size(), 1);
        const DialogRequest warning = warnings(app).first();
        QCOMPARE(warning.caption, QString("Lumeta"));
        QCOMPARE(warning.title, QString("Upozornění"));
        QCOMPARE(warning.text,
                 "Soubor nastavení \"" + w->IniFileName() + "\" nebyl načten, protože " + reason
                     + ". Program použije výchozí nastavení a soubor nepřepíše.");
        // Defaults are used, so the language and position in the large file are not applied.
        QCOMPARE(w->NastavProgramu.Jazyk, QString("Czech"));
        QCOMPARE(w->pos(), QPoint(150, 70));

        // Opening a register would save the history, closing the window the position.
        w->OtevritDatabazi(file);
        // The history still changes in memory; only the file is not written.
        QCOMPARE(w->HistorieSouboru[0], file);
        w->move(210, 120);
        w->close();
        QVERIFY(!w->DBModel);
        QCOMPARE(warnings(app).size(), 1);
        // No save attempt ends in an error dialog.
        QVERIFY(!app.dialogs.find(DialogRequest::Kind::Error));
        QCOMPARE(nodeKind(iniName), before);
        // Only the large file has known bytes; for the other kinds bytes stays empty and the node
        // kind check is enough.
        if (!bytes.isEmpty())
            QCOMPARE(fileBytes(iniName), bytes);
    }

    void konecWithAFileOpen()
    {
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        // Shown first, so the check that Akce_Konec hides the window is meaningful.
        w->show();
        w->OtevritDatabazi(file);
        app.addAppliance("Vrtačka");
        w->move(210, 120);
        w->Akce(QStringLiteral("Akce_Konec"))->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(!w->DBModel);
        // Quitting through the command saves the position as closing does.
        QVERIFY(app.readIni().contains("Zleva=210"));
        // The file is closed: another program may write to it at once.
        record_store::Connection other;
        other.open(file);
        other.exec("INSERT INTO nastaveni (Klic, Hodnota) VALUES ('Nazev', 'X')");
    }

    void newFileThroughTheDialog()
    {
        AppFixture app;
        Thlavni *w = app.start();
        const QString file = app.path("tarvimo.sqlite");
        // The first queued answer, with the file name, serves the save dialog.
        app.dialogs.answer(1, file);
        w->Akce(QStringLiteral("Akce_NovySouborDB"))->trigger();

        const DialogRequest *save = app.dialogs.find(DialogRequest::Kind::SaveFile);
        QVERIFY(save);
        QCOMPARE(save->caption, QString("Založení souboru"));
        QCOMPARE(save->defaultText, QString("tarvimo"));
        QCOMPARE(save->defaultSuffix, QString("sqlite"));
        // The dialog itself does not confirm overwriting; the program asks on its own, as
        // newFileOverExisting checks.
        QVERIFY(!save->confirmOverwrite);

        QVERIFY(w->DBModel);
        QCOMPARE(w->windowTitle(), QString("Lumeta (tarvimo.sqlite)"));
        QCOMPARE(text(w, "La_SpotrebPocitadlo"), QString("0 z 0"));
        QCOMPARE(text(w, "La_MereniPocitadlo"), QString("0 z 0"));
        QCOMPARE(text(w, "La_MereniStav"), QString("  ne"));
        QVERIFY(!enabled(w, "Akce_NovySouborDB"));
        // The history menu is disabled while a register is open.
        QVERIFY(!w->HMenu_Historie->menuAction()->isEnabled());
        for (const char *a : fileActions)
            QVERIFY2(enabled(w, a), a);
        // Nothing has been sorted or filtered yet, so there is nothing to cancel.
        QVERIFY(!enabled(w, "Akce_RazeniFiltrZrusit"));
        QCOMPARE(w->HistorieSouboru[0], file);
        // The history is written to the settings file at once, not only on exit.
        QVERIFY(app.readIni().contains("Hist1=" + file.toUtf8()));
        QVERIFY(w->DBModel->GetStatistics().contains("QV-2026-08-10"));
    }

    void newFileOverExisting_data()
    {
        // Dialog result codes; the row names tell which of them keeps the file and which replaces
        // it.
        QTest::addColumn<int>("answer");
        QTest::newRow("no keeps the file") << 7;
        QTest::newRow("closed keeps the file") << 2;
        QTest::newRow("yes replaces it") << 6;
    }
    void newFileOverExisting()
    {
        QFETCH(int, answer);
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        app.addAppliance("Stará vrtačka");
        // Closing first, so the question about the existing file is about a file no longer in use.
        w->ZavritDatabazi();
        const QByteArray before = fileBytes(file);

        app.dialogs.answer(1, file);
        // The second queued answer serves the question whether to delete the existing file.
        app.dialogs.answer(answer);
        w->Akce(QStringLiteral("Akce_NovySouborDB"))->trigger();
        const DialogRequest &q = app.dialogs.seen.last();
        QCOMPARE(q.caption, QString("Nový soubor"));
        QCOMPARE(q.title, QString("Pozor, soubor již existuje"));
        QCOMPARE(q.text, QString("Chcete tento soubor smazat?"));
        if (answer == 6) {
            QVERIFY(w->DBModel);
            // The replaced register is new, so the appliance it held is gone.
            QCOMPARE(w->MemSpotrebice->recordCount(), 0);
        } else {
            QVERIFY(!w->DBModel);
            // Any answer but the replacing one leaves the file byte for byte as it was and opens
            // nothing.
            QCOMPARE(fileBytes(file), before);
        }
    }

    void createFailureIsReported()
    {
        AppFixture app;
        Thlavni *w = app.start();
        // The folder does not exist, so creating the register must fail.
        app.dialogs.answer(1, app.path("missing-folder/x.sqlite"));
        w->Akce(QStringLiteral("Akce_NovySouborDB"))->trigger();
        QCOMPARE(app.dialogs.seen.last().title, QString("Nový soubor"));
        // The reason, naming the file; SQLite's words only behind the details.
        const QString text = app.dialogs.seen.last().text;
        // A fixed first line, a blank line, then the path with native separators; the test accepts
        // more text after it.
        QVERIFY2(text.startsWith("Soubor databáze se nepodařilo založit!\n\nSoubor \""
                                 + QDir::toNativeSeparators(app.path("missing-folder/x.sqlite"))
                                 + "\" nelze otevřít."),
                 qPrintable(text));
        // SQLite's own message is kept out of the main text and shown only as expanded text.
        QCOMPARE(app.dialogs.seen.last().expandedText, QString("unable to open database file"));
        verifyNoFileState(w);
    }

    void savedRowsSurviveReopening()
    {
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        // Quotes, a backslash and diacritics check that the name is stored and read back
        // unchanged.
        const qint32 a = app.addAppliance("Vrtačka \"Bosch\" 'X' \\ žluťoučký");
        // A positive id shows the row was written to the register.
        QVERIFY(a > 0);
        QCOMPARE(w->MemSpotrebice->state(), dataset::TableState::Browse);
        app.addAppliance("Pila");
        QCOMPARE(text(w, "La_SpotrebPocitadlo"), QString("2 z 2"));
        // Makes the first appliance current, so the measurement below belongs to it.
        w->MemSpotrebice->first();
        app.addMeasurement("2024-03-05", 1);
        QCOMPARE(w->DatumPosledniho, QDate(2024, 3, 5));
        // The status label pairs the date of the latest measurement with a result text; with 0
        // instead of 1, deleteCommands shows a different one.
        QCOMPARE(text(w, "La_MereniStav"), QString("2024-03-05  VYHOVUJE"));
        QCOMPARE(text(w, "La_MereniPocitadlo"), QString("1 z 1"));

        w->ZavritDatabazi();
        verifyNoFileState(w);
        QCOMPARE(text(w, "La_SpotrebPocitadlo"), QString("0 z 0"));
        QCOMPARE(text(w, "La_MereniStav"), QString());

        w->OtevritDatabazi(file);
        QCOMPARE(w->MemSpotrebice->recordCount(), 2);
        // After opening, the last appliance is current, and it has no measurements.
        QCOMPARE(text(w, "La_SpotrebPocitadlo"), QString("2 z 2")); // the last row is current
        QCOMPARE(text(w, "La_MereniPocitadlo"), QString("0 z 0"));
        w->MemSpotrebice->first();
        QCOMPARE(w->MemSpotrebice->asString("Nazev"),
                 QString("Vrtačka \"Bosch\" 'X' \\ žluťoučký"));
        // Moving to the first appliance loads its one measurement and moves the counter to 1 of 2.
        QCOMPARE(text(w, "La_MereniPocitadlo"), QString("1 z 1"));
        QCOMPARE(text(w, "La_SpotrebPocitadlo"), QString("1 z 2"));
    }

    void updateKeepsRow()
    {
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        app.addAppliance("Fén");
        w->MemSpotrebice->edit();
        // A decimal comma is accepted: "12,5" is stored as 12.5 and shown with two decimals.
        w->MemSpotrebice->setValue("JmenProud", "12,5");
        w->ZapsatSpotrebic();
        QCOMPARE(w->MemSpotrebice->state(), dataset::TableState::Browse);
        QCOMPARE(w->MemSpotrebice->asFloat("JmenProud"), 12.5);
        QCOMPARE(w->MemSpotrebice->displayTextAt(0, w->MemSpotrebice->fieldIndex("JmenProud")),
                 QString("12,50"));
    }

    // Another copy of the program on the same file changes or deletes the row first.
    void saveAndDeleteAfterAnotherProgram_data()
    {
        QTest::addColumn<bool>("otherDeletes");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("save, the row was changed") << false << false;
        QTest::newRow("save, the row was deleted") << true << false;
        QTest::newRow("delete, the row was changed") << false << true;
        QTest::newRow("delete, the row was deleted") << true << true;
    }
    void saveAndDeleteAfterAnotherProgram()
    {
        QFETCH(bool, otherDeletes);
        QFETCH(bool, deleting);
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        const qint32 id = app.addAppliance("Fén");
        // A write of this copy ends its reading, so the other copy may commit.
        w->DBModel->SetSetting("Osoba", "Jan");
        {
            // The inner block closes the other model before this copy goes on.
            TDBModel other;
            other.OpenDatabase(file);
            if (otherDeletes) {
                QVERIFY(other.DeleteRecord("spotrebice", id));
            } else {
                TSQLInfoMap change;
                change.Add("Typ", {QString("HD 2000"), dataset::FieldType::String, false});
                QVERIFY(other.UpdateRecord("spotrebice", id, change));
            }
        }
        // The number of dialogs so far, so each branch can count exactly the messages it causes.
        const qsizetype messages = app.dialogs.seen.size();
        // Reads the register through a separate model and gives the first row as Nazev|Typ, or
        // "(none)" if no row is left.
        auto stored = [&] {
            TDBModel reader;
            reader.OpenDatabase(file);
            dataset::MemTable table;
            reader.LoadAppliances(table);
            return table.recordCount() ? table.asString("Nazev") + "|" + table.asString("Typ")
                                       : QString("(none)");
        };

        if (deleting) {
            // 6 answers the delete question with yes, as in newFileOverExisting's rows.
            app.dialogs.answer(6);
            w->Akce(QStringLiteral("Akce_Smazat_spotr"))->trigger();
            // After the question nothing more is said; a row already gone stays in the list.
            QCOMPARE(app.dialogs.seen.size(), messages + 1);
            // A row the other program already deleted stays in this copy's list (1 row); a changed
            // one is removed (0 rows).
            QCOMPARE(w->MemSpotrebice->recordCount(), otherDeletes ? 1 : 0);
            QCOMPARE(stored(), QString("(none)"));
            return;
        }
        w->MemSpotrebice->edit();
        w->MemSpotrebice->setValue("Nazev", "Nový název");
        w->ZapsatSpotrebic();
        // Saving the edit raises exactly one message.
        QCOMPARE(app.dialogs.seen.size(), messages + 1);
        const DialogRequest &shown = app.dialogs.seen.last();
        QCOMPARE(shown.title, QString("Pozor"));
        if (otherDeletes) {
            // Nothing to save into: the edit is cancelled and the old values show again.
            QCOMPARE(shown.text, QString("Záznam se nepodařilo uložit."));
            QCOMPARE(w->MemSpotrebice->state(), dataset::TableState::Browse);
            QCOMPARE(w->MemSpotrebice->asString("Nazev"), QString("Fén"));
            QCOMPARE(stored(), QString("(none)"));
        } else {
            // The other program's change is not overwritten; the user's edit stays.
            QVERIFY(shown.text.contains("mezitím změnil nebo smazal jiný program"));
            QVERIFY(shown.text.contains("zavřete soubor a znovu ho otevřete"));
            QCOMPARE(w->MemSpotrebice->state(), dataset::TableState::Edit);
            QCOMPARE(w->MemSpotrebice->asString("Nazev"), QString("Nový název"));
            QCOMPARE(stored(), QString("Fén|HD 2000"));
        }
    }

    void saveLeavesUntouchedFieldsAsStored()
    {
        AppFixture app;
        const QString file = app.newRegister();
        {
            record_store::Connection c;
            c.open(file);
            // Values of types the columns do not expect: text in numeric columns, a floating sum
            // and a CRLF inside the note.
            c.exec("INSERT INTO spotrebice (Nazev, RokVyroby, JmenProud, DelkaSitPrivodu, "
                   "Poznamka) VALUES ('Vrtačka', 'není číslo', 'abc', 0.1 + 0.2, "
                   "'a' || char(13, 10) || 'b')");
        }
        // typeof and hex show any change in storage class or bytes, not only in the value shown.
        const QString probe
            = "SELECT typeof(RokVyroby) || hex(RokVyroby) || typeof(JmenProud) || "
              "hex(JmenProud) || hex(DelkaSitPrivodu) || hex(Nazev) FROM spotrebice";
        auto stored = [&](const QString &sql) {
            record_store::Connection c;
            c.open(file);
            record_store::Statement st = c.prepare(sql);
            // First column of the first row, or an empty string when the query gives no row.
            return st.step() ? st.columnText(0) : QString();
        };
        const QString before = stored(probe);
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        w->MemSpotrebice->edit();
        w->MemSpotrebice->setValue("Poznamka", "jen poznámka");
        w->ZapsatSpotrebic();
        QCOMPARE(w->MemSpotrebice->state(), dataset::TableState::Browse);
        // Saving only the note leaves every other probed column exactly as it was stored.
        QCOMPARE(stored(probe), before);
        QCOMPARE(stored("SELECT Poznamka FROM spotrebice"), QString("jen poznámka"));
    }

    void constraintErrorKeepsTheUsersRow()
    {
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        app.addAppliance("Fén");
        dataset::MemTable *m = w->MemMereni;
        m->append();
        m->setValue("Spotrebic_id", w->MemSpotrebice->asInteger("Id"));
        m->setValue("TypUkonu", "Revize");
        m->setValue("Prohlidka", 2);
        // The register rejects a Prohlidka of 2, and the error comes out of ZapsatMereni as a
        // DatabaseError.
        QVERIFY_THROWS_EXCEPTION(record_store::DatabaseError, w->ZapsatMereni());
        // After the failure the row stays in Insert with the user's value, so it can be corrected
        // and saved.
        QCOMPARE(m->state(), dataset::TableState::Insert);
        QCOMPARE(m->asInteger("Prohlidka"), 2);
        m->setValue("Prohlidka", 1);
        w->ZapsatMereni();
        QCOMPARE(m->state(), dataset::TableState::Browse);
        QVERIFY(m->asInteger("Id") > 0);
    }

    void openingANonRegisterShowsTheErrorAndLeavesNoFileOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // after the quoted file name
        QTest::addColumn<QString>("details");
        // Shared text after the quoted file name for files that are not registers.
        const QString notARegister = " není soubor revize tohoto programu. Vyberte jiný soubor.";
        QTest::newRow("text file") << "text" << notARegister << "file is not a database";
        // An empty file opens as a database without tables, so the details list all three missing
        // tables.
        QTest::newRow("empty file") << "empty" << notARegister
                                    << "Chybí tabulky: spotrebice, "
                                       "mereni, nastaveni.";
        QTest::newRow("another program's database")
            << "foreign" << notARegister << "Chybí tabulky: spotrebice, mereni, nastaveni.";
        QTest::newRow("truncated register") << "truncated"
                                            << " je poškozený. Obnovte ho ze zálohy."
                                            << "database disk image is malformed";
        QTest::newRow("register locked by another program")
            << "locked"
            << " právě používá jiný program. Zavřete ho tam a zkuste to znovu."
            << "database is locked";
    }
    void openingANonRegisterShowsTheErrorAndLeavesNoFileOpen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, details);
        AppFixture app;
        const QString file = app.path("fake.sqlite");
        // Declared outside the branches so the exclusive lock lasts until the test ends.
        record_store::Connection locker;
        if (kind == "locked") {
            // A valid register copied and locked exclusively, so only the lock makes opening fail.
            QFile::copy(app.newRegister("full.sqlite"), file);
            locker.open(file);
            locker.exec("BEGIN EXCLUSIVE");
        } else if (kind == "foreign") {
            record_store::Connection c;
            c.open(file);
            c.exec("CREATE TABLE other (a INTEGER)");
            c.close();
        } else if (kind == "truncated") {
            const QString full = app.newRegister("full.sqlite");
            QByteArray bytes = fileBytes(full);
            // Half of a valid register, so the damage is found inside the file.
            bytes.truncate(bytes.size() / 2);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kind == "text" ? "this is no database\n" : "");
        }
        // The bytes before opening, to show the failed open did not change the file.
        const QByteArray content = fileBytes(file);
        Thlavni *w = app.start();
        w->show();
        // The window must be exposed, or the key click below may not reach it.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        app.dialogs.answer(1, file);
        // Through the shortcut, so the error takes the program's own way to the user.
        QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
        const DialogRequest *error = app.dialogs.find(DialogRequest::Kind::Error);
        QVERIFY(error);
        QCOMPARE(error->text,
                 "Soubor \"" + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) + "\""
                     + message);
        QCOMPARE(error->expandedText, details);
        verifyNoFileState(w);
        // The failed file is not put into the history; its first slot keeps the value "none".
        QCOMPARE(w->HistorieSouboru[0], QString("none"));
        QCOMPARE(fileBytes(file), content);

        // The command works again at once.
        const QString good = app.newRegister();
        app.dialogs.answer(1, good);
        QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(w->DBModel);
    }

    void historyMenuOpensAndReorders()
    {
        AppFixture app;
        Thlavni *w = app.start();
        QStringList files;
        // Each open moves its file to the front of the history, so after the loop r0 is in the
        // fourth slot.
        for (int i = 0; i < 4; ++i) {
            files << app.newRegister(QStringLiteral("r%1.sqlite").arg(i));
            w->OtevritDatabazi(files.last());
            w->ZavritDatabazi();
        }
        QCOMPARE(w->HistorieSouboru[3], files[0]);
        const QByteArray iniBefore = app.readIni();
        w->findChild<QAction *>("Menu_Hist1")->trigger(); // already first: nothing to write
        QCOMPARE(app.readIni(), iniBefore);
        w->ZavritDatabazi();
        // The fourth slot holds r0; opening it moves r0 to the front and r3 to second place.
        w->findChild<QAction *>("Menu_Hist4")->trigger();
        QCOMPARE(w->HistorieSouboru[0], files[0]);
        QCOMPARE(w->HistorieSouboru[1], files[3]);
        QVERIFY(app.readIni() != iniBefore);
        w->ZavritDatabazi();

        QFile::remove(files[1]);
        // Menu items count from 1: the history is now r0, r3, r2, r1, so r1 at index 3 is
        // Menu_Hist4.
        const int slot
            = int(std::find(w->HistorieSouboru.begin(), w->HistorieSouboru.end(), files[1])
                  - w->HistorieSouboru.begin())
            + 1;
        w->findChild<QAction *>(QStringLiteral("Menu_Hist%1").arg(slot))->trigger();
        QCOMPARE(app.dialogs.seen.last().title, QString("Upozornění"));
        QCOMPARE(app.dialogs.seen.last().text,
                 QString("Soubor \"%1\" neexistuje nebo je poškozený.").arg(files[1]));
        // A missing file from the history opens nothing.
        QVERIFY(!w->DBModel);
    }

    void lastFileAtStartup_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("present") << true;
        QTest::newRow("empty history") << false;
    }
    void lastFileAtStartup()
    {
        QFETCH(bool, exists);
        AppFixture app;
        const QString file = app.newRegister();
        // The settings set PosledniSoubor and Hist1; start opens Hist1 when it names a register,
        // and shows an error naming "none" when it does not.
        app.writeIni("[Nastaveni]\nPosledniSoubor=1\n[Historie]\nHist1="
                     + (exists ? file.toUtf8() : QByteArray("none")) + "\n");
        Thlavni *w = app.start();
        if (exists) {
            QVERIFY(w->DBModel);
            QCOMPARE(w->HistorieSouboru[0], file);
        } else {
            QVERIFY(!w->DBModel);
            QCOMPARE(app.dialogs.seen.last().text,
                     QString("Nelze otevřít soubor \"none\", protože nebyl nalezen."));
        }
    }

    void deleteCommands()
    {
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        // Taken before opening, so the same action object is triggered throughout.
        QAction *smazatSpotr = w->Akce(QStringLiteral("Akce_Smazat_spotr"));
        w->OtevritDatabazi(file);

        // Without any appliance the delete only reports that no row is selected.
        smazatSpotr->trigger();
        QCOMPARE(app.dialogs.seen.last().title, QString("Smazat spotř."));
        QCOMPARE(app.dialogs.seen.last().text, QString("Není vybraný záznam."));

        app.addAppliance("A");
        app.addAppliance("B");
        app.addMeasurement("2023-01-01", 0);
        QCOMPARE(text(w, "La_MereniStav"), QString("2023-01-01  ne"));

        w->Akce(QStringLiteral("Akce_Smazat_mer"))->trigger(); // the default answer is No
        const DialogRequest &q = app.dialogs.seen.last();
        QCOMPARE(q.caption, QString("Smazat rev. /zk."));
        QCOMPARE(q.title, QString("Varování"));
        QCOMPARE(q.text, QString("Opravdu chcete odstranit tento záznam?"));
        QCOMPARE(w->MemMereni->recordCount(), 1);

        // Deleting the appliance takes its measurements with it; the neighbour becomes current.
        app.dialogs.answer(6);
        smazatSpotr->trigger();
        // The current appliance B is deleted with its measurement, and A becomes current.
        QCOMPARE(w->MemSpotrebice->recordCount(), 1);
        QCOMPARE(w->MemSpotrebice->asString("Nazev"), QString("A"));
        w->ZavritDatabazi();
        w->OtevritDatabazi(file);
        QCOMPARE(w->MemSpotrebice->recordCount(), 1);
        // A separate model reads all measurements, showing B's measurement was deleted in the
        // register, not only in the list.
        TDBModel check;
        check.OpenDatabase(file);
        dataset::MemTable all;
        check.LoadMeasurements(all);
        QCOMPARE(all.recordCount(), 0);

        // A new row not yet saved is no row to delete.
        w->MemSpotrebice->append();
        smazatSpotr->trigger();
        QCOMPARE(app.dialogs.seen.last().text, QString("Není vybraný záznam."));
    }

    // A row being edited stays where it is until it is saved or cancelled: the main window's
    // navigators and the appliance grid do not move away from it.
    void noMoveAwayFromARowBeingEdited()
    {
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        app.addAppliance("A");
        app.addAppliance("B");
        w->MemSpotrebice->edit();
        w->MemSpotrebice->setValue("Nazev", "Změněno");
        // The click is ignored while the row is being edited: the state stays Edit and the row
        // stays the second one.
        QTest::mouseClick(w->DBNav_Spotreb->findChild<QToolButton *>("First"), Qt::LeftButton);
        QCOMPARE(w->MemSpotrebice->state(), dataset::TableState::Edit);
        QCOMPARE(w->MemSpotrebice->recNo(), 2);
        w->MemSpotrebice->cancel();

        // A measurement row being added blocks moving the appliance list too, by navigator and by
        // grid key alike.
        w->MemMereni->append();
        w->MemMereni->setValue("Datum", "2024-01-01");
        QTest::mouseClick(w->DBNav_Spotreb->findChild<QToolButton *>("First"), Qt::LeftButton);
        QTest::keyClick(w->DBGrid_Spotrebice, Qt::Key_Up);
        QCOMPARE(w->MemSpotrebice->recNo(), 2);
        QCOMPARE(w->MemMereni->state(), dataset::TableState::Insert);
        QCOMPARE(w->MemMereni->asString("Datum"), QString("2024-01-01"));
    }

    // Commands that move through or reload the appliance list wait for a row being edited.
    void commandsWaitForARowBeingEdited_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *a :
             {"Akce_Hledat", "Akce_HledatDalsi", "Akce_HledatPredchozi", "Akce_OtevritKartu",
              "Akce_RazeniFiltr", "Akce_RazeniZrusit", "Akce_FiltrZrusit", "Akce_RazeniFiltrZrusit",
              "Akce_ExportSpotrebice"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }
    void commandsWaitForARowBeingEdited()
    {
        QFETCH(QString, action);
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        app.addAppliance("A");
        app.addAppliance("B");
        w->MemSpotrebice->edit();
        w->MemSpotrebice->setValue("Nazev", "Změněno");
        app.dialogs.seen.clear();
        // Enabled by force, so the handler runs even for commands that are disabled in this state.
        w->Akce(action)->setEnabled(true);
        w->Akce(action)->trigger();
        // The command shows one message and does nothing else; the edited row keeps its state and
        // value.
        QCOMPARE(app.dialogs.seen.size(), 1);
        QCOMPARE(app.dialogs.seen.first().title, QString("Záznam je rozpracovaný"));
        QCOMPARE(w->MemSpotrebice->state(), dataset::TableState::Edit);
        QCOMPARE(w->MemSpotrebice->asString("Nazev"), QString("Změněno"));
    }

    void deleteWithNoTableOpen()
    {
        AppFixture app;
        Thlavni *w = app.start();
        // Called directly, since the action is disabled without a register.
        w->Akce_Smazat_merExecute();
        QCOMPARE(app.dialogs.seen.last().title, QString("Smazat rev. /zk."));
        QCOMPARE(app.dialogs.seen.last().text, QString("Tabulka měření není aktivní."));
    }

    void gridHelpers()
    {
        AppFixture app;
        Thlavni *w = app.start();
        // Gives the field names of grid columns from 1 to 11 joined with CRLF; a range of 3 to 3
        // gives one name, and 5 to 4 gives an empty string.
        const QString names = w->SeznamPoliMrizky(w->DBGrid_Spotrebice, 1, 11);
        QCOMPARE(names.split("\r\n").size(), 11);
        QVERIFY(names.startsWith("Nazev\r\nTyp\r\n"));
        QVERIFY(names.endsWith("HmotnaOdpoved\r\nRokVyroby"));
        QCOMPARE(w->SeznamPoliMrizky(w->DBGrid_Spotrebice, 3, 3), QString("Vyrobce"));
        QCOMPARE(w->SeznamPoliMrizky(w->DBGrid_Spotrebice, 5, 4), QString());
        QCOMPARE(w->DBGrid_Mereni->columnCount(), 18);
        // An empty text for the Inactive state, so the label shows nothing then.
        QCOMPARE(Thlavni::TextStavu(dataset::TableState::Insert), QString("[Vkládání]"));
        QCOMPARE(Thlavni::TextStavu(dataset::TableState::Inactive), QString());
    }

    void displayFormatsAfterOpen()
    {
        AppFixture app;
        const QString file = app.newRegister();
        Thlavni *w = app.start();
        w->OtevritDatabazi(file);
        dataset::MemTable *t = w->MemSpotrebice;
        t->append();
        t->setValue("Nazev", "X");
        // Whole numbers are shown with two decimals, one decimal and four padded digits, as the
        // checks below show.
        t->setValue("JmenProud", 16);
        t->setValue("DelkaSitPrivodu", 3);
        t->setValue("RokVyroby", 7);
        w->ZapsatSpotrebic();
        QCOMPARE(t->displayTextAt(0, t->fieldIndex("JmenProud")), QString("16,00"));
        QCOMPARE(t->displayTextAt(0, t->fieldIndex("DelkaSitPrivodu")), QString("3,0"));
        QCOMPARE(t->displayTextAt(0, t->fieldIndex("RokVyroby")), QString("0007"));
        // A new appliance row empties the measurement grid.
        t->append();
        // A new row not yet saved has no position of its own, so the counter reads 0 of 1.
        QCOMPARE(text(w, "La_SpotrebPocitadlo"), QString("0 z 1"));
        QCOMPARE(w->MemMereni->recordCount(), 0);
        // The measurement table is emptied but keeps its fields.
        QVERIFY(w->MemMereni->fieldIndex("Datum") >= 0);
    }
};

// The program's own application object, so errors escaping a command reach its handler.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TstHlavni test;
    // qExec returns 0 when every test passes and otherwise a count of failures, which becomes the
    // exit code.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hlavni.moc"
