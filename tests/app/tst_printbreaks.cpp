// Long texts on the protocol and the card as a technician's register holds them: a note with a
// long run of empty lines goes on over the pages whole, and a name far longer than its column
// leaves the page footer in its place, cut. Each job runs through the real print command into a
// PDF, read back with poppler's tools.

#include "apptestfixture.h"
#include "printtestsupport.h"

#include "utilities/application.h"

#include <QAction>
#include <QRegularExpression>

#include <numeric>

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

// The non-empty lines of a page, trimmed.
QStringList pageLines(const QString &page)
{
    QStringList lines;
    for (const QString &line : page.split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// "řádek 1" to "řádek n", a line each.
QString numberedLines(int n, const QString &word = QStringLiteral("řádek"))
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("%1 %2").arg(word).arg(i);
    return lines.join('\n');
}

// The index of the first page holding a line that ends with `text`, -1 if none.
int pageEndingALine(const QStringList &pages, const QString &text)
{
    for (int p = 0; p < pages.size(); ++p) {
        for (const QString &line : pageLines(pages[p])) {
            if (line.endsWith(text))
                return p;
        }
    }
    return -1;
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

    // The short list of a register whose appliances have no building and room (31 and 38 of
    // them), and of 150 in two buildings of three rooms each: the first page holds rows, a room
    // moved to a new page fits there, and no building's or room's header ends a page or is
    // printed twice at the top of one.
    void shortListGroupsStartWhereTheyFit_data()
    {
        QTest::addColumn<QString>("language");
        // The appliances of each room, the buildings parted by "|"; "-": no building nor room.
        QTest::addColumn<QString>("rooms");
        QTest::addColumn<int>("rowPages"); // the pages holding rows; 0: not checked
        for (const char *language : {"Czech", "Slovak"}) {
            QTest::addRow("%s, 31 without building", language) << language << "-31" << 2;
            QTest::addRow("%s, 38 without building", language) << language << "-38" << 2;
            QTest::addRow("%s, 150 in 2 buildings", language)
                << language << "25 25 25 | 25 25 25" << 0;
            QTest::addRow("%s, rooms of 10 and 38", language) << language << "10 38" << 2;
        }
    }
    void shortListGroupsStartWhereTheyFit()
    {
        QFETCH(QString, language);
        QFETCH(QString, rooms);
        QFETCH(int, rowPages);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        PrintSetup f;
        AppFixture &app = f.app;
        int appliances = 0;
        const QStringList buildings = rooms.split('|');
        for (qsizetype b = 0; b < buildings.size(); ++b) {
            const QStringList counts = buildings[b].split(' ', Qt::SkipEmptyParts);
            for (qsizetype r = 0; r < counts.size(); ++r) {
                const bool located = !counts[r].startsWith('-');
                for (int i = qAbs(counts[r].toInt()); i > 0; --i) {
                    Fields fields {
                        {"Nazev",
                         QStringLiteral("Spotřebič %1").arg(++appliances, 3, 10, QChar('0'))}};
                    if (located) {
                        fields.append({"Budova", QStringLiteral("Budova %1").arg(b + 1)});
                        fields.append({"Mistnost", QStringLiteral("Místnost %1").arg(r + 1)});
                    }
                    addAppliance(app, fields);
                }
            }
        }
        print(app, "Akce_Report3", language);
        const QStringList pages = pdfPageTexts(PdfName);
        static const QRegularExpression row(QStringLiteral("Spotřebič (\\d{3})"));
        static const QRegularExpression header(QStringLiteral("^(Budova|Místnost|Miestnosť): "));
        QList<int> printed;
        int pagesWithRows = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList lines = pageLines(pages[p]);
            qsizetype lastHeader = -1, lastRow = -1;
            QStringList buildingHeaders; // each building's at most once on a page
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (const auto m = row.match(lines[i]); m.hasMatch()) {
                    printed << m.captured(1).toInt();
                    lastRow = i;
                } else if (header.match(lines[i]).hasMatch()) {
                    if (lines[i].startsWith("Budova: ")) {
                        QVERIFY2(!buildingHeaders.contains(lines[i]), qPrintable(pages[p]));
                        buildingHeaders << lines[i];
                    }
                    lastHeader = i;
                }
            }
            QVERIFY2(lastHeader < lastRow,
                     qPrintable(QStringLiteral("page %1:\n").arg(p + 1) + pages[p]));
            if (p == 0)
                QVERIFY2(lastRow >= 0, qPrintable(pages[p]));
            pagesWithRows += lastRow >= 0 ? 1 : 0;
        }
        QList<int> expected(appliances);
        std::iota(expected.begin(), expected.end(), 1);
        QCOMPARE(printed, expected);
        if (rowPages > 0)
            QCOMPARE(pagesWithRows, rowPages);
    }

    // An appliance without records whose own note ends near a page's foot: the records' heading
    // goes on with "Bez záznamů", never ending a page alone.
    void cardHeadingStaysWithNoRecords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("noteLines");
        for (const char *language : {"Czech", "Slovak"}) {
            for (const int lines : {54, 55, 57, 134})
                QTest::addRow("%s, %d lines", language, lines) << language << lines;
        }
    }
    void cardHeadingStaysWithNoRecords()
    {
        QFETCH(QString, language);
        QFETCH(int, noteLines);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        PrintSetup f;
        AppFixture &app = f.app;
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"Poznamka", numberedLines(noteLines)}});
        print(app, "Akce_Tisk2", language);
        const QStringList pages = pdfPageTexts(PdfName);
        const bool czech = language == "Czech";
        const int heading = pageEndingALine(
            pages, czech ? "Záznamy o revizích a kontrolách" : "Záznamy o revíziách a kontrolách");
        QVERIFY(heading >= 0);
        QVERIFY2(pages[heading].contains(czech ? "Bez záznamů" : "Bez záznamov"),
                 qPrintable(pages[heading]));
        QCOMPARE(heading, pages.size() - 1);
        QVERIFY(pageEndingALine(pages, QStringLiteral("řádek %1").arg(noteLines)) <= heading);
    }

    // The last of three records has a long note: it breaks under its row, which keeps the note's
    // first lines on its page, and the table's footer takes the note's last lines along.
    void longRecordNoteBreaksUnderItsRow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("noteLines");
        QTest::addColumn<int>("pageCount"); // 0: not checked
        for (const char *language : {"Czech", "Slovak"}) {
            for (const int lines : {60, 95, 150})
                QTest::addRow("%s, %d lines", language, lines)
                    << language << lines << (lines == 95 ? 2 : 0);
        }
    }
    void longRecordNoteBreaksUnderItsRow()
    {
        QFETCH(QString, language);
        QFETCH(int, noteLines);
        QFETCH(int, pageCount);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        PrintSetup f;
        AppFixture &app = f.app;
        addAppliance(app, {{"Nazev", "Vrtačka"}});
        addMeasurement(app, {{"Datum", "2024-03-04"}, {"CelkoveHodnoceni", 1}});
        addMeasurement(app, {{"Datum", "2025-03-04"}, {"CelkoveHodnoceni", 1}});
        addMeasurement(app,
                       {{"Datum", "2026-03-04"},
                        {"CelkoveHodnoceni", 1},
                        {"PznKProhlidce", numberedLines(noteLines, "poznámka")}});
        print(app, "Akce_Tisk2", language);
        const QStringList pages = pdfPageTexts(PdfName);
        if (pageCount > 0)
            QCOMPARE(pages.size(), pageCount);
        int rowPage = -1;
        for (int p = 0; p < pages.size() && rowPage < 0; ++p) {
            if (pages[p].contains(QRegularExpression(QStringLiteral("\\b3 +4\\. 3\\. 2026"))))
                rowPage = p;
        }
        QCOMPARE(rowPage, 0);
        QCOMPARE(pageEndingALine(pages, "poznámka 1"), rowPage);
        QCOMPARE(pageEndingALine(pages, "poznámka 2"), rowPage);
        const int last = pageEndingALine(pages, QStringLiteral("poznámka %1").arg(noteLines));
        QCOMPARE(last, pages.size() - 1);
        QCOMPARE(pageEndingALine(pages, QStringLiteral("poznámka %1").arg(noteLines - 1)), last);
        QVERIFY2(pages[last].contains(language == "Czech" ? "Poslední úkon" : "Posledný úkon"),
                 qPrintable(pages[last]));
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
