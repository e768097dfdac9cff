/*
 * Qt Test cases for the report engine: each case writes a small template as XML text, lays it out
 * against two in-memory tables and checks the pages, items, styles, messages and errors of the
 * resulting Document. Data loads rows into an appliance table and a measurement table. page() and
 * text() assemble a 100 mm page with 10 mm margins and full-width text objects. layOut() binds the
 * tables under the names frxDBDataset1 and frxDBDataset2, fixes the print time, compiles the
 * template and runs the builder to the end. pageTexts() flattens each page's text items into
 * strings for comparison, and initTestCase loads the Czech translations first so message checks
 * match their wording.
 */
#include <dataset/memtable.h>
#include <report_engine/barcode.h>
#include <report_engine/compiledtemplate.h>
#include <report_engine/layout.h>
#include <report_engine/painter.h>
#include <report_engine/report.h>
#include <report_engine/translations.h>
#include <report_engine/xmlnode.h>

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// Appliances (Id, Budova, Nazev, Hodnoceni) and their measurements (Spotrebic_id, Datum).
struct Data
{
    // Bound as frxDBDataset1 by layOut; its columns are declared in the order Id, Budova, Nazev,
    // Hodnoceni, so each row list in the tests gives its values in that order.
    dataset::MemTable appliances;
    // Bound as frxDBDataset2; detail bands link its Spotrebic_id to the appliance Id through their
    // masterField and detailField attributes, so a measurement row's first value picks its
    // appliance.
    dataset::MemTable measurements;

    // Rows are value lists by column position; an empty list gives a table with fields but no
    // rows, which the noData test and the layout tests that only use a title band rely on.
    Data(const QList<QVariantList> &applianceRows, const QList<QVariantList> &measurementRows)
    {
        // Hodnoceni is declared Integer; the tests put QVariant() there to get a null value, which
        // COUNTIF and SUM meet in the groups test.
        fill(appliances,
             {{"Id", dataset::FieldType::Integer},
              {"Budova", dataset::FieldType::String},
              {"Nazev", dataset::FieldType::String},
              {"Hodnoceni", dataset::FieldType::Integer}},
             applianceRows);
        fill(measurements,
             {{"Spotrebic_id", dataset::FieldType::Integer}, {"Datum", dataset::FieldType::String}},
             measurementRows);
    }

    // Declares the fields, then loads the rows through a MemTable::Loader: addRow opens a row and
    // setValue fills it by field index, so values follow the field order; a row shorter than the
    // field list leaves its last fields unset by this code, and finish is called once after the
    // last row.
    static void fill(dataset::MemTable &table,
                     const QList<std::pair<const char *, dataset::FieldType>> &fields,
                     const QList<QVariantList> &rows)
    {
        QList<dataset::FieldDef> defs;
        for (const auto &[name, type] : fields) {
            dataset::FieldDef def;
            def.name = QString::fromLatin1(name);
            def.type = type;
            // Every field gets a size of 100 whatever its type; the tests still expect Nazev
            // values of several hundred characters, such as numbered notes, to come out whole.
            def.size = 100;
            defs.append(def);
        }
        dataset::MemTable::Loader loader(table, defs);
        for (const QVariantList &row : rows) {
            // addRow comes first: setValue writes into the row just added, by field index f.
            loader.addRow();
            for (int f = 0; f < row.size(); ++f)
                loader.setValue(f, row[f]);
        }
        // Ends the load; the loader is a local, so the table's contents are complete when fill
        // returns.
        loader.finish();
    }
};

// Any template passed here must parse: on failure qFatal stops the whole test binary, not just one
// case, so templates meant to be refused go through Report::load instead, as the bad-template
// tests do.
XmlNode parse(const QByteArray &xml)
{
    QString error;
    // readXml gives no value on failure and writes the reason into error, which the fatal message
    // then shows.
    const std::optional<XmlNode> root = readXml(xml, &error);
    if (!root)
        qFatal("template does not parse: %s", qPrintable(error));
    return *root;
}

// Every text of every page, a page per list entry, in placing order.
QList<QStringList> pageTexts(const Document &doc)
{
    // One QStringList per page; within a page only Text items count, each item's lines joined with
    // '|', so a wrapped or broken text compares as one string such as "řádek 1|řádek 2".
    QList<QStringList> pages;
    for (int p = 0; p < doc.pageCount(); ++p) {
        QStringList texts;
        for (const Item &item : doc.page(p).items) {
            if (item.kind != Item::Kind::Text)
                continue;
            QStringList lines;
            for (const TextLine &line : item.lines)
                lines.append(line.text);
            QString text = lines.join(QLatin1Char('|'));
            // Texts keep TotalPagesPlaceholder until shown; here it becomes the count of the whole
            // document, so a footer "Strana [Page#] z [TotalPages#]" on page 1 of 3 reads "Strana
            // 1 z 3". Tests whose page numbers restart per row read footers through lineText
            // instead.
            text.replace(TotalPagesPlaceholder, QString::number(doc.pageCount()));
            texts.append(text);
        }
        pages.append(texts);
    }
    return pages;
}

// Builds a job over both tables of data, compiles the template and runs the builder to the end;
// the builder is returned so its document stays readable, and the job holds pointers to data's
// tables, so each caller keeps data alive while it reads the result.
std::unique_ptr<ReportBuilder> layOut(const QByteArray &xml, Data &data,
                                      const QHash<QString, QString> &variables = {})
{
    JobData job;
    // Templates use these two dataset keys; every expression such as [frxDBDataset1."Nazev"] reads
    // the appliance table.
    job.datasets.insert("frxDBDataset1", &data.appliances);
    job.datasets.insert("frxDBDataset2", &data.measurements);
    job.variables = variables;
    // A fixed print time, so nothing a template derives from the moment of printing changes
    // between runs.
    job.printedAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    auto builder = std::make_unique<ReportBuilder>(compileTemplate(parse(xml)), job);
    // Lays out every page at once; completePagesAreKeptCompactAndReadBackWhole drives the builder
    // step by step with produceMore instead.
    builder->runToEnd();
    return builder;
}

// A note that wraps to several lines in a column of 40 mm and more.
const QByteArray LongNote = "Poznámka k prohlídce: kryt zásuvky prasklý, vyměněn za nový; přívodní "
                            "šňůra bez závad, vidlice utažena, štítek spotřebiče čitelný";

// A page 100 mm wide with 10 mm margins on all sides: an 80 mm wide body and, with the default
// height of 100, an 80 mm tall body from 10 to 90 mm, which the page-break arithmetic of the tests
// assumes; a height of 297 gives 277 mm, enough to keep a test's output on one page.
QByteArray page(const QByteArray &bands, double height = 100)
{
    return "<report><page width=\"100\" height=\"" + QByteArray::number(height)
        + "\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\">" + bands + "</page></report>";
}

// A text object 80 mm wide at the body's left edge, the whole body width; content goes in
// unescaped and extra is pasted into the tag, so callers write XML-ready text, with &quot; inside
// attribute values.
QByteArray text(const QByteArray &content, double top = 0, double height = 5,
                const QByteArray &extra = {})
{
    return "<text left=\"0\" top=\"" + QByteArray::number(top) + "\" width=\"80\" height=\""
        + QByteArray::number(height) + "\" " + extra + ">" + content + "</text>";
}

} // namespace

// Each private slot is a Qt Test case, run after initTestCase; a slot whose name ends in _data
// fills the rows that the slot of the same name without that ending reads with QFETCH.
class TstLayout : public QObject
{
    Q_OBJECT

private slots:
    // The messages are checked as a Czech user reads them.
    void initTestCase()
    {
        // The Czech strings expected by the message tests come from this file, found relative to
        // TEST_DATA_DIR; if it does not load, initTestCase fails and Qt Test runs none of the
        // cases.
        QVERIFY(loadTranslations(QDir::cleanPath(
            QStringLiteral(TEST_DATA_DIR "/../../../resources/Lokalizace/Czech.xml"))));
    }

    // Reads and writes a template holding parts the engine has no model for, and checks that all
    // of them survive the round trip and do not stop the compilation of the parts it knows.
    void xmlKeepsWhatTheEngineDoesNotKnow()
    {
        // The XML carries a prefixed attribute, a comment, an unknown attribute on a band, an
        // unknown element with a child, a CDATA section and a processing instruction after the
        // page, besides escaped characters in a known text.
        const QByteArray xml
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report name=\"Zkouška\" "
              "x:extra=\"ano\">"
              "<!-- poznámka --><page width=\"210\"><band type=\"pageHeader\" height=\"5\" "
              "future=\"1\"><text left=\"0\">Čeština &amp; &lt;znaky&gt;</text>"
              "<hologram depth=\"3\"><layer/></hologram><![CDATA[surový <text>]]></band>"
              "</page><?engine hint?></report>";
        const XmlNode root = parse(xml);
        const QByteArray written = writeXml(root);
        // QVERIFY2 prints the whole written XML when the attribute is missing, to show what came
        // out instead.
        QVERIFY2(written.contains("x:extra=\"ano\""), written);
        QVERIFY(written.contains("<!-- poznámka -->"));
        QVERIFY(written.contains("<hologram depth=\"3\"><layer/></hologram>"));
        QVERIFY(written.contains("<![CDATA[surový <text>]]>"));
        QVERIFY(written.contains("future=\"1\""));
        QVERIFY(written.contains("<?engine hint?>"));
        // Written again, it stays the same.
        QCOMPARE(writeXml(parse(written)), written);
        // And the unknown object does not stop the known ones.
        const CompiledTemplate compiled = compileTemplate(root);
        QCOMPARE(compiled.pages.size(), 1);
        // The band holds a text, an unknown element and a CDATA section; only the text counts as
        // an object, so the count is 1.
        QCOMPARE(compiled.pages[0].bands[0].objects.size(), 1);
    }

    // Each row pairs the bytes of a template file with a fragment that the Czech error message
    // must contain.
    void badTemplatesAreRefusedWithAReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Zero bytes are written to the file for this row.
        QTest::newRow("empty") << QByteArray() << "prázdný";
        QTest::newRow("not XML") << QByteArray("toto není XML") << "XML";
        QTest::newRow("truncated")
            << QByteArray("<report><page><band type=\"masterData\">") << "XML";
        // A DTD whose second entity expands to ten of the first; the template is expected to be
        // refused with a reason naming the DTD.
        QTest::newRow("entities") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><report>&b;</report>")
                                  << "DTD";
        // 5000 elements nested inside the root; repeated(1) leaves "<report>" as it is.
        QTest::newRow("deeply nested")
            << QByteArray("<report>").repeated(1) + QByteArray("<a>").repeated(5000)
                + QByteArray("</a>").repeated(5000) + QByteArray("</report>")
            << "vnořené";
        // Well-formed XML whose root is not report is refused with a reason of its own, not as
        // broken XML.
        QTest::newRow("another XML") << QByteArray("<html><body/></html>") << "není předlohou";
        // The same content as in parserWordsGoToTheDetails, which checks where the reader's own
        // wording ends up.
        QTest::newRow("undeclared entity")
            << QByteArray("<report><page>&nic;</page></report>") << "není platný XML";
    }

    // The XML reader's own (English) words go to the details, never into the Czech message.
    void parserWordsGoToTheDetails()
    {
        // The file lives in a QTemporaryDir, which is removed with its contents when dir goes out
        // of scope at the end of the test.
        QTemporaryDir dir;
        const QString path = dir.filePath("spatna.fr3");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<report><page>&nic;</page></report>");
        file.close();
        Report report;
        QString error;
        QString details;
        QVERIFY(!report.load(path, &error, &details));
        // The position counts from 1: "<report><page>" takes columns 1 to 14, so "&nic;" spans 15
        // to 19 and column 19 is its semicolon.
        QCOMPARE(error,
                 "Předlohu tisku \"" + path
                     + "\" nelze načíst: Soubor není platný XML dokument (řádek 1, sloupec 19).");
        // The reader's own description names the undeclared entity; it belongs in details, not in
        // error.
        QVERIFY2(details.contains("nic"), qPrintable(details));
    }
    // Writes each row's bytes to a file and loads it through Report, which reads from a path;
    // every refusal starts with the same sentence naming the path, and the row's fragment tells
    // the reasons apart.
    void badTemplatesAreRefusedWithAReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("spatna.fr3");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Report report;
        QString error;
        // load is called without a details pointer here; the message alone is checked.
        QVERIFY(!report.load(path, &error));
        QVERIFY2(error.startsWith("Předlohu tisku \"" + path + "\" nelze načíst: "),
                 qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // A file of 50 MiB is expected to be refused for its size, with "příliš velký" in the message,
    // not for its content, which resize leaves as zero bytes.
    void hugeTemplateIsNotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("velka.fr3");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 50 × 1024 × 1024 = 52,428,800 bytes, set as a size, not written as data.
        QVERIFY(file.resize(50 * 1024 * 1024));
        file.close();
        Report report;
        QString error;
        QVERIFY(!report.load(path, &error));
        QVERIFY2(error.contains("příliš velký"), qPrintable(error));
    }

    // Checks pagination with a page header and footer on every page and the page count filled into
    // the footer after the run.
    void rowsBreakOntoNewPagesWithHeadersAndFooters()
    {
        // 80 mm of body less a 10 mm footer: 70 mm, a 10 mm header leaves 6 rows of 10 mm.
        QList<QVariantList> rows;
        // 14 rows at 6 a page give pages of 6, 6 and 2 rows, so 3 pages, with rows 13 and 14 on
        // the last.
        for (int i = 1; i <= 14; ++i)
            rows.append({i, "A", QStringLiteral("Spotřebič %1").arg(i), 1});
        Data data(rows, {});
        const auto laid
            = layOut(page("<band type=\"pageHeader\" height=\"10\">" + text("Hlavička")
                          + "</band>"
                            "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"10\">"
                          + text("[Line#]. [frxDBDataset1.\"Nazev\"]")
                          + "</band>"
                            "<band type=\"pageFooter\" height=\"10\">"
                          + text("Strana [Page#] z [TotalPages#]") + "</band>"),
                     data);
        const Document &doc = laid->document();
        const QList<QStringList> pages = pageTexts(doc);
        QCOMPARE(pages.size(), 3);
        QCOMPARE(
            pages[0],
            (QStringList {"Hlavička", "1. Spotřebič 1", "2. Spotřebič 2", "3. Spotřebič 3",
                          "4. Spotřebič 4", "5. Spotřebič 5", "6. Spotřebič 6", "Strana 1 z 3"}));
        // The header repeats on the last page, before the rows carried over.
        QCOMPARE(pages[2].first(), "Hlavička");
        QCOMPARE(pages[2].mid(1, 2), (QStringList {"13. Spotřebič 13", "14. Spotřebič 14"}));
        QCOMPARE(pages[2].last(), "Strana 3 z 3");
        QVERIFY(doc.finished());
        // On page 0 the last item placed is the footer, and it is the item flagged for the total
        // page count.
        QVERIFY(doc.page(0).items.back().hasTotalPages);
    }

    // Drives the builder one step at a time and checks that finished pages are packed as the run
    // goes on and still read back item by item with their positions.
    void completePagesAreKeptCompactAndReadBackWhole()
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= 20; ++i)
            rows.append({i, "A", QStringLiteral("Spotřebič %1").arg(i), 1});
        Data data(rows, {});
        // Only the appliance table is bound; the template names no other dataset.
        JobData job;
        job.datasets.insert("frxDBDataset1", &data.appliances);
        ReportBuilder builder(
            compileTemplate(parse(page("<band type=\"masterData\" dataset=\"frxDBDataset1\" "
                                       "height=\"10\">"
                                       + text("[frxDBDataset1.\"Nazev\"]", 2.5, 5) + "</band>"
                                       + "<band type=\"pageFooter\" height=\"10\">"
                                       + text("Strana [Page#] z [TotalPages#]") + "</band>"))),
            job);
        const Document &doc = builder.document();
        qint64 compact = 0;
        // produceMore returns false when the layout is done; the strict comparison fails any step
        // after which compactBytes has not grown.
        while (builder.produceMore()) {
            // Every page but the one being filled is compact by now.
            QVERIFY(doc.compactBytes() > compact);
            compact = doc.compactBytes();
        }
        // 80 mm of body less the 10 mm footer leaves 70 mm, 7 rows of 10 mm, so 20 rows fill pages
        // of 7, 7 and 6.
        QCOMPARE(doc.pageCount(), 3);
        int row = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const Page &pageRead = doc.page(p);
            QCOMPARE(pageRead.sizeMm, QSizeF(100, 100));
            // i + 1 < size stops before the last item, the footer, while row counts the rows
            // across all pages.
            for (std::size_t i = 0; i + 1 < pageRead.items.size(); ++i, ++row) {
                const Item &item = pageRead.items[i];
                QCOMPARE(item.lines.size(), 1);
                QCOMPARE(item.lines[0].text, QStringLiteral("Spotřebič %1").arg(row + 1));
                // Each row band starts 10 mm lower and its text sits 2.5 mm into it: the third row
                // on a page (i = 2) is at 10 + 20 + 2.5 = 32.5 mm.
                QCOMPARE(item.rect.topLeft(), QPointF(10, 10 + 10 * int(i) + 2.5));
            }
            const Item &footer = pageRead.items.back();
            QVERIFY(footer.hasTotalPages);
            // The footer stands at the bottom margin, 90 mm, less its own 10 mm height.
            QCOMPARE(footer.rect.top(), 80.0);
            // Read back from the document, the placeholder is still in the text; only pageTexts
            // replaces it.
            QCOMPARE(footer.lines[0].text,
                     QStringLiteral("Strana %1 z %2").arg(p + 1).arg(TotalPagesPlaceholder));
        }
        QCOMPARE(row, 20);
    }

    // Groups on Budova with a footer per group and a summary for the whole report; Lampa's
    // Hodnoceni is null.
    void groupsWithAggregatesAndSummary()
    {
        Data data({{1, "A", "Vrtačka", 1},
                   {2, "A", "Pila", 0},
                   {3, "B", "Fén", 1},
                   {4, "B", "Lampa", QVariant()},
                   {5, "C", "Mixér", 0}},
                  {});
        // A 297 mm page keeps all twelve texts on one page, so the expected list holds a single
        // page.
        const auto laid = layOut(
            page(
                "<band type=\"groupHeader\" height=\"5\" "
                "condition=\"[frxDBDataset1.&quot;Budova&quot;]\">"
                    + text("Budova [frxDBDataset1.\"Budova\"]")
                    + "</band>"
                      "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
                    + text("[frxDBDataset1.\"Nazev\"]")
                    + "</band>"
                      "<band type=\"groupFooter\" height=\"5\">"
                    + text("Počet [COUNT()], nevyhovuje [COUNTIF(frxDBDataset1.\"Hodnoceni\" = 0)]")
                    + "</band><band type=\"reportSummary\" height=\"5\">"
                    + text("Celkem [COUNT()], součet [SUM(frxDBDataset1.\"Hodnoceni\")]")
                    + "</band>",
                297),
            data);
        const Document &doc = laid->document();
        // Group B holds Fén (1) and Lampa (null): COUNT gives 2 and COUNTIF of Hodnoceni = 0 gives
        // 0, so the null does not count as 0; the summary SUM 1 + 0 + 1 + 0 = 2 leaves the null
        // out as well, while COUNT() there counts all 5 rows.
        QCOMPARE(
            pageTexts(doc),
            (QList<QStringList> {{"Budova A", "Vrtačka", "Pila", "Počet 2, nevyhovuje 1",
                                  "Budova B", "Fén", "Lampa", "Počet 2, nevyhovuje 0", "Budova C",
                                  "Mixér", "Počet 1, nevyhovuje 1", "Celkem 5, součet 2"}}));
    }

    // Each master row starts a page (newPage) and lists only the measurements whose Spotrebic_id
    // equals its Id, in table order, with Line# counting from 1 per master and a detail footer
    // counting them.
    void masterDetailLinksEachMasterToItsRows()
    {
        // Measurements in date order, appliance ids interleaved; appliance 2 has none.
        Data data({{1, "A", "Vrtačka", 1}, {2, "A", "Pila", 1}, {3, "B", "Fén", 1}},
                  {{3, "2024-01-05"}, {1, "2024-02-01"}, {3, "2025-01-05"}, {1, "2025-02-01"}});
        // format="date" shows the stored year-month-day text with the day first, as the expected
        // texts read.
        const QByteArray bands
            = "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\" newPage=\"1\">"
            + text("[frxDBDataset1.\"Nazev\"]")
            + "</band><band type=\"detailData\" dataset=\"frxDBDataset2\" height=\"5\" "
              "masterField=\"Id\" detailField=\"Spotrebic_id\">"
            + text("[Line#] [frxDBDataset2.\"Datum\"]", 0, 5, "format=\"date\"")
            + "</band><band type=\"detailFooter\" height=\"5\">" + text("Měření: [COUNT()]")
            + "</band>";
        const auto laid = layOut(page(bands), data);
        const Document &doc = laid->document();
        // Pila, with no measurements, gets a page with its name alone: neither detail rows nor the
        // detail footer are printed for it.
        QCOMPARE(pageTexts(doc),
                 (QList<QStringList> {{"Vrtačka", "1 1. 2. 2024", "2 1. 2. 2025", "Měření: 2"},
                                      {"Pila"},
                                      {"Fén", "1 5. 1. 2024", "2 5. 1. 2025", "Měření: 2"}}));
    }

    // A text that cannot show all of itself is cut, ending in "…", and marked: one that must not
    // grow, in a page header or footer whose place is kept on every page, and one narrower than its
    // font's widest character, which would take a line for every character or two; the latter is a
    // fault of the template, named after the run.
    void textsThatDoNotFitAreMarked_data()
    {
        // attributes go into the tested text's tag, width is its width in mm, and band says which
        // band holds it.
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<double>("width");
        QTest::addColumn<QByteArray>("band");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("error"); // a part of the one message; empty: none
        // The three band kinds that can hold the tested text; the branches in the test build the
        // bands for each.
        const QByteArray data = "masterData", footer = "pageFooter", header = "pageHeader";
        // Without a name, the message gives the object's position and its band; %1 takes the band
        // type.
        const QString narrow = "Text na pozici 0 × 0 mm v pásu \"%1\" je užší než nejširší znak "
                               "svého písma a byl zkrácen.";
        // -5 lines means at least five and a 0.0 height means taller than 20 mm: a growing text in
        // a data band takes all the room it needs, so nothing is cut.
        QTest::newRow("grow") << QByteArray("fit=\"grow\"") << 80.0 << data << false << -5 << 0.0
                              << QString();
        // The 10 mm object holds two lines of the default font; the rest is cut and marked.
        QTest::newRow("cut") << QByteArray("fit=\"cut\"") << 80.0 << data << true << 2 << 10.0
                             << QString();
        QTest::newRow("no wrap, cut") << QByteArray("fit=\"cut\" wrap=\"0\"") << 80.0 << data
                                      << true << 1 << 10.0 << QString();
        QTest::newRow("grow in a page footer")
            << QByteArray("fit=\"grow\"") << 80.0 << footer << true << 2 << 10.0 << QString();
        // Shrinking in a page footer makes room for a third line in the same 10 mm, but the
        // 359-character text still does not fit, so it is cut as well.
        QTest::newRow("shrink in a page footer")
            << QByteArray("fit=\"shrink\"") << 80.0 << footer << true << 3 << 10.0 << QString();
        QTest::newRow("shrink without wrap in a page footer")
            << QByteArray("fit=\"shrink\" wrap=\"0\"") << 80.0 << footer << true << 3 << 10.0
            << QString();
        QTest::newRow("shrink in a page header")
            << QByteArray("fit=\"shrink\"") << 80.0 << header << true << 3 << 10.0 << QString();
        // A width under the font's widest character is a template fault: besides the cut, one
        // error is expected, whatever the fit mode, here and in the rows that follow.
        QTest::newRow("1 mm wide") << QByteArray("fit=\"grow\"") << 1.0 << data << true << 1 << 10.0
                                   << narrow.arg("masterData");
        // Each of its characters fits, two side by side do not.
        QTest::newRow("3 mm wide") << QByteArray("fit=\"grow\"") << 3.0 << data << true << 1 << 10.0
                                   << narrow.arg("masterData");
        QTest::newRow("0 mm wide") << QByteArray("fit=\"grow\"") << 0.0 << data << true << 1 << 10.0
                                   << narrow.arg("masterData");
        // A negative width with no padding still yields an item with one line and the narrow
        // message.
        QTest::newRow("-5 mm wide") << QByteArray("fit=\"grow\" padding=\"0\"") << -5.0 << data
                                    << true << 1 << 10.0 << narrow.arg("masterData");
        QTest::newRow("1 mm wide, shrinking") << QByteArray("fit=\"shrink\"") << 1.0 << data << true
                                              << 1 << 10.0 << narrow.arg("masterData");
        // With a name the message names the object instead of giving its position; only its start
        // is compared.
        QTest::newRow("1 mm wide, named, in a page footer")
            << QByteArray("name=\"Uzky\"") << 1.0 << footer << true << 1 << 10.0
            << QString("Text \"Uzky\" v pásu \"pageFooter\" je užší");
    }
    void textsThatDoNotFitAreMarked()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(double, width);
        QFETCH(QByteArray, band);
        QFETCH(bool, overflow);
        QFETCH(int, lines);
        QFETCH(double, height);
        QFETCH(QString, error);
        // One appliance whose Nazev is 60 words of "slovo", 359 characters, far more than any of
        // the tested boxes shows.
        Data data({{1, "A", QString("slovo ").repeated(60).trimmed(), 1}}, {});
        const QByteArray object = "<text left=\"0\" top=\"0\" width=\"" + QByteArray::number(width)
            + "\" height=\"10\" " + attributes + ">[frxDBDataset1.\"Nazev\"]</text>";
        // A plain data row for the page-band cases, so the page has a row besides the header or
        // footer under test.
        const QByteArray row = "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
            + text("Řádek") + "</band>";
        // Footer: the row, then the footer holding the object; header: the header holding it, then
        // the row; otherwise the object is itself the data row, in a 10 mm band.
        const QByteArray bands = band == "pageFooter"
            ? row + "<band type=\"pageFooter\" height=\"10\">" + object + "</band>"
            : band == "pageHeader"
            ? "<band type=\"pageHeader\" height=\"10\">" + object + "</band>" + row
            : "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"10\">" + object
                + "</band>";
        // A 297 mm page, so everything stays on page 0.
        const auto laid = layOut(page(bands, 297), data);
        const Document &doc = laid->document();
        QCOMPARE(doc.pageCount(), 1);
        // The text is the last item, a page footer being placed when its page is full, or the
        // first, in a page header; the rows start below the header's place.
        const std::vector<Item> &items = doc.page(0).items;
        const Item &item = band == "pageHeader" ? items.front() : items.back();
        // The 10 mm header at the top margin of 10 puts the row's text at 20.
        if (band == "pageHeader")
            QCOMPARE(items.back().rect.top(), 20.0);
        QCOMPARE(item.overflow, overflow);
        // A negative count is at least that many: how many lines a grown text takes is the font's.
        if (lines < 0)
            QVERIFY(int(item.lines.size()) >= -lines);
        else
            QCOMPARE(int(item.lines.size()), lines);
        // A 0.0 height in the row marks the growing case, checked only to exceed 20 mm.
        if (height > 0)
            QCOMPARE(item.rect.height(), height);
        else
            QVERIFY(item.rect.height() > 20);
        // Nothing of a page footer reaches below its place, the paper's bottom margin.
        if (band == "pageFooter")
            QCOMPARE(item.rect.bottom(), 287.0);
        // Every line's baseline lies above the item's bottom, also after cutting and shrinking.
        for (const TextLine &line : item.lines)
            QVERIFY(line.y < item.rect.bottom());
        if (overflow)
            QVERIFY(item.lines.back().text.endsWith("…"));
        // An empty expected error means the run reports none; otherwise exactly one, starting with
        // the expected text.
        if (error.isEmpty()) {
            QVERIFY2(doc.errors.isEmpty(), qPrintable(doc.errors.join('\n')));
        } else {
            QCOMPARE(doc.errors.size(), 1);
            QVERIFY2(doc.errors.front().startsWith(error), qPrintable(doc.errors.front()));
        }
    }

    // Shrinking stops at a readable 6 pt; a text still too long then wraps and its row grows.
    void shrinkingStopsAtSixPoints()
    {
        // The name is too wide for 22 mm at 7 pt and still at 6 pt, so the cell cannot keep it on
        // one line.
        Data data({{1, "A", "Ing. Maximilián Konstantin Dvořáček-Procházka", 1}}, {});
        // %1 is replaced with wrap="0" below; the cell is 22 mm by 4.5 mm at 7 pt.
        const QByteArray cell = "<text left=\"0\" top=\"0\" width=\"22\" height=\"4.5\" "
                                "size=\"7\" fit=\"shrink\" %1>[frxDBDataset1.\"Nazev\"]</text>";
        // Three objects: the name cell, a second shrinking cell holding the name's first 15
        // characters in 40 mm, and a text "pod" starting at 4.5, where the first cell ends.
        const auto laid
            = layOut(page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"4.5\">"
                          + QByteArray(cell).replace("%1", "wrap=\"0\"")
                          + "<text left=\"30\" top=\"0\" width=\"40\" height=\"4.5\" size=\"7\" "
                            "fit=\"shrink\">[COPY(frxDBDataset1.\"Nazev\", 1, 15)]</text>"
                            "<text left=\"0\" top=\"4.5\" width=\"80\" height=\"3\">pod</text>"
                            "</band>"),
                     data);
        const Document &doc = laid->document();
        const std::vector<Item> &items = doc.page(0).items;
        // Shrinking stops at 6.0 pt, even though 6 pt is not small enough for one line.
        QCOMPARE(doc.style(items[0].style).font.sizePt, 6.0);
        // At that floor the text wraps in spite of wrap="0", grows the cell beyond 4.5 mm and is
        // not marked as overflowing.
        QVERIFY(items[0].lines.size() >= 2);
        QVERIFY(!items[0].overflow);
        QVERIFY(items[0].rect.height() > 4.5);
        for (const TextLine &line : items[0].lines)
            QVERIFY(line.y < items[0].rect.bottom());
        // What fits keeps its size and its one line; what stood below moved down.
        QCOMPARE(doc.style(items[1].style).font.sizePt, 7.0);
        QCOMPARE(int(items[1].lines.size()), 1);
        // The text that stood right under the name cell now starts at the cell's grown bottom.
        QCOMPARE(items[2].rect.top(), items[0].rect.bottom());
    }

    // boldWhen is evaluated per row: Hodnoceni 0 makes the first row bold and 1 leaves the second
    // plain; a condition that does not parse is reported in the document's errors.
    void boldWhenMarksTheValuesItSelects()
    {
        Data data({{1, "A", "0,45", 0}, {2, "A", "0,20", 1}}, {});
        const auto laid
            = layOut(page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
                          + text("[frxDBDataset1.\"Nazev\"]", 0, 5,
                                 "boldWhen=\"frxDBDataset1.&quot;Hodnoceni&quot; = 0\"")
                          + "</band>"),
                     data);
        const Document &doc = laid->document();
        QCOMPARE(doc.style(doc.page(0).items[0].style).font.bold, true);
        QCOMPARE(doc.style(doc.page(0).items[1].style).font.bold, false);

        // One row with a condition "1 +" that cannot be evaluated; the test expects a single error
        // in the document.
        Data none({{1, "A", "x", 0}}, {});
        const auto broken = layOut(page("<band type=\"masterData\" dataset=\"frxDBDataset1\" "
                                        "height=\"5\">"
                                        + text("x", 0, 5, "boldWhen=\"1 +\"") + "</band>"),
                                   none);
        QCOMPARE(broken->document().errors.size(), 1);
    }

    // One document per master row: the footer counts the pages of its row only.
    void pageNumbersRestartWithEachRowOnANewPage_data()
    {
        // restart is pasted into the master band's tag; footers lists, per page, the footer's
        // first line, a space and the header's first line.
        QTest::addColumn<QByteArray>("restart");
        QTest::addColumn<QStringList>("footers");
        // Body 80 mm less the 5 mm footer: 75. Vrtačka's row (10) and its first 45 mm measurement
        // take 55 and the second does not fit, so Vrtačka spans 2 pages and Pila 1; restarted,
        // Page# is 1 again on Pila's page, so its header shows no name.
        QTest::newRow("restarting") << QByteArray("restartPageNumbers=\"1\"")
                                    << QStringList {"1/2 H", "2/2 H Vrtačka", "1/1 H"};
        // Counted over the whole job there are 3 pages, so Pila's page is page 3 and its header
        // names it.
        QTest::newRow("whole job")
            << QByteArray() << QStringList {"1/3 H", "2/3 H Vrtačka", "3/3 H Pila"};
    }
    void pageNumbersRestartWithEachRowOnANewPage()
    {
        QFETCH(QByteArray, restart);
        QFETCH(QStringList, footers);
        // Vrtačka (Id 1) has measurements a and b, Pila (Id 2) has c.
        Data data({{1, "A", "Vrtačka", 1}, {2, "A", "Pila", 1}}, {{1, "a"}, {1, "b"}, {2, "c"}});
        // The page header names the row only on its continuation pages.
        const auto laid = layOut(
            page("<band type=\"pageHeader\" height=\"0\">"
                 + text("H[IIF(Page# > 1, ' ' + frxDBDataset1.\"Nazev\", '')]", 0, 0)
                 + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"10\" "
                   "newPage=\"1\" "
                 + restart + ">" + text("[frxDBDataset1.\"Nazev\"]")
                 + "</band><band type=\"detailData\" dataset=\"frxDBDataset2\" masterField=\"Id\" "
                   "detailField=\"Spotrebic_id\" height=\"45\">"
                 + text("[frxDBDataset2.\"Datum\"]") + "</band><band type=\"pageFooter\" "
                 + "height=\"5\">" + text("[Page#]/[TotalPages#]") + "</band>"),
            data);
        const Document &doc = laid->document();
        QStringList seen;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const Page &page = doc.page(p);
            const Item &footer = page.items.back();
            const Item &header = page.items.front();
            // lineText rather than pageTexts: pageTexts replaces the total with the page count of
            // the whole document, which would put 3 in every footer.
            seen << lineText(doc, footer, footer.lines.front()) + " "
                    + lineText(doc, header, header.lines.front());
        }
        QCOMPARE(seen, footers);
    }

    // A value the code cannot hold leaves the place empty and is named after the run; a fault
    // of the template itself is still marked on the page.
    void barcodesThatCannotBePrintedAreNamedNotPrinted_data()
    {
        // omitted is the one message expected in doc.omitted, empty for none; marked says whether
        // the single item drawn is red.
        QTest::addColumn<QByteArray>("barcode");
        QTest::addColumn<QString>("omitted");
        QTest::addColumn<bool>("marked");
        // The subject holds a field expression that the message fills in from the row: "u
        // spotřebiče Vrtačka".
        const QByteArray subject = "subject=\"u spotřebiče [frxDBDataset1.&quot;Nazev&quot;]\"";
        QTest::newRow("letters code 128 lacks")
            << "type=\"code128\" width=\"80\" value=\"ŘŽ-ČÚ-0001\" " + subject
            << "Čárový kód „ŘŽ-ČÚ-0001“ u spotřebiče Vrtačka nebyl vytištěn: Čárový kód Code 128 "
               "neumí znak „Ř“."
            << false;
        // Without a subject the message names the page instead; 20 mm is expected to be too narrow
        // for bars of the readable width, and the message gives the width that would be needed.
        QTest::newRow("bars too narrow to scan, no subject")
            << QByteArray("type=\"code128\" width=\"20\" value=\"INV-0042\"")
            << "Čárový kód „INV-0042“ na straně 1 nebyl vytištěn: Čárový kód Code 128 by měl čáry "
               "užší než 0,3 mm; potřeboval by šířku aspoň 40 mm."
            << false;
        // An unknown barcode type is a fault of the template: no message in omitted, but one item
        // drawn in red.
        QTest::newRow("unknown type")
            << "type=\"pdf417\" width=\"80\" value=\"x\" " + subject << QString() << true;
        // 60 mm is expected to be wide enough: the barcode is drawn and its shape is checked
        // below.
        QTest::newRow("readable") << "type=\"code128\" width=\"60\" value=\"INV-0042\" " + subject
                                  << QString() << false;
    }
    void barcodesThatCannotBePrintedAreNamedNotPrinted()
    {
        QFETCH(QByteArray, barcode);
        QFETCH(QString, omitted);
        QFETCH(bool, marked);
        Data data({{1, "A", "Vrtačka", 1}}, {});
        const auto laid
            = layOut(page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"20\">"
                          "<barcode left=\"0\" top=\"0\" height=\"12\" "
                          + barcode + "/></band>"),
                     data);
        const Document &doc = laid->document();
        // A value the code cannot hold gives its message; otherwise nothing is omitted.
        QCOMPARE(doc.omitted, omitted.isEmpty() ? QStringList() : QStringList {omitted});
        const std::vector<Item> &items = doc.page(0).items;
        if (marked) {
            QCOMPARE(int(items.size()), 1);
            QCOMPARE(doc.style(items[0].style).color, QColor(Qt::red));
        } else {
            // When a message was given the page holds no item at all; otherwise exactly the
            // barcode item.
            QCOMPARE(int(items.size()), omitted.isEmpty() ? 1 : 0);
        }
        // Only a drawn barcode has a shape to read from the document's resources.
        if (!items.empty() && items[0].kind == Item::Kind::BarCode) {
            // Readable: bars of 0.3 mm at least, ten modules clear on both sides.
            const BarcodeShape &shape = doc.barcode(items[0].resource);
            // module starts at the full width and shrinks to the narrowest bar; left and right
            // become the outermost bar edges, so the quiet zones are left and width minus right.
            double module = shape.size.width(), left = shape.size.width(), right = 0;
            for (const QRectF &bar : shape.bars) {
                module = std::min(module, bar.width());
                left = std::min(left, bar.left());
                right = std::max(right, bar.right());
            }
            QVERIFY(module >= ReadableModuleMm);
            // Each quiet zone is at least ten of the narrowest module, with 1e-6 mm allowed for
            // rounding.
            QVERIFY(left >= 10 * module - 1e-6);
            QVERIFY(shape.size.width() - right >= 10 * module - 1e-6);
        }
    }

    // An unknown field and an unknown name leave their names visible in the output; a job variable
    // is printed as given, apostrophe included.
    void unknownNamesShowAMarker()
    {
        Data data({{1, "A", "Vrtačka", 1}}, {});
        const auto laid
            = layOut(page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
                              + text("[frxDBDataset1.\"Nazevx\"]/[Nikdo]/[Uziv_Nazev]") + "</band>",
                          297),
                     data, {{"Uziv_Nazev", "Jan's"}});
        const Document &doc = laid->document();
        // value(0) on both lists gives an empty string instead of failing when the page or the
        // text is missing, so QVERIFY2 still reports what was shown.
        const QString shown = pageTexts(doc).value(0).value(0);
        QVERIFY2(shown.contains("Nazevx") && shown.contains("Nikdo") && shown.endsWith("/Jan's"),
                 qPrintable(shown));
    }

    void childChainsAndGrowingTextsPushTheRestDown()
    {
        // Forty repetitions of "dlouhý text" wrap over many lines in 80 mm.
        Data data({{1, "A", QString("dlouhý text ").repeated(40).trimmed(), 1}}, {});
        // The 12 mm band has a 5 mm text at 0 and another at 6, a 1 mm gap; two 5 mm child bands
        // follow it.
        const auto laid = layOut(
            page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"12\">"
                     + text("[frxDBDataset1.\"Nazev\"]", 0, 5) + text("Pod textem", 6, 5)
                     + "</band><band type=\"child\" height=\"5\">" + text("Dítě 1")
                     + "</band><band type=\"child\" height=\"5\">" + text("Dítě 2") + "</band>",
                 297),
            data);
        const Document &doc = laid->document();
        const QStringList texts = pageTexts(doc).value(0);
        // mid(1) skips the long text itself; the others keep their order after it.
        QCOMPARE(texts.mid(1), (QStringList {"Pod textem", "Dítě 1", "Dítě 2"}));
        const std::vector<Item> &items = doc.page(0).items;
        QVERIFY(items[0].rect.height() > 10);
        // Still a millimetre below the grown text, and the children below the grown band.
        QCOMPARE(items[1].rect.top(), items[0].rect.bottom() + 1);
        // The first child starts below the grown band's last text, not at the band's original 12
        // mm.
        QVERIFY(items[2].rect.top() >= items[1].rect.bottom());
    }

    void growingTextsPushWhatStandsBelowThemByTheirGrowth()
    {
        // As in the shipped templates the objects touch: the second text starts where the first
        // ends and grows too, the last one stands below both, and one stands beside the first.
        const QString longText = QString("dlouhý text ").repeated(20).trimmed();
        // Twenty repetitions of "dlouhý text" do not fit in 5 mm at a width of 40 mm.
        Data data({{1, "A", longText, 1}}, {});
        // In band coordinates: the first name at 0 to 5, Vedle beside it at 0, the second name at
        // 5 to 10 under the first, and Konec at 10 to 15; a child band follows.
        const auto laid = layOut(
            page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"15\">"
                 "<text left=\"0\" top=\"0\" width=\"40\" height=\"5\">[frxDBDataset1.\"Nazev\"]"
                 "</text><text left=\"50\" top=\"0\" width=\"30\" height=\"5\">Vedle</text>"
                 "<text left=\"0\" top=\"5\" width=\"40\" height=\"5\">[frxDBDataset1.\"Nazev\"]"
                 "</text><text left=\"0\" top=\"10\" width=\"40\" height=\"5\">Konec</text>"
                 "</band><band type=\"child\" height=\"5\">"
                     + text("Dítě") + "</band>",
                 297),
            data);
        const std::vector<Item> &items = laid->document().page(0).items;
        QCOMPARE(items.size(), std::size_t(5));
        const Item &first = items[0], &beside = items[1], &second = items[2], &last = items[3];
        QVERIFY(first.rect.height() > 10);
        // Beside the first name, Vedle keeps its place at 10 + 0 on the page.
        QCOMPARE(beside.rect.top(), 10.0);
        QCOMPARE(second.rect.top(), first.rect.bottom());
        QVERIFY(second.rect.height() > 10);
        QCOMPARE(last.rect.top(), second.rect.bottom());
        QCOMPARE(items[4].rect.top(), last.rect.bottom());
        // The second name's first line sits in its box as the first name's does: both baselines
        // are offset equally from their tops, and the first top is 10.
        QCOMPARE(second.lines.front().y - first.lines.front().y, second.rect.top() - 10);
    }

    void groupHeaderMovesWithItsFirstRow()
    {
        // Body 80 mm: group A's header and 11 rows take 72 mm; group B's header would still fit
        // in the last 8 mm, but not with its first row, so both start page 2.
        QList<QVariantList> appliances;
        // 11 rows of building A, then one of B.
        for (int i = 1; i <= 11; ++i)
            appliances.append({i, "A", QStringLiteral("A%1").arg(i), 1});
        appliances.append({12, "B", "B1", 1});
        Data data(appliances, {});
        const auto laid = layOut(
            page("<band type=\"groupHeader\" height=\"6\" "
                 "condition=\"[frxDBDataset1.&quot;Budova&quot;]\">"
                 + text("Budova [frxDBDataset1.\"Budova\"]", 0, 6)
                 + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"6\">"
                 + text("[frxDBDataset1.\"Nazev\"]", 0, 6) + "</band>"),
            data);
        const Document &doc = laid->document();
        const QList<QStringList> pages = pageTexts(doc);
        // Page 1 holds A's header and its 11 rows, 12 texts; page 2 holds B's header with its row.
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].size(), 12);
        QCOMPARE(pages[0].last(), "A11");
        QCOMPARE(pages[1], (QStringList {"Budova B", "B1"}));
        // On page 2 the header starts at the top margin, 10 mm, and its row 6 mm lower.
        QCOMPARE(doc.page(1).items[0].rect.top(), 10.0);
        QCOMPARE(doc.page(1).items[1].rect.top(), 16.0);
    }

    void alignedTextsLeaveTheirGaps_data()
    {
        QTest::addColumn<QByteArray>("align");
        QTest::addColumn<double>("leftGap"); // negative: the same as the right gap
        QTest::addColumn<double>("rightGap"); // negative: the same as the left gap
        // Left aligned: the left gap is the 2 mm padding; the right one is checked only to be at
        // least 2.
        QTest::newRow("left") << QByteArray("left") << 2.0 << -1.0;
        QTest::newRow("right") << QByteArray("right") << -1.0 << 2.0;
        // Centred: the two gaps must be equal within 0.05 mm.
        QTest::newRow("center") << QByteArray("center") << -1.0 << -1.0;
    }
    void alignedTextsLeaveTheirGaps()
    {
        QFETCH(QByteArray, align);
        QFETCH(double, leftGap);
        QFETCH(double, rightGap);
        Data data({}, {});
        const auto laid = layOut(
            page("<band type=\"reportTitle\" height=\"10\">"
                 + text("Krátký", 0, 10, "padding=\"2\" align=\"" + align + "\"") + "</band>"),
            data);
        const Item &item = laid->document().page(0).items.front();
        QCOMPARE(item.lines.size(), 1);
        // The advance from the font's own outlines, not from the engine's measurer.
        QFont font(QStringLiteral("Arial"));
        // Measured at a 1000-pixel em without hinting, so the advance follows the outlines and
        // scales linearly.
        font.setPixelSize(1000);
        font.setHintingPreference(QFont::PreferNoHinting);
        // Scaled to 10 pt: 10 × 25.4 / 72 ≈ 3.53 mm per em, times the advance at a 1000-pixel em
        // divided by 1000.
        const double advance = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Krátký"))
            * (10 * 25.4 / 72) / 1000;
        // left runs from the box's edge to the line's start; right is what remains after the
        // line's advance, so both include the padding.
        const double left = item.lines[0].x - item.rect.left();
        const double right = item.rect.right() - item.lines[0].x - advance;
        // Each gap is at least the 2 mm padding, within 0.05 mm.
        QVERIFY2(left > 2 - 0.05 && right > 2 - 0.05,
                 qPrintable(QStringLiteral("gaps %1 and %2").arg(left).arg(right)));
        if (leftGap >= 0)
            QVERIFY2(qAbs(left - leftGap) < 0.05, qPrintable(QString::number(left)));
        if (rightGap >= 0)
            QVERIFY2(qAbs(right - rightGap) < 0.05, qPrintable(QString::number(right)));
        // Negative in both columns marks the centred case.
        if (leftGap < 0 && rightGap < 0)
            QVERIFY2(qAbs(left - right) < 0.05,
                     qPrintable(QStringLiteral("gaps %1 and %2").arg(left).arg(right)));
    }

    void countOfANamedBandCountsItsRowsPerMaster()
    {
        // The saw has no measurements, the drill three, the heater one elsewhere in the table.
        Data data({{1, "A", "Pila", 1}, {2, "A", "Vrtačka", 1}, {3, "A", "Kamna", 1}},
                  {{2, "2024-01-05"}, {3, "2024-01-06"}, {2, "2024-02-01"}, {2, "2025-02-01"}});
        // COUNT names the detail band Mereni, so each master's line shows how many of its own
        // measurements follow: 0, 3 and 1.
        const auto laid = layOut(
            page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
                     + text("[frxDBDataset1.\"Nazev\"] [COUNT(Mereni)]")
                     + "</band><band type=\"detailData\" name=\"Mereni\" dataset=\"frxDBDataset2\" "
                       "height=\"5\" masterField=\"Id\" detailField=\"Spotrebic_id\">"
                     + text("[frxDBDataset2.\"Datum\"]") + "</band>",
                 297),
            data);
        // Kamna's measurement stands second in the table but prints under Kamna; Pila's line shows
        // 0 and has no detail rows.
        QCOMPARE(pageTexts(laid->document()),
                 (QList<QStringList> {{"Pila 0", "Vrtačka 3", "2024-01-05", "2024-02-01",
                                       "2025-02-01", "Kamna 1", "2024-01-06"}}));
    }

    void repeatedHeadersArePrintedOncePerPage()
    {
        // Body 65 mm, 12 bands of a 10 pt line: group B's header does not stay alone under group
        // A's rows but moves to page 2 with its first row; on page 3 the group's and the details'
        // headers repeat, each once.
        QList<QVariantList> appliances;
        // 11 rows of A and one of B, the row that owns all measurements.
        for (int i = 1; i <= 11; ++i)
            appliances.append({i, "A", QStringLiteral("A%1").arg(i), 1});
        appliances.append({12, "B", "B1", 1});
        QList<QVariantList> measurements;
        // Sixteen measurements, all for Id 12, the B1 row.
        for (int m = 0; m < 16; ++m)
            measurements.append({12, QStringLiteral("2024-01-%1").arg(m + 10)});
        Data data(appliances, measurements);
        const auto laid = layOut(
            page("<band type=\"groupHeader\" height=\"5\" repeatOnNewPage=\"1\" "
                 "condition=\"[frxDBDataset1.&quot;Budova&quot;]\">"
                     + text("Budova [frxDBDataset1.\"Budova\"]")
                     + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
                     + text("[frxDBDataset1.\"Nazev\"]")
                     + "</band><band type=\"detailHeader\" height=\"5\" repeatOnNewPage=\"1\">"
                     + text("Datum")
                     + "</band><band type=\"detailData\" dataset=\"frxDBDataset2\" "
                       "height=\"5\" masterField=\"Id\" detailField=\"Spotrebic_id\">"
                     + text("[frxDBDataset2.\"Datum\"]") + "</band>",
                 85),
            data);
        const QList<QStringList> pages = pageTexts(laid->document());
        // Body 65 mm, 13 bands of 5: page 1 holds A's header and 11 rows, 12 bands; page 2 starts
        // with B's header, B1 and the detail header, and 10 measurements fill the rest; the 6 left
        // go to page 3 under the repeated headers.
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[0].count("Budova A"), 1);
        QCOMPARE(pages[0].last(), "A11");
        // On page 2 the group header is printed once, though it was both opened there and due to
        // repeat.
        QCOMPARE(pages[1].mid(0, 3), (QStringList {"Budova B", "B1", "Datum"}));
        QCOMPARE(pages[1].count("Budova B"), 1);
        // Page 3 starts with the two repeated headers, then the measurements.
        QCOMPARE(pages[2].mid(0, 2), (QStringList {"Budova B", "Datum"}));
        QVERIFY(pages[2].value(2).startsWith("2024-01-"));
        QCOMPARE(pages[2].count("Budova B"), 1);
        QCOMPARE(pages[2].count("Datum"), 1);
    }

    void pageBandsShowTheRowsOfTheirPage()
    {
        // Each appliance on a page of its own: the header and footer name that page's row, the
        // summary alone on the last page goes without column titles.
        Data data({{1, "A", "Vrtačka", 1}, {2, "A", "Pila", 1}}, {});
        // Bands: page header 5, column header 5, rows of 50 each on a page of their own, summary
        // 40, footer 5. Page 2 uses 5 + 5 + 50 + 5 = 65 of 80; the 40 mm summary does not fit, so
        // it goes to page 3 with the page bands showing the last row, Pila, and no column header.
        const auto laid = layOut(
            page("<band type=\"pageHeader\" height=\"5\">" + text("H [frxDBDataset1.\"Nazev\"]")
                 + "</band><band type=\"columnHeader\" height=\"5\">" + text("Sloupce")
                 + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"50\" "
                   "newPage=\"1\">"
                 + text("[frxDBDataset1.\"Nazev\"]")
                 + "</band><band type=\"reportSummary\" height=\"40\">" + text("Souhrn")
                 + "</band><band type=\"pageFooter\" height=\"5\">"
                 + text("F [frxDBDataset1.\"Nazev\"]") + "</band>"),
            data);
        QCOMPARE(pageTexts(laid->document()),
                 (QList<QStringList> {{"H Vrtačka", "Sloupce", "Vrtačka", "F Vrtačka"},
                                      {"H Pila", "Sloupce", "Pila", "F Pila"},
                                      {"H Pila", "Souhrn", "F Pila"}}));
    }

    void stretchedCellsReachTheGrownRow()
    {
        // Forty words in 40 mm wrap far past the row's 5 mm.
        Data data({{1, "A", QString("slovo ").repeated(40).trimmed(), 1}}, {});
        // A row of objects at top 0, 5 high: the growing name at 0, a stretched framed cell A at
        // 40 and a plain cell B at 60; then a 0 mm high text at 5 whose expression yields an empty
        // string.
        const auto laid = layOut(
            page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
                 "<text left=\"0\" top=\"0\" width=\"40\" height=\"5\">"
                 "[frxDBDataset1.\"Nazev\"]</text><text left=\"40\" top=\"0\" width=\"20\" "
                 "height=\"5\" stretch=\"1\" frame=\"all\">A</text><text left=\"60\" "
                 "top=\"0\" width=\"20\" height=\"5\">B</text><text left=\"0\" top=\"5\" "
                 "width=\"80\" height=\"0\">[IIF(1 = 1, '', 'x')]</text></band>",
                 297),
            data);
        const std::vector<Item> &items = laid->document().page(0).items;
        QVERIFY(items[0].rect.height() > 20);
        // The stretched cell ends with the grown name.
        QCOMPARE(items[1].rect.bottom(), items[0].rect.bottom());
        // Not stretched, but a cell of the same row: it grows with the row all the same.
        QCOMPARE(items[2].rect.bottom(), items[0].rect.bottom());
        // The empty text below took no room: the band ends with the grown name.
        QCOMPARE(items[3].rect.height(), 0.0);
    }

    void noDataBandWhenTheSourceIsEmpty()
    {
        // Both tables are empty, so the master band prints no row.
        Data data({}, {});
        const auto laid = layOut(
            page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
                 + text("[frxDBDataset1.\"Nazev\"]") + "</band><band type=\"noData\" height=\"5\">"
                 + text("Žádné spotřebiče") + "</band>"),
            data);
        const Document &doc = laid->document();
        // Only the noData band's text is printed, on one page.
        QCOMPARE(pageTexts(doc), (QList<QStringList> {{"Žádné spotřebiče"}}));
    }

    void keepTogetherMovesARowWithItsDetails()
    {
        // 80 mm of body: the first appliance with 10 measurements (55 mm) fills most of it; the
        // second (also 55 mm) moves to page 2 whole instead of being split.
        QList<QVariantList> measurements;
        // Ten measurements each for Id 1 and Id 2, alternating in the table.
        for (int m = 0; m < 10; ++m) {
            measurements.append({1, QStringLiteral("2024-01-%1").arg(m + 10)});
            measurements.append({2, QStringLiteral("2024-02-%1").arg(m + 10)});
        }
        // Each master with its details takes 5 + 10 × 5 = 55 mm: after the first, 80 − 55 = 25 mm
        // remain, too little for the second kept together.
        Data data({{1, "A", "Vrtačka", 1}, {2, "A", "Pila", 1}}, measurements);
        const auto laid = layOut(
            page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\" "
                 "keepTogether=\"1\">"
                 + text("[frxDBDataset1.\"Nazev\"]")
                 + "</band><band type=\"detailData\" dataset=\"frxDBDataset2\" height=\"5\" "
                   "masterField=\"Id\" detailField=\"Spotrebic_id\">"
                 + text("[frxDBDataset2.\"Datum\"]") + "</band>"),
            data);
        const Document &doc = laid->document();
        const QList<QStringList> pages = pageTexts(doc);
        QCOMPARE(pages.size(), 2);
        // 11 texts: the name and its ten measurements.
        QCOMPARE(pages[0].size(), 11);
        QCOMPARE(pages[1].first(), "Pila");
        QCOMPARE(pages[1].size(), 11);
    }

    // A row of three framed cells whose middle one wraps: its neighbours, whatever they are, end
    // at its new bottom, so the row's frames stay single lines, and what stood below the row
    // moves down by the row's growth.
    void cellsOfARowGrowTogether_data()
    {
        // The neighbour stands right of the left cell at 0 and the wrapping middle cell at 30.
        QTest::addColumn<QByteArray>("neighbour"); // at left 60, the row's top 10 and bottom 15
        QTest::addColumn<double>("lineShare"); // how much of the growth a text's line moves by
        QTest::addColumn<bool>("pushed"); // a note right above the row grows and pushes it down
        // Top-aligned text: its line keeps its offset from the top, a share of 0.
        QTest::newRow("framed text")
            << QByteArray("<text left=\"60\" top=\"10\" width=\"30\" height=\"5\" "
                          "frame=\"all\">Pravá</text>")
            << 0.0 << false;
        QTest::newRow("framed text, pushed down by a grown note")
            << QByteArray("<text left=\"60\" top=\"10\" width=\"30\" height=\"5\" "
                          "frame=\"all\">Pravá</text>")
            << 0.0 << true;
        QTest::newRow("filled text")
            << QByteArray("<text left=\"60\" top=\"10\" width=\"30\" height=\"5\" "
                          "fill=\"#e0e0e0\">Pravá</text>")
            << 0.0 << false;
        // Centred vertically, the line moves down by half of the height added.
        QTest::newRow("centred text")
            << QByteArray("<text left=\"60\" top=\"10\" width=\"30\" height=\"5\" frame=\"all\" "
                          "valign=\"center\">Pravá</text>")
            << 0.5 << false;
        // Bottom-aligned, the line moves down by all of the growth.
        QTest::newRow("bottom text")
            << QByteArray("<text left=\"60\" top=\"10\" width=\"30\" height=\"5\" frame=\"all\" "
                          "valign=\"bottom\">Pravá</text>")
            << 1.0 << false;
        // A rect in the row's place ends at the new bottom too.
        QTest::newRow("rect") << QByteArray(
            "<rect left=\"60\" top=\"10\" width=\"30\" height=\"5\"/>")
                              << 0.0 << false;
        QTest::newRow("vertical line")
            << QByteArray("<line left=\"90\" top=\"10\" width=\"0\" height=\"5\"/>") << 0.0
            << false;
        // Drawn from 15 up to 10; the test compares the line's ends with qMin and qMax, so either
        // order of top and bottom passes.
        QTest::newRow("vertical line drawn upwards")
            << QByteArray("<line left=\"90\" top=\"15\" width=\"0\" height=\"-5\"/>") << 0.0
            << false;
    }
    void cellsOfARowGrowTogether()
    {
        QFETCH(QByteArray, neighbour);
        QFETCH(double, lineShare);
        QFETCH(bool, pushed);
        // No data rows: the reportTitle band is printed once.
        Data data({}, {});
        // When pushed, a 90 mm wide note at 5 to 10, touching the row's top, is filled with
        // LongNote, which wraps and grows.
        const QByteArray note = pushed ? "<text left=\"0\" top=\"5\" width=\"90\" height=\"5\">"
                                         "%1</text>"
                                       : "";
        // Items in order: the left cell, the middle cell, the neighbour, "Pod řádkem" at 15, the
        // rule at 15, and the note last when present.
        const auto laid = layOut(
            page("<band type=\"reportTitle\" height=\"25\">"
                 "<text left=\"0\" top=\"10\" width=\"30\" height=\"5\" frame=\"all\">Levá</text>"
                 "<text left=\"30\" top=\"10\" width=\"30\" height=\"5\" frame=\"all\">Výrobní "
                 "družstvo Kolín</text>"
                     + neighbour
                     + "<text left=\"0\" top=\"15\" width=\"90\" height=\"5\">Pod řádkem</text>"
                       "<line left=\"0\" top=\"15\" width=\"90\" height=\"0\"/>"
                     + QByteArray(note).replace("%1", LongNote) + "</band>",
                 297),
            data);
        const std::vector<Item> &items = laid->document().page(0).items;
        QCOMPARE(items.size(), std::size_t(pushed ? 6 : 5));
        const Item &left = items[0], &middle = items[1], &right = items[2];
        // "Výrobní družstvo Kolín" wraps to two lines in 30 mm.
        QCOMPARE(middle.lines.size(), 2);
        // The band's top 10 on the page, the row 10 below it, and lower by the note's growth.
        const double push = pushed ? items[5].rect.height() - 5 : 0;
        // push is how far the note grew beyond its 5 mm, which moves the row down; it must exceed
        // 3 mm for the case to test anything.
        QVERIFY(!pushed || push > 3);
        // The 10 mm top margin plus the row's 10 mm within the band.
        const double rowTop = 20 + push;
        // growth is how far the middle cell ends below its original 5 mm height.
        const double growth = middle.rect.bottom() - (rowTop + 5);
        QVERIFY(growth > 3);
        // One bottom for the whole row, and its tops where they were.
        QCOMPARE(left.rect.top(), rowTop);
        QCOMPARE(left.rect.bottom(), middle.rect.bottom());
        // qMin and qMax also read the line drawn upwards, whose rect may have its top below its
        // bottom.
        QCOMPARE(qMin(right.rect.top(), right.rect.bottom()), rowTop);
        QCOMPARE(qMax(right.rect.top(), right.rect.bottom()), middle.rect.bottom());
        if (right.kind == Item::Kind::Line)
            QCOMPARE(right.rect.left(), right.rect.right()); // still vertical
        // The text is as high in the taller cell as its alignment says: the middle cell's two
        // lines give the line height and the ascent.
        if (right.kind == Item::Kind::Text) {
            QCOMPARE(right.lines.size(), 1);
            // The default text padding, taken as 0.5 mm.
            const double padding = 0.5;
            // The middle cell's two baselines give the line height, and its first baseline less
            // its top and padding gives the ascent.
            const double lineHeight = middle.lines[1].y - middle.lines[0].y;
            const double ascent = middle.lines[0].y - middle.rect.top() - padding;
            // free is the vertical room the right cell's single line leaves; the next check
            // requires it to have grown by exactly the row's growth.
            const double free = right.rect.height() - 2 * padding - lineHeight;
            QVERIFY(qAbs(free - (5 - 2 * padding - lineHeight) - growth) < 1e-9);
            // A top-aligned line stays at top + padding + ascent; centred adds half of free and
            // bottom-aligned all of it: with free at 6 mm and a share of 0.5 the baseline lies 3
            // mm below the top-aligned one.
            const double expected = right.rect.top() + padding + lineShare * free + ascent;
            QVERIFY2(
                qAbs(right.lines[0].y - expected) < 1e-6,
                qPrintable(
                    QStringLiteral("line at %1, expected %2").arg(right.lines[0].y).arg(expected)));
        }
        // Below the row, the text and the rule under it moved by the row's growth.
        QCOMPARE(items[3].rect.top(), middle.rect.bottom());
        // The rule at 15 is zero-high: both its top and its bottom move to the row's new bottom.
        QCOMPARE(items[4].rect.top(), middle.rect.bottom());
        QCOMPARE(items[4].rect.bottom(), middle.rect.bottom());
    }

    // A box (a rect, or an empty framed text) around growing texts grows so that its bottom keeps
    // its distance below the last of them; what lies below the box moves with it, what stands
    // beside it stays.
    void boxesGrowAroundWhatTheyHold_data()
    {
        // box is the first object of the band, from 5 to 27 mm; pushed adds a growing note at 0 to
        // 5 above it.
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<bool>("pushed"); // a note right above the box grows and pushes it down
        // A rect as the box.
        QTest::newRow("rect") << QByteArray(
            "<rect left=\"0\" top=\"5\" width=\"60\" height=\"22\"/>")
                              << false;
        // An empty text with a frame serves as a box too, as does an empty filled one.
        QTest::newRow("empty framed text")
            << QByteArray("<text left=\"0\" top=\"5\" width=\"60\" height=\"22\" frame=\"all\">"
                          "</text>")
            << false;
        QTest::newRow("empty filled text")
            << QByteArray("<text left=\"0\" top=\"5\" width=\"60\" height=\"22\" "
                          "fill=\"#e0e0e0\"></text>")
            << false;
        QTest::newRow("rect pushed down by a grown note")
            << QByteArray("<rect left=\"0\" top=\"5\" width=\"60\" height=\"22\"/>") << true;
    }
    void boxesGrowAroundWhatTheyHold()
    {
        QFETCH(QByteArray, box);
        QFETCH(bool, pushed);
        // Too long for one line in 58 mm, so each held text grows beyond 6 mm.
        const QByteArray address = "Průmyslová zóna Kolín-Ovčáry, hala C, vrátnice u severní brány";
        QByteArray held;
        // Three texts at 6, 12 and 18, each 6 mm high: the last ends at 24, 3 mm above the box's
        // bottom at 27.
        for (const int top : {6, 12, 18})
            held += "<text left=\"1\" top=\"" + QByteArray::number(top)
                + "\" width=\"58\" height=\"6\">" + address + "</text>";
        // The note, when present, is the last item and grows from its 5 mm at the band's top.
        const QByteArray note = pushed
            ? "<text left=\"0\" top=\"0\" width=\"60\" height=\"5\">" + LongNote + "</text>"
            : "";
        Data data({}, {});
        // Besides the box and its contents: Vedle at 70 beside the box, and "Pod rámečkem" at 29,
        // 2 mm under the box.
        const auto laid = layOut(
            page("<band type=\"reportTitle\" height=\"35\">" + box + held
                     + "<text left=\"70\" top=\"15\" width=\"20\" height=\"5\">Vedle</text>"
                       "<text left=\"0\" top=\"29\" width=\"60\" height=\"5\">Pod rámečkem</text>"
                     + note + "</band>",
                 297),
            data);
        const std::vector<Item> &items = laid->document().page(0).items;
        // Items: the box, three held texts, Vedle, the text under the box, and the note when
        // present.
        QCOMPARE(items.size(), std::size_t(pushed ? 7 : 6));
        const Item &frame = items[0], &last = items[3];
        for (std::size_t i = 1; i <= 3; ++i)
            QVERIFY(items[i].rect.height() > 6);
        // push is the note's growth; the box moves down by it from 10 + 5 = 15 mm.
        const double push = pushed ? items[6].rect.height() - 5 : 0;
        QVERIFY(!pushed || push > 3);
        // Moved down by the push, and grown by what it holds grew, not by the push as well.
        QCOMPARE(frame.rect.top(), 15 + push);
        // The box keeps its 27 − 24 = 3 mm under the last held text, however much the texts grew.
        QCOMPARE(frame.rect.bottom(), last.rect.bottom() + 3);
        QCOMPARE(items[4].rect.top(), 25.0); // beside the box
        // The text under the box keeps its 29 − 27 = 2 mm gap below the grown box.
        QCOMPARE(items[5].rect.top(), frame.rect.bottom() + 2);
    }

    // What stands beside a grown text stays where it was: a table beside a growing name does
    // not split; objects of one row (the same top and bottom) move together, so the rules for
    // two signatures stay level though only one column grew.
    void objectsBesideAGrownTextStay()
    {
        // Too long for one line in 30 mm, so the name grows.
        const QByteArray name = "Ing. Petr Dvořák, vedoucí údržby elektrických zařízení";
        QByteArray table;
        // A table of three 5 mm cells at 3, 8 and 13, left of x = 50, beside the name.
        for (const int top : {3, 8, 13})
            table += "<text left=\"0\" top=\"" + QByteArray::number(top)
                + "\" width=\"50\" height=\"5\" size=\"8\" frame=\"all\">Řádek</text>";
        Data data({}, {});
        // To the right: the name at 2 to 7 and Dne at 7 under it; two rules at 20, one under the
        // table and one under the name's column, with the same top and bottom.
        const auto laid
            = layOut(page("<band type=\"reportTitle\" height=\"25\">" + table
                              + "<text left=\"60\" top=\"2\" width=\"30\" height=\"5\">" + name
                              + "</text><text left=\"60\" top=\"7\" width=\"30\" height=\"5\" "
                                "size=\"8\">Dne:</text>"
                                "<line left=\"0\" top=\"20\" width=\"50\" height=\"0\"/>"
                                "<line left=\"60\" top=\"20\" width=\"30\" height=\"0\"/></band>",
                          297),
                     data);
        const std::vector<Item> &items = laid->document().page(0).items;
        // Items: three cells, the name, Dne, the left rule and the right rule.
        QCOMPARE(items.size(), std::size_t(7));
        const Item &grown = items[3], &date = items[4];
        QVERIFY(grown.rect.height() > 8);
        // The cells keep their places: 10 + 3 = 13, 18 and 23 mm.
        for (std::size_t row = 0; row < 3; ++row)
            QCOMPARE(items[row].rect.top(), 13.0 + 5 * row);
        // Dne moves down to start where the grown name ends.
        QCOMPARE(date.rect.top(), grown.rect.bottom());
        // growth is the name's height beyond its 5 mm.
        const double growth = grown.rect.height() - 5;
        QCOMPARE(items[6].rect.top(), 30 + growth); // below the grown name
        QCOMPARE(items[5].rect.top(), items[6].rect.top()); // of its row
    }

    // A short label beside a tall growing text is no cell of its row: it keeps its height, and
    // what stands under it stays.
    void aShortLabelBesideATallTextStays()
    {
        // Only the title band is printed.
        Data data({}, {});
        // LongNote in 40 mm at 0 to 10 grows well past 10 mm; Datum stands beside it at 50, 0 to
        // 5, with a date text under it at 5 to 10.
        const auto laid
            = layOut(page("<band type=\"reportTitle\" height=\"20\">"
                          "<text left=\"0\" top=\"0\" width=\"40\" height=\"10\">"
                              + LongNote
                              + "</text><text left=\"50\" top=\"0\" width=\"30\" height=\"5\" "
                                "size=\"8\">Datum:</text><text left=\"50\" top=\"5\" width=\"30\" "
                                "height=\"5\" size=\"8\">7. 3. 2026</text>"
                                "</band>",
                          297),
                     data);
        const std::vector<Item> &items = laid->document().page(0).items;
        QCOMPARE(items.size(), std::size_t(3));
        QVERIFY(items[0].rect.height() > 15);
        // The label stays at 10 + 0 and keeps its 5 mm height though its neighbour grew.
        QCOMPARE(items[1].rect.top(), 10.0);
        QCOMPARE(items[1].rect.height(), 5.0);
        // The text under the label stays at 10 + 5.
        QCOMPARE(items[2].rect.top(), 15.0);
    }

    // A long note starting halfway down page 1 fills that page to its foot and goes on under the
    // next pages' header: every line once, nothing cut, nothing reaching into the page footer, a
    // frame closed on every page, a rule only above or below the note kept on its first or last
    // part, and empty lines breaking like any others.
    void tallTextBreaksBetweenItsLines_data()
    {
        // Empty means no frame; "tb" gives top and bottom lines only.
        QTest::addColumn<QByteArray>("frame"); // all: filled too
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("title");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("pages");
        // Sixty numbered lines run over several pages after a 40 mm title.
        const QString numbered = numberedLines(60);
        // pages is a lower bound on the page count, not the exact count.
        QTest::newRow("plain") << QByteArray() << 0.5 << 40.0 << numbered << 5;
        QTest::newRow("framed") << QByteArray("all") << 0.5 << 40.0 << numbered << 5;
        QTest::newRow("framed top and bottom") << QByteArray("tb") << 0.5 << 40.0 << numbered << 5;
        // Longer than a page, and shorter than a page but not than the rest of page 1.
        QTest::newRow("a page of empty lines")
            << QByteArray("all") << 0.5 << 40.0
            << QStringLiteral("začátek") + QString(40, '\n') + QStringLiteral("konec") << 3;
        // Here the forty line breaks follow the text, so the empty lines take the room at the end.
        QTest::newRow("a page of empty lines after the text")
            << QByteArray("all") << 0.5 << 40.0
            << QStringLiteral("začátek\nkonec") + QString(40, '\n') << 3;
        QTest::newRow("a page of empty lines before the text")
            << QByteArray("all") << 0.5 << 40.0
            << QString(40, '\n') + QStringLiteral("začátek\nkonec") << 3;
        // Twelve empty lines between two words; they take up room but print no text.
        QTest::newRow("empty lines")
            << QByteArray() << 0.5 << 40.0
            << QStringLiteral("začátek") + QString(12, '\n') + QStringLiteral("konec") << 2;
        // Wherever the page ends, the part above the break keeps its padding off the footer.
        for (int tenths = 300; tenths <= 450; ++tenths)
            QTest::addRow("padding 1.5, title %d.%d mm", tenths / 10, tenths % 10)
                << QByteArray() << 1.5 << tenths / 10.0 << numberedLines(40) << 3;
    }
    void tallTextBreaksBetweenItsLines()
    {
        QFETCH(QByteArray, frame);
        QFETCH(double, padding);
        // Title heights are 40 mm for the named rows and, for the padding 1.5 rows, 30.0 to 45.0
        // mm in 0.1 mm steps, 151 rows, so the break falls at many positions within a line.
        QFETCH(double, title);
        QFETCH(QString, note);
        QFETCH(int, pages);
        // lineSpacing lays out a report of its own to measure the default font's line distance.
        const double spacing = lineSpacing();
        // The 100 mm page less the 10 mm bottom margin and the 5 mm page footer.
        const double foot = 85; // the page footer's top
        Data data({{1, "A", note, 1}}, {});
        // attributes holds the padding, the frame when given and, with all, a fill, for the note's
        // text object.
        QByteArray attributes = "padding=\"" + QByteArray::number(padding) + "\"";
        if (!frame.isEmpty())
            attributes += " frame=\"" + frame + "\"";
        if (frame == "all")
            attributes += " fill=\"#eeeeee\"";
        // Bands: a 5 mm page header, the title, a 5 mm data row holding the note, and a 5 mm page
        // footer.
        const auto laid = layOut(
            page("<band type=\"pageHeader\" height=\"5\">" + text("Hlavička")
                 + "</band><band type=\"reportTitle\" height=\"" + QByteArray::number(title) + "\">"
                 + text("Titul") + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" "
                 + "height=\"5\">" + text("[frxDBDataset1.\"Nazev\"]", 0, 5, attributes)
                 + "</band><band type=\"pageFooter\" height=\"5\">" + text("Patička") + "</band>"),
            data);
        const Document &doc = laid->document();
        // No error is expected however the note breaks.
        QVERIFY2(doc.errors.isEmpty(), qPrintable(doc.errors.join('\n')));
        QVERIFY(doc.pageCount() >= pages);
        // The index of the last page.
        const int last = doc.pageCount() - 1;
        // The break moves up a line when it would leave one line alone on the last page.
        const double lastPart = doc.page(last).items.end()[-2].rect.height();
        // Two lines' worth plus both paddings, with 0.01 mm to spare: a last part no taller than
        // that means the break was moved up, so the page before it may end above the foot.
        const bool widowAvoided = lastPart < 2 * spacing + 2 * padding + 0.01;
        QStringList seen;
        for (int p = 0; p <= last; ++p) {
            const std::vector<Item> &items = doc.page(p).items;
            // On every page the first item is the header and the last the footer, so the note's
            // part is the item before the footer.
            QCOMPARE(lineText(doc, items.front(), items.front().lines.front()), "Hlavička");
            QCOMPARE(lineText(doc, items.back(), items.back().lines.front()), "Patička");
            const Item &note = items.end()[-2];
            QVERIFY(!note.overflow);
            // No part reaches below 85 mm, the footer's top, allowing 0.01 mm for rounding.
            QVERIFY2(note.rect.bottom() <= foot + 0.01, qPrintable(QString::number(p)));
            // Right under the title on page 1 and under the header on the next pages; down to
            // the foot unless the last.
            QCOMPARE(note.rect.top(), items.front().rect.bottom() + (p == 0 ? title : 0));
            // Pages before the last are filled to within one line of the foot, except the one
            // before a last part lengthened to avoid a lone line.
            if (p < last && !(p + 1 == last && widowAvoided))
                QVERIFY2(note.rect.bottom() > foot - spacing, qPrintable(QString::number(p)));
            const FrameStyle &frameStyle = doc.style(note.style).frame;
            const bool sides = frame == "all";
            // Side lines and fill come only with "all", which gives every part its full frame.
            QCOMPARE(frameStyle.left && frameStyle.right, sides);
            // With "tb" the top line belongs to the first part only and the bottom line to the
            // last.
            QCOMPARE(frameStyle.top, !frame.isEmpty() && (sides || p == 0));
            QCOMPARE(frameStyle.bottom, !frame.isEmpty() && (sides || p == last));
            QCOMPARE(doc.style(note.style).fill.isValid(), sides);
            // Each baseline must lie inside its part's box; the texts are collected in page order.
            for (const TextLine &line : note.lines) {
                QVERIFY(line.y > note.rect.top() && line.y < note.rect.bottom());
                seen.append(line.text);
            }
        }
        // removeAll drops the blank entries of the typed note, so the comparison requires every
        // non-blank line once and in order, and no text line carrying an empty string.
        QStringList typed = note.split('\n');
        typed.removeAll(QString());
        QCOMPARE(seen, typed);
    }

    // Rules between rows: one lying exactly where the page breaks is printed once, at the foot of
    // the first page.
    void aRuleAtABreakIsPrintedOnce()
    {
        // Twelve 5 mm rows at 5k, each followed by a rule at 5k + 5.
        QByteArray rows;
        for (int k = 0; k < 12; ++k)
            rows += text("řádek " + QByteArray::number(k + 1), 5 * k, 5, "size=\"8\"")
                + "<line left=\"0\" top=\"" + QByteArray::number(5 * k + 5)
                + "\" width=\"80\" height=\"0\"/>";
        // One master row with an empty Nazev, so the 60 mm band is printed once.
        Data data({{1, "A", "", 1}}, {});
        // The 40 mm title puts the band at 50 mm on page 1, with its rules from 55 down.
        const auto laid = layOut(page("<band type=\"reportTitle\" height=\"40\">" + text("Titul")
                                      + "</band><band type=\"masterData\" "
                                        "dataset=\"frxDBDataset1\" height=\"60\">"
                                      + rows + "</band>"),
                                 data);
        const Document &doc = laid->document();
        // 40 + 60 = 100 mm is more than the 80 mm body, so the band breaks onto a second page.
        QCOMPARE(doc.pageCount(), 2);
        // Each rule's top plus 1000 times its page index: 1015 is a rule at 15 mm on page 2.
        QList<double> rules;
        for (int p = 0; p < doc.pageCount(); ++p) {
            for (const Item &item : doc.page(p).items) {
                if (item.kind == Item::Kind::Line)
                    rules.append(p * 1000 + item.rect.top());
            }
        }
        // Eight rows and their rules fill page 1 to its foot at 90 mm; four go on on page 2.
        QCOMPARE(rules, (QList<double> {55, 60, 65, 70, 75, 80, 85, 90, 1015, 1020, 1025, 1030}));
    }

    // A band kept whole moves to the next page; any other breaks where the page ends, but never
    // leaves one line of a text alone on either side.
    void breaksLeaveNoLineAlone_data()
    {
        // attributes go on the data band, lines is the text's line count and onFirstPage how many
        // lines stay on page 1, 0 for none.
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("room"); // in lines, left on page 1 for the text
        QTest::addColumn<int>("onFirstPage");
        // 4.5 lines of room: 4 of 8 lines fit and 4 go on.
        QTest::newRow("breaks where the page ends") << QByteArray() << 8 << 4.5 << 4;
        // Kept whole, all 8 move to page 2 although 4 would fit.
        QTest::newRow("kept whole") << QByteArray("keepWhole=\"1\"") << 8 << 4.5 << 0;
        QTest::newRow("one line would go on alone") << QByteArray() << 5 << 4.5 << 3;
        // Only 1 line would fit, alone on page 1, so none stays.
        QTest::newRow("one line would stay alone") << QByteArray() << 5 << 1.5 << 0;
        // 2 fit and 3 go: no line is alone on either side.
        QTest::newRow("two lines stay") << QByteArray() << 5 << 2.5 << 2;
    }
    void breaksLeaveNoLineAlone()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(int, lines);
        QFETCH(double, room);
        QFETCH(int, onFirstPage);
        // The title leaves room lines for the text under its 0.5 mm padding: with room 2.5 the
        // title is 79.5 − 2.5 × spacing high, so two lines fit and half of a third does not.
        const double spacing = lineSpacing();
        // The text has a padding of 0.5 mm above its first line.
        const double title = 80 - 0.5 - room * spacing;
        Data data({{1, "A", numberedLines(lines), 1}}, {});
        const auto laid = layOut(
            page("<band type=\"reportTitle\" height=\"" + QByteArray::number(title) + "\">"
                 + text("Titul") + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" "
                 + "height=\"5\" " + attributes + ">" + text("[frxDBDataset1.\"Nazev\"]")
                 + "</band>"),
            data);
        const QList<QStringList> pages = pageTexts(laid->document());
        QCOMPARE(pages.size(), 2);
        const QStringList all = numberedLines(lines).split('\n');
        // With no line on page 1, page 1 holds only the title and page 2 the whole text as one
        // item.
        if (onFirstPage == 0) {
            QCOMPARE(pages[0], QStringList {"Titul"});
            QCOMPARE(pages[1], QStringList {all.join('|')});
        } else {
            // Otherwise the first onFirstPage lines form an item on page 1 and the rest a second
            // item on page 2.
            QCOMPARE(pages[0], (QStringList {"Titul", all.mid(0, onFirstPage).join('|')}));
            QCOMPARE(pages[1], QStringList {all.mid(onFirstPage).join('|')});
        }
    }

    // Kept whole, but taller than a page: it breaks rather than being cut, starting a page. Kept
    // whole, but not on one page with the band kept with it (a record's note of many empty lines
    // on the card): it breaks right under that band.
    void keptWholeTallerThanAPageStillBreaks_data()
    {
        QTest::addColumn<bool>("keptWith");
        QTest::addColumn<int>("lines"); // 0: a page's worth, as tall as the page can hold
        // Alone: the note is the data band itself, after the 40 mm title.
        QTest::newRow("alone") << false << 40;
        QTest::newRow("under the band kept with it") << true << 40;
        // A note of as many lines as fit a page: shorter than a page, but not shorter than a page
        // together with the record above it.
        QTest::newRow("shorter than a page, under the band kept with it") << true << 0;
    }
    void keptWholeTallerThanAPageStillBreaks()
    {
        QFETCH(bool, keptWith);
        // A count of 0 becomes int(79 / spacing): the 80 mm body less 0.5 mm of padding above and
        // below the lines.
        QFETCH(int, lines);
        // The page holds 80 mm; the default padding is 0.5 mm.
        if (lines == 0)
            lines = int((80 - 1) / lineSpacing());
        // Each numbered line of the note is a line of its own.
        Data data({{1, "A", numberedLines(lines), 1}}, {});
        // The end of the note band's opening tag, with keepWhole, and its content, pasted after
        // either band's start.
        const QByteArray note = "keepWhole=\"1\">" + text("[frxDBDataset1.\"Nazev\"]") + "</band>";
        // Kept with: a 20 mm record with keepWithNext and the note in a child band after it;
        // otherwise the note is the data band.
        const QByteArray bands = keptWith
            ? "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"20\" "
              "keepWithNext=\"1\">"
                + text("Záznam") + "</band><band type=\"child\" height=\"5\" " + note
            : "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\" " + note;
        const auto laid = layOut(
            page("<band type=\"reportTitle\" height=\"40\">" + text("Titul") + "</band>" + bands),
            data);
        const Document &doc = laid->document();
        QVERIFY2(doc.errors.isEmpty(), qPrintable(doc.errors.join('\n')));
        const QList<QStringList> pages = pageTexts(doc);
        QVERIFY(pages.size() >= 2);
        QStringList seen;
        // The record stays on page 1 under the title, with the note's first part under it.
        if (keptWith) {
            QCOMPARE(pages[0].mid(0, 2), (QStringList {"Titul", "Záznam"}));
            QCOMPARE(pages[0].size(), 3);
            seen += pages[0].back().split('|');
        } else {
            QCOMPARE(pages[0], QStringList {"Titul"});
        }
        // Each later page holds one text, the note's next part; together the parts give every line
        // once, in order.
        for (qsizetype p = 1; p < pages.size(); ++p) {
            QCOMPARE(pages[p].size(), 1);
            seen += pages[p].first().split('|');
        }
        QCOMPARE(seen, numberedLines(lines).split('\n'));
    }

    // A group's total, a detail footer and the summary never start a page alone: the last row
    // goes along, and the page it leaves names in its footer the last row that stays there.
    void closingBandsTakeTheLastRowAlong_data()
    {
        // bands is the template body; firstPageEnd lists the texts of page 1 and secondPage those
        // of page 2.
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QStringList>("firstPageEnd");
        QTest::addColumn<QStringList>("secondPage");
        const QByteArray row = "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"10\">"
            + text("[frxDBDataset1.\"Nazev\"]", 0, 10) + "</band>";
        // The group header and 7 rows fill the 80 mm with no room for the footer, so R7 goes along
        // and page 2 holds R7 and the total.
        QTest::newRow("group footer") << "<band type=\"groupHeader\" height=\"10\" "
                                         "condition=\"[frxDBDataset1.&quot;Budova&quot;]\">"
                + text("Budova [frxDBDataset1.\"Budova\"]", 0, 10) + "</band>" + row
                + "<band type=\"groupFooter\" height=\"10\">"
                + text("Budova [frxDBDataset1.\"Budova\"] celkem [COUNT()]", 0, 10)
                + "</band>" << QStringList {"Budova A", "R1", "R2", "R3", "R4", "R5", "R6"}
                                      << QStringList {"R7", "Budova A celkem 7"};
        // The 10 mm header and 7 rows of 10 fill the 80 mm; the summary and the signature follow
        // R7 to page 2 under the repeated header.
        QTest::newRow("summary with signatures")
            << "<band type=\"pageHeader\" height=\"10\">" + text("Seznam", 0, 10) + "</band>" + row
                + "<band type=\"reportSummary\" height=\"5\">" + text("Celkem [COUNT()]")
                + "</band><band type=\"child\" height=\"10\" keepWhole=\"1\">"
                + text("Podpis", 0, 10) + "</band>"
            << QStringList {"Seznam", "R1", "R2", "R3", "R4", "R5", "R6"}
            << QStringList {"Seznam", "R7", "Celkem 7", "Podpis"};
        // R1 and D1 to D7 fill 80 mm; D7 goes along with the detail footer, and R2 to R7 follow on
        // page 2: 10 + 10 + 60 = 80.
        QTest::newRow("detail footer")
            << row
                + "<band type=\"detailData\" dataset=\"frxDBDataset2\" height=\"10\" "
                  "masterField=\"Id\" detailField=\"Spotrebic_id\">"
                + text("[frxDBDataset2.\"Datum\"]", 0, 10)
                + "</band><band type=\"detailFooter\" height=\"10\">"
                + text("Záznamů [COUNT()]", 0, 10) + "</band>"
            << QStringList {"R1", "D1", "D2", "D3", "D4", "D5", "D6"}
            << QStringList {"D7", "Záznamů 7", "R2", "R3", "R4", "R5", "R6", "R7"};
        // The 10 mm footer leaves 70 mm, exactly 7 rows; R7 goes on with the summary, so page 1's
        // footer names R6.
        QTest::newRow("summary under a page footer")
            << row + "<band type=\"reportSummary\" height=\"10\">" + text("Celkem [COUNT()]", 0, 10)
                + "</band><band type=\"pageFooter\" height=\"10\">"
                + text("F [frxDBDataset1.\"Nazev\"]", 0, 10) + "</band>"
            << QStringList {"R1", "R2", "R3", "R4", "R5", "R6", "F R6"}
            << QStringList {"R7", "Celkem 7", "F R7"};
    }
    void closingBandsTakeTheLastRowAlong()
    {
        QFETCH(QByteArray, bands);
        QFETCH(QStringList, firstPageEnd);
        QFETCH(QStringList, secondPage);
        QList<QVariantList> rows;
        QList<QVariantList> records; // of the first row only
        for (int i = 1; i <= 7; ++i) {
            rows.append({i, "A", QStringLiteral("R%1").arg(i), 1});
            records.append({1, QStringLiteral("D%1").arg(i)});
        }
        Data data(rows, records);
        const auto laid = layOut(page(bands), data);
        const QList<QStringList> pages = pageTexts(laid->document());
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0], firstPageEnd);
        QCOMPARE(pages[1], secondPage);
    }

    // A record kept with its note, which breaks under it: whatever the note's length, the summary
    // never starts a page alone but takes the note's last lines along, and the record keeps the
    // note's first lines under it.
    void closingBandTakesTheEndOfABrokenBandAlong()
    {
        // 61 note lengths from 10 to 70 lines, so the break falls at many positions relative to
        // the summary; each length builds a fresh report.
        for (int lines = 10; lines <= 70; ++lines) {
            Data data({{1, "A", numberedLines(lines), 1}}, {});
            // A 40 mm title, a 5 mm record kept whole and with the next, the note in a child band,
            // and a 10 mm summary kept whole.
            const auto laid = layOut(
                page("<band type=\"reportTitle\" height=\"40\">" + text("Titul")
                     + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\" "
                       "keepWhole=\"1\" keepWithNext=\"1\">"
                     + text("Záznam") + "</band><band type=\"child\" height=\"5\">"
                     + text("[frxDBDataset1.\"Nazev\"]")
                     + "</band><band type=\"reportSummary\" height=\"10\" keepWhole=\"1\">"
                     + text("Souhrn", 0, 10) + "</band>"),
                data);
            const Document &doc = laid->document();
            QVERIFY2(doc.errors.isEmpty(), qPrintable(doc.errors.join('\n')));
            const QList<QStringList> pages = pageTexts(doc);
            QCOMPARE(pages.first().mid(0, 2), (QStringList {"Titul", "Záznam"}));
            // The failing length is printed with the check.
            QVERIFY2(pages.first().size() == 3, qPrintable(QString::number(lines)));
            QCOMPARE(pages.last().last(), "Souhrn");
            // The last page holds the note's last part and the summary, nothing else.
            QVERIFY2(pages.last().size() == 2, qPrintable(QString::number(lines)));
            QStringList seen;
            for (const QStringList &texts : pages) {
                // Only the note's parts start with "řádek"; the title, record and summary do not.
                for (const QString &t : texts) {
                    if (t.startsWith("řádek"))
                        seen += t.split('|');
                }
            }
            QCOMPARE(seen, numberedLines(lines).split('\n'));
        }
    }

    // A band kept with the next one goes to the next page with it (or with its first part) when
    // that one does not fit below it; so does a chain of them, unless it is too tall for a page.
    // The headers that repeat on a new page are not printed twice, and the page left behind
    // names in its footer the last row that stays there.
    void keptBandsGoWithTheNext_data()
    {
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QStringList>("pages"); // the texts of each page
        // A band whose one text fills its full height, with optional extra attributes.
        auto band = [](const QByteArray &type, double height, const QByteArray &content,
                       const QByteArray &extra = {}) {
            return "<band type=\"" + type + "\" height=\"" + QByteArray::number(height) + "\" "
                + extra + ">" + text(content, 0, height) + "</band>";
        };
        // A reportTitle of the given height; the rest of the 80 mm body is what the bands after it
        // have.
        auto title = [&](double height) { return band("reportTitle", height, "Titul"); };
        // Added to a band's tag to keep it with the band that follows.
        const QByteArray keep = "keepWithNext=\"1\"";
        const QByteArray master = "dataset=\"frxDBDataset1\"";
        const QByteArray details
            = "dataset=\"frxDBDataset2\" masterField=\"Id\" detailField=\"Spotrebic_id\"";
        // Title 65 and heading 10 leave 5 mm; the 10 mm row does not fit, so the heading goes to
        // page 2 with it.
        QTest::newRow("heading at the foot of a page goes with its first row") << title(65)
                + band("masterData", 10, "Nadpis", master + " " + keep)
                + band("child", 10, "Řádek") << QStringList {"Titul", "Nadpis, Řádek"};
        // Title 55 and heading 10 leave 15 mm, three lines of the eight-line child text; the
        // heading stays above those lines and the other five go on.
        QTest::newRow("heading stays above the first lines of a text that breaks")
            << title(55) + band("masterData", 10, "Nadpis", master + " " + keep)
                + "<band type=\"child\" height=\"5\">" + text(numberedLines(8).toUtf8()) + "</band>"
            << QStringList {"Titul, Nadpis, řádek 1|řádek 2|řádek 3",
                            "řádek 4|řádek 5|řádek 6|řádek 7|řádek 8"};
        // 55 + 10 + 10 = 75 mm: the 10 mm row does not fit, so H1 and H2 go with it.
        QTest::newRow("chain whose last band does not fit") << title(55)
                + band("masterData", 10, "H1", master + " " + keep) + band("child", 10, "H2", keep)
                + band("child", 10, "Řádek") << QStringList {"Titul", "H1, H2, Řádek"};
        // 62 + 10 = 72: H2 no longer fits, so the chain moves on from H1.
        QTest::newRow("chain whose kept band does not fit") << title(62)
                + band("masterData", 10, "H1", master + " " + keep) + band("child", 10, "H2", keep)
                + band("child", 10, "Řádek") << QStringList {"Titul", "H1, H2, Řádek"};
        // H1, H2, H3 and the row take 100 mm, more than a page: the chain is not moved whole; H1
        // and H2 fill page 1 to 80 and H3 goes with the row.
        QTest::newRow("chain taller than a page") << title(20)
                + band("masterData", 30, "H1", master + " " + keep) + band("child", 30, "H2", keep)
                + band("child", 30, "H3", keep)
                + band("child", 10, "Řádek") << QStringList {"Titul, H1, H2", "H3, Řádek"};
        // Title 60, row 10 and detail header 10 fill 80 mm: the header goes with D1, and page 2
        // holds it once, then D1 to D7 kept whole, 80 mm.
        QTest::newRow("detail header goes with the first record, printed once")
            << title(60) + band("masterData", 10, "[frxDBDataset1.\"Nazev\"]", master)
                + band("detailHeader", 10, "Datum", "repeatOnNewPage=\"1\" " + keep)
                + band("detailData", 10, "[frxDBDataset2.\"Datum\"]", details + " keepWhole=\"1\"")
            << QStringList {"Titul, Vrtačka", "Datum, D1, D2, D3, D4, D5, D6, D7"};
        // The footer leaves 70: name 5, header 10 and two pairs of record and note, 40, make 55,
        // and a third pair would reach 75; each later page then takes the repeated header and
        // three pairs, 70, and the last page two.
        QTest::newRow("record goes with its note under the repeated header")
            << band("masterData", 5, "[frxDBDataset1.\"Nazev\"]", master)
                + band("detailHeader", 10, "Datum", "repeatOnNewPage=\"1\"")
                + band("detailData", 10, "[frxDBDataset2.\"Datum\"]", details + " " + keep)
                + band("child", 10, "Pozn. [frxDBDataset2.\"Datum\"]", "keepWhole=\"1\"")
                + band("pageFooter", 10, "F [frxDBDataset2.\"Datum\"]")
            << QStringList {"Vrtačka, Datum, D1, Pozn. D1, D2, Pozn. D2, F D2",
                            "Datum, D3, Pozn. D3, D4, Pozn. D4, D5, Pozn. D5, F D5",
                            "Datum, D6, Pozn. D6, D7, Pozn. D7, F D7"};
        // The heading with the row and its seven records would need 10 + 10 + 70 = 90 mm, more
        // than a page, so they start where they stand after the 20 mm title, down to D4.
        QTest::newRow("a heading stays with a row kept with its details that fits no page with it")
            << title(20) + band("child", 10, "Nadpis", keep)
                + band("masterData", 10, "[frxDBDataset1.\"Nazev\"]",
                       master + " keepTogether=\"1\"")
                + band("detailData", 10, "[frxDBDataset2.\"Datum\"]", details)
            << QStringList {"Titul, Nadpis, Vrtačka, D1, D2, D3, D4", "D5, D6, D7"};
        // Title, row and D1 to D6 fill 10 + 10 + 60 = 80; only D7 goes on.
        QTest::newRow("a title stays with a row kept with its details that fits no page with it")
            << band("reportTitle", 10, "Titul", keep)
                + band("masterData", 10, "[frxDBDataset1.\"Nazev\"]",
                       master + " keepTogether=\"1\"")
                + band("detailData", 10, "[frxDBDataset2.\"Datum\"]", details)
            << QStringList {"Titul, Vrtačka, D1, D2, D3, D4, D5, D6", "D7"};
        // A repeating group header on Budova, kept with the band that follows it.
        const QByteArray group = band(
            "groupHeader", 10, "Budova [frxDBDataset1.\"Budova\"]",
            "repeatOnNewPage=\"1\" condition=\"[frxDBDataset1.&quot;Budova&quot;]\" " + keep);
        // Title 50, header 10 and row 10 leave 10 mm, too little for the 20 mm note kept whole;
        // header, row and note go on, and the header carried along is printed once.
        QTest::newRow("a group header carried along is not repeated") << title(50) + group
                + band("masterData", 10, "[frxDBDataset1.\"Nazev\"]", master + " " + keep)
                + band("child", 20, "Pozn.",
                       "keepWhole=\"1\"") << QStringList {"Titul", "Budova A, Vrtačka, Pozn."};
    }
    void keptBandsGoWithTheNext()
    {
        QFETCH(QByteArray, bands);
        QFETCH(QStringList, pages);
        QList<QVariantList> records;
        // Seven records D1 to D7, all of Vrtačka, the one appliance row (Id 1).
        for (int i = 1; i <= 7; ++i)
            records.append({1, QStringLiteral("D%1").arg(i)});
        Data data({{1, "A", "Vrtačka", 1}}, records);
        const auto laid = layOut(page(bands), data);
        const Document &doc = laid->document();
        QVERIFY2(doc.errors.isEmpty(), qPrintable(doc.errors.join('\n')));
        QStringList laidOut;
        // Each page's texts joined with ", ", so a case reads as one string per page.
        for (const QStringList &texts : pageTexts(doc))
            laidOut << texts.join(", ");
        QCOMPARE(laidOut, pages);
    }

    // A group of one row goes to the next page whole with its total: the header taken along is
    // not repeated there as well.
    void takenHeadersAreNotRepeated()
    {
        // 4 rows of building A and 1 of B, all with Hodnoceni 1.
        QList<QVariantList> rows;
        for (int i = 1; i <= 4; ++i)
            rows.append({i, "A", QStringLiteral("A%1").arg(i), 1});
        rows.append({5, "B", "B1", 1});
        Data data(rows, {});
        const auto laid = layOut(
            page("<band type=\"groupHeader\" height=\"10\" repeatOnNewPage=\"1\" "
                 "condition=\"[frxDBDataset1.&quot;Budova&quot;]\">"
                 + text("Budova [frxDBDataset1.\"Budova\"]", 0, 10)
                 + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"10\">"
                 + text("[frxDBDataset1.\"Nazev\"]", 0, 10)
                 + "</band><band type=\"groupFooter\" height=\"10\">"
                 + text("Celkem [COUNT()]", 0, 10) + "</band>"),
            data);
        const QList<QStringList> pages = pageTexts(laid->document());
        // A takes 10 + 40 + 10 = 60 of 80 mm; B's header, row and total, 30 mm, do not fit in the
        // remaining 20, so B's group starts page 2 with its header printed once.
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0], (QStringList {"Budova A", "A1", "A2", "A3", "A4", "Celkem 4"}));
        QCOMPARE(pages[1], (QStringList {"Budova B", "B1", "Celkem 1"}));
    }

    // An outer group's header goes to the next page with the inner header and the first row
    // when the page has room for the outer header and a row but not for the inner header too.
    void nestedGroupHeadersStayWithTheFirstRow()
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= 4; ++i)
            rows.append({i, "A", QStringLiteral("A%1").arg(i), 1});
        rows.append({5, "B", "B1", 1});
        Data data(rows, {});
        const auto laid = layOut(
            page("<band type=\"groupHeader\" height=\"10\" "
                 "condition=\"[frxDBDataset1.&quot;Budova&quot;]\">"
                 + text("Budova [frxDBDataset1.\"Budova\"]", 0, 10)
                 + "</band><band type=\"groupHeader\" height=\"10\" "
                   "condition=\"[frxDBDataset1.&quot;Hodnoceni&quot;]\">"
                 + text("Místnost [frxDBDataset1.\"Hodnoceni\"]", 0, 10)
                 + "</band><band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"10\">"
                 + text("[frxDBDataset1.\"Nazev\"]", 0, 10) + "</band>"),
            data);
        const QList<QStringList> pages = pageTexts(laid->document());
        QCOMPARE(pages.size(), 2);
        // Both headers and four rows take 60 mm and 20 remain: enough for B's header and a row,
        // but not with the inner header as well, so all three go to page 2, where the inner header
        // is printed again for the new outer group though Hodnoceni stays 1.
        QCOMPARE(pages[0], (QStringList {"Budova A", "Místnost 1", "A1", "A2", "A3", "A4"}));
        QCOMPARE(pages[1], (QStringList {"Budova B", "Místnost 1", "B1"}));
    }

    // Groups of rooms (a header kept together with its rows) in buildings, on a body of 80 mm,
    // each band 10 mm: a group goes to a new page whole when it fits there below the headers that
    // page repeats, taking the headers of the outer groups opened with it along; otherwise it
    // starts where it stands, under its header, with its first rows, and so it does on a first
    // page that would hold no row without it. A band kept with the next one is not left behind.
    void groupsKeptTogetherStartWhereTheyFit_data()
    {
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QStringList>("appliances"); // "building room name records"
        QTest::addColumn<QStringList>("pages"); // the texts of each page
        auto band
            = [](const QByteArray &type, const QByteArray &content, const QByteArray &extra = {}) {
                  return "<band type=\"" + type + "\" height=\"10\" " + extra + ">"
                      + text(content, 0, 10) + "</band>";
              };
        // The outer group on Budova, repeated on each new page.
        const QByteArray building
            = band("groupHeader", "Budova [frxDBDataset1.\"Budova\"]",
                   "repeatOnNewPage=\"1\" condition=\"[frxDBDataset1.&quot;Budova&quot;]\"");
        // The inner group on Hodnoceni, repeated on new pages and kept together with its rows.
        const QByteArray room = band("groupHeader", "Místnost [frxDBDataset1.\"Hodnoceni\"]",
                                     "repeatOnNewPage=\"1\" keepTogether=\"1\" "
                                     "condition=\"[frxDBDataset1.&quot;Hodnoceni&quot;]\"");
        const QByteArray row
            = band("masterData", "[frxDBDataset1.\"Nazev\"]", "dataset=\"frxDBDataset1\"");
        // n entries "b r prefix<i> 0" for i from from on: rows with no measurements.
        auto rows = [](const QByteArray &b, int r, const QByteArray &prefix, int from, int n) {
            QStringList list;
            for (int i = from; i < from + n; ++i)
                list << QStringLiteral("%1 %2 %3%4 0").arg(b).arg(r).arg(prefix).arg(i);
            return list;
        };
        // A1 and A2 under room 1 take 40 mm; room 2 with 7 rows needs 80 mm, 90 under a repeated
        // building header, so it fits no new page and starts on page 1, its header and A3 to A5
        // filling it.
        QTest::newRow("a new page counts the headers it repeats")
            << building + room + row << rows("A", 1, "A", 1, 2) + rows("A", 2, "A", 3, 7)
            << QStringList {"Budova A, Místnost 1, A1, A2, Místnost 2, A3, A4, A5",
                            "Budova A, Místnost 2, A6, A7, A8, A9"};
        // Room 2 with 6 rows, 70 mm, fits under the 10 mm repeated header on a new page, so it
        // goes there.
        QTest::newRow("fitting a new page, it goes there")
            << building + room + row << rows("A", 1, "A", 1, 2) + rows("A", 2, "A", 3, 6)
            << QStringList {"Budova A, Místnost 1, A1, A2",
                            "Budova A, Místnost 2, A3, A4, A5, "
                            "A6, A7, A8"};
        // B's building header, room header and 3 rows, 50 mm, do not fit after A's 50 mm but fit a
        // new page, so B's building header goes along.
        QTest::newRow("the outer header goes along")
            << building + room + row << rows("A", 1, "A", 1, 3) + rows("B", 1, "B", 1, 3)
            << QStringList {"Budova A, Místnost 1, A1, A2, A3", "Budova B, Místnost 1, B1, B2, B3"};
        // Title 20, then 70 mm of headers and 5 rows: the group would fit a new page, but page 1
        // would hold no row without it, so it starts there and A5 goes on.
        QTest::newRow("the first page holds rows")
            << "<band type=\"reportTitle\" height=\"20\">" + text("Titul", 0, 20) + "</band>"
                + building + room + row
            << rows("A", 1, "A", 1, 5)
            << QStringList {"Titul, Budova A, Místnost 1, A1, A2, A3, A4",
                            "Budova A, Místnost 1, A5"};
        // Room 2 with 8 rows needs 100 mm, more than a page, so it starts after A3, with A4 and
        // A5.
        QTest::newRow("taller than a page, it starts where it stands")
            << building + room + row << rows("A", 1, "A", 1, 3) + rows("A", 2, "A", 4, 8)
            << QStringList {"Budova A, Místnost 1, A1, A2, A3, Místnost 2, A4, A5",
                            "Budova A, Místnost 2, A6, A7, A8, A9, A10, A11"};
        // Room 1 takes 70 mm; the 10 left hold room 2's header but not a row with it, so room 2
        // starts page 2 and then breaks onto page 3.
        QTest::newRow("no room for the header with a row")
            << building + room + row << rows("A", 1, "A", 1, 5) + rows("A", 2, "A", 6, 8)
            << QStringList {"Budova A, Místnost 1, A1, A2, A3, A4, A5",
                            "Budova A, Místnost 2, A6, A7, A8, A9, A10, A11",
                            "Budova A, Místnost 2, A12, A13"};
        const QByteArray details = "dataset=\"frxDBDataset2\" masterField=\"Id\" "
                                   "detailField=\"Spotrebic_id\"";
        // Pila with 7 records needs 80 mm, 90 with Budova B kept before it, more than a page:
        // heading and row start where they stand under Vrtačka, with D1 to D4.
        QTest::newRow("a heading kept with the next and a row kept with its details")
            << band("groupHeader", "Budova [frxDBDataset1.\"Budova\"]",
                    "keepWithNext=\"1\" condition=\"[frxDBDataset1.&quot;Budova&quot;]\"")
                + band("masterData", "[frxDBDataset1.\"Nazev\"]",
                       "dataset=\"frxDBDataset1\" keepTogether=\"1\"")
                + band("detailData", "[frxDBDataset2.\"Datum\"]", details)
            << QStringList {"A 1 Vrtačka 0", "B 1 Pila 7"}
            << QStringList {"Budova A, Vrtačka, Budova B, Pila, D1, D2, D3, D4", "D5, D6, D7"};
        // Budova A and its 5 rows take 60 mm; Budova B, Pila and 2 records, 40 mm, do not fit
        // there but fit a new page, and the repeated header carried along is printed once.
        QTest::newRow("a repeated header carried along with a row kept with its details")
            << band("groupHeader", "Budova [frxDBDataset1.\"Budova\"]",
                    "keepWithNext=\"1\" repeatOnNewPage=\"1\" "
                    "condition=\"[frxDBDataset1.&quot;Budova&quot;]\"")
                + band("masterData", "[frxDBDataset1.\"Nazev\"]",
                       "dataset=\"frxDBDataset1\" keepTogether=\"1\"")
                + band("detailData", "[frxDBDataset2.\"Datum\"]", details)
            << rows("A", 1, "A", 1, 5) + QStringList {"B 1 Pila 2"}
            << QStringList {"Budova A, A1, A2, A3, A4, A5", "Budova B, Pila, D1, D2"};
    }
    void groupsKeptTogetherStartWhereTheyFit()
    {
        QFETCH(QByteArray, bands);
        QFETCH(QStringList, appliances);
        QFETCH(QStringList, pages);
        QList<QVariantList> rows, records;
        // Fields are space-separated: building, Hodnoceni, name and record count; ids run from 1
        // in list order, and each row gets records D1 up to its count.
        for (const QString &appliance : std::as_const(appliances)) {
            const QStringList f = appliance.split(' ');
            const int id = int(rows.size()) + 1;
            rows.append({id, f[0], f[2], f[1].toInt()});
            for (int r = 1; r <= f[3].toInt(); ++r)
                records.append({id, QStringLiteral("D%1").arg(r)});
        }
        Data data(rows, records);
        const auto laid = layOut(page(bands), data);
        QStringList laidOut;
        for (const QStringList &texts : pageTexts(laid->document()))
            laidOut << texts.join(", ");
        QCOMPARE(laidOut, pages);
    }

    // One document per master row: a row whose note runs over two pages counts them.
    void restartedPageNumbersCountABrokenBand()
    {
        // Pila's note of 25 lines is expected to break over two pages, which its restarted
        // numbering counts as 1/2 and 2/2.
        Data data({{1, "A", "Vrtačka", 1}, {2, "A", numberedLines(25), 1}}, {});
        // Each master row is on a page of its own with the numbering restarted per row; the 5 mm
        // footer shows Page# and TotalPages#.
        const auto laid = layOut(
            page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\" newPage=\"1\" "
                 "restartPageNumbers=\"1\">"
                 + text("[frxDBDataset1.\"Nazev\"]")
                 + "</band><band type=\"pageFooter\" height=\"5\">" + text("[Page#]/[TotalPages#]")
                 + "</band>"),
            data);
        const Document &doc = laid->document();
        QStringList footers;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const Item &footer = doc.page(p).items.back();
            // Read through lineText; pageTexts would fill in the whole job's 3 pages.
            footers << lineText(doc, footer, footer.lines.front());
        }
        QCOMPARE(footers, (QStringList {"1/1", "1/2", "2/2"}));
    }

private:
    // "řádek 1" to "řádek n", a line each.
    static QString numberedLines(int n)
    {
        // No line break follows the last line, and n = 0 gives an empty string.
        QStringList lines;
        for (int i = 1; i <= n; ++i)
            lines.append(QStringLiteral("řádek %1").arg(i));
        return lines.join('\n');
    }

    // The distance between two lines of the default font, as the layout spaces them.
    static double lineSpacing()
    {
        // A two-line value "a\nb" in a default text; the distance between its two baselines is the
        // spacing the layout uses.
        Data data({{1, "A", "a\nb", 1}}, {});
        const auto laid
            = layOut(page("<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
                              + text("[frxDBDataset1.\"Nazev\"]") + "</band>",
                          297),
                     data);
        // The only item on page 0, the data row's text.
        const Item &item = laid->document().page(0).items.front();
        return item.lines[1].y - item.lines[0].y;
    }
};

// QTEST_MAIN creates the application object and runs the test slots; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
