/*
 * Tests the four exporters (JSON, delimited text, XML and HTML), both as functions that return a
 * string and as functions that write a file. Each table is loaded into a MemTable through its
 * Loader. builders() and writers() map a format name to the matching call with fixed arguments, so
 * data-driven tests can run every format with the same code. The tests check exact output per
 * field type, escaping and quoting, comparison with golden files, and how the record cursor and
 * grid notifications behave during a walk. They also check that a failed export leaves existing
 * files untouched and reports a specific message. cleanup runs after each test and resets the
 * clock that goldenFiles and htmlFooter fix.
 */
#include "readonlypath.h"

#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "utilities/clock.h"
#include "utilities/exporters.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace dataset;

namespace {

// Every exported file is expected to start with these bytes. The strings returned by DatasetTo* do
// not include them.
const QByteArray bom("\xEF\xBB\xBF");

// size defaults to 0 for types that take none. The last two members stay false and an empty string
// for every field in these tests.
FieldDef field(const QString &name, FieldType type, int size = 0)
{
    return FieldDef {name, type, size, false, QString()};
}

// A row may be shorter than the field list, and an empty row list yields an empty table. finish()
// must follow the last row before the table is read.
void fill(MemTable &table, const QList<FieldDef> &fields, const QList<QVariantList> &rows)
{
    MemTable::Loader loader(table, fields);
    for (const QVariantList &row : rows) {
        loader.addRow();
        // Doubles go in raw, as a load hands them over (SQLite can store an infinity).
        for (int f = 0; f < row.size(); ++f) {
            if (row[f].typeId() == QMetaType::Double)
                loader.setFloat(f, row[f].toDouble());
            else
                loader.setValue(f, row[f]);
        }
    }
    loader.finish();
}

// A small register: a null, reals, a quote, a tab, a line break, "&", "<" and Czech letters.
void fillAppliances(MemTable &table)
{
    // Row 2 leaves Prikon and Pocet null, and row 3 leaves Poznamka and Vyrazeno null. The golden
    // files therefore record how nulls look in each format.
    fill(table,
         {field("Id", FieldType::AutoInc), field("Nazev", FieldType::String, 50),
          field("Prikon", FieldType::Float), field("Poznamka", FieldType::Memo),
          field("Pocet", FieldType::SmallInt), field("Vyrazeno", FieldType::Boolean)},
         {{1, "Vrtačka příklepová", 2.5, "Kabel <2 m & \"zástrčka\" 1/2\\", 3, false},
          {2, "Prodlužovák\t3×", QVariant(), "řádek 1\r\nřádek 2", QVariant(), true},
          {3, "  Žehlička  ", 0.1, QVariant(), 0, QVariant()}});
}

// One field, one record.
void fillOne(MemTable &table, FieldType type, const QVariant &value, const QString &name = "X")
{
    // The default name "X" matches the key that the expected JSON, XML and HTML texts below look
    // for.
    fill(table, {field(name, type)}, {{value}});
}

// Returns an empty array if the file cannot be opened. A missing golden file therefore shows up as
// empty, which the isEmpty check catches.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Succeeds only if the open works and every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using Builder = std::function<QString(MemTable &)>;
using Writer = std::function<void(MemTable &, const QString &)>;

// The HTML title contains "<" and "&" so that title escaping is exercised. The arguments match
// writers() exactly, so a file and a string can be compared in goldenFiles.
QMap<QString, Builder> builders()
{
    return {{"json", [](MemTable &t) { return DatasetToJSON(t); }},
            {"delimited", [](MemTable &t) { return DatasetToDelimited(t, true, '\t'); }},
            {"xml", [](MemTable &t) { return DatasetToXML(t); }},
            {"html", [](MemTable &t) { return DatasetToHTML(t, "Spotřebiče <A&B>", true); }}};
}

// Same formats and arguments as builders(), but each export writes to the given path.
QMap<QString, Writer> writers()
{
    return {{"json", [](MemTable &t, const QString &f) { ExportJSON(t, f); }},
            {"delimited", [](MemTable &t, const QString &f) { ExportDelimited(t, f, true, '\t'); }},
            {"xml", [](MemTable &t, const QString &f) { ExportXML(t, f); }},
            {"html",
             [](MemTable &t, const QString &f) { ExportHTML(t, f, "Spotřebiče <A&B>", true); }}};
}

// Row names equal the keys of builders() and writers(), so a test can use the fetched format to
// pick its call.
void addFormatRows()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"json", "delimited", "xml", "html"})
        QTest::newRow(format) << QString(format);
}

} // namespace

class TstExporters : public QObject
{
    Q_OBJECT
private slots:
    // Passing a null QDateTime after every test keeps a fixed time from one test out of the next.
    void cleanup() { SetFixedNow(QDateTime()); }

    void goldenFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("golden");
        QTest::newRow("json") << "json"
                              << "export_golden.json";
        QTest::newRow("delimited") << "delimited"
                                   << "export_golden.csv";
        QTest::newRow("xml") << "xml"
                             << "export_golden.xml";
        QTest::newRow("html") << "html"
                              << "export_golden.html";
    }

    void goldenFiles()
    {
        QFETCH(QString, format);
        QFETCH(QString, golden);
        // The HTML footer carries a timestamp, so the clock is fixed to make the golden page
        // reproducible.
        SetFixedNow(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)));
        MemTable table;
        fillAppliances(table);
        QTemporaryDir dir;
        const QString path = dir.filePath("out");
        writers()[format](table, path);
        const QByteArray expected = readFile(QStringLiteral(TEST_DATA_DIR "/") + golden);
        QVERIFY(!expected.isEmpty());
        // The whole file is compared byte for byte, including the byte-order mark and CRLF line
        // ends.
        QCOMPARE(readFile(path), expected);
        // The text for callers that want it is the same document without the byte-order mark.
        QCOMPARE(bom + builders()[format](table).toUtf8(), expected);
    }

    // The JSON column uses 17 significant digits with a three-digit exponent, so 0.1 comes out as
    // 1.0000000000000001E-001. The text column uses a decimal comma and drops trailing zeros,
    // switching to E notation for 1e300 and 1e-7. Negative zero prints as plain zero in both.
    void numbersInEachFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5") << 2.5 << "2.5000000000000000E+000"
                             << "2,5";
        QTest::newRow("230") << 230.0 << "2.3000000000000000E+002"
                             << "230";
        QTest::newRow("0.5") << 0.5 << "5.0000000000000000E-001"
                             << "0,5";
        QTest::newRow("0") << 0.0 << "0.0000000000000000E+000"
                           << "0";
        QTest::newRow("negative zero") << -0.0 << "0.0000000000000000E+000"
                                       << "0";
        QTest::newRow("0.1") << 0.1 << "1.0000000000000001E-001"
                             << "0,1";
        QTest::newRow("-0.05") << -0.05 << "-5.0000000000000003E-002"
                               << "-0,05";
        QTest::newRow("123456.789") << 123456.789 << "1.2345678900000000E+005"
                                    << "123456,789";
        QTest::newRow("1e300") << 1e300 << "1.0000000000000001E+300"
                               << "1E300";
        QTest::newRow("1e-7") << 1e-7 << "9.9999999999999995E-008"
                              << "1E-7";
    }

    void numbersInEachFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, json);
        QFETCH(QString, text);
        MemTable table;
        fillOne(table, FieldType::Float, value);
        // One record with one field gives a one-element array holding a single object.
        QCOMPARE(DatasetToJSON(table), "[{ \"X\" : " + json + " }]");
        QCOMPARE(DatasetToDelimited(table, false, '\t'), text + "\r\n");
        // The indentation and CRLF on both sides make these checks match only when the value is
        // the whole element or cell text.
        QVERIFY(DatasetToXML(table).contains("\r\n    <X>" + text + "</X>\r\n"));
        QVERIFY(DatasetToHTML(table, "T", true)
                    .contains("\r\n    <td class=\"doprava\">" + text + "</td>\r\n"));
    }

    // LargeInt 9007199254740993 is 2^53 + 1, which a double cannot hold, so the expected digits
    // can only come from the integer itself. Currency, Bcd and FmtBcd share the Float notation.
    // Null, NaN and infinity all become null, while an empty string stays "".
    void jsonValuePerType_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << FieldType::Integer << QVariant(-42) << "-42";
        QTest::newRow("smallint") << FieldType::SmallInt << QVariant(7) << "7";
        QTest::newRow("word") << FieldType::Word << QVariant(65535) << "65535";
        QTest::newRow("autoinc") << FieldType::AutoInc << QVariant(12) << "12";
        QTest::newRow("largeint beyond double")
            << FieldType::LargeInt << QVariant(qlonglong(9007199254740993)) << "9007199254740993";
        QTest::newRow("currency") << FieldType::Currency << QVariant(1.5)
                                  << "1.5000000000000000E+000";
        QTest::newRow("bcd") << FieldType::Bcd << QVariant(2.0) << "2.0000000000000000E+000";
        QTest::newRow("fmtbcd") << FieldType::FmtBcd << QVariant(-3.0)
                                << "-3.0000000000000000E+000";
        QTest::newRow("true") << FieldType::Boolean << QVariant(true) << "true";
        QTest::newRow("false") << FieldType::Boolean << QVariant(false) << "false";
        QTest::newRow("date") << FieldType::Date << QVariant(QDate(2026, 3, 5)) << "\"2026-03-05\"";
        QTest::newRow("time") << FieldType::Time << QVariant(QTime(9, 7, 2)) << "\"09:07:02\"";
        QTest::newRow("datetime") << FieldType::DateTime
                                  << QVariant(QDateTime(QDate(2026, 3, 5), QTime(23, 7, 2)))
                                  << "\"2026-03-05 23:07:02\"";
        QTest::newRow("memo") << FieldType::Memo << QVariant("řádek") << "\"řádek\"";
        QTest::newRow("fixed char") << FieldType::FixedChar << QVariant("AB") << "\"AB\"";
        QTest::newRow("blob") << FieldType::Blob << QVariant(QByteArray("a\"b")) << "\"a\\\"b\"";
        QTest::newRow("null float") << FieldType::Float << QVariant() << "null";
        QTest::newRow("null integer") << FieldType::Integer << QVariant() << "null";
        QTest::newRow("null string") << FieldType::String << QVariant() << "null";
        QTest::newRow("null boolean") << FieldType::Boolean << QVariant() << "null";
        QTest::newRow("null date") << FieldType::Date << QVariant() << "null";
        QTest::newRow("empty string") << FieldType::String << QVariant("") << "\"\"";
        QTest::newRow("nan") << FieldType::Float
                             << QVariant(std::numeric_limits<double>::quiet_NaN()) << "null";
        QTest::newRow("infinity") << FieldType::Float
                                  << QVariant(std::numeric_limits<double>::infinity()) << "null";
    }

    void jsonValuePerType()
    {
        QFETCH(FieldType, type);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        MemTable table;
        fillOne(table, type, value);
        QCOMPARE(DatasetToJSON(table), "[{ \"X\" : " + expected + " }]");
    }

    void jsonEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quote and backslash") << "a\"b\\c"
                                             << "a\\\"b\\\\c";
        QTest::newRow("slash unchanged") << "1/2"
                                         << "1/2";
        QTest::newRow("named controls") << "\b\t\n\f\r"
                                        << "\\b\\t\\n\\f\\r";
        QTest::newRow("other controls") << QString("\x01x\x1f") << "\\u0001x\\u001F";
        QTest::newRow("czech unchanged") << "Příkon žehličky"
                                         << "Příkon žehličky";
        QTest::newRow("delete and beyond BMP") << QString("\x7f") + "🔌" << QString("\x7f") + "🔌";
    }

    void jsonEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        MemTable table;
        // The field name holds a quote and a backslash, so keys must be escaped the same way as
        // values.
        fillOne(table, FieldType::Memo, text, "A\"\\");
        QCOMPARE(DatasetToJSON(table), "[{ \"A\\\"\\\\\" : \"" + expected + "\" }]");
    }

    // With no records, the delimited header still appears, the XML root is empty with no final
    // line break, and the HTML body is empty with a count of 0. A written file still gets the
    // byte-order mark.
    void emptyTable()
    {
        MemTable table;
        fill(table, {field("Id", FieldType::AutoInc), field("Nazev", FieldType::String, 9)}, {});
        QCOMPARE(DatasetToJSON(table), "[]");
        QCOMPARE(DatasetToDelimited(table, true, '\t'), "Id\tNazev\r\n");
        QCOMPARE(DatasetToDelimited(table, false, '\t'), "");
        QCOMPARE(DatasetToXML(table),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n</data>");
        const QString html = DatasetToHTML(table, "T", true);
        QVERIFY(html.contains("\r\n  <tbody>\r\n  </tbody>\r\n</table>\r\n"
                              "<p><b>Celkem záznamů:</b> 0</p>\r\n"));

        QTemporaryDir dir;
        ExportJSON(table, dir.filePath("e.json"));
        QCOMPARE(readFile(dir.filePath("e.json")), bom + "[]");
    }

    // A cell is quoted only when it contains the current separator, a quote, CR or LF, and inner
    // quotes are doubled. For example, 3" trubka becomes "3"" trubka". Other separators and spaces
    // are left bare, and with ';' as the separator a tab no longer forces quotes.
    void delimitedQuoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "Vrtačka" << QChar('\t') << "Vrtačka";
        QTest::newRow("separator") << "a\tb" << QChar('\t') << "\"a\tb\"";
        QTest::newRow("quote") << "3\" trubka" << QChar('\t') << "\"3\"\" trubka\"";
        QTest::newRow("crlf") << "a\r\nb" << QChar('\t') << "\"a\r\nb\"";
        QTest::newRow("lf") << "a\nb" << QChar('\t') << "\"a\nb\"";
        QTest::newRow("cr") << "a\rb" << QChar('\t') << "\"a\rb\"";
        QTest::newRow("other separator kept") << "a;b, c" << QChar('\t') << "a;b, c";
        QTest::newRow("spaces kept") << "  a  " << QChar('\t') << "  a  ";
        QTest::newRow("empty") << "" << QChar('\t') << "";
        QTest::newRow("semicolon separator") << "a;b" << QChar(';') << "\"a;b\"";
        QTest::newRow("tab with semicolon") << "a\tb" << QChar(';') << "a\tb";
    }

    void delimitedQuoting()
    {
        QFETCH(QString, value);
        QFETCH(QChar, separator);
        QFETCH(QString, cell);
        MemTable table;
        fill(table, {field("A", FieldType::Memo), field("B", FieldType::Integer)}, {{value, 1}});
        // The integer second column shows where the tested cell ends and the separator begins.
        QCOMPARE(DatasetToDelimited(table, false, separator), cell + separator + "1\r\n");
    }

    void delimitedHeader_data()
    {
        QTest::addColumn<bool>("withHeader");
        QTest::addColumn<QString>("expected");
        // Field names follow the same quoting rule as values. Na;zev stays bare with a tab
        // separator but is quoted when ';' is the separator.
        QTest::newRow("header") << true << "Id\tNa;zev\r\n7\tPila\r\n";
        QTest::newRow("no header") << false << "7\tPila\r\n";
    }

    void delimitedHeader()
    {
        QFETCH(bool, withHeader);
        QFETCH(QString, expected);
        MemTable table;
        fill(table, {field("Id", FieldType::AutoInc), field("Na;zev", FieldType::String, 9)},
             {{7, "Pila"}});
        QCOMPARE(DatasetToDelimited(table, withHeader, '\t'), expected);
        if (withHeader) {
            QCOMPARE(DatasetToDelimited(table, true, ';'), "Id;\"Na;zev\"\r\n7;Pila\r\n");
        }
    }

    // Text is trimmed of whitespace and control codes at both ends. Empty or null values become a
    // self-closing element. A no-break space survives the trim, and inner line breaks are kept.
    // "<", "&" and ">" are escaped but quotes are not, and an existing entity is escaped again.
    // Floats use a decimal comma and booleans are written True or False.
    void xmlElements_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("element");
        QTest::newRow("text") << FieldType::String << QVariant("Pila") << "<X>Pila</X>";
        QTest::newRow("trimmed") << FieldType::String << QVariant("  a b \t") << "<X>a b</X>";
        QTest::newRow("only spaces") << FieldType::String << QVariant("   ") << "<X/>";
        QTest::newRow("null text") << FieldType::String << QVariant() << "<X/>";
        QTest::newRow("control codes trimmed")
            << FieldType::Memo << QVariant(QString("\x01\r\nx\r\n\x1f ")) << "<X>x</X>";
        QTest::newRow("no-break space kept")
            << FieldType::String << QVariant(QString(QChar(0xA0))) << QString("<X>\u00A0</X>");
        QTest::newRow("inner line break")
            << FieldType::Memo << QVariant("a\r\nb") << "<X>a\r\nb</X>";
        QTest::newRow("markup escaped") << FieldType::Memo << QVariant("kabel <2 m & >1 A")
                                        << "<X>kabel &lt;2 m &amp; &gt;1 A</X>";
        QTest::newRow("quotes unchanged")
            << FieldType::Memo << QVariant("\"a\" 'b'") << "<X>\"a\" 'b'</X>";
        QTest::newRow("entity not re-read")
            << FieldType::Memo << QVariant("&amp;") << "<X>&amp;amp;</X>";
        QTest::newRow("float") << FieldType::Float << QVariant(2.5) << "<X>2,5</X>";
        QTest::newRow("null float") << FieldType::Float << QVariant() << "<X/>";
        QTest::newRow("integer") << FieldType::Integer << QVariant(-3) << "<X>-3</X>";
        QTest::newRow("boolean") << FieldType::Boolean << QVariant(true) << "<X>True</X>";
        QTest::newRow("date") << FieldType::Date << QVariant(QDate(2026, 3, 5))
                              << "<X>2026-03-05</X>";
        QTest::newRow("time") << FieldType::Time << QVariant(QTime(9, 7, 2)) << "<X>09:07:02</X>";
        QTest::newRow("datetime") << FieldType::DateTime
                                  << QVariant(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)))
                                  << "<X>2026-03-05 09:07:02</X>";
        QTest::newRow("null date") << FieldType::Date << QVariant() << "<X/>";
        QTest::newRow("null datetime") << FieldType::DateTime << QVariant() << "<X/>";
    }

    void xmlElements()
    {
        QFETCH(FieldType, type);
        QFETCH(QVariant, value);
        QFETCH(QString, element);
        MemTable table;
        fillOne(table, type, value);
        // The whole document is compared: the declaration, the data root, one zaznam element per
        // record, two- and four-space indents, CRLF line ends and no trailing line break.
        QCOMPARE(DatasetToXML(table),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n  <zaznam>\r\n    "
                     + element + "\r\n  </zaznam>\r\n</data>");
    }

    // Integer, AutoInc, Float, Currency and Bcd cells get the "doprava" class. SmallInt, Word,
    // LargeInt and FmtBcd get a plain cell. Null values and empty text become &nbsp;, but text
    // made only of spaces is kept as it is.
    void htmlCells_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("cell");
        const QString right = "<td class=\"doprava\">";
        QTest::newRow("integer") << FieldType::Integer << QVariant(5) << right + "5</td>";
        QTest::newRow("autoinc") << FieldType::AutoInc << QVariant(6) << right + "6</td>";
        QTest::newRow("float") << FieldType::Float << QVariant(2.5) << right + "2,5</td>";
        QTest::newRow("currency") << FieldType::Currency << QVariant(1.25) << right + "1,25</td>";
        QTest::newRow("bcd") << FieldType::Bcd << QVariant(3.5) << right + "3,5</td>";
        QTest::newRow("smallint") << FieldType::SmallInt << QVariant(7) << "<td>7</td>";
        QTest::newRow("word") << FieldType::Word << QVariant(8) << "<td>8</td>";
        QTest::newRow("largeint") << FieldType::LargeInt << QVariant(9) << "<td>9</td>";
        QTest::newRow("fmtbcd") << FieldType::FmtBcd << QVariant(0.5) << "<td>0,5</td>";
        QTest::newRow("boolean") << FieldType::Boolean << QVariant(false) << "<td>False</td>";
        QTest::newRow("text escaped")
            << FieldType::String << QVariant("a<b & c>d \"'") << "<td>a&lt;b &amp; c&gt;d \"'</td>";
        QTest::newRow("spaces are not empty")
            << FieldType::String << QVariant("  ") << "<td>  </td>";
        QTest::newRow("null number") << FieldType::Float << QVariant() << "<td>&nbsp;</td>";
        QTest::newRow("null integer") << FieldType::Integer << QVariant() << "<td>&nbsp;</td>";
        QTest::newRow("empty text") << FieldType::String << QVariant("") << "<td>&nbsp;</td>";
    }

    void htmlCells()
    {
        QFETCH(FieldType, type);
        QFETCH(QVariant, value);
        QFETCH(QString, cell);
        MemTable table;
        fillOne(table, type, value);
        // The third argument prints the expected cell when the check fails, so the failing row is
        // easy to identify.
        QVERIFY2(DatasetToHTML(table, "T", true)
                     .contains("  <tbody>\r\n  <tr>\r\n    " + cell + "\r\n  </tr>\r\n  </tbody>"),
                 qPrintable(cell));
    }

    // Header names are escaped like cell text. With no header the thead still holds an empty row,
    // so the page structure is the same either way.
    void htmlHeaderRow_data()
    {
        QTest::addColumn<bool>("withHeader");
        QTest::addColumn<QString>("head");
        QTest::newRow("header")
            << true
            << "<thead>\r\n  <tr>\r\n    <th>Id</th>\r\n    <th>A&amp;&lt;B&gt;</th>"
               "\r\n  </tr>\r\n</thead>\r\n  <tbody>\r\n";
        QTest::newRow("no header")
            << false << "<thead>\r\n  <tr>\r\n  </tr>\r\n</thead>\r\n  <tbody>\r\n";
    }

    void htmlHeaderRow()
    {
        QFETCH(bool, withHeader);
        QFETCH(QString, head);
        MemTable table;
        fill(table, {field("Id", FieldType::Integer), field("A&<B>", FieldType::String, 9)},
             {{1, "x"}});
        QVERIFY(DatasetToHTML(table, "T", withHeader).contains("<caption>T</caption>\r\n" + head));
    }

    // The day and month carry no leading zero, while hours, minutes and seconds always take two
    // digits: 5. 3. 2026 09:07:02.
    void htmlFooter_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("single digits")
            << QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2)) << "5. 3. 2026 09:07:02";
        QTest::newRow("double digits")
            << QDateTime(QDate(2026, 12, 15), QTime(23, 0, 9)) << "15. 12. 2026 23:00:09";
    }

    void htmlFooter()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, stamp);
        SetFixedNow(now);
        MemTable table;
        fill(table, {field("Id", FieldType::Integer)}, {{1}, {2}});
        // The footer order is fixed: the record count, then the timestamp, then the closing tags
        // with nothing after them.
        QVERIFY(DatasetToHTML(table, "T", true)
                    .endsWith("</table>\r\n<p><b>Celkem záznamů:</b> 2</p>\r\n<p>" + stamp
                              + "</p>\r\n</body>\r\n</html>"));
    }

    void walkStartsAtFirstAndEndsOnLast_data() { addFormatRows(); }

    // The cursor starts on the second record, yet the output must list the records from the first,
    // and the walk must leave the cursor on the last record (3) with controls enabled again. The
    // table must emit exactly one DataSetChanged afterwards, and the DataSource exactly one
    // dataChanged.
    void walkStartsAtFirstAndEndsOnLast()
    {
        QFETCH(QString, format);
        MemTable table;
        fill(table, {field("Nazev", FieldType::String, 20)}, {{"Prvni"}, {"Druhy"}, {"Treti"}});
        table.setRecNo(2);
        DataSource source;
        source.setDataSet(&table);
        QSignalSpy changes(&source, &DataSource::dataChanged);
        QSignalSpy events(&table, &MemTable::dataEvent);

        const QString document = builders()[format](table);

        QVERIFY(document.indexOf("Prvni") < document.indexOf("Druhy"));
        QVERIFY(document.indexOf("Druhy") < document.indexOf("Treti"));
        QCOMPARE(table.recNo(), 3);
        QVERIFY(!table.controlsDisabled());
        // The grid hears nothing during the walk and one refresh afterwards.
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.first().first().value<DataEvent>(), DataEvent::DataSetChanged);
        QCOMPARE(changes.count(), 1);
    }

    void failedBuildLeavesFileUntouched_data() { addFormatRows(); }

    // A closed table makes the build throw DatasetError. The existing file must keep its bytes, no
    // other file may be left in the folder, and controls must be enabled again even though the
    // export failed.
    void failedBuildLeavesFileUntouched()
    {
        QFETCH(QString, format);
        MemTable table;
        fillAppliances(table);
        table.close();
        QTemporaryDir dir;
        const QString path = dir.filePath("stary.txt");
        QVERIFY(writeFile(path, "starý obsah"));

        QVERIFY_THROWS_EXCEPTION(DatasetError, writers()[format](table, path));

        QVERIFY(!table.controlsDisabled());
        QCOMPARE(readFile(path), QByteArray("starý obsah"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"stary.txt"});
    }

    // The message names the file and says what to do; the system's own text is in the details.
    void unwritableTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message"); // %1 the file, %2 its folder
        QTest::newRow("missing folder")
            << "chybi/dalsi/x.out"
            << "Soubor \"%1\" nelze vytvořit: složka \"%2\" neexistuje. Zvolte existující složku.";
        QTest::newRow("under a regular file")
            << "soubor.txt/x.out"
            << "Soubor \"%1\" nelze vytvořit: složka \"%2\" neexistuje. Zvolte existující složku.";
        QTest::newRow("existing folder")
            << "slozka"
            << "\"%1\" je složka, ne soubor. Zvolte jiný název souboru.";
        QTest::newRow("empty name") << ""
                                    << "Není zadán název souboru. Zvolte soubor, do kterého se "
                                       "má zapisovat.";
    }

    // The folder holds a regular file soubor.txt and a subfolder slozka. The targets are a path
    // under a missing folder, a path under a regular file, the folder itself, and no name at all.
    // Every writer must throw FileError with the expected message and non-empty details.
    void unwritableTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("soubor.txt"), "obsah"));
        QVERIFY(QDir(dir.path()).mkdir("slozka"));
        // An empty target becomes a null path, so the writers receive no file name rather than the
        // folder's path.
        const QString path = target.isEmpty() ? QString() : dir.filePath(target);
        // A message with %2 gets both the file and its folder, one with only %1 gets the file, and
        // one with neither is used as it is. Paths use native separators, as the messages are
        // expected to show them.
        const QString expected = message.contains("%2")
            ? message.arg(QDir::toNativeSeparators(path),
                          QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
            : message.contains("%1") ? message.arg(QDir::toNativeSeparators(path))
                                     : message;
        MemTable table;
        fillAppliances(table);

        // QFAIL runs only when a writer returns without throwing.
        for (const QString &format : writers().keys()) {
            try {
                writers()[format](table, path);
                QFAIL("no error");
            } catch (const FileError &e) {
                QCOMPARE(e.message(), expected);
                QVERIFY(!e.details().isEmpty());
            }
        }

        QCOMPARE(readFile(dir.filePath("soubor.txt")), QByteArray("obsah"));
        QVERIFY(QFileInfo(dir.filePath("slozka")).isDir());
        // Hidden entries are listed too, so a leftover hidden temporary file would make this
        // comparison fail.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList {"slozka", "soubor.txt"}));
    }

    // A folder the user may not write to: a writable file in it is overwritten in place (the
    // safe replace would need a temporary file beside it); a new file or a read-only one cannot
    // be written, and the message says why.
    void readOnlyPlaces_data()
    {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("fileReadOnly");
        QTest::addColumn<QString>("message"); // "" when the export succeeds
        QTest::newRow("writable file in a read-only folder") << true << true << false << "";
        QTest::newRow("new file in a read-only folder")
            << true << false << false
            << "Soubor \"%1\" nelze zapsat: složka je jen pro čtení. Zvolte jinou složku.";
        QTest::newRow("read-only file")
            << false << true << true
            << "Soubor \"%1\" nelze přepsat: je jen pro čtení. Zvolte jiný název souboru nebo "
               "jinou složku.";
    }

    // Each ReadOnlyPath whose ok() reports failure causes the row to be skipped. The old content
    // is 5000 bytes, longer than the new document, so an in-place overwrite must also truncate the
    // file to match the exact expected bytes.
    void readOnlyPlaces()
    {
        QFETCH(bool, folderReadOnly);
        QFETCH(bool, fileExists);
        QFETCH(bool, fileReadOnly);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString folder = dir.filePath("jen_cteni");
        QVERIFY(QDir(dir.path()).mkdir("jen_cteni"));
        const QString path = folder + "/seznam.json";
        const QByteArray old(5000, 'x');
        if (fileExists)
            QVERIFY(writeFile(path, old));
        std::unique_ptr<ReadOnlyPath> lockedFile;
        if (fileReadOnly) {
            lockedFile = std::make_unique<ReadOnlyPath>(path);
            if (!lockedFile->ok())
                QSKIP("a file cannot be made read-only here (root without chattr)");
        }
        std::unique_ptr<ReadOnlyPath> lockedFolder;
        if (folderReadOnly) {
            lockedFolder = std::make_unique<ReadOnlyPath>(folder);
            if (!lockedFolder->ok())
                QSKIP("a folder cannot be made read-only here (root without chattr)");
        }
        MemTable table;
        fillOne(table, FieldType::Integer, 1);

        QString error;
        try {
            ExportJSON(table, path);
        } catch (const FileError &e) {
            error = e.message();
        }

        // A successful export leaves error empty. A failure must give the row's message with the
        // native path filled in.
        QCOMPARE(error, message.isEmpty() ? message : message.arg(QDir::toNativeSeparators(path)));
        // After a failure, an existing file keeps its old bytes and a file that did not exist
        // reads as empty. After success, the file holds exactly the new document.
        QCOMPARE(readFile(path),
                 !message.isEmpty() ? (fileExists ? old : QByteArray()) : bom + "[{ \"X\" : 1 }]");
        // Hidden entries are included so that a temporary file left in the folder would be
        // noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 fileExists ? QStringList {"seznam.json"} : QStringList {});
    }

    // A table that cannot be read: the walk stops before any byte is ready, so even a file
    // that would be overwritten in place keeps its content.
    void failedReadInReadOnlyFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("jen_cteni");
        QVERIFY(QDir(dir.path()).mkdir("jen_cteni"));
        const QString path = folder + "/seznam.xml";
        QVERIFY(writeFile(path, "starý obsah"));
        ReadOnlyPath locked(folder);
        if (!locked.ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");
        MemTable table;
        fillAppliances(table);
        // Closing the table makes the export fail while reading records, before any output exists.
        table.close();
        QVERIFY_THROWS_EXCEPTION(DatasetError, ExportXML(table, path));
        QCOMPARE(readFile(path), QByteArray("starý obsah"));
    }

    void existingFileIsReplacedWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.json");
        // The 4096 bytes of old content must disappear completely, with only a.json left in the
        // folder.
        QVERIFY(writeFile(path, QByteArray(4096, 'x')));
        MemTable table;
        fillOne(table, FieldType::Integer, 1);

        ExportJSON(table, path);

        QCOMPARE(readFile(path), bom + "[{ \"X\" : 1 }]");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"a.json"});
    }

    // Texts go out as stored; bytes that are not UTF-8 (a damaged file) are replaced, not
    // copied into a document that says it is UTF-8.
    void storedTextThatIsNotUtf8()
    {
        MemTable table;
        {
            MemTable::Loader loader(table, {field("A", FieldType::Memo)});
            loader.addRow();
            // The length 7 covers the whole literal, including both trailing bytes.
            loader.setText(0, "Pila \xFF\xC3", 7);
            loader.finish();
        }
        QCOMPARE(DatasetToDelimited(table, false, '\t').toUtf8(),
                 QByteArray("Pila \xEF\xBF\xBD\xEF\xBF\xBD\r\n"));
    }

    // Reals in the delimited text, the XML and the page follow the dataset layer's field text,
    // over the whole range of magnitudes.
    void realsAsFieldText()
    {
        // Hand-picked values near magnitude limits and rounding cases, plus 2000 random values.
        // The fixed seed 42 makes the random set the same on every run. bounded(-30, 30) gives
        // exponents from -30 to 29, and the mantissa lies in [-1, 1). Each expected line is built
        // with MemTable::fieldText, so the export must agree with it for every value.
        QList<double> values {1e15,
                              1e16,
                              123456789012345678.0,
                              0.00001,
                              0.0000099999,
                              1e-5,
                              9.99e14,
                              999999999999999.4,
                              -1.5e-20,
                              5e-324,
                              1e308,
                              0.3,
                              2.675,
                              -7.0,
                              1.0 / 3.0};
        QRandomGenerator random(42);
        for (int i = 0; i < 2000; ++i) {
            const double mantissa = random.generateDouble() * 2 - 1;
            values << mantissa * std::pow(10.0, random.bounded(-30, 30));
        }
        MemTable table;
        MemTable::Loader loader(table, {field("X", FieldType::Float)});
        for (double v : values) {
            loader.addRow();
            loader.setFloat(0, v);
        }
        loader.finish();
        QString expected;
        for (double v : values)
            expected += MemTable::fieldText(FieldType::Float, v) + "\r\n";
        QCOMPARE(DatasetToDelimited(table, false, '\t'), expected);
    }

    void largeTable()
    {
        const int rows = 100000;
        MemTable table;
        {
            MemTable::Loader loader(
                table,
                {field("Id", FieldType::AutoInc), field("Nazev", FieldType::String, 50),
                 field("Prikon", FieldType::Float), field("Poznamka", FieldType::Memo)});
            // Poznamka is never set, so every row ends with an empty cell, which is why each
            // expected line ends "\t\r\n".
            loader.reserve(rows);
            for (int r = 1; r <= rows; ++r) {
                loader.addRow();
                loader.setInt(0, r);
                const QByteArray name = "Spotřebič " + QByteArray::number(r);
                loader.setText(1, name.constData(), name.size());
                loader.setFloat(2, r / 4.0);
            }
            loader.finish();
        }
        table.first();

        // The file is written in pieces as the walk goes; every row must arrive whole.
        QByteArray expected = bom + "Id\tNazev\tPrikon\tPoznamka\r\n";
        // Prikon is r/4, written as the integer part followed by a suffix chosen by r % 4. For r =
        // 7, 7 / 4 = 1 and 7 % 4 = 3, giving "1,75".
        const char *const quarters[] = {"", ",25", ",5", ",75"};
        for (int r = 1; r <= rows; ++r) {
            expected += QByteArray::number(r) + "\tSpotřebič " + QByteArray::number(r) + '\t'
                + QByteArray::number(r / 4) + quarters[r % 4] + "\t\r\n";
        }
        QTemporaryDir dir;
        ExportDelimited(table, dir.filePath("velky.csv"), true, '\t');
        QCOMPARE(readFile(dir.filePath("velky.csv")), expected);
        table.first();

        const QString csv = DatasetToDelimited(table, true, '\t');
        // One line break per row plus one for the header.
        QCOMPARE(csv.count(QLatin1String("\r\n")), rows + 1);
        QVERIFY(csv.endsWith("\r\n100000\tSpotřebič 100000\t25000\t\r\n"));
        // The string build must leave the cursor on the last of the 100000 records.
        QCOMPARE(table.recNo(), rows);
        table.first();
        const QString json = DatasetToJSON(table);
        QCOMPARE(json.count(QLatin1String("{ ")), rows);
        QVERIFY(json.endsWith("{ \"Id\" : 100000, \"Nazev\" : \"Spotřebič 100000\", "
                              "\"Prikon\" : 2.5000000000000000E+004, \"Poznamka\" : null }]"));
        const QString xml = DatasetToXML(table);
        QCOMPARE(xml.count(QLatin1String("<zaznam>")), rows);
        QVERIFY(
            xml.endsWith("<Prikon>25000</Prikon>\r\n    <Poznamka/>\r\n  </zaznam>\r\n</data>"));
        const QString html = DatasetToHTML(table, "T", true);
        // The count includes the header row as well as the 100000 data rows.
        QCOMPARE(html.count(QLatin1String("  <tr>\r\n")), rows + 1);
        QVERIFY(html.contains("<p><b>Celkem záznamů:</b> 100000</p>"));
    }
};

// These exporters need no GUI application object, unlike the error handler tests.
QTEST_GUILESS_MAIN(TstExporters)
#include "tst_exporters.moc"
