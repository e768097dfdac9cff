#include "report_engine/pdfoutput.h"
#include "report_engine/pdfstamp.h"
#include "sampledocs.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// The document information as a reader that follows the standard sees it: qpdf's, through the
// trailer of the last update, with text strings decoded. Empty with a failure noted when qpdf
// does not read the file.
QJsonObject documentInfo(const QString &path)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), path});
    if (!qpdf.waitForFinished(60000) || qpdf.exitCode() != 0)
        return {};
    const QJsonObject objects
        = QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object()["qpdf"][1].toObject();
    const QString info = objects["trailer"]["value"]["/Info"].toString();
    return objects[QStringLiteral("obj:") + info]["value"].toObject();
}

// A text string of the document information as qpdf decodes it ("u:" and the text), or the
// entry's raw form when it is not text.
QString text(const QJsonObject &info, const QString &key)
{
    const QString value = info[key].toString();
    return value.startsWith(QLatin1String("u:")) ? value.mid(2) : value;
}

} // namespace

class TestPdfStamp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void title_data();
    void title();
    void titleQtWroteIsReplaced();

private:
    bool m_qpdf = false;
};

void TestPdfStamp::initTestCase()
{
    m_qpdf = !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
}

void TestPdfStamp::title_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("readBack");

    const QString czech = QStringLiteral("Protokol o revizi – č. 5");
    QTest::newRow("Czech, a UTF-16 byte equal to CR") << czech << czech;
    QTest::newRow("nested parentheses")
        << QStringLiteral("(a (b) c)") << QStringLiteral("(a (b) c)");
    QTest::newRow("unbalanced parentheses") << QStringLiteral(")a(") << QStringLiteral(")a(");
    QTest::newRow("backslashes") << QStringLiteral("C:\\revize\\n\\(5\\) \\\\")
                                 << QStringLiteral("C:\\revize\\n\\(5\\) \\\\");
    // A title is one line: each line end becomes one space.
    QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a b");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
    QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a b");
    QTest::newRow("Unicode line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a b c");
    QTest::newRow("line ends in a row") << QStringLiteral("a\n\r\nb\n") << QStringLiteral("a  b ");
    QTest::newRow("beyond the basic plane")
        << QStringLiteral("Revize \U0001D11E ĀĨč") << QStringLiteral("Revize \U0001D11E ĀĨč");
    QString longTitle;
    while (longTitle.size() < 16000)
        longTitle += QStringLiteral("Revize č. (%1) \\ ").arg(longTitle.size());
    longTitle.truncate(16000);
    QTest::newRow("16 000 characters") << longTitle << longTitle;
    QTest::newRow("empty") << QString() << QString();
}

// The title reads back as given from a written PDF, while the stamp's other entries are there.
void TestPdfStamp::title()
{
    QFETCH(QString, title);
    QFETCH(QString, readBack);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("protokol.pdf"));
    setPdfProducer(QStringLiteral("https://vyrobce.invalid"));
    const auto noProducer = qScopeGuard([] { setPdfProducer({}); });
    Document doc;
    sample::fillPages(doc, 1);
    doc.title = title;
    QString error;
    QVERIFY2(writePdf(doc, path, QStringLiteral("Testy"), &error), qPrintable(error));

    QString check;
    SAMPLE_RUN_TOOL(check, "qpdf", "--check", path);
    QVERIFY2(check.contains(QStringLiteral("No syntax or stream encoding errors")),
             qPrintable(check));
    QVERIFY2(check.contains(QStringLiteral("PDF Version: 1.7")), qPrintable(check));
    const QJsonObject info = documentInfo(path);
    QCOMPARE(text(info, QStringLiteral("/Title")), readBack);
    QCOMPARE(text(info, QStringLiteral("/Producer")), QStringLiteral("https://vyrobce.invalid"));
    QCOMPARE(text(info, QStringLiteral("/Creator")), QStringLiteral("Testy"));

    QString pdfinfo;
    SAMPLE_RUN_TOOL(pdfinfo, "pdfinfo", path);
    const QRegularExpressionMatch line
        = QRegularExpression(QStringLiteral("^Title: *(.*)$"), QRegularExpression::MultilineOption)
              .match(pdfinfo);
    QCOMPARE(line.captured(1), readBack);
}

// Whatever title the writer was given, the stamp's stands alone in its place.
void TestPdfStamp::titleQtWroteIsReplaced()
{
    if (!m_qpdf)
        QSKIP("qpdf is not installed");
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    {
        PdfStamp stamp(&output);
        QPdfWriter writer(&stamp);
        writer.setTitle(QStringLiteral("Qt č (a"));
        QPainter painter(&writer);
        painter.drawLine(0, 0, 100, 100);
        painter.end();
        QVERIFY(stamp.finish(QStringLiteral("Revize č. 5"), {}));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("revize.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(output.data());
    file.close();

    const QJsonObject info = documentInfo(path);
    QCOMPARE(text(info, QStringLiteral("/Title")), QStringLiteral("Revize č. 5"));
    // Qt's own producer goes as the engine names none.
    QVERIFY2(!info.contains(QStringLiteral("/Producer")), qPrintable(QJsonDocument(info).toJson()));
    // One title entry in the updated object: a second would leave readers to choose.
    const qsizetype update = output.data().lastIndexOf("%%EOF", output.data().size() - 7);
    QVERIFY(update > 0);
    QCOMPARE(output.data().mid(update).count("/Title"), 1);
}

QTEST_MAIN(TestPdfStamp)
#include "tst_pdfstamp.moc"
