#include "report_engine/previewwindow.h"
#include "report_engine/translations.h"
#include "sampledocs.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>
#include <sys/stat.h>

using namespace report;

namespace {

const QByteArray header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

QByteArray ts(const QByteArray &messages, const QByteArray &doctype = "<!DOCTYPE TS>\n")
{
    return header + doctype + "<TS version=\"2.1\" language=\"cs_CZ\">\n<context>\n"
        + "<name>PreviewWindow</name>\n" + messages + "</context>\n</TS>\n";
}

QByteArray message(const QByteArray &source, const QByteArray &translation,
                   const QByteArray &type = {})
{
    return "<message><source>" + source + "</source><translation"
        + (type.isEmpty() ? QByteArray() : " type=\"" + type + "\"") + ">" + translation
        + "</translation></message>\n";
}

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

// source -> translation of a TS file, leaving out obsolete translations.
QHash<QString, QString> readTs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QHash<QString, QString> messages;
    QXmlStreamReader reader(&file);
    QString source;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("source")) {
            source = reader.readElementText();
        } else if (reader.name() == QLatin1String("translation")) {
            const auto type = reader.attributes().value(QLatin1String("type"));
            const QString text = reader.readElementText();
            if (type != QLatin1String("obsolete") && type != QLatin1String("vanished"))
                messages.insert(source, text);
        }
    }
    if (reader.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(reader.errorString()));
    return messages;
}

// Every text the sources of the engine and the designer mark for translation (report::tr with a
// literal, QT_TR_NOOP for a text translated later), as lupdate finds them.
QStringList sourceTexts(const QTemporaryDir &dir)
{
    const QString ts = dir.filePath(QStringLiteral("texts.ts"));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
                   QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral(SOURCE_DIR "/report_engine"),
                   QStringLiteral(SOURCE_DIR "/report_designer"), QStringLiteral("-ts"), ts});
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0)
        qFatal("lupdate failed: %s", lupdate.readAll().constData());
    QStringList texts = readTs(ts).keys();
    texts.sort();
    return texts;
}

// The place markers %1..%99 of a text, sorted.
QStringList placeMarkers(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList found;
    for (const QRegularExpressionMatch &m : marker.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

// Every text the preview window shows in its controls (numbers alone left out).
QStringList previewTexts()
{
    sample::Producer producer(2);
    PreviewWindow window(producer);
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
    void everySourceText();
};

void TestTranslations::cleanup()
{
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
    QTest::newRow("escaped characters")
        << ts(message("&quot;%1&quot; was not found.", "Text „%1“ nebyl nalezen.")) << true
        << "Next page";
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
    QVERIFY(loadTranslations(writeFile(dir, "before.xml", ts(message("Close", "Zavřít")))));
    QCOMPARE(report::tr("Close"), QStringLiteral("Zavřít"));

    QCOMPARE(loadTranslations(writeFile(dir, "test.xml", content)), loaded);
    if (loaded) {
        QCOMPARE(report::tr("Next page"), nextPage);
        QCOMPARE(report::tr("Close"), QStringLiteral("Close"));
    } else {
        QCOMPARE(report::tr("Close"), QStringLiteral("Zavřít"));
        QCOMPARE(report::tr("Next page"), QStringLiteral("Next page"));
    }
    QCOMPARE(report::tr("A text nobody translated"), QStringLiteral("A text nobody translated"));
}

void TestTranslations::missingFile()
{
    QTemporaryDir dir;
    QVERIFY(loadTranslations(writeFile(dir, "before.xml", ts(message("Close", "Zavřít")))));
    QVERIFY(!loadTranslations(dir.filePath(QStringLiteral("Czech.xml"))));
    QVERIFY(!loadTranslations(dir.path())); // a folder
    // A FIFO would wait for a writer for ever: it is refused without being opened. A regression
    // hangs here, and ctest's timeout stops it.
    const QString fifo = dir.filePath(QStringLiteral("Slovak.xml"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!loadTranslations(fifo));
    QCOMPARE(report::tr("Close"), QStringLiteral("Zavřít"));
}

void TestTranslations::tooLarge()
{
    QTemporaryDir dir;
    const QByteArray padding = "<!--" + QByteArray(2 * 1024 * 1024, 'x') + "-->\n";
    QVERIFY(!loadTranslations(
        writeFile(dir, "large.xml", ts(padding + message("Next page", "Další strana")))));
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
    QVERIFY(loadTranslations(shippedFile(language)));
    QCOMPARE(report::tr("Next page"), nextPage);
    const QStringList translated = previewTexts();
    QCOMPARE(translated.size(), english.size());
    for (int i = 0; i < english.size(); ++i)
        QVERIFY2(translated[i] != english[i], qPrintable(english[i] + " is not translated"));
}

// Every text marked for translation in the engine and the designer has a Czech and a Slovak
// translation that keeps its place markers; a text added without them fails here.
void TestTranslations::everySourceText()
{
    QTemporaryDir dir;
    const QStringList texts = sourceTexts(dir);
    QVERIFY(texts.contains(QStringLiteral("Next page"))); // the engine's
    QVERIFY(texts.contains(QStringLiteral("Insert object"))); // the designer's
    QVERIFY(texts.contains(QStringLiteral("Align left"))); // one marked for later
    QStringList faults;
    for (const QString &language : {QStringLiteral("Czech"), QStringLiteral("Slovak")}) {
        const QHash<QString, QString> shipped = readTs(shippedFile(language));
        for (const QString &text : texts) {
            const QString translation = shipped.value(text);
            if (translation.isEmpty())
                faults << language + QStringLiteral(": no translation of \"") + text + '"';
            else if (placeMarkers(translation) != placeMarkers(text))
                faults << language + QStringLiteral(": \"") + translation
                        + QStringLiteral("\" lacks a place marker of \"") + text + '"';
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
