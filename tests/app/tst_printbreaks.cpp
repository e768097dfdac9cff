// Long texts on the protocol and the card as a technician's register holds them: a note with a
// long run of empty lines goes on over the pages whole, and a name far longer than its column
// leaves the page footer in its place, cut. Each job runs through the real print command into a
// PDF, read back with poppler's tools.

#include "apptestfixture.h"
#include "printtestsupport.h"

#include "utilities/application.h"

#include <QAction>
#include <QRegularExpression>

namespace {

using namespace printtest;

// The lowest bottom edge of any word on any page, in points from the page's top.
double lowestWordBottom(const QString &pdf)
{
    const QByteArray out = runTool("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"}).out;
    static const QRegularExpression yMax(QStringLiteral("<word [^>]*yMax=\"([\\d.]+)\""));
    double lowest = 0;
    for (auto it = yMax.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        lowest = qMax(lowest, it.next().captured(1).toDouble());
    return lowest;
}

} // namespace

class TstPrintBreaks : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_folder = std::make_unique<printtest::PdfFolder>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { m_folder.reset(); }

    // The appliance's note "začátek", a run of empty lines, "konec": it starts under the
    // appliance's table on page 1 and breaks between the empty lines like between any lines;
    // nothing is cut and nothing is said after the run.
    void emptyLinesBreakLikeLines_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("emptyLines");
        for (const char *language : {"Czech", "Slovak"}) {
            for (const char *action : {"Akce_Tisk1", "Akce_Tisk2"}) {
                for (const int emptyLines : {60, 150})
                    QTest::addRow("%s %s, %d", language,
                                  action == QByteArray("Akce_Tisk1") ? "protocol" : "card",
                                  emptyLines)
                        << language << action << emptyLines;
            }
        }
    }
    void emptyLinesBreakLikeLines()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(int, emptyLines);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        PrintSetup f;
        AppFixture &app = f.app;
        addAppliance(
            app,
            {{"Nazev", "Vrtačka"}, {"Poznamka", "začátek" + QString(emptyLines, '\n') + "konec"}});
        addMeasurement(app, {{"Datum", "2026-03-07"}, {"CelkoveHodnoceni", 1}});
        print(app, qPrintable(action), language);
        const QStringList pages = pdfPageTexts(PdfName);
        QVERIFY(pages.size() >= 2);
        QCOMPARE(pages.first().count("začátek"), 1);
        const QString whole = pages.join('\n');
        QCOMPARE(whole.count("začátek"), 1);
        QCOMPARE(whole.count("konec"), 1);
        QVERIFY2(!pages.first().contains("konec"), qPrintable(pages.first()));
    }

    // A name of a thousand characters: the page footer that repeats it is cut to its line,
    // ending in "…", and nothing is printed below its place, 10 mm above the paper's edge.
    void footerStaysOnThePaper_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        for (const char *language : {"Czech", "Slovak"}) {
            QTest::addRow("%s protocol", language) << language << "Akce_Tisk1";
            QTest::addRow("%s card", language) << language << "Akce_Tisk2";
        }
    }
    void footerStaysOnThePaper()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        PrintSetup f;
        AppFixture &app = f.app;
        const QString name = QStringLiteral("Odsávací zařízení svařovny ").repeated(38).trimmed();
        QVERIFY(name.size() >= 1000);
        addAppliance(app, {{"Nazev", name}});
        addMeasurement(app, {{"Datum", "2026-03-07"}, {"CelkoveHodnoceni", 1}});
        print(app, qPrintable(action), language);
        const double paperBottom = 297 / 25.4 * 72, margin = 10 / 25.4 * 72;
        const double lowest = lowestWordBottom(PdfName);
        QVERIFY2(lowest > paperBottom - margin - 10 && lowest <= paperBottom - margin,
                 qPrintable(QString::number(lowest)));
        for (const QString &page : pdfPageTexts(PdfName)) {
            const QString footer = page.trimmed().section('\n', -1);
            QVERIFY2(footer.contains("evid. č. 1 – Odsávací zařízení svařovny")
                         && footer.contains("…"),
                     qPrintable(footer));
        }
    }

private:
    std::unique_ptr<printtest::PdfFolder> m_folder;
};

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TstPrintBreaks test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_printbreaks.moc"
