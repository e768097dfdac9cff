/*
 * Checks how the report engine loads its translation table from Linguist-style XML files and how
 * report::tr looks texts up in it. Small helpers build such files in memory and write them to a
 * temporary folder. Before each row, load reads a file that maps "Close", so every row also shows
 * whether a failed load keeps the earlier table. Other tests cover paths that are not regular
 * files, an oversized file, and the shipped language files, whose coverage is measured by
 * comparing every visible preview text before and after loading. cleanup clears the table after
 * each test, so no translation carries over.
 */
#include "report_engine/previewwindow.h"
#include "report_engine/translations.h"
#include "sampledocs.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

using namespace report;

namespace {

// Every generated file starts with this declaration; the "another root element" row puts it in
// front of a different root on its own.
const QByteArray header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Wraps messages in a TS root with a single PreviewWindow context; an empty doctype leaves the
// file with no document type, and the DTD rows pass their own declaration.
QByteArray ts(const QByteArray &messages, const QByteArray &doctype = "<!DOCTYPE TS>\n")
{
    return header + doctype + "<TS version=\"2.1\" language=\"cs_CZ\">\n<context>\n"
        + "<name>PreviewWindow</name>\n" + messages + "</context>\n</TS>\n";
}

// An empty type omits the attribute; type "obsolete", for example, yields <translation
// type="obsolete">.
QByteArray message(const QByteArray &source, const QByteArray &translation,
                   const QByteArray &type = {})
{
    return "<message><source>" + source + "</source><translation"
        + (type.isEmpty() ? QByteArray() : " type=\"" + type + "\"") + ">" + translation
        + "</translation></message>\n";
}

// A failed open or a short write stops the whole run with qFatal, since every later check would
// otherwise read a file that is not what the row meant.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString shippedFile(const QString &language)
{
    // The data folder need not exist, so the path is cleaned rather than resolved.
    return QDir::cleanPath(
        QStringLiteral(TEST_DATA_DIR "/../../../resources/Lokalizace/%1.xml").arg(language));
}

// Every text the preview window shows in its controls (numbers alone left out).
QStringList previewTexts()
{
    sample::Producer producer(2);
    PreviewWindow window(producer);
    // The window is built anew on each call, so its texts reflect whatever table is loaded at that
    // moment; shipped calls this before and after loading.
    QStringList texts {
        window.windowTitle(), window.findChild<QLabel *>(QStringLiteral("PageCount"))->text(),
        window.findChild<QLineEdit *>(QStringLiteral("FindText"))->placeholderText()};
    for (const QToolButton *button : window.findChildren<QToolButton *>()) {
        // Only the window's own buttons; Qt's toolbar and line edit bring nameless ones.
        if (!button->objectName().isEmpty()
            && !button->objectName().startsWith(QLatin1String("qt_")))
            texts << button->text() << button->toolTip();
    }
    const QComboBox *zoom = window.findChild<QComboBox *>(QStringLiteral("Zoom"));
    texts << zoom->toolTip();
    for (int i = 0; i < zoom->count(); ++i) {
        // Each entry is judged by its first character alone, so an entry that starts with a digit
        // is dropped whatever follows.
        if (!zoom->itemText(i).front().isDigit())
            texts << zoom->itemText(i);
    }
    return texts;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void load_data();
    void load();
    void missingFile();
    void tooLarge();
    void shipped_data();
    void shipped();
};

void TestTranslations::cleanup()
{
    // Runs after every test function and every data row, so each load row starts from an empty
    // table and the shipped rows do not inherit each other's language.
    clearTranslations();
}

void TestTranslations::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("nextPage"); // what "Next page" becomes

    const QByteArray next = message("Next page", "Další strana");
    QTest::newRow("Linguist file") << ts(next) << true << "Další strana";
    QTest::newRow("without a document type") << ts(next, {}) << true << "Další strana";
    QTest::newRow("unfinished but translated")
        << ts(message("Next page", "Další strana", "unfinished")) << true << "Další strana";
    QTest::newRow("obsolete translation")
        << ts(message("Next page", "Stará", "obsolete")) << true << "Next page";
    QTest::newRow("empty translation") << ts(message("Next page", "")) << true << "Next page";
    // Shows only that entities such as &quot; are read well enough for the file to load; "Next
    // page" is not in this file, so it stays in English.
    QTest::newRow("escaped characters")
        << ts(message("&quot;%1&quot; was not found.", "Text „%1“ nebyl nalezen.")) << true
        << "Next page";
    // This row and the next three expect any DTD with declarations, an external reference, or a
    // reference to an undeclared entity to make the whole load fail, even where the entity would
    // expand to a valid translation.
    QTest::newRow("internal DTD with an entity")
        << ts(message("Next page", "&x;"), "<!DOCTYPE TS [<!ENTITY x \"Další strana\">]>\n")
        << false << "";
    QTest::newRow("entity expansion bomb")
        << ts(message("Next page", "&b;"),
              "<!DOCTYPE TS [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>\n")
        << false << "";
    QTest::newRow("external DTD") << ts(next, "<!DOCTYPE TS SYSTEM \"file:///etc/passwd\">\n")
                                  << false << "";
    QTest::newRow("undeclared entity") << ts(message("Next page", "&x;")) << false << "";
    QTest::newRow("another root element")
        << header + "<translations language=\"Czech\"></translations>" << false << "";
    // The wrapper alone takes about 126 bytes, so a cut at 150 stops partway into the message and
    // leaves its elements unclosed.
    QTest::newRow("cut short") << ts(next).left(150) << false << "";
    QTest::newRow("empty file") << QByteArray() << false << "";
}

// A file that loads replaces the table; one that does not leaves the table as it was.
void TestTranslations::load()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QFETCH(QString, nextPage);
    QTemporaryDir dir;
    // A known table is loaded first so the failing rows can show that it survives.
    QVERIFY(loadTranslations(writeFile(dir, "before.xml", ts(message("Close", "Zavřít")))));
    QCOMPARE(report::tr("Close"), QStringLiteral("Zavřít"));

    QCOMPARE(loadTranslations(writeFile(dir, "test.xml", content)), loaded);
    if (loaded) {
        QCOMPARE(report::tr("Next page"), nextPage);
        // A successful load replaces rather than merges: "Close" is absent from the new file, so
        // it falls back to the English source.
        QCOMPARE(report::tr("Close"), QStringLiteral("Close"));
    } else {
        QCOMPARE(report::tr("Close"), QStringLiteral("Zavřít"));
        QCOMPARE(report::tr("Next page"), QStringLiteral("Next page"));
    }
    // A text found in no table comes back unchanged.
    QCOMPARE(report::tr("A text nobody translated"), QStringLiteral("A text nobody translated"));
}

void TestTranslations::missingFile()
{
    QTemporaryDir dir;
    QVERIFY(loadTranslations(writeFile(dir, "before.xml", ts(message("Close", "Zavřít")))));
    // A missing file, a folder and a FIFO are each refused, and the table loaded just before stays
    // in force, as the last check shows.
    QVERIFY(!loadTranslations(dir.filePath(QStringLiteral("Czech.xml"))));
    QVERIFY(!loadTranslations(dir.path())); // a folder
    // A FIFO would wait for a writer for ever: it is refused without being opened. A regression
    // hangs here, and ctest's timeout stops it.
    const QString fifo = dir.filePath(QStringLiteral("Slovak.xml"));
    // Mode 0600 gives only the owner read and write access; mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!loadTranslations(fifo));
    QCOMPARE(report::tr("Close"), QStringLiteral("Zavřít"));
}

void TestTranslations::tooLarge()
{
    QTemporaryDir dir;
    // The 2 MiB comment keeps the file valid XML, so only its size can cause the refusal; the
    // small file built from the last 1024 bytes must still load, which puts the limit between the
    // two sizes.
    const QByteArray padding = "<!--" + QByteArray(2 * 1024 * 1024, 'x') + "-->\n";
    QVERIFY(!loadTranslations(
        writeFile(dir, "large.xml", ts(padding + message("Next page", "Další strana")))));
    // The refused file leaves no translation behind.
    QCOMPARE(report::tr("Next page"), QStringLiteral("Next page"));
    QVERIFY(loadTranslations(
        writeFile(dir, "small.xml", ts(padding.right(1024) + message("Next page", "Další")))));
}

void TestTranslations::shipped_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("nextPage");
    QTest::newRow("Czech") << "Czech"
                           << "Další strana";
    QTest::newRow("Slovak") << "Slovak"
                            << "Ďalšia strana";
}

// The files shipped with the program load and translate every text the preview shows.
void TestTranslations::shipped()
{
    QFETCH(QString, language);
    QFETCH(QString, nextPage);
    const QStringList english = previewTexts();
    // shippedFile points out of the test data folder into the program's resources.
    QVERIFY(loadTranslations(shippedFile(language)));
    QCOMPARE(report::tr("Next page"), nextPage);
    const QStringList translated = previewTexts();
    // Pairing by index relies on previewTexts gathering the texts in the same order on both calls;
    // any text still equal to its English wording fails and is named in the message.
    QCOMPARE(translated.size(), english.size());
    for (int i = 0; i < english.size(); ++i)
        QVERIFY2(translated[i] != english[i], qPrintable(english[i] + " is not translated"));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
