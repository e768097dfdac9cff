/*
 * Tests the report expression language. Expression::parse checks a source text and evaluate runs
 * it against an ExpressionContext; FakeContext supplies one data source of three rows, a set of
 * variables and a row loop for aggregates. describe tags each result with its kind, so a number
 * and the same digits as text differ. Parse errors are compared as whole Czech messages with
 * 1-based positions, after initTestCase loads the Czech translation file. TextTemplate,
 * formatValue, variableValue, references, TextTemplate::parts and flagValue are each checked
 * against their own table.
 */
#include "report_engine/expression.h"
#include "report_engine/translations.h"

#include <QDate>
#include <QDir>
#include <QTest>
#include <limits>

using namespace report;

namespace {

// Three appliances of one data source, the first being the current row; the band "Prazdny"
// covers no rows.
class FakeContext : public ExpressionContext
{
public:
    // Only the first row holds the smallest qint64, used below as an out-of-range index; the
    // second row has a null Izolace for the null rules of the aggregates.
    FakeContext()
    {
        rows = {
            {{"Nazev", "Vrtačka"},
             {"Verdikt", 1},
             {"Izolace", 12.5},
             {"Datum", "2026-03-07"},
             {"Cislo", "007"},
             {"Poznamka", ""},
             {"Nejmensi", std::numeric_limits<qint64>::min()}},
            {{"Nazev", "Pila"},
             {"Verdikt", 0},
             {"Izolace", QVariant()},
             {"Datum", "2025-12-31"},
             {"Cislo", "12"},
             {"Poznamka", "  "}},
            {{"Nazev", "Kabel"},
             {"Verdikt", 1},
             {"Izolace", 3.5},
             {"Datum", "2026-01-15"},
             {"Cislo", "9"},
             {"Poznamka", "x"}},
        };
        // Date is a real date value, unlike the stored date texts in the rows; Page# and
        // TotalPages# carry the hash in their names, and Prazdna is an empty text.
        variables = {{"Uzivatel", "Jan's firma"},
                     {"Date", QDate(2026, 3, 7)},
                     {"Page#", 2},
                     {"TotalPages#", 5},
                     {"Prazdna", ""}};
    }

    bool field(const QString &source, const QString &name, QVariant &value) const override
    {
        // Only frxDBDataset1 and names present in the current row are found; the unknown-name rows
        // below rely on this false return.
        if (source != QLatin1String("frxDBDataset1") || !rows[current].contains(name))
            return false;
        value = rows[current].value(name);
        return true;
    }
    bool variable(const QString &name, QVariant &value) const override
    {
        if (!variables.contains(name))
            return false;
        value = variables.value(name);
        return true;
    }
    // The band Prazdny gives no rows, and any other band name, or none, runs all three; current is
    // set to each row in turn so field() reads that row, and is put back afterwards so evaluate()
    // can check the current row is unchanged.
    void forEachAggregateRow(const QString &band,
                             const std::function<void()> &perRow) const override
    {
        if (band == QLatin1String("Prazdny"))
            return;
        const int saved = current;
        for (current = 0; current < rows.size(); ++current)
            perRow();
        current = saved;
    }

    QList<QVariantMap> rows;
    QVariantMap variables;
    // Mutable because forEachAggregateRow is const yet must move the row that field() reads.
    mutable int current = 0;
};

// A value of the interpreter with its kind, so that 11 and '11' are told apart.
QString describe(const QVariant &v)
{
    // An invalid QVariant is the interpreter's null, as produced by a division by zero.
    if (!v.isValid())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        // Int, LongLong and Double print alike with 12 significant digits, so 2 and 2.0 both give
        // number:2; these tests do not tell integers from reals.
        return QStringLiteral("number:") + QString::number(v.toDouble(), 'g', 12);
    case QMetaType::QString:
        return QStringLiteral("text:") + v.toString();
    default:
        // Other kinds, such as a date, show their type name before their text.
        return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
    }
}

QString num(double d)
{
    return QStringLiteral("number:") + QString::number(d, 'g', 12);
}

QString text(const QString &t)
{
    return QStringLiteral("text:") + t;
}

} // namespace

class TstExpression : public QObject
{
    Q_OBJECT
private slots:
    // The messages are checked as a Czech user reads them.
    void initTestCase()
    {
        // TEST_DATA_DIR comes from the build; if loading fails, initTestCase fails and none of the
        // test functions run.
        QVERIFY(loadTranslations(QDir::cleanPath(
            QStringLiteral(TEST_DATA_DIR "/../../../resources/Lokalizace/Czech.xml"))));
    }

    void evaluate_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");

        // literals and quoting
        QTest::newRow("integer") << "42" << num(42);
        QTest::newRow("decimal point") << "2.5" << num(2.5);
        QTest::newRow("text") << "'abc'" << text("abc");
        // Inside a text literal two quotes stand for one.
        QTest::newRow("doubled quote") << "'Jan''s'" << text("Jan's");
        QTest::newRow("empty text") << "''" << text("");
        QTest::newRow("czech text") << "'Žluťoučký kůň'" << text("Žluťoučký kůň");
        QTest::newRow("true") << "TRUE"
                              << "bool:true";

        // arithmetic
        QTest::newRow("precedence") << "1 + 2 * 3" << num(7);
        QTest::newRow("parentheses") << "(1 + 2) * 3" << num(9);
        QTest::newRow("left to right") << "10 - 4 - 3" << num(3);
        QTest::newRow("division") << "7 / 2" << num(3.5);
        QTest::newRow("unary minus") << "-(2 - 5)" << num(3);
        // Division by zero gives null rather than infinity or an error, whether the dividend is a
        // literal or a field.
        QTest::newRow("division by zero") << "1 / 0"
                                          << "null";
        QTest::newRow("division by zero field") << "frxDBDataset1.\"Izolace\" / 0"
                                                << "null";
        // The largest qint64 plus one leaves the integer range and becomes the real 2 to the 63rd.
        QTest::newRow("integer overflow goes real")
            << "9223372036854775807 + 1" << num(9223372036854775808.0);
        // A text holding a number with a decimal comma takes part in arithmetic as that number:
        // 12.5 times 2.
        QTest::newRow("text number times") << "'12,5' * 2" << num(25);
        // ISNULL(1) is false, which counts as 0, so the sum is 1.
        QTest::newRow("bool counts as a number") << "ISNULL(1) + 1" << num(1);
        // A null operand makes the whole arithmetic result null.
        QTest::newRow("null plus number") << "1 + 1 / 0"
                                          << "null";

        // concatenation
        QTest::newRow("concatenation") << "'a' + 'b'" << text("ab");
        // With text on either side, + joins instead of adding: '1' + 1 is the text 11, not the
        // number 2.
        QTest::newRow("text and number") << "'1' + 1" << text("11");
        // A number joined to text is written with a decimal comma.
        QTest::newRow("number and text") << "2.5 + ' V'" << text("2,5 V");
        // In joining, null adds nothing, unlike in arithmetic, where it turns the result null.
        QTest::newRow("null joins as empty") << "'x' + (1 / 0) + 'y'" << text("xy");
        // A date value joins in day, month, year order with a space after each dot.
        QTest::newRow("date joins in czech") << "'Dne ' + Date" << text("Dne 7. 3. 2026");
        // The text field keeps its leading zeros when joined.
        QTest::newRow("field and text")
            << "frxDBDataset1.\"Nazev\" + ' (' + frxDBDataset1.\"Cislo\" + ')'"
            << text("Vrtačka (007)");

        // comparison
        QTest::newRow("numbers numerically") << "10 > 9"
                                             << "bool:true";
        // Two texts compare character by character, so '10' is below '9'.
        QTest::newRow("texts as texts") << "'10' > '9'"
                                        << "bool:false";
        // The text field 007 equals the number 7 when compared with a number, but not the text
        // '7'.
        QTest::newRow("text number against number") << "frxDBDataset1.\"Cislo\" = 7"
                                                    << "bool:true";
        QTest::newRow("text number against text") << "frxDBDataset1.\"Cislo\" = '7'"
                                                  << "bool:false";
        QTest::newRow("integer equals real") << "2 = 2.0"
                                             << "bool:true";
        QTest::newRow("not equal") << "'a' <> 'b'"
                                   << "bool:true";
        QTest::newRow("less or equal") << "3 <= 3"
                                       << "bool:true";
        QTest::newRow("greater or equal") << "2 >= 3"
                                          << "bool:false";
        // The Date variable, a date value, equals the first row's stored date text.
        QTest::newRow("date value against stored date") << "Date = frxDBDataset1.\"Datum\""
                                                        << "bool:true";
        // A stored date text compares below a later one.
        QTest::newRow("stored dates order") << "'2025-12-31' < frxDBDataset1.\"Datum\""
                                            << "bool:true";
        // Null equals empty text but not 0, and <> gives the opposite of = there.
        QTest::newRow("null equals empty text") << "(1 / 0) = ''"
                                                << "bool:true";
        QTest::newRow("null against number") << "(1 / 0) = 0"
                                             << "bool:false";
        QTest::newRow("null unequal to number") << "(1 / 0) <> 0"
                                                << "bool:true";

        // logic and truthiness
        QTest::newRow("and or precedence") << "1 = 1 or 1 = 2 and 1 = 2"
                                           << "bool:true";
        QTest::newRow("keywords ignore case") << "NOT (1 = 2) AnD 2 = 2"
                                              << "bool:true";
        // not applies to the whole comparison, so this reads as not (1 = 2).
        QTest::newRow("not binds looser than comparison") << "not 1 = 2"
                                                          << "bool:true";
        // A text counts as false when it is 0, False, blank or Ne, as these rows show; other text
        // and any non-zero number count as true, and null as false.
        QTest::newRow("text zero is false") << "IIF('0', 'a', 'b')" << text("b");
        QTest::newRow("text false is false") << "IIF('False', 'a', 'b')" << text("b");
        QTest::newRow("blank text is false") << "IIF(' ', 'a', 'b')" << text("b");
        QTest::newRow("text no is false, as in a check box") << "IIF('Ne', 'a', 'b')" << text("b");
        QTest::newRow("other text is true") << "IIF('ano', 'a', 'b')" << text("a");
        QTest::newRow("null is false") << "IIF(1 / 0, 'a', 'b')" << text("b");
        QTest::newRow("real is true") << "IIF(0.5, 'a', 'b')" << text("a");

        // IIF with a verdict
        QTest::newRow("verdict passed")
            << "IIF(frxDBDataset1.\"Verdikt\" = 1, 'vyhovuje', 'nevyhovuje')" << text("vyhovuje");
        QTest::newRow("verdict failed")
            << "IIF(frxDBDataset1.\"Verdikt\" = 0, 'vyhovuje', 'nevyhovuje')" << text("nevyhovuje");
        // Only the chosen branch is evaluated, so the unknown field in the other branch leaves no
        // marker.
        QTest::newRow("only the chosen branch")
            << "iif(1 = 1, 'a', frxDBDataset1.\"Neni\")" << text("a");
        // An angle-bracketed field works as an operand, and its closing > is not read as part of
        // >=.
        QTest::newRow("angle field") << "IIF(<frxDBDataset1.\"Verdikt\">=1,'ok','x')" << text("ok");

        // names
        QTest::newRow("variable") << "Uzivatel" << text("Jan's firma");
        QTest::newRow("angle variable") << "<Uzivatel>" << text("Jan's firma");
        // The hash belongs to the name, and the value is a number that adds: 2 + 1.
        QTest::newRow("system value with hash") << "Page# + 1" << num(3);
        QTest::newRow("pages") << "'Strana ' + Page# + ' z ' + <TotalPages#>"
                               << text("Strana 2 z 5");
        QTest::newRow("spaces around dot") << "frxDBDataset1 . \"Nazev\"" << text("Vrtačka");
        // A doubled quote inside a field name stands for one quote; no field of that name exists,
        // so the marker shows the reference as written.
        QTest::newRow("quoted field with doubled quote")
            << "frxDBDataset1.\"Na\"\"zev\"" << text("‹?frxDBDataset1.\"Na\"\"zev\"›");

        // functions
        QTest::newRow("format") << "FORMAT(frxDBDataset1.\"Izolace\", '0.00')" << text("12,50");
        // The pattern's comma groups thousands, written as a space, while its point becomes the
        // decimal comma.
        QTest::newRow("format grouping")
            << "format(1234567.891, '#,##0.00')" << text("1 234 567,89");
        // A double holds 53 bits: integers beyond them keep every digit all the same.
        QTest::newRow("format largest integer")
            << "FORMAT(9223372036854775807, '0.000')" << text("9223372036854775807,000");
        // The smallest qint64 is written as a difference because its digits alone would not fit
        // the integer range; its grouped digits come out exact.
        QTest::newRow("format smallest integer")
            << "FORMAT(-9223372036854775807 - 1, '#,##0')" << text("-9 223 372 036 854 775 808");
        // 2 to the 53rd plus one has no double of its own, so the exact digits show the integer
        // was not formatted as a double.
        QTest::newRow("format 2^53 + 1")
            << "FORMAT(9007199254740993, '0')" << text("9007199254740993");
        QTest::newRow("datestr") << "DATESTR(frxDBDataset1.\"Datum\")" << text("7. 3. 2026");
        QTest::newRow("datestr of date value") << "DateStr(Date)" << text("7. 3. 2026");
        QTest::newRow("trim") << "'[' + TRIM('  a b  ') + ']'" << text("[a b]");
        QTest::newRow("upper czech") << "UPPER('žluť')" << text("ŽLUŤ");
        QTest::newRow("lower") << "lower('ABC')" << text("abc");
        QTest::newRow("len") << "LEN(frxDBDataset1.\"Nazev\")" << num(7);
        // LEN of null is 0, not null.
        QTest::newRow("len of null") << "LEN(1 / 0)" << num(0);
        // COPY counts from 1: from the second character, three characters.
        QTest::newRow("copy") << "COPY('Revize', 2, 3)" << text("evi");
        // A count past the end stops at the end.
        QTest::newRow("copy past the end") << "COPY('Revize', 5, 100)" << text("ze");
        // A start of 0 is read as 1 without shortening the count.
        QTest::newRow("copy from zero") << "COPY('Revize', 0, 2)" << text("Re");
        // A start past the end or a negative count gives empty text.
        QTest::newRow("copy beyond") << "COPY('Revize', 10, 2)" << text("");
        QTest::newRow("copy negative count") << "COPY('Revize', 1, -1)" << text("");
        QTest::newRow("str") << "STR(2.5)" << text("2,5");
        // ISNULL is true only for null; an empty text field is not null, while EMPTY is true for
        // the empty variable.
        QTest::newRow("isnull of null") << "ISNULL(1 / 0)"
                                        << "bool:true";
        QTest::newRow("isnull of empty text") << "ISNULL(frxDBDataset1.\"Poznamka\")"
                                              << "bool:false";
        QTest::newRow("empty of empty text") << "EMPTY(Prazdna)"
                                             << "bool:true";
        QTest::newRow("empty of text") << "EMPTY('x')"
                                       << "bool:false";
        QTest::newRow("nested functions") << "UPPER(COPY(TRIM('  revize '), 1, 3))" << text("REV");
        // A composed "name, role, certificate": its parts trimmed, nothing past the last.
        const QString composed = "'Ing. Jan Novák, RT , TIČR č. 1234/2020'";
        // PART splits at commas, counts from 1 and trims each part, so the second part loses its
        // trailing space.
        QTest::newRow("part first") << "PART(" + composed + ", 1)" << text("Ing. Jan Novák");
        QTest::newRow("part trimmed") << "PART(" + composed + ", 2)" << text("RT");
        QTest::newRow("part last") << "PART(" + composed + ", 3)" << text("TIČR č. 1234/2020");
        // Past the last part and index 0 both give empty text.
        QTest::newRow("part past the end") << "PART(" + composed + ", 4)" << text("");
        QTest::newRow("part zero") << "PART(" + composed + ", 0)" << text("");
        QTest::newRow("part of plain text") << "PART('Jan Novák', 1)" << text("Jan Novák");
        QTest::newRow("part of null") << "PART(1 / 0, 1)" << text("");
        // Read from the end, so a name with a title after a comma stays whole.
        const QString titled = "'Ing. Jan Dvořák, Ph.D., RT, TIČR č. 1234/2020'";
        // Negative indices count from the end: -1 is the last part, -2 the one before it.
        QTest::newRow("part from the end")
            << "PART(" + titled + ", -1)" << text("TIČR č. 1234/2020");
        QTest::newRow("part before the last") << "PART(" + titled + ", -2)" << text("RT");
        QTest::newRow("part before the first") << "PART(" + composed + ", -4)" << text("");
        // PARTS joins a range of parts with a comma and a space; of the four parts here, -3 is
        // part 2, so parts 1 and 2 join into the name with its title.
        QTest::newRow("parts, name with its title")
            << "PARTS(" + titled + ", 1, -3)" << text("Ing. Jan Dvořák, Ph.D.");
        // Of four parts, the range from part 4 to the last is just the last.
        QTest::newRow("parts, the rest after three")
            << "PARTS('PU 190, 11873, KL-2026/15, platnost do 3/2027', 4, -1)"
            << text("platnost do 3/2027");
        QTest::newRow("parts, none past the end") << "PARTS(" + composed + ", 4, -1)" << text("");
        // A range whose start comes after its end, or whose negative end falls before part 1,
        // gives empty text.
        QTest::newRow("parts, reversed range") << "PARTS(" + composed + ", 3, 1)" << text("");
        QTest::newRow("parts, range too short") << "PARTS('Jan Novák', 1, -3)" << text("");
        // Empty parts (a doubled comma, a field left empty) leave no stray commas behind.
        QTest::newRow("parts, empty ones left out")
            << "PARTS('Ing. Jan Dvořák,, Ph.D., , RT, 1', 1, -3)" << text("Ing. Jan Dvořák, Ph.D.");
        // The comma leaves an empty second part, so -1 reaches it and only the first part remains.
        QTest::newRow("parts, trailing comma") << "PARTS('Ing. X,', 1, -1)" << text("Ing. X");
        QTest::newRow("parts, all empty") << "PARTS(', , ', 1, -1)" << text("");
        // Counting back by the number of parts reaches the first part, one more is past it.
        QTest::newRow("part counted back to the first")
            << "PART(" + composed + ", -PARTCOUNT(" + composed + "))" << text("Ing. Jan Novák");
        QTest::newRow("part counted back past the first")
            << "PART(" + composed + ", -PARTCOUNT(" + composed + ") - 1)" << text("");
        // Indices at the ends of the whole numbers fall outside the parts, with no overflow.
        const QString smallest = "-9223372036854775807 - 1";
        QTest::newRow("part at the smallest index")
            << "PART(" + composed + ", " + smallest + ")" << text("");
        // The field gives the smallest qint64 as a value, without going through parsing and
        // subtraction.
        QTest::newRow("part at the smallest index of a field")
            << "PART(" + composed + ", frxDBDataset1.\"Nejmensi\")" << text("");
        QTest::newRow("part at the largest index")
            << "PART(" + composed + ", 9223372036854775807)" << text("");
        QTest::newRow("parts ending at the smallest index")
            << "PARTS(" + composed + ", 1, " + smallest + ")" << text("");
        QTest::newRow("parts between the smallest indices")
            << "PARTS(" + composed + ", frxDBDataset1.\"Nejmensi\", " + smallest + ")" << text("");
        // A start below the first part is cut to part 1, and -2 is part 2.
        QTest::newRow("parts from the smallest index, cut to the parts") << "PARTS(" + composed
                + ", frxDBDataset1.\"Nejmensi\", -2)" << text("Ing. Jan Novák, RT");
        QTest::newRow("parts from the largest index")
            << "PARTS(" + composed + ", 9223372036854775807, -1)" << text("");
        QTest::newRow("part count") << "PARTCOUNT(" + composed + ")" << num(3);
        // Empty parts are counted: the text splits into three.
        QTest::newRow("part count, empty parts") << "PARTCOUNT('a, , ')" << num(3);
        QTest::newRow("part count, plain") << "PARTCOUNT('Jan Novák')" << num(1);
        // A blank text has no parts at all, whereas one with commas has as many as it splits into.
        QTest::newRow("part count, blank") << "PARTCOUNT('  ')" << num(0);
        // Parts that say what they are go to their kind as typed; the others by position to
        // the kinds left free, labelled with the kind's first label.
        const auto labelParts = [](const QString &text) {
            return "LABELPARTS('" + text
                + "', ';v. č.|výr. č.|č.|s/n|SN|sér. č.;kalibrační list|kal. list|KL', "
                  "';;kalibrační list neuveden')";
        };
        // Unlabelled parts go by position and get their kind's first label; the first kind has
        // none, so its part stays plain.
        QTest::newRow("label parts by position")
            << labelParts("PU 190, 11873, 2026/15")
            << text("PU 190, v. č. 11873, kalibrační list 2026/15");
        // Parts beyond the kinds follow as typed.
        QTest::newRow("label parts, the rest after the kinds")
            << labelParts("PU 190, 11873, 2026/15, platnost do 3/2027")
            << text("PU 190, v. č. 11873, kalibrační list 2026/15, platnost do 3/2027");
        // A part starting with one of a kind's labels is that kind and is kept as typed; the
        // serial number left missing has no text for that case, so nothing is added for it.
        QTest::newRow("label parts, a sheet by its label")
            << labelParts("PU 190, kal. list KL-2026/15") << text("PU 190, kal. list KL-2026/15");
        // KL counts as a label directly before a hyphen, without a space.
        QTest::newRow("label parts, a sheet beginning with KL")
            << labelParts("PU 190, KL-2026/15") << text("PU 190, KL-2026/15");
        // Followed by a letter, KL is no label, so the part goes by position to the serial number
        // and the sheet is reported missing.
        QTest::newRow("label parts, KL as the beginning of a word is no label")
            << labelParts("PU 190, KLM-2") << text("PU 190, v. č. KLM-2, kalibrační list neuveden");
        // A single part stays whole as typed, and no missing-sheet text is added.
        QTest::newRow("label parts, a sheet inside one part")
            << labelParts("MI-500 5521 KL-2026/03") << text("MI-500 5521 KL-2026/03");
        QTest::newRow("label parts, a serial number labelled č.")
            << labelParts("PU 190, č. 11873, KL-2026/15") << text("PU 190, č. 11873, KL-2026/15");
        QTest::newRow("label parts, a serial number labelled SN")
            << labelParts("PU 190, SN 11873, KL-2026/15") << text("PU 190, SN 11873, KL-2026/15");
        QTest::newRow("label parts, a serial number labelled sér. č.")
            << labelParts("PU 190, sér. č. 11873")
            << text("PU 190, sér. č. 11873, kalibrační list neuveden");
        // Labels match regardless of letter case and spacing: V.Č.11873 matches v. č., and Kal.
        // list matches kal. list.
        QTest::newRow("label parts, labels in any case and spacing")
            << labelParts("PU 190, V.Č.11873, Kal.  list 7")
            << text("PU 190, V.Č.11873, Kal.  list 7");
        // With the serial number labelled, the unlabelled part takes the sheet, the kind still
        // free.
        QTest::newRow("label parts, an unlabelled part takes the kind left free")
            << labelParts("PU 190, SN 11873, 2026/15")
            << text("PU 190, SN 11873, kalibrační list 2026/15");
        // The output follows the order of the kinds, whatever order was typed.
        QTest::newRow("label parts, labelled parts in any order")
            << labelParts("KL-7, PU 190, s/n 5") << text("PU 190, s/n 5, KL-7");
        // Only one part per kind is placed; the second SN part goes after the kinds.
        QTest::newRow("label parts, a second part of a kind follows as typed")
            << labelParts("PU 190, SN 1, SN 2, KL-7") << text("PU 190, SN 1, KL-7, SN 2");
        // An empty part takes its position, the serial number, which then shows nothing; the next
        // part becomes the sheet.
        QTest::newRow("label parts, an empty part keeps its position")
            << labelParts("PU 190, , 2026/15") << text("PU 190, kalibrační list 2026/15");
        // An empty last part leaves the sheet missing, so its missing text appears.
        QTest::newRow("label parts, an empty part is missing")
            << labelParts("PU 190, 11873, ")
            << text("PU 190, v. č. 11873, kalibrační list neuveden");
        // With no part given at all the result is empty, without the missing-sheet text.
        QTest::newRow("label parts, nothing given") << labelParts(", , ") << text("");
        // With one kind, the unlabelled part gets that kind's first label.
        QTest::newRow("label parts, one kind")
            << "LABELPARTS('TIČR č. 1234/2020', 'osvědčení|ev. č.', '')"
            << text("osvědčení TIČR č. 1234/2020");
        // With no kinds, the non-empty parts are joined as typed.
        QTest::newRow("label parts, no kinds") << "LABELPARTS('a, , b', '', '')" << text("a, b");
        // Read from the end as "name, role, certificate": a certificate that says what it is
        // is one wherever it stands, the rest goes from the end, the name taking what is before.
        const auto kindPart = [](const QString &text, int n) {
            return "KINDPART('" + text + "', ';;osvědčení|osv.|ev. č.', " + QString::number(n)
                + ")";
        };
        const QString ownForm = "Ing. Jan Dvořák, Ph.D., RT, TIČR č. 1234/2020";
        // Of four parts, the last is the certificate, the one before it the role, and the name
        // takes both parts before them.
        QTest::newRow("kind part, name with its title")
            << kindPart(ownForm, 1) << text("Ing. Jan Dvořák, Ph.D.");
        QTest::newRow("kind part, role by position") << kindPart(ownForm, 2) << text("RT");
        // A certificate found by position gets its kind's first label.
        QTest::newRow("kind part, certificate by position gets its label")
            << kindPart(ownForm, 3) << text("osvědčení TIČR č. 1234/2020");
        QTest::newRow("kind part, three parts by position")
            << kindPart("Josef Král, RT, TIČR č. 0877/2018", 1) << text("Josef Král");
        // The labelled certificate in the middle is taken out first, and the rest is read from the
        // end: RT is the role and the first part the name.
        const QString labelledInside = "Jan Novák, osvědčení č. 5678, RT";
        QTest::newRow("kind part, labelled certificate inside, name")
            << kindPart(labelledInside, 1) << text("Jan Novák");
        QTest::newRow("kind part, labelled certificate inside, role")
            << kindPart(labelledInside, 2) << text("RT");
        QTest::newRow("kind part, labelled certificate inside, as typed")
            << kindPart(labelledInside, 3) << text("osvědčení č. 5678");
        const QString nameAndCertificate = "Jan Novák, osvědčení č. 5678";
        // With only one part besides the certificate, that part is the name and the role is empty.
        QTest::newRow("kind part, one part besides the certificate is the name")
            << kindPart(nameAndCertificate, 1) << text("Jan Novák");
        QTest::newRow("kind part, no role beside a name and a certificate")
            << kindPart(nameAndCertificate, 2) << text("");
        QTest::newRow("kind part, certificate of two parts")
            << kindPart(nameAndCertificate, 3) << text("osvědčení č. 5678");
        // The labelled certificate may come first; the name takes the two parts before the role.
        QTest::newRow("kind part, labelled first, titled name after")
            << kindPart("ev. č. 12, Ing. Eva Malá, Ph.D., RT", 1) << text("Ing. Eva Malá, Ph.D.");
        // The certificate label matches in any letter case and spacing and is returned as typed.
        QTest::newRow("kind part, label in any case and spacing")
            << kindPart("Eva Malá, RT, Osv.12", 3) << text("Osv.12");
        // Without a label, fewer parts than kinds are all the name, as before.
        QTest::newRow("kind part, two parts without a label are the name")
            << kindPart("Jan Novák, RT", 1) << text("Jan Novák, RT");
        QTest::newRow("kind part, two parts without a label have no certificate")
            << kindPart("Jan Novák, RT", 3) << text("");
        // The parts are the name, two empty ones and the certificate; read from the end, the role
        // is the empty third part.
        QTest::newRow("kind part, empty parts keep their places")
            << kindPart("Ing. Eva Malá,, , osv. 1", 2) << text("");
        // The role falls on an empty part, and the name joins parts 1 to 3 without the empty one.
        QTest::newRow("kind part, empty parts leave no commas in the name")
            << kindPart("Ing. Eva Malá,, Ph.D., , osv. 1", 1) << text("Ing. Eva Malá, Ph.D.");
        // The trailing comma gives two parts, fewer than the kinds, so all of them are the name,
        // and the empty one adds nothing.
        QTest::newRow("kind part, a trailing comma counts as a part")
            << kindPart("Ing. X,", 1) << text("Ing. X");
        // The first labelled part is the certificate, and the second is read by position as the
        // role.
        QTest::newRow("kind part, a second labelled part is read by position")
            << kindPart("Jan Novák, osv. 1, osv. 2", 2) << text("osv. 2");
        // A certificate alone leaves no name.
        QTest::newRow("kind part, the certificate alone")
            << kindPart("osvědčení č. 5", 1) << text("");
        QTest::newRow("kind part, nothing given") << kindPart(", , ", 1) << text("");
        QTest::newRow("kind part, no such kind") << kindPart(ownForm, 4) << text("");
        QTest::newRow("kind part, kind zero") << kindPart(ownForm, 0) << text("");
        // Three kinds without labels; the largest qint64 as a kind gives empty text without
        // overflowing.
        QTest::newRow("kind part, a kind past the largest index")
            << "KINDPART('a, b, c', ';;', 9223372036854775807)" << text("");
        // An empty kind list is one kind, which takes all the non-empty parts.
        QTest::newRow("kind part, one kind takes everything")
            << "KINDPART('a, , b', '', 1)" << text("a, b");
        // CEIL rounds up: 5 / 7.5 is two thirds and gives 1, while 15 / 7.5 is exactly 2 and stays
        // 2.
        QTest::newRow("ceil up") << "CEIL(5 / 7.5)" << num(1);
        QTest::newRow("ceil whole") << "CEIL(15 / 7.5)" << num(2);
        // Up means towards positive infinity, so -2.5 becomes -2.
        QTest::newRow("ceil negative") << "CEIL(-2.5)" << num(-2);
        QTest::newRow("ceil of null") << "ISNULL(CEIL(1 / 0))"
                                      << "bool:true";
        // (12.5 - 5) / 7.5 is 1, which CEIL keeps, and (3 + 1) / 10 is 0.4.
        QTest::newRow("cord limit") << "(3 + CEIL((12.5 - 5) / 7.5)) / 10" << num(0.4);

        // aggregates
        QTest::newRow("sum skips nulls") << "SUM(frxDBDataset1.\"Izolace\")" << num(16);
        QTest::newRow("sum of integers") << "SUM(frxDBDataset1.\"Verdikt\")" << num(2);
        // AVG divides by the two non-null values, (12.5 + 3.5) / 2 = 8, not by the three rows.
        QTest::newRow("avg over nulls") << "AVG(frxDBDataset1.\"Izolace\")" << num(8);
        // COUNT counts rows whatever their values; FakeContext gives all three rows for any band
        // but Prazdny.
        QTest::newRow("count") << "COUNT()" << num(3);
        QTest::newRow("count of a band") << "COUNT(MasterData1)" << num(3);
        // COUNTIF counts rows where its condition holds: only the second row has verdict 0.
        QTest::newRow("countif failed") << "COUNTIF(frxDBDataset1.\"Verdikt\" = 0)" << num(1);
        QTest::newRow("countif passed")
            << "countif(<frxDBDataset1.\"Verdikt\"> = 1, MasterData1)" << num(2);
        QTest::newRow("min of numbers") << "MIN(frxDBDataset1.\"Izolace\")" << num(3.5);
        QTest::newRow("max of numbers") << "MAX(frxDBDataset1.\"Izolace\")" << num(12.5);
        // MAX over stored date texts picks the latest, the first row's, which DATESTR then
        // formats.
        QTest::newRow("max of stored dates")
            << "DATESTR(MAX(frxDBDataset1.\"Datum\"))" << text("7. 3. 2026");
        // MIN returns the earliest stored text unchanged.
        QTest::newRow("min of stored dates")
            << "MIN(frxDBDataset1.\"Datum\")" << text("2025-12-31");
        // An aggregate evaluates its expression once per row: 10 + 0 + 10.
        QTest::newRow("aggregate of an expression")
            << "SUM(frxDBDataset1.\"Verdikt\" * 10)" << num(20);
        // After COUNT has looped over the rows, the field reads the first row again.
        QTest::newRow("aggregate keeps the current row")
            << "COUNT() + ' ' + frxDBDataset1.\"Nazev\"" << text("3 Vrtačka");
        // With no rows, SUM gives 0 but AVG and MAX give null.
        QTest::newRow("sum of no rows") << "SUM(frxDBDataset1.\"Izolace\", Prazdny)" << num(0);
        QTest::newRow("avg of no rows") << "AVG(frxDBDataset1.\"Izolace\", 'Prazdny')"
                                        << "null";
        QTest::newRow("max of no rows") << "MAX(frxDBDataset1.\"Izolace\", Prazdny)"
                                        << "null";

        // unknown names make the whole result their marker
        QTest::newRow("unknown field")
            << "frxDBDataset1.\"Nazevx\"" << text("‹?frxDBDataset1.\"Nazevx\"›");
        QTest::newRow("unknown source")
            << "frxDBDataset9.\"Nazev\"" << text("‹?frxDBDataset9.\"Nazev\"›");
        QTest::newRow("unknown variable") << "Uzivatelx" << text("‹?Uzivatelx›");
        // The marker wins even where the rest of the expression could be evaluated.
        QTest::newRow("unknown field in a verdict")
            << "IIF(frxDBDataset1.\"Verdiktx\" = 1, 'vyhovuje', 'nevyhovuje')"
            << text("‹?frxDBDataset1.\"Verdiktx\"›");
        // Inside an aggregate the marker still becomes the result.
        QTest::newRow("unknown inside an aggregate") << "COUNTIF(Neni = 1)" << text("‹?Neni›");
        QTest::newRow("first unknown shown") << "A + B" << text("‹?A›");
    }
    void evaluate()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // A fresh context for each row, so a row left moved by one case cannot affect the next.
        const Expression expression = Expression::parse(source);
        QVERIFY2(expression.isValid(), qPrintable(expression.error()));
        FakeContext context;
        QCOMPARE(describe(expression.evaluate(context)), expected);
        // The row loop of any aggregate must have put the current row back to 0.
        QCOMPARE(context.current, 0);
    }

    void parseErrors_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("error");

        // Positions count from 1, so the end of this six-character source is position 7.
        QTest::newRow("missing right parenthesis")
            << "(1 + 2"
            << "Chyba ve výrazu na pozici 7: očekávána pravá závorka „)“";
        QTest::newRow("empty") << ""
                               << "Chyba ve výrazu na pozici 1: očekáván výraz";
        QTest::newRow("missing operand") << "1 +"
                                         << "Chyba ve výrazu na pozici 4: očekáván výraz";
        // The position is that of the offending character: the 2 at position 3.
        QTest::newRow("extra text") << "1 2"
                                    << "Chyba ve výrazu na pozici 3: neočekávaný znak „2“";
        QTest::newRow("unexpected character")
            << "1 ; 2"
            << "Chyba ve výrazu na pozici 3: neočekávaný znak „;“";
        // An unclosed text is reported at its opening quote.
        QTest::newRow("unclosed text")
            << "'abc + 1"
            << "Chyba ve výrazu na pozici 1: neukončený text (chybí „'“)";
        // An unclosed field name is reported at its opening quote, position 15.
        QTest::newRow("unclosed field name")
            << "frxDBDataset1.\"Nazev"
            << "Chyba ve výrazu na pozici 15: neukončený název (chybí „\"“)";
        // Position 16 is the 5, where the quoted name should start.
        QTest::newRow("field name missing") << "frxDBDataset1. 5"
                                            << "Chyba ve výrazu na pozici 16: očekáván název pole "
                                               "v uvozovkách";
        // The angle bracket had to close right after the field, so the + at position 24 is
        // reported.
        QTest::newRow("angle not closed") << "<frxDBDataset1.\"Nazev\" + 1"
                                          << "Chyba ve výrazu na pozici 24: očekáváno „>“";
        // The position is where the unknown function name starts.
        QTest::newRow("unknown function") << "1 + SOUCET(2)"
                                          << "Chyba ve výrazu na pozici 5: neznámá funkce „SOUCET“";
        // Argument counts are reported at the start of the call, position 1.
        QTest::newRow("too few arguments")
            << "IIF(1, 2)"
            << "Chyba ve výrazu na pozici 1: funkce IIF potřebuje 3 argumenty";
        QTest::newRow("too many arguments")
            << "SUM(1, MasterData1, 3)"
            << "Chyba ve výrazu na pozici 1: funkce SUM potřebuje 1 až 2 argumenty";
        QTest::newRow("count takes a band only")
            << "COUNT(a, b)"
            << "Chyba ve výrazu na pozici 1: funkce COUNT potřebuje 0 až 1 argument";
        // The second argument of SUM must be a band name; 2 + 3 starts at position 8.
        QTest::newRow("band is a name") << "SUM(1, 2 + 3)"
                                        << "Chyba ve výrazu na pozici 8: očekáván název pásu";
        // MAX begins at position 5, inside SUM.
        QTest::newRow("nested aggregate")
            << "SUM(MAX(frxDBDataset1.\"Izolace\"))"
            << "Chyba ve výrazu na pozici 5: souhrnná funkce MAX nemůže být uvnitř jiné souhrnné "
               "funkce";
        // The 2 at position 7 follows an argument with neither a comma nor a closing parenthesis.
        QTest::newRow("missing comma") << "IIF(1 2, 3)"
                                       << "Chyba ve výrazu na pozici 7: očekávána pravá závorka "
                                          "„)“ nebo čárka";
        // A keyword such as and cannot stand as an operand.
        QTest::newRow("keyword as operand") << "1 = and"
                                            << "Chyba ve výrazu na pozici 5: očekáván výraz";
        // There is no == operator, so the second = at position 4 is unexpected.
        QTest::newRow("double equals") << "1 == 1"
                                       << "Chyba ve výrazu na pozici 4: neočekávaný znak „=“";
        // 64 levels are allowed, so the 65th parenthesis, at position 65, is the first refused.
        QTest::newRow("parentheses too deep")
            << QString(65, '(') + "1" + QString(65, ')')
            << "Chyba ve výrazu na pozici 65: výraz je vnořen hlouběji než 64 úrovní";
        // Thousands of open parentheses fail at the same position with the depth error, not with a
        // missing parenthesis at the end.
        QTest::newRow("thousands of parentheses")
            << QString(5000, '(')
            << "Chyba ve výrazu na pozici 65: výraz je vnořen hlouběji než 64 "
               "úrovní";
        // Each not counts as a level; the 65th begins at 4 * 64 + 1 = 257.
        QTest::newRow("not too deep") << QString("not ").repeated(65) + "1"
                                      << "Chyba ve výrazu na pozici 257: výraz je vnořen hlouběji "
                                         "než 64 úrovní";
        // Each unary minus counts as a level, so the 65th minus, at position 65, is refused.
        QTest::newRow("minus too deep")
            << QString(70, '-') + "1"
            << "Chyba ve výrazu na pozici 65: výraz je vnořen hlouběji než 64 úrovní";
        // Each call counts as a level; the 65th UPPER begins at 6 * 64 + 1 = 385.
        QTest::newRow("calls too deep")
            << QString("UPPER(").repeated(65) + "'a'" + QString(65, ')')
            << "Chyba ve výrazu na pozici 385: výraz je vnořen hlouběji než 64 úrovní";
        // 9999 characters between two quotes make 10001, and the first character past 10000 is
        // reported.
        QTest::newRow("source too long") << "'" + QString(9999, 'x') + "'"
                                         << "Chyba ve výrazu na pozici 10001: výraz je delší než "
                                            "10 000 znaků";
    }
    void parseErrors()
    {
        QFETCH(QString, source);
        QFETCH(QString, error);
        const Expression expression = Expression::parse(source);
        // An invalid expression keeps its error, and evaluating it gives null.
        QVERIFY(!expression.isValid());
        QCOMPARE(expression.error(), error);
        FakeContext context;
        QVERIFY(!expression.evaluate(context).isValid());
    }

    // The limits refuse only what is past them.
    void limits_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // Exactly 64 levels and exactly 10000 characters are still accepted.
        QTest::newRow("64 parentheses") << QString(64, '(') + "1" + QString(64, ')') << num(1);
        QTest::newRow("10 000 characters")
            << "'" + QString(9998, 'x') + "'" << text(QString(9998, 'x'));
        // A long flat chain is not nesting.
        QTest::newRow("long sum") << "1" + QString("+1").repeated(4999) << num(5000);
        QTest::newRow("long and") << "1=1" + QString(" and 1=1").repeated(1000) << "bool:true";
    }
    void limits()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        const Expression expression = Expression::parse(source);
        QVERIFY2(expression.isValid(), qPrintable(expression.error()));
        FakeContext context;
        QCOMPARE(describe(expression.evaluate(context)), expected);
    }

    void textTemplate_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("constant");

        // Text without brackets is kept as is, quotes included, and the template is constant.
        QTest::newRow("plain czech text") << "Revize „spotřebiče“ – 'OK' \"x\""
                                          << ""
                                          << "Revize „spotřebiče“ – 'OK' \"x\"" << true;
        QTest::newRow("empty") << ""
                               << ""
                               << "" << true;
        // Each bracketed part is an expression whose value replaces it; a template with any such
        // part is not constant.
        QTest::newRow("one part") << "Název: [frxDBDataset1.\"Nazev\"]."
                                  << ""
                                  << "Název: Vrtačka." << false;
        QTest::newRow("several parts")
            << "[frxDBDataset1.\"Nazev\"] ([frxDBDataset1.\"Cislo\"]) – [IIF(<frxDBDataset1."
               "\"Verdikt\"> = 1, 'vyhovuje', 'nevyhovuje')]"
            << ""
            << "Vrtačka (007) – vyhovuje" << false;
        QTest::newRow("adjacent parts") << "[1][2]"
                                        << ""
                                        << "12" << false;
        QTest::newRow("spaces inside") << "[ Page# ]/[ TotalPages# ]"
                                       << ""
                                       << "2/5" << false;
        QTest::newRow("date part") << "Dne [Date]"
                                   << ""
                                   << "Dne 7. 3. 2026" << false;
        // The format applies to the values of the parts, not to the text around them.
        QTest::newRow("format applies to parts") << "[frxDBDataset1.\"Izolace\"] MΩ"
                                                 << "0.00"
                                                 << "12,50 MΩ" << false;
        QTest::newRow("date format") << "[frxDBDataset1.\"Datum\"]"
                                     << "date"
                                     << "7. 3. 2026" << false;
        // An unclosed bracket is left as text, and the template stays constant.
        QTest::newRow("unclosed bracket") << "Cena [1 + 1"
                                          << ""
                                          << "Cena [1 + 1" << true;
        // Of two open brackets, only the one that closes starts a part; the first stays as text.
        QTest::newRow("unclosed then a part") << "a [ b [1]"
                                              << ""
                                              << "a [ b 1" << false;
        QTest::newRow("closing bracket alone") << "a ] b"
                                               << ""
                                               << "a ] b" << true;
        // Empty and blank brackets are left as written and form no part.
        QTest::newRow("empty brackets") << "x [] y [ ]"
                                        << ""
                                        << "x [] y [ ]" << true;
        // A closing bracket inside a quoted literal does not end the part; the angle brackets
        // around it are plain text.
        QTest::newRow("bracket in literal") << "<['a]b']>"
                                            << ""
                                            << "<a]b>" << false;
        // The same holds inside a quoted field name; no such field exists, so its marker shows.
        QTest::newRow("bracket in field name") << "[frxDBDataset1.\"x]y\"]"
                                               << ""
                                               << "‹?frxDBDataset1.\"x]y\"›" << false;
        // A doubled quote keeps the literal open past the bracket inside it.
        QTest::newRow("doubled quote in literal") << "['a'']' + 'b']"
                                                  << ""
                                                  << "a']b" << false;
        // A part that fails to parse is shown as its error in angle quotes, with the position
        // counted within the part; with no part left to evaluate, the template counts as constant.
        QTest::newRow("broken part shows its error")
            << "A [1 +] B"
            << ""
            << "A ‹Chyba ve výrazu na pozici 4: očekáván výraz› B" << true;
        // An unclosed quote does not swallow the rest: the part still ends at the next bracket,
        // and the later part is evaluated.
        QTest::newRow("unbalanced quote ends at the next bracket")
            << "['abc] [Page#]"
            << ""
            << "‹Chyba ve výrazu na pozici 1: neukončený text (chybí „'“)› 2" << false;
        QTest::newRow("unknown variable") << "Firma: [Firmax]"
                                          << ""
                                          << "Firma: ‹?Firmax›" << false;
        // An unknown-name marker is not passed through the number format.
        QTest::newRow("marker kept under a number format") << "[Firmax]"
                                                           << "0.00"
                                                           << "‹?Firmax›" << false;
    }
    void textTemplate()
    {
        QFETCH(QString, source);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QFETCH(bool, constant);
        const TextTemplate tt = TextTemplate::parse(source);
        FakeContext context;
        // The format is given at evaluation, so one parsed template can be formatted in different
        // ways.
        QCOMPARE(tt.evaluate(context, format), expected);
        QCOMPARE(tt.isConstant(), constant);
    }

    void formatValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        // Null gives empty text under any format.
        QTest::newRow("null") << QVariant() << ""
                              << "";
        QTest::newRow("null with pattern") << QVariant() << "0.00"
                                           << "";
        QTest::newRow("null as date") << QVariant() << "date"
                                      << "";
        QTest::newRow("integer") << QVariant(qint64(1234567)) << ""
                                 << "1234567";
        QTest::newRow("int") << QVariant(42) << ""
                             << "42";
        // Without a pattern, reals use the decimal comma, whole reals drop the fraction, and no
        // thousands grouping is added.
        QTest::newRow("real") << QVariant(0.5) << ""
                              << "0,5";
        QTest::newRow("whole real") << QVariant(2.0) << ""
                                    << "2";
        QTest::newRow("real no grouping") << QVariant(1234.5) << ""
                                          << "1234,5";
        // The binary noise in 0.1 + 0.2 does not show.
        QTest::newRow("real noise") << QVariant(0.1 + 0.2) << ""
                                    << "0,3";
        QTest::newRow("true") << QVariant(true) << ""
                              << "1";
        QTest::newRow("false") << QVariant(false) << ""
                               << "0";
        QTest::newRow("text") << QVariant("Žluťoučký kůň") << ""
                              << "Žluťoučký kůň";
        QTest::newRow("two places") << QVariant(0.5) << "0.00"
                                    << "0,50";
        // 2.675 is held in binary just below itself, yet rounds half up to 2,68.
        QTest::newRow("rounds half up") << QVariant(2.675) << "0.00"
                                        << "2,68";
        // With no places, 12.5 rounds half up to 13.
        QTest::newRow("no places rounds") << QVariant(12.5) << "0"
                                          << "13";
        QTest::newRow("one place") << QVariant(qint64(5)) << "0.0"
                                   << "5,0";
        QTest::newRow("three places") << QVariant(1.0) << "0.000"
                                      << "1,000";
        QTest::newRow("grouping") << QVariant(1234567.891) << "#,##0.00"
                                  << "1 234 567,89";
        QTest::newRow("grouping small") << QVariant(12.0) << "#,##0.00"
                                        << "12,00";
        // A negative value that rounds to zero shows no minus sign.
        QTest::newRow("negative to zero") << QVariant(-0.004) << "0.00"
                                          << "0,00";
        // Under a number pattern, a text holding a number with a point or a comma is formatted as
        // that number; 007 becomes 7.
        QTest::newRow("text with point") << QVariant("12.5") << "0.0"
                                         << "12,5";
        QTest::newRow("text with comma") << QVariant("12,5") << "0.000"
                                         << "12,500";
        QTest::newRow("text integer") << QVariant("007") << "0"
                                      << "7";
        // Text that is not one number, including a text with two points, is left as it is.
        QTest::newRow("text not a number") << QVariant("abc") << "0.00"
                                           << "abc";
        QTest::newRow("text two points") << QVariant("1.2.3") << "0.00"
                                         << "1.2.3";
        QTest::newRow("pattern around spaces") << QVariant(0.5) << " 0.00 "
                                               << "0,50";
        // A pattern it does not recognise gives the plain form.
        QTest::newRow("unknown format") << QVariant(0.5) << "%5.2f"
                                        << "0,5";
        // The date format reads a stored year-month-day text, with or without a time, and writes
        // it as day, month, year.
        QTest::newRow("stored date") << QVariant("2026-03-07") << "date"
                                     << "7. 3. 2026";
        QTest::newRow("stored date and time") << QVariant("2026-03-07 14:05:00") << "date"
                                              << "7. 3. 2026";
        QTest::newRow("date format ignores case") << QVariant("2026-12-24") << "Date"
                                                  << "24. 12. 2026";
        // An impossible date, a date in another form or trailing text leaves the text unchanged.
        QTest::newRow("impossible date") << QVariant("2026-02-30") << "date"
                                         << "2026-02-30";
        QTest::newRow("czech date text") << QVariant("7.3.2026") << "date"
                                         << "7.3.2026";
        QTest::newRow("date with tail") << QVariant("2026-03-07x") << "date"
                                        << "2026-03-07x";
        // Empty text stays empty, and a number is written as a number.
        QTest::newRow("empty as date") << QVariant("") << "date"
                                       << "";
        QTest::newRow("number as date") << QVariant(12.5) << "date"
                                        << "12,5";
        // A date value is written in the Czech form with or without the date format; a date and
        // time adds the time, and a time alone gives hours, minutes and seconds.
        QTest::newRow("date value") << QVariant(QDate(2026, 3, 7)) << ""
                                    << "7. 3. 2026";
        QTest::newRow("date value as date") << QVariant(QDate(2026, 3, 7)) << "date"
                                            << "7. 3. 2026";
        QTest::newRow("date and time value")
            << QVariant(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 0))) << ""
            << "7. 3. 2026 9:05:00";
        QTest::newRow("time value") << QVariant(QTime(14, 5, 33)) << ""
                                    << "14:05:33";
        // Without the date format, a stored date text stays as stored.
        QTest::newRow("stored date plain") << QVariant("2026-03-07") << ""
                                           << "2026-03-07";
    }
    void formatValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(report::formatValue(value, format), expected);
    }

    void variableValue_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("expected");
        // Text that is exactly one quoted literal is unquoted, with doubled quotes made single.
        QTest::newRow("doubled quote") << "'Jan''s'"
                                       << "Jan's";
        QTest::newRow("empty literal") << "''"
                                       << "";
        QTest::newRow("plain literal") << "'Revize s.r.o.'"
                                       << "Revize s.r.o.";
        QTest::newRow("czech") << "'Žluťoučký kůň'"
                               << "Žluťoučký kůň";
        QTest::newRow("only a quote") << "''''"
                                      << "'";
        // Brackets inside the literal are kept, not evaluated.
        QTest::newRow("brackets kept") << "'[Date]'"
                                       << "[Date]";
        // Anything other than a single literal is returned unchanged: sums, two literals, names.
        QTest::newRow("sum is not evaluated") << "1+1"
                                              << "1+1";
        QTest::newRow("two literals") << "'a' + 'b'"
                                      << "'a' + 'b'";
        // Here a doubled quote joins a and b inside the first literal and a second literal
        // follows, so it is not one literal.
        QTest::newRow("two literals touching") << "'a''b' 'c'"
                                               << "'a''b' 'c'";
        QTest::newRow("system value") << "Date"
                                      << "Date";
        // Three quotes leave a lone quote inside, so this is no literal and stays as given.
        QTest::newRow("lone quote inside") << "'''"
                                           << "'''";
        // An unclosed literal or a single quote stays as given, and empty text stays empty.
        QTest::newRow("unclosed") << "'abc"
                                  << "'abc";
        QTest::newRow("single quote") << "'"
                                      << "'";
        QTest::newRow("empty text") << ""
                                    << "";
    }
    void variableValue()
    {
        QFETCH(QString, literal);
        QFETCH(QString, expected);
        QCOMPARE(report::variableValue(literal), expected);
    }

    // What a designer checks against the names it knows: every field, variable and aggregate
    // band, wherever the expression reads it, and nothing that only looks like a name.
    void references_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected");
        // Fields are listed as source.name with F, and variables and bands by name with V and B.
        QTest::newRow("field") << "frxDBDataset1.\"Nazev\""
                               << QStringList {"F:frxDBDataset1.Nazev"};
        // Angle brackets may hold an unquoted field or a variable name with spaces.
        QTest::newRow("bracketed field and variable")
            << "<frxDBDataset2.Id> + <Moje promenna>"
            << QStringList {"F:frxDBDataset2.Id", "V:Moje promenna"};
        // References come in the order read; keywords such as and, not and true are not names.
        QTest::newRow("inside functions")
            << "IIF(Uziv_Nazev = 'x' and not true, UPPER(Page#), TRIM(frxDBDataset1.\"A\"))"
            << QStringList {"V:Uziv_Nazev", "V:Page#", "F:frxDBDataset1.A"};
        // The band of an aggregate is listed before its fields, and a band may be named as text.
        QTest::newRow("aggregate band")
            << "SUM(frxDBDataset2.\"Cena\", MasterData1) + COUNT('Detail')"
            << QStringList {"B:MasterData1", "F:frxDBDataset2.Cena", "B:Detail"};
        // Angle signs used for comparison or inside text literals are no references, nor is a text
        // that looks like a name.
        QTest::newRow("comparison and texts") << "1 < 2 and '<a>' = 'Nazev'" << QStringList {};
        QTest::newRow("invalid") << "1 +" << QStringList {};
    }
    void references()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        QStringList found;
        // The kind becomes a one-letter prefix, and the source is joined in only when set.
        for (const report::Reference &r : report::Expression::parse(source).references()) {
            const char *kind = r.kind == report::Reference::Kind::Field ? "F:"
                : r.kind == report::Reference::Kind::Variable           ? "V:"
                                                                        : "B:";
            found << QLatin1String(kind)
                    + (r.source.isEmpty() ? r.name : r.source + QLatin1Char('.') + r.name);
        }
        QCOMPARE(found, expected);
    }

    void textTemplateParts()
    {
        // parts returns the content of each bracket, including one that fails to parse and one
        // with a bracket inside a literal; empty and blank brackets and an unclosed one give none.
        QCOMPARE(
            report::TextTemplate::parts(QStringLiteral("A [Page#] b [] c [1 +] d ['x]y'] e [ f")),
            QStringList({"Page#", "1 +", "'x]y'"}));
    }

    void flagValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // False for empty or blank text and for 0, false, ne and no in any case with spaces
        // around; any other text, even 00 or x, is true.
        for (const char *no : {"", " ", "0", "false", "FALSE", " ne ", "Ne", "no", "NO"})
            QTest::newRow(qPrintable(QStringLiteral("no: '%1'").arg(QLatin1String(no))))
                << QString::fromLatin1(no) << false;
        for (const char *yes : {"1", "true", "yes", "ano", "x", "00"})
            QTest::newRow(qPrintable(QStringLiteral("yes: '%1'").arg(QLatin1String(yes))))
                << QString::fromLatin1(yes) << true;
    }
    void flagValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(report::flagValue(text), expected);
    }
};

QTEST_GUILESS_MAIN(TstExpression)
#include "tst_expression.moc"
