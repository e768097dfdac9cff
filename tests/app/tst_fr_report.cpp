// The report module run through the real print commands, the record store's report queries and
// the report engine: what the shipped templates print, and what the module adds around a job.

#include "apptestfixture.h"
#include "printtestsupport.h"

#include "app/fr_report.h"
#include "report_designer/designerwindow.h"
#include "report_designer/designmodel.h"
#include "report_engine/previewwindow.h"
#include "report_engine/report.h"
#include "report_engine/translations.h"
#include "utilities/application.h"
#include "utilities/clock.h"
#include "utilities/webbase.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariantMap>
#include <QXmlStreamReader>

#ifdef Q_OS_UNIX
#    include <csignal>
#    include <sys/resource.h>
#    include <sys/stat.h>
#endif

namespace {

using namespace printtest;

// Creates any missing parent folders first, so a template can be written into a resource folder
// that does not exist yet. A failed open records a test failure and returns from this helper only,
// so the calling test carries on. An empty array leaves an empty file, because the open truncates.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Gives an empty array when the file cannot be opened, so a file that was never written reads the
// same as an empty one. Checks such as startsWith("%PDF-") then fail plainly instead of crashing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Moves the appliance table's cursor to the record whose Id matches. The one-appliance jobs in
// these tests print the appliance the cursor is on, so this chooses what they print. An unknown Id
// fails the check and returns from the helper.
void selectAppliance(Thlavni *w, qint32 id)
{
    QVERIFY(w->MemSpotrebice->locate(QStringLiteral("Id"), id));
}

// Three appliances: one with three measurements (the cursor stays on it), one with a failed
// one, one without any.
void fillRegister(AppFixture &app, const QString &registerName = QStringLiteral("reg.sqlite"))
{
    // The register is opened before anything is added, so every appliance and measurement below
    // goes into this new file.
    Thlavni *w = app.window.get();
    w->OtevritDatabazi(app.newRegister(registerName));
    // Keeps the Id of the first appliance so that the final call can put the cursor back on it
    // after the other two appliances have been added.
    const qint32 drill = addAppliance(app,
                                      {{"Nazev", "Vrtačka Ř1"},
                                       {"InventarniCislo", "INV-0042"},
                                       {"CarovyKod", "CK-0042"},
                                       {"Budova", "Dílna"},
                                       {"Mistnost", "Sklad"},
                                       {"TridaOchrany", "I."}});
    // The first of three records, one a year, each with a different OdporOchrVodice. The protocol
    // rows expect only the latest value, and the card rows expect all three.
    addMeasurement(app,
                   {{"Datum", "2024-03-07"},
                    {"OdporOchrVodice", 0.95},
                    {"Prohlidka", 0},
                    {"CelkoveHodnoceni", 0}});
    addMeasurement(app,
                   {{"Datum", "2025-03-07"},
                    {"OdporOchrVodice", 0.31},
                    {"Prohlidka", 1},
                    {"CelkoveHodnoceni", 1}});
    // The latest record is the only one with DatumPristi, IzOdpor, DotykProud, ZkouskaChodu and
    // RevTechnik. Texts that can come only from it therefore show that the protocol picked the
    // latest record.
    addMeasurement(app,
                   {{"Datum", "2026-03-07"},
                    {"DatumPristi", "2028-03-07"},
                    {"IzOdpor", 250},
                    {"OdporOchrVodice", 0.12},
                    {"DotykProud", 0.25},
                    {"Prohlidka", 1},
                    {"ZkouskaChodu", 1},
                    {"RevTechnik", "Ing. Jan Dvořák"},
                    {"CelkoveHodnoceni", 1}});
    // The second appliance gets one failing record with OdporOchrVodice 1.5. The rows expect it as
    // "1,50" together with a failing verdict.
    addAppliance(app,
                 {{"Nazev", "Žehlička Š2"},
                  {"InventarniCislo", "INV-0043"},
                  {"CarovyKod", "CK-0043"},
                  {"Budova", "Dílna"},
                  {"Mistnost", "Sklad"}});
    addMeasurement(app,
                   {{"Datum", "2026-02-14"},
                    {"OdporOchrVodice", 1.5},
                    {"Prohlidka", 0},
                    {"CelkoveHodnoceni", 0}});
    // The third appliance gets no record at all. It provides the no-record verdict and the empty
    // card.
    addAppliance(app,
                 {{"Nazev", "Kabel Ů3"},
                  {"InventarniCislo", "INV-0044"},
                  {"CarovyKod", "CK-0044"},
                  {"Budova", "Dílna"},
                  {"Mistnost", "Sklad"}});
    // Puts the cursor back on the first appliance, which the one-appliance jobs then print.
    selectAppliance(w, drill);
}

// The three appliances, to be exported to a PDF whose name an old file has.
void exportOverOldFile(AppFixture &app, Thlavni *w, const QByteArray &old)
{
    // Leaves RezimTisku on PDF export and a file under PdfName holding `old`, so the next trigger
    // writes over an existing file. After a stopped or failed run, callers compare that file with
    // `old`.
    fillRegister(app);
    w->RezimTisku = rmPdfExport;
    writeFile(PdfName, old);
}

// The profile and settings the 27 variables come from, with quotes and Czech letters.
void fillProfile(Thlavni *w)
{
    // The texts are set directly on Uzivatel, Majitel and NastavProgramu before any job runs. The
    // apostrophes, and the value made only of quotes and a semicolon, test whether a variable
    // reaches the report as typed instead of being read as an expression.
    TUzivatel &u = w->Uzivatel;
    u.Nazev = "Jan's Elektro";
    u.UliceCislo = "Dlouhá 1";
    u.Mesto = "Brno";
    u.PSC = "602 00";
    u.Stat = "CZ";
    u.ICO = "123";
    u.Osoba = "Jan Novák";
    u.Tel = "555 111";
    u.Email = "jan@example.cz";
    u.WWW = "www.example.cz";
    u.Rezerva1 = "r1";
    u.Rezerva2 = "r2";
    TMajitel &m = w->Majitel;
    m.Nazev = "Strojírny O'Brien";
    m.UliceCislo = "Krátká 2";
    m.Mesto = "Olomouc";
    m.PSC = "779 00";
    m.Stat = "SK";
    m.ICO = "456";
    m.Osoba = "Eva Šťastná";
    m.Tel = "555 222";
    m.Email = "eva@example.cz";
    m.Poznamka1 = "p1";
    m.Poznamka2 = "'';";
    w->NastavProgramu.VychoziRevTechnik = "Technik";
    w->NastavProgramu.VychoziMerPristroj1 = "Přístroj 1";
    // One of the 27 variables is left empty, so the variables test can check that an empty value
    // prints as nothing after "=".
    w->NastavProgramu.VychoziMerPristroj2 = "";
}

// Turns a QVariantMap into the name and value pairs that addAppliance and addMeasurement take, in
// the map's key order (sorted by name).
QList<std::pair<const char *, QVariant>> fieldList(const QVariantMap &fields)
{
    // The names stay alive in a list of their own: the pairs only point at them.
    static QList<QByteArray> names;
    QList<std::pair<const char *, QVariant>> list;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The static list is never cleared. It grows by one entry for every field of every call
        // during the run, and each name from an earlier call stays in it.
        names.append(it.key().toLatin1());
        list.append({names.last().constData(), it.value()});
    }
    return list;
}

// Profile and settings texts by the name of the report variable they become.
void setProfile(Thlavni *w, const QVariantMap &values)
{
    // Maps each variable name a data row may use to the string field behind it, so a row can blank
    // or change single texts after fillProfile. Only these fourteen names are accepted.
    TUzivatel &u = w->Uzivatel;
    TMajitel &m = w->Majitel;
    const QHash<QString, QString *> fields = {
        {"Uziv_UliceCislo", &u.UliceCislo},
        {"Uziv_Mesto", &u.Mesto},
        {"Uziv_PSC", &u.PSC},
        {"Uziv_Stat", &u.Stat},
        {"Uziv_ICO", &u.ICO},
        {"Uziv_Osoba", &u.Osoba},
        {"Uziv_Tel", &u.Tel},
        {"Maj_UliceCislo", &m.UliceCislo},
        {"Maj_Mesto", &m.Mesto},
        {"Maj_PSC", &m.PSC},
        {"Maj_Stat", &m.Stat},
        {"Maj_ICO", &m.ICO},
        {"Maj_Osoba", &m.Osoba},
        {"Nastav_VychoziRevTechnik", &w->NastavProgramu.VychoziRevTechnik},
    };
    for (auto it = values.begin(); it != values.end(); ++it) {
        // An unknown key fails at once, so a misspelt variable in a data row cannot pass silently
        // as a change that did nothing.
        QVERIFY2(fields.contains(it.key()), qPrintable(it.key()));
        *fields.value(it.key()) = it.value().toString();
    }
}

// What a template is apart from its words, one entry per page, band and object in file order:
// where it is, its attributes (geometry, style, conditions) and its code, that is the
// expressions with every quoted text reduced to the numbers in it, and the numbers of the
// plain text. Standards are named differently in each country and are left out.
struct TemplateShape
{
    // The page or band as "name type name" built from its attributes. For an object, the band is
    // followed by the object's number within that band and its element name, e.g. "band T N,
    // object 3 (text)".
    QString where;
    // Every attribute except subject, as "name=value" in file order. Positions, sizes and flags
    // such as keepWhole=1 or fit=grow must therefore match exactly.
    QStringList attributes;
    // For an object, the code of its subject followed by the code of its whole text, child
    // elements included. It stays empty for pages and bands.
    QString code;
};

// Reduces a text to its numbers joined by single spaces, after deleting standard designations. For
// example, "ČSN 33 1600 ed. 2, přívod 10 m, 0,40 Ω" loses "ČSN 33 1600 ed. 2" and gives "10 0,40".
QString numbersIn(QString text)
{
    static const QRegularExpression standard(
        QStringLiteral("(ČSN|STN)(\\s+EN)?(\\s+\\d+)+(\\s+ed\\.\\s*\\d+)?"));
    // The optional decimal part with a comma or point keeps "0,40" as one number instead of "0"
    // and "40". A text such as "3/2027" gives "3 2027".
    static const QRegularExpression number(QStringLiteral("\\d+([.,]\\d+)?"));
    // Removing the standard first keeps its numbers out of the result. Templates that cite
    // different standards can then still compare equal.
    text.remove(standard);
    QStringList numbers;
    for (auto it = number.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(0);
    return numbers.join(QLatin1Char(' '));
}

// Walks the text once with two flags. Plain runs become "{numbers}". Inside brackets each
// character is kept, except that quoted strings shrink to their numbers. For example, "Strana
// [Page] z [TotalPages]" becomes "{}[Page]{}[TotalPages]{}", and "[IIF(x > 0.3, 'nad 0,30 Ω',
// '')]" becomes "{}[IIF(x > 0.3, '0,30', '')]{}".
QString codeOf(const QString &text)
{
    QString code;
    QString run; // plain text, or a quoted text inside an expression
    bool inExpression = false;
    bool inQuote = false;
    for (const QChar c : text) {
        if (!inExpression) {
            if (c == QLatin1Char('[')) {
                // The run before the bracket is closed as a group, then the '[' itself is written,
                // so the code keeps the expression's brackets.
                code += QLatin1Char('{') + numbersIn(run) + QLatin1String("}[");
                run.clear();
                inExpression = true;
            } else {
                run += c;
            }
        } else if (inQuote) {
            if (c == QLatin1Char('\'')) {
                // The closing quote ends the quoted run. Only that run's numbers are kept between
                // the two quotes, so words differing by language vanish while limits in conditions
                // still compare.
                code += numbersIn(run) + QLatin1Char('\'');
                run.clear();
                inQuote = false;
            } else {
                run += c;
            }
        } else {
            // Outside quotes every character is kept. A quote opens a quoted run, and a ']' ends
            // the expression, so a ']' inside quotes does not end it. An unclosed '[' keeps the
            // rest of the text as expression.
            code += c;
            inQuote = c == QLatin1Char('\'');
            inExpression = c != QLatin1Char(']');
        }
    }
    // The text after the last expression, or the whole text when there was no bracket, is closed
    // as a final group. Even a text with no numbers therefore yields "{}".
    return code + QLatin1Char('{') + numbersIn(run) + QLatin1Char('}');
}

// Reads the XML once, keeping the latest page or band as the context for the objects below it. A
// page or band starts a new context and resets the object counter; any other element becomes the
// next numbered object of that context.
QList<TemplateShape> templateShape(const QByteArray &xml)
{
    QList<TemplateShape> shape;
    QXmlStreamReader reader(xml);
    QString band;
    int object = 0;
    while (!reader.atEnd()) {
        // Only start tags are handled. End tags, text and comments are passed over.
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        // The report root and its variable definitions are not layout, so they are left out of the
        // shape.
        if (name == QLatin1String("report") || name == QLatin1String("variables")
            || name == QLatin1String("variable"))
            continue;
        TemplateShape entry;
        QString code;
        for (const QXmlStreamAttribute &a : reader.attributes()) {
            // A subject is a text; its code is compared instead.
            if (a.name() == QLatin1String("subject"))
                code += codeOf(a.value().toString());
            else
                entry.attributes << QStringLiteral("%1=%2").arg(a.name(), a.value());
        }
        // For a page or band, a missing type or name attribute leaves that part empty, e.g. "page
        // " with two spaces.
        if (name == QLatin1String("page") || name == QLatin1String("band")) {
            band = QStringLiteral("%1 %2 %3")
                       .arg(name, reader.attributes().value("type"),
                            reader.attributes().value("name"));
            object = 0;
            entry.where = band;
        } else {
            // The attributes were read above because readElementText moves the reader past the
            // element. With IncludeChildElements it also consumes the children, so they are never
            // visited as objects of their own and their text joins this object's code.
            entry.where = QStringLiteral("%1, object %2 (%3)").arg(band).arg(++object).arg(name);
            entry.code
                = code + codeOf(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        shape << entry;
    }
    // A parse error anywhere discards the whole shape. A truncated or malformed template therefore
    // gives the empty list that callers reject with their isEmpty checks.
    if (reader.hasError())
        return {};
    return shape;
}

// The values decoded from the bar codes of every page, scanned at `dpi`.
QStringList scannedBarcodes(const QString &pdf, int dpi)
{
    // pdftoppm writes one PNG per page, named from this prefix. Putting the resolution in the
    // prefix keeps the images of two scans at different resolutions apart in the same folder.
    const QString prefix = QStringLiteral("sken%1").arg(dpi);
    runTool("pdftoppm", {"-r", QString::number(dpi), "-png", pdf, prefix});
    QStringList decoded;
    // Only images with this scan's prefix are taken, in name order, and each is read by zbarimg.
    // Quiet raw output gives one decoded value per line.
    const QStringList images
        = QDir::current().entryList({prefix + QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString &image : images) {
        const ToolResult scan = runTool("zbarimg", {"-q", "--raw", image});
        // Blank lines are dropped, and the final sort makes the result independent of page order.
        // For example, the cards of fillRegister's three appliances give CK-0042, CK-0043,
        // CK-0044.
        for (const QByteArray &line : scan.out.split('\n')) {
            if (!line.trimmed().isEmpty())
                decoded << QString::fromUtf8(line.trimmed());
        }
    }
    decoded.sort();
    return decoded;
}

// Holds the Ids of the three appliances fillHandOverRegister adds, so a test can select one and
// name it in the texts it expects.
struct HandOverRegister
{
    qint32 heater = 0; // long name and note, 10 m cord, values out of limit, no Code 128 value
    qint32 vacuum = 0; // class II with a protective-conductor value stored anyway
    qint32 drill = 0; // 40 inspections, the latest one shortened the interval
};

// A register as a technician hands it over: composed technician and instrument texts, a long
// note, values out of their limits, a bar code Code 128 cannot hold, 40 inspections on one.
HandOverRegister fillHandOverRegister(AppFixture &app)
{
    Thlavni *w = app.window.get();
    w->OtevritDatabazi(app.newRegister());
    HandOverRegister r;
    // Every record starts from the same technician, instrument and passed checks. The fields
    // passed in are appended after them, so a key given again, such as RevTechnik in the drill's
    // last record, comes after the default in the list; the cards test expects the later value to
    // be printed.
    const auto measured = [&](const QList<std::pair<const char *, QVariant>> &fields) {
        addMeasurement(app,
                       QList<std::pair<const char *, QVariant>> {
                           {"RevTechnik", "Ing. Jan Novák, RT, TIČR č. 1234/2020"},
                           {"MerPristroj", "PU 190, 11873, KL-2026/15"},
                           {"Prohlidka", 1},
                           {"ZkouskaChodu", 1},
                           {"CelkoveHodnoceni", 1}}
                           + fields);
    };
    // The note repeats one sentence 40 times. The protocol test expects it to push the verdict and
    // the signatures onto a second page.
    r.heater = addAppliance(
        app,
        {{"Nazev", "Přenosná elektrická topná jednotka s ventilátorem a termostatem"},
         {"CarovyKod", "ŘŽ-ČÚ-0001"},
         {"TridaOchrany", "I."},
         {"JmenNapeti", 230},
         {"DelkaSitPrivodu", 10.0},
         {"SkupPouz", "B"},
         {"Poznamka",
          QString("Přívod veden průchodkou a odlehčen, kryt vyčištěn. ").repeated(40)}});
    measured({{"Datum", "2026-03-07"},
              {"DatumPristi", "2027-03-07"},
              {"MerPristroj2", "Měřák Alfa"},
              {"IzOdpor", 250},
              {"OdporOchrVodice", 0.45},
              {"DotykProud", 0.2}});
    // A class II appliance with an OdporOchrVodice value. Its protocol row expects that value
    // marked with "*" and no out-of-limit mark.
    r.vacuum = addAppliance(app,
                            {{"Nazev", "Vysavač"},
                             {"CarovyKod", "CK-0043"},
                             {"TridaOchrany", "II."},
                             {"SkupPouz", "B"}});
    measured({{"Datum", "2026-02-14"}, {"DatumPristi", "2028-02-14"}, {"OdporOchrVodice", 0.12}});
    r.drill
        = addAppliance(app, {{"Nazev", "Vrtačka"}, {"CarovyKod", "CK-0044"}, {"SkupPouz", "B"}});
    // Thirty-eight records a hundred days apart, each with a next date two years later. With the
    // two records below they make 40, and the cards test expects the drill's card to run to two
    // pages.
    for (int i = 0; i < 38; ++i) {
        const QDate date = QDate(2010, 1, 4).addDays(100 * i);
        measured({{"Datum", date.toString(Qt::ISODate)},
                  {"DatumPristi", date.addYears(2).toString(Qt::ISODate)}});
    }
    measured({{"Datum", "2025-09-13"}, {"DatumPristi", "2027-09-13"}});
    // The last record's next date is only half a year after it and falls before the fixed print
    // day of printHandOver. The cards and the short list are therefore expected to show it as
    // overdue, although the previous record's next date has not passed.
    measured({{"Datum", "2026-06-12"},
              {"DatumPristi", "2026-12-12"},
              {"RevTechnik", "Ing. Maximilián Konstantin Dvořáček-Procházka, RT, TIČR č. 9/2021"}});
    return r;
}

// Runs print command `action` over the hand-over register into the PDF, printed on 13. 12. 2026.
HandOverRegister printHandOver(AppFixture &app, const char *action, const QString &language,
                               bool profile,
                               const std::function<qint32(const HandOverRegister &)> &select = {})
{
    // The resources are installed before start, and the TFR object is made after it and lives
    // until the function returns, as in every test of this file.
    installResources(app);
    Thlavni *w = app.start();
    TFR module;
    const HandOverRegister r = fillHandOverRegister(app);
    // Without the profile, Uzivatel and Majitel keep whatever app.start left there; the short-list
    // test relies on this for its blank owner.
    if (profile)
        fillProfile(w);
    if (select)
        selectAppliance(w, select(r));
    w->NastavProgramu.Jazyk = language;
    w->RezimTisku = rmPdfExport;
    // The clock is pinned only around the trigger, so overdue marks are judged against one fixed
    // day. Right after the trigger it is set back with a null QDateTime, so later code does not
    // see the pinned day.
    SetFixedNow(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    w->Akce(action)->trigger();
    SetFixedNow(QDateTime());
    return r;
}

// Every text line of a laid-out document, page by page.
QStringList documentTexts(const report::Document &doc, int page)
{
    // One entry per text item of the given page, with the item's lines joined by spaces. Items of
    // other kinds are skipped. The page index must exist; runWithPreview calls this only when the
    // document has at least one page.
    QStringList out;
    for (const report::Item &item : doc.page(page).items) {
        if (item.kind != report::Item::Kind::Text)
            continue;
        QStringList lines;
        for (const report::TextLine &line : item.lines)
            lines << line.text;
        out << lines.join(QLatin1Char(' '));
    }
    return out;
}

// A template of one title band: one text per line, `name=[name]`.
QByteArray variablesTemplate(const QStringList &names)
{
    // The template defines Neznama, which no job sets, and Maj_Nazev, which every job sets, each
    // with a quoted value. The variables test expects the first to print as an unknown marker and
    // the second to show the job's value.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report name=\"Proměnné\">\n"
                     "<variables><variable name=\"Neznama\" value=\"'z předlohy'\"/>"
                     "<variable name=\"Maj_Nazev\" value=\"'z předlohy'\"/></variables>\n"
                     "<page width=\"210\" height=\"297\" left=\"10\" top=\"10\" right=\"10\" "
                     "bottom=\"10\">\n<band type=\"reportTitle\" height=\"200\">\n";
    // Each text sits 6 units below the previous one in a box 5 high without wrapping, so every
    // name gets its own line. For example, the 28th name lands at top 162, inside the band of
    // height 200.
    for (int i = 0; i < names.size(); ++i) {
        // Both occurrences of %2 take the same name, so the plain label is followed by the
        // bracketed expression, e.g. "Maj_Nazev=[Maj_Nazev]". It prints as the name, "=", and the
        // value.
        xml += QStringLiteral("<text left=\"0\" top=\"%1\" width=\"190\" height=\"5\" "
                              "wrap=\"0\">%2=[%2]</text>\n")
                   .arg(i * 6)
                   .arg(names[i])
                   .toUtf8();
    }
    xml += "</band>\n</page>\n</report>\n";
    return xml;
}

// The variables every job is expected to set, in the order the variables test prints them: twelve
// Uziv_, eleven Maj_ and four Nastav_, 27 in all.
const QStringList variableNames = {
    "Uziv_Nazev",
    "Uziv_UliceCislo",
    "Uziv_Mesto",
    "Uziv_PSC",
    "Uziv_Stat",
    "Uziv_ICO",
    "Uziv_Osoba",
    "Uziv_Tel",
    "Uziv_Email",
    "Uziv_WWW",
    "Uziv_Rezerva1",
    "Uziv_Rezerva2",
    "Maj_Nazev",
    "Maj_UliceCislo",
    "Maj_Mesto",
    "Maj_PSC",
    "Maj_Stat",
    "Maj_ICO",
    "Maj_Osoba",
    "Maj_Tel",
    "Maj_Email",
    "Maj_Poznamka1",
    "Maj_Poznamka2",
    "Nastav_Jazyk",
    "Nastav_VychoziRevTechnik",
    "Nastav_VychoziMerPristroj1",
    "Nastav_VychoziMerPristroj2",
};

// What the preview showed when it opened, read by the timer that plays the user closing it.
struct PreviewSeen
{
    // Set the first time the timer finds the preview, so later ticks do nothing; it stays false
    // when no preview ever opened.
    bool shown = false;
    QString title;
    QString printText;
    // Stays at -1 when the preview was never read. The preview test expects 0.
    int currentPage = -1;
    // Stays at -1 when no PageNumber spin box was found.
    int pageNumber = -1;
    int pageCount = 0;
    // Filled only when the document has at least one page.
    QStringList firstPageTexts;
    // True when more than 50 sampled pixels are dark, which is taken as text drawn on the sheet.
    bool pageDrawn = false;
};

// Runs `job` and closes the modal preview it opens, noting what it showed; `act` works the
// preview before it is closed.
PreviewSeen runWithPreview(const std::function<void()> &job,
                           const std::function<void(report::PreviewWindow &)> &act = {})
{
    // The job opens the preview modally, so job() does not return until the preview closes. The
    // timer fires inside that modal loop, reads the window, runs `act` and rejects the window,
    // which lets job() return.
    PreviewSeen seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Before the preview appears there may be no modal widget, or a different one. Such ticks,
        // and any tick after the preview was handled, return without doing anything.
        auto *window = qobject_cast<report::PreviewWindow *>(QApplication::activeModalWidget());
        if (!window || window->objectName() != QLatin1String("PreviewWindow") || seen.shown)
            return;
        // Marked before `act` runs: if `act` opens a dialog, the timer keeps firing in that
        // dialog's loop and must not handle the preview a second time.
        seen.shown = true;
        seen.title = window->windowTitle();
        if (auto *print = window->findChild<QToolButton *>(QStringLiteral("Print")))
            seen.printText = print->text();
        seen.currentPage = window->currentPage();
        if (auto *number = window->findChild<QSpinBox *>(QStringLiteral("PageNumber")))
            seen.pageNumber = number->value();
        seen.pageCount = window->document().pageCount();
        if (seen.pageCount > 0)
            seen.firstPageTexts = documentTexts(window->document(), 0);
        // The page view draws a white sheet with dark text on it.
        if (QWidget *view = window->findChild<QWidget *>(QStringLiteral("PageView"))) {
            const QImage image = view->grab().toImage();
            int dark = 0;
            // Every second pixel in each direction is sampled, a quarter of the image, and a gray
            // level below 60 counts as dark.
            for (int y = 0; y < image.height(); y += 2) {
                for (int x = 0; x < image.width(); x += 2)
                    dark += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
            }
            seen.pageDrawn = dark > 50;
        }
        if (act)
            act(*window);
        // Rejecting ends the modal loop, so the job's trigger call returns to job() here.
        window->reject();
    });
    // Started before the job because the job blocks. The timer and everything the lambda refers to
    // live on this stack frame, so nothing outlives the call.
    timer.start(20);
    job();
    return seen;
}

// Runs `job`, lets `look` see the modal designer it opens and closes it as the user would.
bool runWithDesigner(const std::function<void()> &job,
                     const std::function<void(report::DesignerWindow &)> &look)
{
    // Follows the same scheme as runWithPreview, but any modal DesignerWindow is taken, without an
    // object name check. The result is false when the job ended without ever opening the designer.
    bool shown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *window = qobject_cast<report::DesignerWindow *>(QApplication::activeModalWidget());
        if (!window || shown)
            return;
        shown = true;
        // `look` runs while the job is still inside the designer, so anything it reads belongs to
        // the running job. Only afterwards is the window closed.
        look(*window);
        window->close();
    });
    timer.start(20);
    job();
    return shown;
}

} // namespace

// Each private slot is one test, and a slot ending in _data gives rows to the slot of the same
// name. init and cleanup run around every test and every row.
class TstFrReport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Each test starts with no translations loaded, so one test's language cannot leak into
        // the English checks of another.
        report::clearTranslations();
        // The tests find PdfName, and list files, through QDir::current() and expect to see only
        // what their own job wrote there. Each test therefore gets a fresh PdfFolder, released in
        // cleanup.
        m_folder = std::make_unique<printtest::PdfFolder>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup()
    {
        // The folder is released first. Translations are cleared again afterwards for the tests
        // that loaded one themselves.
        m_folder.reset();
        report::clearTranslations();
    }

    // Each shipped template over a small register, written to a PDF and read back with the
    // usual PDF tools.
    void shippedTemplatesPrint_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("names"); // printed, each on its own page when `perPage`
        QTest::addColumn<bool>("perPage");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("barcodes");

        const QStringList all = {"Vrtačka Ř1", "Žehlička Š2", "Kabel Ů3"};
        // Every row is made once per language. The expected labels differ only in the technician's
        // title and the spelling of the verdicts.
        for (const QString language : {"Czech", "Slovak"}) {
            const bool cz = language == QLatin1String("Czech");
            const QString technician = cz ? "Revizní technik" : "Revízny technik";
            // The other language's label is listed as absent in every row, which shows that the
            // chosen language's template was used.
            const QString otherTechnician = cz ? "Revízny technik" : "Revizní technik";
            const QStringList common = {"Strojírny O'Brien", technician};
            // The protocol's verdict, and what it says of an appliance never measured.
            const QStringList verdicts = cz
                ? QStringList {"Spotřebič VYHOVUJE", "Spotřebič nemá záznam o revizi"}
                : QStringList {"Spotrebič VYHOVUJE", "Spotrebič nemá záznam o revízii"};
            // Returns the address of the new row so it can be filled through a dereference, with
            // the language in the row's name, e.g. "Czech protocol".
            const auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(language + QLatin1Char(' ') + name));
            };
            // The latest measurement of the drill, not its older ones.
            *row("protocol") << language << "Akce_Tisk1" << QStringList {"Vrtačka Ř1"} << true
                             << common + QStringList {"0,12",       "0,250",    "7. 3. 2026",
                                                      "7. 3. 2028", "vyhovuje", "VYHOVUJE"}
                             << QStringList {"Žehlička Š2", "Kabel Ů3",   "0,95",
                                             "0,31",        "nevyhovuje", otherTechnician}
                             << QStringList();
            // Every measurement of the drill, in date order.
            *row("card") << language << "Akce_Tisk2" << QStringList {"Vrtačka Ř1"} << true
                         << common + QStringList {"7. 3. 2024", "7. 3. 2025", "7. 3. 2026", "0,95",
                                                  "0,31",       "0,12",       "NEVYHOVUJE"}
                         << QStringList {"Žehlička Š2", "Kabel Ů3", "14. 2. 2026", otherTechnician,
                                         "Bez záznam"}
                         << QStringList {"CK-0042"};
            *row("all protocols") << language << "Akce_Report1" << all << true
                                  << common + verdicts
                    + QStringList {"0,12", "1,50", "7. 3. 2026", "14. 2. 2026", "nevyhovuje"}
                                  << QStringList {"0,95", "0,31", otherTechnician} << QStringList();
            // The cable has no records: its card says so instead of an empty table.
            *row("all cards") << language << "Akce_Report2" << all << true
                              << common
                    + QStringList {"7. 3. 2024", "14. 2. 2026", "1,50",
                                   cz ? "Bez záznamů" : "Bez záznamov"}
                              << QStringList {otherTechnician}
                              << QStringList {"CK-0042", "CK-0043", "CK-0044"};
            *row("short list") << language << "Akce_Report3" << all << false
                               << common
                    + QStringList {"7. 3. 2026", "14. 2. 2026", "vyhovuje", "NEVYHOVUJE"}
                               << QStringList {"7. 3. 2025", otherTechnician} << QStringList();
        }
    }
    void shippedTemplatesPrint()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QStringList, names);
        QFETCH(bool, perPage);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, barcodes);
        // Without these PDF tools the test is skipped, not failed. The bar code tools are checked
        // separately, and only for rows that expect codes.
        const QString missing = missingTool({"pdftotext", "pdfinfo", "pdffonts", "qpdf"});
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed"));

        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        fillRegister(app);
        fillProfile(w);
        w->NastavProgramu.Jazyk = language;
        w->RezimTisku = rmPdfExport;
        // The number of dialogs seen before the trigger is kept, so only this job's messages are
        // compared.
        const qsizetype dialogsBefore = app.dialogs.seen.size();
        w->Akce(action)->trigger();
        // A clean run says nothing: no template problem, no failed write.
        QCOMPARE(app.dialogs.texts().mid(dialogsBefore), QStringList());
        const QString pdf = QDir::current().filePath(PdfName);
        QVERIFY(QFileInfo(pdf).isFile());

        const ToolResult info = runTool("pdfinfo", {pdf});
        QCOMPARE(info.exitCode, 0);
        // pdfinfo prints a "Pages:" line, and its number is the page count the checks below rely
        // on.
        const QRegularExpressionMatch pagesMatch
            = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                 QRegularExpression::MultilineOption)
                  .match(QString::fromUtf8(info.out));
        QVERIFY(pagesMatch.hasMatch());
        const int pages = pagesMatch.captured(1).toInt();
        // A template with one appliance per page needs at least one page per appliance, e.g. three
        // or more for all cards; the short list needs only one.
        QVERIFY2(pages >= (perPage ? names.size() : 1), qPrintable(QString::number(pages)));

        const QStringList pageTexts = pdfPageTexts(pdf);
        // pdfPageTexts must give one text per page counted by pdfinfo, so the checks below index
        // the same pages.
        QCOMPARE(pageTexts.size(), pages);
        const QString whole = pageTexts.join(QLatin1Char('\n'));
        // One appliance a page here, and each appliance's pages counted on their own.
        for (int i = 0; i < pages; ++i) {
            // Per-appliance templates number each appliance's pages on their own, and every
            // appliance here fits on one page, so each page reads "Strana 1 z 1". The short list
            // numbers the whole run, e.g. page 2 of 3 reads "Strana 2 z 3".
            const QString footer = perPage ? QStringLiteral("Strana 1 z 1")
                                           : QStringLiteral("Strana %1 z %2").arg(i + 1).arg(pages);
            QVERIFY2(pageTexts[i].contains(footer), qPrintable(footer + "\n" + pageTexts[i]));
        }
        for (const QString &t : texts)
            QVERIFY2(whole.contains(t), qPrintable(t + "\n" + whole));
        for (const QString &t : absent)
            QVERIFY2(!whole.contains(t), qPrintable(t + "\n" + whole));
        // The variables test shows "‹" is how an unset variable prints, e.g. "‹?Neznama›", so it
        // must not appear in any shipped template's output.
        QVERIFY2(!whole.contains(QStringLiteral("‹")), qPrintable(whole));
        // Each appliance starts a page of its own where the template asks for it.
        QList<int> firstPages;
        for (const QString &name : names) {
            int first = -1;
            // Finds the first page containing the name. The loop stops as soon as first is no
            // longer negative.
            for (int i = 0; i < pages && first < 0; ++i)
                first = pageTexts[i].contains(name) ? i : -1;
            QVERIFY2(first >= 0, qPrintable(name + "\n" + whole));
            // With one appliance per page, no two names may share a first page.
            if (perPage) {
                QVERIFY2(!firstPages.contains(first), qPrintable(name));
                firstPages << first;
            }
        }

        const ToolResult fonts = runTool("pdffonts", {pdf});
        QCOMPARE(fonts.exitCode, 0);
        const QStringList fontLines = QString::fromUtf8(fonts.out).split(QLatin1Char('\n'));
        bool liberation = false;
        int fontCount = 0;
        // Matches a pdffonts table row ending in the emb, sub and uni yes/no columns and the
        // object number and generation. Header and ruler lines do not match and are skipped.
        static const QRegularExpression fontLine(
            QStringLiteral("^(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
        for (const QString &line : fontLines) {
            const QRegularExpressionMatch m = fontLine.match(line);
            if (!m.hasMatch())
                continue;
            ++fontCount;
            // The first yes/no column is emb: every font must be embedded.
            QVERIFY2(m.captured(2) == QLatin1String("yes"), qPrintable(line));
            // Subset fonts carry a tag and a '+', e.g. "ABCDEF+LiberationSans-Bold". The part
            // after the last '+' is compared, so subset and whole fonts both count.
            liberation |= m.captured(1).section(QLatin1Char('+'), -1).startsWith("LiberationSans");
        }
        QVERIFY2(fontCount > 0 && liberation, fonts.out.constData());

        // qpdf --check exits with a non-zero code on a structurally broken file.
        const ToolResult check = runTool("qpdf", {"--check", pdf});
        QVERIFY2(check.exitCode == 0, check.out.constData());

        // Rows without expected bar codes end here, so the scan tools are needed only by the card
        // rows.
        if (barcodes.isEmpty())
            return;
        const QString missingScan = missingTool({"pdftoppm", "zbarimg"});
        if (!missingScan.isEmpty())
            QSKIP(qPrintable(missingScan + " is not installed; the bar codes were not read"));
        // The shipped cards are scanned at 300 dpi; the hand-over cards test scans at 72.
        QCOMPARE(scannedBarcodes(pdf, 300), barcodes);
    }

    // The protocol a technician signs: labelled technician and instruments, limits that fit the
    // appliance, values out of limit marked, the verdict with the signatures, and continuation
    // pages that say which appliance they belong to.
    void protocolsForHandingOver_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("appliance");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("absent");
        // The heater's OdporOchrVodice of 0,45 is over the 0,40 limit given for its 10 m cord, so
        // it is marked "!". The default "≤ 0,30 Ω" limit and marks on its DotykProud and IzOdpor
        // values must be absent.
        QTest::newRow("Czech heater")
            << "Czech"
            << "heater" << 2
            << QStringList {"Revizní technik: Ing. Jan Novák (RT), osvědčení TIČR č. 1234/2020",
                            "Měřicí přístroj: PU 190, v. č. 11873, KL-2026/15",
                            "Měřicí přístroj 2: Měřák Alfa",
                            "≤ 0,40 Ω (přívod 10 m)",
                            "0,45 !",
                            "Mimo mezní hodnotu (označeno „!“): odpor ochranného vodiče.",
                            "230 V",
                            "10 m",
                            "ČSN 33 1600 ed. 2"}
            << QStringList {"0,200 !", "250 !", "≤ 0,30 Ω"};
        // Only STN is cited in the Slovak protocol, so "ČSN" is listed as absent anywhere on its
        // pages.
        QTest::newRow("Slovak heater")
            << "Slovak"
            << "heater" << 2
            << QStringList {"Revízny technik: Ing. Jan Novák (RT), osvedčenie TIČR č. 1234/2020",
                            "Merací prístroj: PU 190, v. č. 11873, KL-2026/15",
                            "≤ 0,40 Ω (prívod 10 m)",
                            "0,45 !",
                            "Mimo medznej hodnoty (označené „!“): odpor ochranného vodiča.",
                            "STN 33 1610"}
            << QStringList {"0,200 !", "ČSN"};
        // The class II vacuum cleaner shows its stored OdporOchrVodice with "*". Neither an
        // out-of-limit mark nor the out-of-limit note may appear.
        QTest::newRow("Czech class II")
            << "Czech"
            << "vacuum" << 1 << QStringList {"0,12 *", "neměří se (tř. II.)", "nemá ochranný vodič"}
            << QStringList {"0,12 !", "Mimo mezní hodnotu"};
    }
    void protocolsForHandingOver()
    {
        QFETCH(QString, language);
        QFETCH(QString, appliance);
        QFETCH(int, pages);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, absent);
        const QString missing = missingTool({"pdftotext"});
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed"));
        AppFixture app(false);
        const bool heater = appliance == QLatin1String("heater");
        // The selector picks the appliance by the Id fillHandOverRegister returned.
        const HandOverRegister r
            = printHandOver(app, "Akce_Tisk1", language, true, [&](const HandOverRegister &r) {
                  return heater ? r.heater : r.vacuum;
              });
        // The same Id is needed again for the continuation header expected on the last page.
        const qint32 id = heater ? r.heater : r.vacuum;
        const QStringList pageTexts = pdfPageTexts(QDir::current().filePath(PdfName));
        QCOMPARE(pageTexts.size(), pages);
        const QString whole = pageTexts.join(QLatin1Char('\n'));
        for (const QString &t : texts)
            QVERIFY2(printedIn(whole, t), qPrintable(t + "\n" + whole));
        for (const QString &t : absent)
            QVERIFY2(!printedIn(whole, t), qPrintable(t + "\n" + whole));
        // No unit after a dash: an empty value stands alone.
        static const QRegularExpression loneUnit(QStringLiteral("—[ \\t]*(V|W|A|m)(?!\\p{L})"));
        QVERIFY2(!whole.contains(loneUnit), qPrintable(whole));
        // Matches the label of the power line in either spelling.
        static const QRegularExpression power(
            QStringLiteral("(Jmenovitý|Menovitý) príkon|(Jmenovitý|Menovitý) příkon"));
        for (const QString &line : whole.split(QLatin1Char('\n'))) {
            // The heater has no JmenPrikon, so its power line must show the dash and no W unit.
            if (line.contains(power) && appliance == QLatin1String("heater"))
                QVERIFY2(line.contains("—") && !line.contains(QRegularExpression("\\sW(\\s|$)")),
                         qPrintable(line));
        }
        const bool cz = language == QLatin1String("Czech");
        for (int i = 0; i < pages; ++i) {
            const QString footer = QStringLiteral("Strana %1 z %2").arg(i + 1).arg(pages);
            QVERIFY2(pageTexts[i].contains(footer), qPrintable(footer + "\n" + pageTexts[i]));
        }
        // Only the heater rows run to two pages and have a continuation to check.
        if (pages < 2)
            return;
        // The long note pushed the verdict over: the signatures went with it, and the page says
        // whose it is.
        const QString last = pageTexts.last();
        // On the last page the Czech continuation header names the heater's Id and the start of
        // its name; for the Slovak row only the verdict and signature label are checked.
        for (const QString &t : cz
                 ? QStringList {"Spotřebič VYHOVUJE",
                                "Revizi provedl:", "podpis a razítko revizního technika",
                                "pokračování: evid. č. " + QString::number(id)
                                    + " – Přenosná elektrická topná jednotka"}
                 : QStringList {"Spotrebič VYHOVUJE", "Revíziu vykonal:"})
            QVERIFY2(last.contains(t), qPrintable(t + "\n" + last));
        // The signature label must not also be on the first page, so the signatures moved together
        // with the verdict.
        QVERIFY2(!pageTexts.first().contains(cz ? "Revizi provedl:" : "Revíziu vykonal:"),
                 qPrintable(pageTexts.first()));
    }

    // Cards of the whole register: pages counted per appliance, the next action of the latest
    // record marked when overdue, no error text for a bar code Code 128 cannot hold, and bar codes
    // a scanner reads from a coarse image.
    void cardsForHandingOver()
    {
        const QString missing = missingTool({"pdftotext", "pdftoppm", "zbarimg"});
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed"));
        AppFixture app(false);
        const qsizetype dialogsBefore = app.dialogs.seen.size();
        const HandOverRegister r = printHandOver(app, "Akce_Report2", "Czech", true);
        const QString pdf = QDir::current().filePath(PdfName);
        const QStringList pageTexts = pdfPageTexts(pdf);
        const QString whole = pageTexts.join(QLatin1Char('\n'));

        // The message after the run names the appliance whose code was left out.
        QCOMPARE(app.dialogs.seen.size(), dialogsBefore + 1);
        const DialogRequest &message = app.dialogs.seen.last();
        QVERIFY2(message.expandedText.contains(
                     QStringLiteral("„ŘŽ-ČÚ-0001“ u spotřebiče „Přenosná elektrická topná jednotka "
                                    "s ventilátorem a termostatem“ (evid. č. %1)")
                         .arg(r.heater)),
                 qPrintable(message.expandedText));
        // The code left out leaves neither an unknown marker nor an error text on the page.
        QVERIFY2(!whole.contains("‹") && !whole.contains("Code 128"), qPrintable(whole));

        // In name order: the heater and the vacuum cleaner one page each, the drill two.
        QStringList footers;
        // A page with no footer adds an empty string, so a missing footer shows up in the
        // comparison instead of shifting the list.
        for (const QString &page : pageTexts) {
            static const QRegularExpression footer(QStringLiteral("Strana \\d+ z \\d+"));
            footers << footer.match(page).captured(0);
        }
        // In Czech order Přenosná comes before Vrtačka, which comes before Vysavač, so the drill's
        // two pages sit between the other two cards.
        QCOMPARE(footers,
                 (QStringList {"Strana 1 z 1", "Strana 1 z 2", "Strana 2 z 2", "Strana 1 z 1"}));

        // The latest record shortened the interval: its next date counts, and it has passed.
        static const QRegularExpression next(QStringLiteral("Příští úkon: ([^\\n]*?)\\s{2,}"));
        QStringList nextActions;
        for (auto it = next.globalMatch(whole); it.hasNext();)
            nextActions << it.next().captured(1);
        // One next action per card that shows one, in page order: the heater's, the drill's
        // overdue date from its shortened last interval, then the vacuum cleaner's.
        QCOMPARE(nextActions,
                 (QStringList {"7. 3. 2027", "12. 12. 2026 po termínu", "14. 2. 2028"}));

        // A long technician's name keeps a readable size and wraps instead.
        const ToolResult boxes = runTool("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
        static const QRegularExpression word(
            QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">(\\S+)</word>"));
        // Keyed by the word, so a word printed more than once, such as "Ing.", keeps its last box;
        // "Maximilián" and "Konstantin" come only from the drill's last record.
        QHash<QString, std::pair<double, double>> words;
        for (auto it = word.globalMatch(QString::fromUtf8(boxes.out)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            words.insert(m.captured(3), {m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        QVERIFY(words.contains("Maximilián") && words.contains("Konstantin"));
        const auto [top, bottom] = words.value("Maximilián");
        // A height of at least 6 points shows the name was not shrunk to fit its cell.
        QVERIFY2(bottom - top >= 6.0, qPrintable(QString::number(bottom - top)));
        // "Konstantin" starts lower than "Ing." or lower than "Maximilián", so the name went onto
        // another line.
        QVERIFY(words.value("Ing.").first < words.value("Konstantin").first
                || top < words.value("Konstantin").first);

        // Scanned as a phone or a cheap scanner sees it: the codes that can be printed read.
        QCOMPARE(scannedBarcodes(pdf, 72), (QStringList {"CK-0043", "CK-0044"}));
    }

    // The short list: overdue next dates said, no lone commas or dashes when the owner is blank.
    void shortListForHandingOver()
    {
        const QString missing = missingTool({"pdftotext"});
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed"));
        AppFixture app(false);
        // No profile is filled, so the owner's texts stay as app.start left them.
        printHandOver(app, "Akce_Report3", "Czech", false);
        const QString whole = pdfPageTexts(QDir::current().filePath(PdfName)).join('\n');
        // The drill's passed next date is marked as overdue; the heater's future one must not be.
        QVERIFY2(whole.contains("12. 12. 2026 po termínu"), qPrintable(whole));
        QVERIFY2(!whole.contains("7. 3. 2027 po termínu"), qPrintable(whole));
        // With a blank owner, these would be traces of joining empty parts: a line starting with a
        // comma, ending with a dash, or holding a comma between spaces.
        for (const QString &line : whole.split('\n')) {
            QVERIFY2(!line.trimmed().startsWith(",") && !line.trimmed().endsWith("–")
                         && !line.contains(QRegularExpression(QStringLiteral("\\s,\\s"))),
                     qPrintable(line));
        }
    }

    void brokenTemplateIsNamedAndRunsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Only the HTML row checks the end of the message. For the other rows the parser's own
        // wording is not fixed.
        QTest::newRow("not XML") << QByteArray("toto není předloha\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("cut off") << QByteArray("<?xml version=\"1.0\"?>\n<report><page>")
                                 << QString();
        QTest::newRow("other document")
            << QByteArray("<html><body/></html>") << "soubor není předlohou tisku tohoto programu.";
    }
    void brokenTemplateIsNamedAndRunsNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        AppFixture app(false);
        installResources(app);
        // The broken content replaces the shipped template that installResources placed, before
        // app.start and before the module is made.
        const QString file = app.path("Ses_Czech/ProtokolORevizi01.fr3");
        writeFile(file, content);
        Thlavni *w = app.start();
        TFR module;
        fillRegister(app);
        w->RezimTisku = rmPdfExport;
        const qsizetype before = app.dialogs.seen.size();
        w->Akce("Akce_Tisk1")->trigger();
        // Exactly one message, titled "Tisk", naming the file with native separators.
        QCOMPARE(app.dialogs.seen.size(), before + 1);
        const DialogRequest &message = app.dialogs.seen.last();
        QCOMPARE(message.title, QString("Tisk"));
        QVERIFY2(message.text.startsWith("Předlohu tisku \"" + QDir::toNativeSeparators(file)
                                         + "\" nelze načíst: "),
                 qPrintable(message.text));
        if (!reason.isEmpty())
            QVERIFY2(message.text.endsWith(reason), qPrintable(message.text));
        // A template that cannot be loaded writes no PDF.
        QVERIFY(!QFileInfo::exists(PdfName));

        // With the broken template deleted, the shipped one is put back, and the next job runs as
        // if nothing had happened.
        QVERIFY(QFile::remove(file));
        installResources(app);
        w->Akce("Akce_Tisk1")->trigger();
        // The count is still before + 1, so the second job ran without any message.
        QCOMPARE(app.dialogs.seen.size(), before + 1);
        QVERIFY(readFile(PdfName).startsWith("%PDF-"));
    }

    // The datasets are bound for the job and only for it: a one-dataset job after a
    // two-dataset job has no second dataset, and no finished job's table stays bound.
    void datasetsAreBoundForTheJob()
    {
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        fillRegister(app);
        w->RezimTisku = rmDesigner; // the designer stays open while the job's data are bound
        QStringList bound;
        int firstRows = -1;
        int secondRows = -1;
        // Reads FR->frxReport1().datasets() while the designer is open, which is still inside the
        // job.
        const auto look = [&](report::DesignerWindow &) {
            const auto &sets = FR->frxReport1().datasets();
            bound = sets.keys();
            bound.sort();
            // -1 marks a dataset that is not bound.
            firstRows = sets.contains("frxDBDataset1") ? sets["frxDBDataset1"]->recordCount() : -1;
            secondRows = sets.contains("frxDBDataset2") ? sets["frxDBDataset2"]->recordCount() : -1;
        };

        QVERIFY(runWithDesigner([w] { w->Akce("Akce_Tisk2")->trigger(); }, look));
        QCOMPARE(bound, QStringList({"frxDBDataset1", "frxDBDataset2"}));
        // 1 and 3 match the selected appliance and the drill's three records in fillRegister.
        QCOMPARE(firstRows, 1);
        QCOMPARE(secondRows, 3);
        // Once the job returns, nothing is bound any more.
        QVERIFY(FR->frxReport1().datasets().isEmpty());

        QVERIFY(runWithDesigner([w] { w->Akce("Akce_Tisk1")->trigger(); }, look));
        // The protocol binds one dataset; the card job's second dataset did not stay bound.
        QCOMPARE(bound, QStringList({"frxDBDataset1"}));
        QCOMPARE(firstRows, 1);
        QVERIFY(FR->frxReport1().datasets().isEmpty());

        QVERIFY(runWithDesigner([w] { w->Akce("Akce_Report2")->trigger(); }, look));
        QCOMPARE(bound, QStringList({"frxDBDataset1", "frxDBDataset2"}));
        // Over the whole register: three appliances, and four records, the drill's three plus the
        // second appliance's one.
        QCOMPARE(firstRows, 3);
        QCOMPARE(secondRows, 4);

        QVERIFY(runWithDesigner([w] { w->Akce("Akce_Report3")->trigger(); }, look));
        QCOMPARE(bound, QStringList({"frxDBDataset1"}));
        QCOMPARE(firstRows, 3);
    }

    void pdfExportReplacesTheFileOnceComplete()
    {
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        fillRegister(app);
        w->RezimTisku = rmPdfExport;
        // An old file that is not a PDF, under the export name.
        writeFile(PdfName, "starý soubor");
        const qsizetype before = app.dialogs.seen.size();
        w->Akce("Akce_Tisk1")->trigger();
        // Replacing the old file raises no message.
        QCOMPARE(app.dialogs.seen.size(), before);
        const QByteArray written = readFile(PdfName);
        QVERIFY(written.startsWith("%PDF-"));
        // The %%EOF marker at the end shows a complete PDF replaced the old text, not a partial
        // one.
        QVERIFY(written.trimmed().endsWith("%%EOF"));
        // Hidden files are listed too, so the check also finds a temporary or backup file left
        // beside the export.
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList(PdfName));
    }

    // Every PDF the program writes, exported or saved from the preview, is PDF 1.7 and names
    // the maker's web address as its producer; title, creator and the empty author stay.
    void pdfsNameTheMaker_data()
    {
        QTest::addColumn<bool>("fromPreview");
        QTest::newRow("exported") << false;
        QTest::newRow("saved from the preview") << true;
    }
    void pdfsNameTheMaker()
    {
        QFETCH(bool, fromPreview);
        const QString missing = missingTool({"pdfinfo", "qpdf"});
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed"));
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        fillRegister(app);
        QString pdf = QDir::current().filePath(PdfName);
        if (fromPreview) {
            pdf = app.path("náhled.pdf");
            // Prepared before the preview opens, so the save dialog that ExportPdf opens gets Ok
            // and this path.
            app.dialogs.answer(ModalResult::Ok, pdf);
            const PreviewSeen seen
                = runWithPreview([w] { w->Akce("Akce_Report1")->trigger(); },
                                 [](report::PreviewWindow &window) {
                                     // Clicked inside the timer's handler, while the preview is
                                     // still open.
                                     window.findChild<QToolButton *>("ExportPdf")->click();
                                 });
            QVERIFY(seen.shown);
        } else {
            w->RezimTisku = rmPdfExport;
            w->Akce("Akce_Report1")->trigger();
        }
        const ToolResult info = runTool("pdfinfo", {pdf});
        QCOMPARE(info.exitCode, 0);
        // Reads a "Name: value" line from pdfinfo. A missing line gives "(none)", which is how the
        // empty author is expected.
        const auto field = [&](const QString &name) {
            const QRegularExpressionMatch m
                = QRegularExpression("^" + name + ":[ \\t]*(.*)$",
                                     QRegularExpression::MultilineOption)
                      .match(QString::fromUtf8(info.out));
            return m.hasMatch() ? m.captured(1) : QStringLiteral("(none)");
        };
        QCOMPARE(field("PDF version"), QString("1.7"));
        QCOMPARE(field("Producer"), WebBaseAddress());
        QCOMPARE(field("Author"), QString("(none)"));
        // A PDF saved from the preview takes the application name as Creator. The exported one
        // sets its own Creator and the display name as Title.
        if (fromPreview) {
            QCOMPARE(field("Creator"), QCoreApplication::applicationName());
        } else {
            QCOMPARE(field("Creator"), "Lumeta " + WebBaseAddress());
            QCOMPARE(field("Title"), QGuiApplication::applicationDisplayName());
        }
        const ToolResult check = runTool("qpdf", {"--check", pdf});
        QVERIFY2(check.exitCode == 0, check.out.constData());
        // qpdf's check output must report the same version as pdfinfo.
        QVERIFY2(check.out.contains("PDF Version: 1.7"), check.out.constData());
    }

    // The progress window appears only once the run has taken its delay; "Zrušit" there stops
    // the export and leaves the old file as it was, without a message.
    void stoppedPdfExportKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("stop");
        // With no delay the interceptor is asked at once. 60000 ms is longer than this one-page
        // job takes, so in that row the interceptor is never asked and the export completes.
        QTest::newRow("stopped at the first page") << 0 << true;
        QTest::newRow("shown and let run") << 0 << false;
        QTest::newRow("over before the window appears") << 60000 << true;
    }
    void stoppedPdfExportKeepsTheOldFile()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, stop);
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        const QByteArray old = "starý soubor";
        exportOverOldFile(app, w, old);
        QList<ProgressRequest> asked;
        // Every progress request is recorded and answered with `stop`; true stops the export.
        setProgressInterceptor(
            [&](const ProgressRequest &request) {
                asked.append(request);
                return stop;
            },
            delayMs);
        // The guard removes the interceptor even when a failed check returns early, so no later
        // test inherits it.
        const auto uninstall = qScopeGuard([] { setProgressInterceptor({}); });
        const qsizetype before = app.dialogs.seen.size();
        w->Akce("Akce_Report3")->trigger();
        // A stop, like a completed run, leaves no message.
        QCOMPARE(app.dialogs.seen.size(), before);
        // Only PdfName is listed, so a stopped run leaves no partial file beside the old one.
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList(PdfName));
        if (delayMs > 0) {
            // The run ended within the delay, so nothing was asked and the new PDF was written.
            QCOMPARE(asked.size(), 0);
            QVERIFY(readFile(PdfName).startsWith("%PDF-"));
            return;
        }
        // The only request reports page 1 of 1, with the footer's wording as text and "Tisk" as
        // caption.
        QCOMPARE(asked.size(), 1); // the short list of three appliances is one page
        QCOMPARE(asked.first().done, 1);
        QCOMPARE(asked.first().total, 1);
        QCOMPARE(asked.first().text, QStringLiteral("Strana 1 z 1"));
        QCOMPARE(asked.first().caption, QStringLiteral("Tisk"));
        if (stop)
            QCOMPARE(readFile(PdfName), old);
        else
            QVERIFY(readFile(PdfName).startsWith("%PDF-"));
    }

    // A write that fails part way (the file size limit stands in for a full disk) leaves the
    // old file as it was and says so, naming the file.
    void failedPdfExportKeepsTheOldFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("the file size limit needs a Unix system");
#else
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        const QByteArray old = "starý soubor";
        exportOverOldFile(app, w, old);

        // RLIMIT_FSIZE caps the size of files this process writes at 4096 bytes. A write past the
        // cap would raise SIGXFSZ, which by default ends the process; while the signal is ignored,
        // the write fails with an error instead.
        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = 4096;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const qsizetype before = app.dialogs.seen.size();
        w->Akce("Akce_Tisk1")->trigger();
        // The limit and the signal handler are restored right after the job, before any check can
        // return early.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        QCOMPARE(app.dialogs.seen.size(), before + 1);
        QCOMPARE(app.dialogs.seen.last().title, QString("Tisk"));
        QCOMPARE(app.dialogs.seen.last().text,
                 "Na disku není dost místa pro soubor \"" + PdfName
                     + "\". Uvolněte místo na disku nebo zvolte jiný disk.");
        // The expanded text carries further detail besides the main message.
        QVERIFY(!app.dialogs.seen.last().expandedText.isEmpty());
        // The old file is unchanged, and no partial file is left beside it.
        QCOMPARE(readFile(PdfName), old);
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList(PdfName));
#endif
    }

    // The designer opens modally on the job's template, in the language of the module, with the
    // fields of the job's tables; what it saves is the template the next job prints.
    void designerModeOpensTheTemplate()
    {
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        // Set before the module is made, since the designer is expected in the language of the
        // module.
        w->NastavProgramu.Jazyk = "Czech";
        TFR module;
        fillRegister(app);
        w->RezimTisku = rmDesigner;
        const qsizetype before = app.dialogs.seen.size();
        QString fileName;
        QString title;
        QString saveText;
        QStringList fields;
        bool modal = false;
        bool previewOpen = false;
        const bool shown = runWithDesigner(
            [w] { w->Akce("Akce_Tisk1")->trigger(); },
            [&](report::DesignerWindow &designer) {
                modal = designer.isModal() && designer.isWindow();
                fileName = designer.model()->fileName();
                title = designer.windowTitle();
                saveText = designer.action("Save")->text();
                const auto *tree = designer.findChild<QTreeWidget *>("DataTree");
                // Column 1 of each child of the first top-level item holds a field as an
                // expression, such as [frxDBDataset1."Nazev"].
                for (int i = 0; tree && i < tree->topLevelItem(0)->childCount(); ++i)
                    fields << tree->topLevelItem(0)->child(i)->text(1);
                // No preview may be open beside the designer in this mode.
                for (QWidget *top : QApplication::topLevelWidgets())
                    previewOpen |= top->objectName() == QLatin1String("PreviewWindow");
                // A change saved from the designer is what the next job prints.
                const QList<report::ObjectRef> objects {{0, 0}};
                // Object {0, 0} gets a new text and is saved while the job is still inside the
                // designer, so the template file on disk changes.
                designer.model()->setObjectText(objects.first(), "Upravená předloha");
                QVERIFY(designer.save());
            });
        QVERIFY(shown);
        QVERIFY(modal);
        QVERIFY(!previewOpen);
        // Canonical paths are compared, so separators and links do not matter.
        QCOMPARE(QFileInfo(fileName).canonicalFilePath(),
                 QFileInfo(app.path("Ses_Czech/ProtokolORevizi01.fr3")).canonicalFilePath());
        QVERIFY2(title.startsWith("Editor předloh tisku - ProtokolORevizi01.fr3"),
                 qPrintable(title));
        QCOMPARE(saveText, QString("Uložit"));
        QVERIFY(fields.contains("[frxDBDataset1.\"Nazev\"]"));
        QCOMPARE(app.dialogs.seen.size(), before);
        // Closing the designer ends the job with nothing left bound.
        QVERIFY(FR->frxReport1().datasets().isEmpty());
        QVERIFY(
            readFile(app.path("Ses_Czech/ProtokolORevizi01.fr3")).contains("Upravená předloha"));
        // Designer mode writes nothing to the current folder.
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The preview shows the first page at once, in the language the module was made with; a
    // language spelt otherwise than the settings spell it loads no translation.
    // A translation file that cannot be used (a FIFO would block the start for ever) leaves the
    // report windows in English, and the module says so once, when it starts.
    void refusedTranslationFallsBackToEnglish_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("not a translation") << "garbage";
    }
    void refusedTranslationFallsBackToEnglish()
    {
        QFETCH(QString, kind);
        AppFixture app(false);
        installResources(app);
        const QString file = app.path("Lokalizace/Czech.xml");
        // The translation is loaded once to show the shipped file works, then deleted and replaced
        // by the unusable kind.
        QVERIFY(report::loadTranslations(file));
        QVERIFY(QFile::remove(file));
        // mkfifo makes a named pipe at the path. Opening it for reading would wait for a writer
        // that never comes.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            writeFile(file, "toto není překlad");
        Thlavni *w = app.start();
        w->NastavProgramu.Jazyk = "Czech";
        const qsizetype before = app.dialogs.seen.size();
        // Making the module is what yields the one warning, before any job.
        TFR module;
        QCOMPARE(app.dialogs.seen.size(), before + 1);
        const DialogRequest &warning = app.dialogs.seen.last();
        QCOMPARE(warning.title, QString("Upozornění"));
        QVERIFY2(warning.text.contains("\"" + QDir::toNativeSeparators(file) + "\""),
                 qPrintable(warning.text));
        // After the refused file, the report texts are still English.
        QCOMPARE(report::tr("Preview"), QString("Preview"));
        report::clearTranslations();
    }

    void previewShowsTheFirstPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("print");
        QTest::newRow("Czech") << "Czech"
                               << "Náhled"
                               << "Tisk";
        QTest::newRow("Slovak") << "Slovak"
                                << "Náhľad"
                                << "Tlač";
        // A lower-case spelling of the language loads no translation, so the preview stays
        // English.
        QTest::newRow("czech") << "czech"
                               << "Preview"
                               << "Print";
    }
    void previewShowsTheFirstPage()
    {
        QFETCH(QString, language);
        QFETCH(QString, preview);
        QFETCH(QString, print);
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        w->NastavProgramu.Jazyk = language;
        TFR module;
        fillRegister(app);
        // The templates are looked up by the language as the settings spell it.
        if (language == QLatin1String("czech"))
            w->NastavProgramu.Jazyk = "Czech";
        const PreviewSeen seen = runWithPreview([w] { w->Akce("Akce_Report1")->trigger(); });
        QVERIFY(seen.shown);
        QVERIFY2(seen.title.startsWith(preview + " - "), qPrintable(seen.title));
        QCOMPARE(seen.printText, print);
        QCOMPARE(seen.currentPage, 0);
        QCOMPARE(seen.pageNumber, 1);
        QVERIFY(seen.pageCount >= 1);
        QVERIFY(seen.pageDrawn);
        // The first page must hold "Kabel Ů3", the first of the three appliances by name.
        QVERIFY2(seen.firstPageTexts.join('\n').contains("Kabel Ů3"),
                 qPrintable(seen.firstPageTexts.join('\n')));
    }

    // The preview's PDF dialog opens in the register's folder and proposes the report's name,
    // with the appliance's for a job of one appliance.
    void pdfProposedFromTheJob_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("protocol of one appliance") << "Akce_Tisk1"
                                                   << "Protokol o revizi – Vrtačka Ř1.pdf";
        QTest::newRow("card of one appliance") << "Akce_Tisk2"
                                               << "Revizní karta – Vrtačka Ř1.pdf";
        QTest::newRow("protocols of the register") << "Akce_Report1"
                                                   << "Protokol o revizi.pdf";
        QTest::newRow("cards of the register") << "Akce_Report2"
                                               << "Revizní karta.pdf";
        QTest::newRow("short list") << "Akce_Report3"
                                    << "Zkrácený protokol o revizi.pdf";
    }
    void pdfProposedFromTheJob()
    {
        QFETCH(QString, action);
        QFETCH(QString, fileName);
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        QVERIFY(QDir(app.dir.path()).mkpath("Revize 2026"));
        // The register lies in a subfolder with a space in its name, which the save dialog must
        // open in.
        fillRegister(app, "Revize 2026/reg.sqlite");
        const PreviewSeen seen = runWithPreview([w, &action] { w->Akce(action)->trigger(); },
                                                [](report::PreviewWindow &preview) {
                                                    // No answer is prepared for the save dialog, and
                                                    // exportPdf is expected to report it cancelled.
                                                    QVERIFY(!preview.exportPdf()); // cancelled
                                                });
        QVERIFY(seen.shown);
        const DialogRequest *save = app.dialogs.find(DialogRequest::Kind::SaveFile);
        QVERIFY(save);
        QCOMPARE(save->directory, app.path("Revize 2026"));
        QCOMPARE(save->defaultText, fileName);
        // The register folder recorded for the job is cleared once the job ends.
        QCOMPARE(FR->UlohaTisku.AdresarRegistru, QString()); // nothing stays for the next job
    }

    // The job's variables are plain values: quotes come out as typed. A variable the template
    // defines beyond them does not exist while the job runs, and a template value of one of
    // them gives way to the job's.
    void variablesReachTheReportAsPlainValues()
    {
        AppFixture app(false);
        installResources(app);
        QStringList names = variableNames;
        names << "Neznama";
        // The one-band template with every variable, plus Neznama, is written over the Czech
        // protocol template before start.
        writeFile(app.path("Ses_Czech/ProtokolORevizi01.fr3"), variablesTemplate(names));
        Thlavni *w = app.start();
        TFR module;
        fillRegister(app);
        fillProfile(w);
        // Majitel.Nazev gets an apostrophe. It must replace the template's own quoted value for
        // Maj_Nazev.
        w->Majitel.Nazev = "O'Brien";
        const PreviewSeen seen = runWithPreview([w] { w->Akce("Akce_Tisk1")->trigger(); });
        QVERIFY(seen.shown);
        const QStringList expected = {
            "Uziv_Nazev=Jan's Elektro",
            "Uziv_UliceCislo=Dlouhá 1",
            "Uziv_Mesto=Brno",
            "Uziv_PSC=602 00",
            "Uziv_Stat=CZ",
            "Uziv_ICO=123",
            "Uziv_Osoba=Jan Novák",
            "Uziv_Tel=555 111",
            "Uziv_Email=jan@example.cz",
            "Uziv_WWW=www.example.cz",
            "Uziv_Rezerva1=r1",
            "Uziv_Rezerva2=r2",
            "Maj_Nazev=O'Brien",
            "Maj_UliceCislo=Krátká 2",
            "Maj_Mesto=Olomouc",
            "Maj_PSC=779 00",
            "Maj_Stat=SK",
            "Maj_ICO=456",
            "Maj_Osoba=Eva Šťastná",
            "Maj_Tel=555 222",
            "Maj_Email=eva@example.cz",
            "Maj_Poznamka1=p1",
            "Maj_Poznamka2='';",
            "Nastav_Jazyk=Czech",
            "Nastav_VychoziRevTechnik=Technik",
            "Nastav_VychoziMerPristroj1=Přístroj 1",
            "Nastav_VychoziMerPristroj2=",
            "Neznama=‹?Neznama›",
        };
        // Every text comes out as typed: the quotes and semicolon of Maj_Poznamka2, an empty value
        // after "=", and "‹?Neznama›" for the variable the job does not set.
        QCOMPARE(seen.firstPageTexts, expected);
    }

    // One appliance's protocol over the data as technicians type it: a title after a comma in
    // the technician's name, instrument texts with more or fewer parts than usual, things not
    // recorded, the kind of the act, sparse addresses.
    void protocolSaysWhatWasRecorded_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QVariantMap>("appliance");
        QTest::addColumn<QVariantMap>("measurement"); // none when empty
        QTest::addColumn<QVariantMap>("profile"); // over fillProfile's, by variable name
        QTest::addColumn<QStringList>("texts"); // on lines with their spaces closed up
        QTest::addColumn<QStringList>("absent");

        const QVariantMap drill = {{"Nazev", "Vrtačka"}, {"TridaOchrany", "I."}};
        const QVariantMap titled = {{"Datum", "2026-03-07"},
                                    {"RevTechnik", "Ing. Jan Dvořák, Ph.D., RT, TIČR č. 1234/2020"},
                                    {"CelkoveHodnoceni", 1}};
        // The role moves into brackets after the name, and the certificate gets its label. The
        // comma before "Ph.D." stays inside the name, so "Ph.D., RT" must be absent and the
        // signature line shows the name alone.
        QTest::newRow("Czech technician with a title after a comma")
            << "Czech" << drill << titled << QVariantMap()
            << QStringList {"Revizní technik: Ing. Jan Dvořák, Ph.D. (RT), osvědčení TIČR č. "
                            "1234/2020",
                            "Revizi provedl:",
                            // the signature line: the name alone, beside the owner's person
                            "Ing. Jan Dvořák, Ph.D. Eva Šťastná", "dvou výtiscích"}
            << QStringList {"Ph.D., RT", "Kontrolu provedl"};
        QTest::newRow("Slovak technician with a title after a comma")
            << "Slovak" << drill << titled << QVariantMap()
            << QStringList {"Revízny technik: Ing. Jan Dvořák, Ph.D. (RT), osvedčenie TIČR č. "
                            "1234/2020",
                            "Revíziu vykonal:", "Ing. Jan Dvořák, Ph.D. Eva Šťastná"}
            << QStringList {"Ph.D., RT", "Kontrolu vykonal"};

        const QVariantMap instruments
            = {{"Datum", "2026-03-07"},
               {"MerPristroj", "PU 190, 11873, KL-2026/15, platnost do 3/2027"},
               {"MerPristroj2", "PU 190, 11873"}};
        // Four parts print with the serial number labelled. A second instrument of two parts gets
        // "kalibrační list neuveden" added.
        QTest::newRow("Czech instruments of four and two parts")
            << "Czech" << drill << instruments << QVariantMap()
            << QStringList {"Měřicí přístroj: PU 190, v. č. 11873, KL-2026/15, platnost do 3/2027",
                            "Měřicí přístroj 2: PU 190, v. č. 11873, kalibrační list neuveden"}
            << QStringList {"Měřicí přístroj 2: PU 190, 11873"};
        QTest::newRow("Slovak instruments of four and two parts")
            << "Slovak" << drill << instruments << QVariantMap()
            << QStringList {"Merací prístroj: PU 190, v. č. 11873, KL-2026/15, platnost do 3/2027",
                            "Merací prístroj 2: PU 190, v. č. 11873, kalibračný list neuvedený"}
            << QStringList {"Merací prístroj 2: PU 190, 11873"};

        // A part that carries its label is printed as typed, labelled once.
        const QVariantMap labelled
            = {{"Datum", "2026-03-07"},
               {"RevTechnik", "Jan Dvořák, RT, osvědčení č. 5678/2021"},
               {"MerPristroj", "PU 190, v. č. 11873, kal. list KL-2026/15"},
               {"MerPristroj2", "Metrel MI 3309, výr. č. 55, kalibrační list č. 7"}};
        // Texts that would show a label printed in front of one already typed.
        const QStringList doubled
            = {"osvědčení osvědčení", "v. č. v. č.", "v. č. výr.", "list kal.", "list kalibrační"};
        QTest::newRow("Czech parts with their labels")
            << "Czech" << drill << labelled << QVariantMap()
            << QStringList {"Revizní technik: Jan Dvořák (RT), osvědčení č. 5678/2021",
                            "Měřicí přístroj: PU 190, v. č. 11873, kal. list KL-2026/15",
                            "Měřicí přístroj 2: Metrel MI 3309, výr. č. 55, kalibrační list č. 7"}
            << doubled;
        const QVariantMap labelledSlovak
            = {{"Datum", "2026-03-07"},
               {"RevTechnik", "Ing. Eva Malá, RT, osvedčenie č. 5678/2021"},
               {"MerPristroj", "PU 190, výr. č. 11873, kalibračný list č. KL-7"},
               {"MerPristroj2", "PU 190, V. č. 11873, Kal. list KL-2026/15"}};
        QTest::newRow("Slovak parts with their labels")
            << "Slovak" << drill << labelledSlovak << QVariantMap()
            << QStringList {"Revízny technik: Ing. Eva Malá (RT), osvedčenie č. 5678/2021",
                            "Merací prístroj: PU 190, výr. č. 11873, kalibračný list č. KL-7",
                            "Merací prístroj 2: PU 190, V. č. 11873, Kal. list KL-2026/15"}
            << QStringList {"osvedčenie osvedčenie", "v. č. výr.", "v. č. V.", "list kalibračný",
                            "list Kal."};
        // "ev. č." is the certificate's label as well; doubled commas and empty parts leave no
        // commas behind.
        const QVariantMap registered
            = {{"Datum", "2026-03-07"},
               {"RevTechnik", "Ing. Eva Malá,, RT, ev. č. osvědčení 1234/2020"},
               {"MerPristroj", "PU 190, 11873, KL-1,, platnost do 3/2027"},
               {"MerPristroj2", "PU 190, , KL-2"}};
        // "ev. č." counts as the certificate's label. Empty parts and doubled commas vanish, e.g.
        // "PU 190, , KL-2" prints as "PU 190, KL-2".
        QTest::newRow("Czech registration number, doubled commas")
            << "Czech" << drill << registered << QVariantMap()
            << QStringList {"Revizní technik: Ing. Eva Malá (RT), ev. č. osvědčení 1234/2020",
                            "Měřicí přístroj: PU 190, v. č. 11873, KL-1, platnost do 3/2027",
                            "Měřicí přístroj 2: PU 190, KL-2"}
            << QStringList {"osvědčení ev.", "v. č. KL", "v. č. ,"};
        QTest::newRow("Slovak registration number, doubled commas")
            << "Slovak" << drill << registered << QVariantMap()
            << QStringList {"Revízny technik: Ing. Eva Malá (RT), ev. č. osvědčení 1234/2020",
                            "Merací prístroj: PU 190, v. č. 11873, KL-1, platnost do 3/2027",
                            "Merací prístroj 2: PU 190, KL-2"}
            << QStringList {"osvedčenie ev.", "v. č. KL", "v. č. ,"};
        // "s/n" labels a serial number as "v. č." does.
        const QVariantMap serial = {{"Datum", "2026-03-07"},
                                    {"MerPristroj", "Revex 2051, s/n 123, KL 5/2026"},
                                    {"MerPristroj2", "PU 190, S/N 11873"}};
        QTest::newRow("Czech serial number labelled s/n")
            << "Czech" << drill << serial << QVariantMap()
            << QStringList {"Měřicí přístroj: Revex 2051, s/n 123, KL 5/2026",
                            "Měřicí přístroj 2: PU 190, S/N 11873, kalibrační list neuveden"}
            << QStringList {"v. č. s/n", "v. č. S/N"};
        QTest::newRow("Slovak serial number labelled s/n")
            << "Slovak" << drill << serial << QVariantMap()
            << QStringList {"Merací prístroj: Revex 2051, s/n 123, KL 5/2026",
                            "Merací prístroj 2: PU 190, S/N 11873, kalibračný list neuvedený"}
            << QStringList {"v. č. s/n", "v. č. S/N"};
        // A name with a comma left after it is signed without it; an instrument of one part
        // says it has no calibration sheet, one of empty parts (as the program's own dialog
        // writes an empty one) says nothing was given.
        const QVariantMap sparseParts = {{"Datum", "2026-03-07"},
                                         {"RevTechnik", "Ing. X,"},
                                         {"MerPristroj", "PU 190"},
                                         {"MerPristroj2", ", , "}};
        // A technician ending in a comma is printed and signed without it. An instrument of one
        // part gets the missing-sheet text, and one made only of empty parts prints as a dash.
        QTest::newRow("Czech empty parts")
            << "Czech" << drill << sparseParts << QVariantMap()
            << QStringList {"Revizní technik: Ing. X", "Ing. X Eva Šťastná",
                            "Měřicí přístroj: PU 190, kalibrační list neuveden",
                            "Měřicí přístroj 2: —"}
            << QStringList {"Ing. X,"};
        QTest::newRow("Slovak empty parts")
            << "Slovak" << drill << sparseParts << QVariantMap()
            << QStringList {"Revízny technik: Ing. X", "Ing. X Eva Šťastná",
                            "Merací prístroj: PU 190, kalibračný list neuvedený",
                            "Merací prístroj 2: —"}
            << QStringList {"Ing. X,"};
        // A technician of empty parts (the program's own dialog left empty) is not given.
        const QVariantMap emptyTechnician = {{"Datum", "2026-03-07"}, {"RevTechnik", ", , "}};
        // A technician made only of empty parts prints as a dash.
        QTest::newRow("Czech technician of empty parts")
            << "Czech" << drill << emptyTechnician << QVariantMap()
            << QStringList {"Revizní technik: —"} << QStringList {"Revizní technik: Ing."};
        QTest::newRow("Slovak technician of empty parts")
            << "Slovak" << drill << emptyTechnician << QVariantMap()
            << QStringList {"Revízny technik: —"} << QStringList {"Revízny technik: Ing."};

        // A part that begins with its label is what it says, printed as typed, wherever it
        // stands; only parts without a label are read by position. A sheet typed inside the
        // one part there is is not said to be missing.
        const QVariantMap sheetLabelled = {{"Datum", "2026-03-07"},
                                           {"MerPristroj", "PU 190, kal. list KL-2026/15"},
                                           {"MerPristroj2", "PU 190, KL-2026/15"}};
        // A part starting with "kal. list" is taken as the sheet. "KL-2026/15" in the second
        // instrument is printed as typed, and no serial label is added anywhere.
        QTest::newRow("Czech sheets by their labels")
            << "Czech" << drill << sheetLabelled << QVariantMap()
            << QStringList {"Měřicí přístroj: PU 190, kal. list KL-2026/15",
                            "Měřicí přístroj 2: PU 190, KL-2026/15"}
            << QStringList {"v. č.", "list neuveden"};
        QTest::newRow("Slovak sheets by their labels")
            << "Slovak" << drill << sheetLabelled << QVariantMap()
            << QStringList {"Merací prístroj: PU 190, kal. list KL-2026/15",
                            "Merací prístroj 2: PU 190, KL-2026/15"}
            << QStringList {"v. č.", "list neuvedený"};
        const QVariantMap serialLabelled = {{"Datum", "2026-03-07"},
                                            {"MerPristroj", "PU 190, č. 11873, KL-2026/15"},
                                            {"MerPristroj2", "PU 190, SN 11873, KL-2026/15"}};
        QTest::newRow("Czech serial numbers by their labels")
            << "Czech" << drill << serialLabelled << QVariantMap()
            << QStringList {"Měřicí přístroj: PU 190, č. 11873, KL-2026/15",
                            "Měřicí přístroj 2: PU 190, SN 11873, KL-2026/15"}
            << QStringList {"v. č.", "list neuveden", "kalibrační list"};
        QTest::newRow("Slovak serial numbers by their labels")
            << "Slovak" << drill << serialLabelled << QVariantMap()
            << QStringList {"Merací prístroj: PU 190, č. 11873, KL-2026/15",
                            "Merací prístroj 2: PU 190, SN 11873, KL-2026/15"}
            << QStringList {"v. č.", "list neuvedený", "kalibračný list"};
        const QVariantMap oneAndSerial = {{"Datum", "2026-03-07"},
                                          {"MerPristroj", "MI-500 5521 KL-2026/03"},
                                          {"MerPristroj2", "PU 190, sér. č. 11873"}};
        // A single part holding the sheet text inside it gets no missing-sheet text. "sér. č."
        // counts as a serial label, so "v. č." is not added.
        QTest::newRow("Czech sheet inside one part, serial number labelled sér. č.")
            << "Czech" << drill << oneAndSerial << QVariantMap()
            << QStringList {"Měřicí přístroj: MI-500 5521 KL-2026/03",
                            "Měřicí přístroj 2: PU 190, sér. č. 11873, kalibrační list neuveden"}
            << QStringList {"KL-2026/03, kalibrační", "v. č."};
        QTest::newRow("Slovak sheet inside one part, serial number labelled sér. č.")
            << "Slovak" << drill << oneAndSerial << QVariantMap()
            << QStringList {"Merací prístroj: MI-500 5521 KL-2026/03",
                            "Merací prístroj 2: PU 190, sér. č. 11873, kalibračný list neuvedený"}
            << QStringList {"KL-2026/03, kalibračný", "v. č."};
        const QVariantMap outOfOrder = {{"Datum", "2026-03-07"},
                                        {"RevTechnik", "Jan Dvořák, RT, ev. č. 5678/2021"},
                                        {"MerPristroj", "PU 190, SN 11873, 2026/15"},
                                        {"MerPristroj2", "PU 190, KL-2026/15, 11873"}};
        // Labelled parts take their role first and the rest fill what is left. With "SN 11873" the
        // unlabelled "2026/15" becomes the sheet, while with the "KL-" part the unlabelled "11873"
        // becomes the serial number.
        QTest::newRow("Czech unlabelled parts take what is left")
            << "Czech" << drill << outOfOrder << QVariantMap()
            << QStringList {"Revizní technik: Jan Dvořák (RT), ev. č. 5678/2021",
                            "Měřicí přístroj: PU 190, SN 11873, kalibrační list 2026/15",
                            "Měřicí přístroj 2: PU 190, v. č. 11873, KL-2026/15"}
            << QStringList {"osvědčení ev.", "list neuveden"};
        QTest::newRow("Slovak unlabelled parts take what is left")
            << "Slovak" << drill << outOfOrder << QVariantMap()
            << QStringList {"Revízny technik: Jan Dvořák (RT), ev. č. 5678/2021",
                            "Merací prístroj: PU 190, SN 11873, kalibračný list 2026/15",
                            "Merací prístroj 2: PU 190, v. č. 11873, KL-2026/15"}
            << QStringList {"osvedčenie ev.", "list neuvedený"};
        // Offices on both sides of the border type either language's labels; a form in the other
        // language still takes them for what they say.
        const QVariantMap otherLanguage
            = {{"Datum", "2026-03-07"},
               {"RevTechnik", "Jan Dvořák, RT, osvedčenie č. 99"},
               {"MerPristroj", "PU 190, výrobné číslo 11873, kalibračný list 7"},
               {"MerPristroj2", "PU 190, výrobní číslo 11873, kalibrační list 7"}};
        // Labels in the other language are still recognised, so none of the form's own labels is
        // added in front of them.
        QTest::newRow("Czech form, Slovak labels")
            << "Czech" << drill << otherLanguage << QVariantMap()
            << QStringList {"Revizní technik: Jan Dvořák (RT), osvedčenie č. 99",
                            "Měřicí přístroj: PU 190, výrobné číslo 11873, kalibračný list 7"}
            << QStringList {"osvědčení osvedčenie", "v. č. výrobné", "kalibrační list kalibračný"};
        QTest::newRow("Slovak form, Czech labels")
            << "Slovak" << drill << otherLanguage << QVariantMap()
            << QStringList {"Merací prístroj 2: PU 190, výrobní číslo 11873, kalibrační list 7"}
            << QStringList {"v. č. výrobní", "kalibračný list kalibrační"};
        const QVariantMap czechCertificate
            = {{"Datum", "2026-03-07"}, {"RevTechnik", "Jan Dvořák, RT, osvědčení č. 5"}};
        QTest::newRow("Slovak form, Czech certificate")
            << "Slovak" << drill << czechCertificate << QVariantMap()
            << QStringList {"Revízny technik: Jan Dvořák (RT), osvědčení č. 5"}
            << QStringList {"osvedčenie osvědčení"};
        // The technician's certificate that carries its label is the certificate wherever its
        // part stands; the other parts are read from the end as before, and the signature line
        // holds the name alone. The program's own "name, role, certificate" reads as it did.
        const auto technician = [](const QString &text) {
            return QVariantMap {{"Datum", "2026-03-07"}, {"RevTechnik", text}};
        };
        // The certificate part comes before the role, yet it is still the certificate and the role
        // still goes in brackets after the name.
        const QVariantMap certificateBeforeRole = technician("Jan Novák, osvědčení č. 5678, RT");
        QTest::newRow("Czech certificate labelled before the role")
            << "Czech" << drill << certificateBeforeRole << QVariantMap()
            << QStringList {"Revizní technik: Jan Novák (RT), osvědčení č. 5678",
                            "Jan Novák Eva Šťastná"}
            << QStringList {"(osvědčení", "osvědčení RT"};
        QTest::newRow("Slovak certificate labelled before the role")
            << "Slovak" << drill << certificateBeforeRole << QVariantMap()
            << QStringList {"Revízny technik: Jan Novák (RT), osvědčení č. 5678",
                            "Jan Novák Eva Šťastná"}
            << QStringList {"(osvědčení", "osvedčenie RT"};
        // Without a role there are no brackets. The certificate stays after the name, and the
        // signature line keeps only the name.
        const QVariantMap nameAndCertificate = technician("Jan Novák, osvědčení č. 5678");
        QTest::newRow("Czech name and a labelled certificate")
            << "Czech" << drill << nameAndCertificate << QVariantMap()
            << QStringList {"Revizní technik: Jan Novák, osvědčení č. 5678",
                            "Jan Novák Eva Šťastná"}
            << QStringList {"5678 Eva Šťastná", "Novák ("};
        QTest::newRow("Slovak name and a labelled certificate")
            << "Slovak" << drill << nameAndCertificate << QVariantMap()
            << QStringList {"Revízny technik: Jan Novák, osvědčení č. 5678",
                            "Jan Novák Eva Šťastná"}
            << QStringList {"5678 Eva Šťastná", "Novák ("};
        // The form the program itself writes, name, role and TIČR certificate, reads as before.
        const QVariantMap ownForm = technician("Josef Král, RT, TIČR č. 0877/2018");
        QTest::newRow("Czech technician as the program writes it")
            << "Czech" << drill << ownForm << QVariantMap()
            << QStringList {"Revizní technik: Josef Král (RT), osvědčení TIČR č. 0877/2018",
                            "Josef Král Eva Šťastná"}
            << QStringList {"Král, RT", "RT Eva"};
        QTest::newRow("Slovak technician as the program writes it")
            << "Slovak" << drill << ownForm << QVariantMap()
            << QStringList {"Revízny technik: Josef Král (RT), osvedčenie TIČR č. 0877/2018",
                            "Josef Král Eva Šťastná"}
            << QStringList {"Král, RT", "RT Eva"};

        // An unknown cord length gives no limit of its own: only what is over every cord's
        // limit is marked.
        const auto conductor = [](double ohms) {
            return QVariantMap {{"Datum", "2026-03-07"}, {"OdporOchrVodice", ohms}};
        };
        // Without a cord length the limit prints as the range 0,30–1,00 Ω, and 0,45 falls inside
        // the range, so it is not marked.
        QTest::newRow("Czech unknown cord length")
            << "Czech" << drill << conductor(0.45) << QVariantMap()
            << QStringList {"Délka síťového přívodu —",
                            "0,45 Ω ≤ 0,30–1,00 Ω (délka přívodu "
                            "neuvedena)"}
            << QStringList {"Ω (přívod do 5 m)", "0,45 !", "Mimo mezní hodnotu"};
        // 1,20 is over even the highest limit of the range, so it is marked and named in the note.
        QTest::newRow("Czech unknown cord length, over every limit")
            << "Czech" << drill << conductor(1.2) << QVariantMap()
            << QStringList {"1,20 !",
                            "Mimo mezní hodnotu (označeno „!“): odpor ochranného "
                            "vodiče."}
            << QStringList {"Ω (přívod do 5 m)"};
        QTest::newRow("Slovak unknown cord length")
            << "Slovak" << drill << conductor(0.45) << QVariantMap()
            << QStringList {"Dĺžka sieťového prívodu —", "≤ 0,30–1,00 Ω (dĺžka prívodu neuvedená)"}
            << QStringList {"Ω (prívod do 5 m)", "0,45 !"};
        QVariantMap noCord = drill;
        noCord.insert("DelkaSitPrivodu", 0.0);
        // A cord of 0 m is a known length. The 0,30 Ω limit applies, so 0,45 is marked and the
        // unknown-length text is absent.
        QTest::newRow("Czech cord of 0 m is a length")
            << "Czech" << noCord << conductor(0.45) << QVariantMap()
            << QStringList {"Délka síťového přívodu 0", "0,45 ! Ω ≤ 0,30 Ω (přívod do 5 m)"}
            << QStringList {"neuvedena"};

        // A class I appliance over 3 500 W: its leakage limit is 1 mA per kW, at most 10 mA,
        // printed with the power it comes from.
        const auto heating = [](int watts) {
            return QVariantMap {
                {"Nazev", "Přímotop"}, {"TridaOchrany", "I."}, {"JmenPrikon", watts}};
        };
        const auto leakage = [](const char *field, double milliamps) {
            return QVariantMap {{"Datum", "2026-03-07"}, {field, milliamps}};
        };
        QTest::newRow("Czech 6 000 W, 5,0 mA")
            << "Czech" << heating(6000) << leakage("RozdilProud", 5.0) << QVariantMap()
            << QStringList {"Rozdílový proud 5,000 mA ≤ 6,0 mA (příkon 6,0 kW)",
                            "Náhradní unikající proud — mA ≤ 6,0 mA (příkon 6,0 kW)",
                            "1 mA na kW příkonu, nejvýše 10 mA"}
            << QStringList {"5,000 !", "Mimo mezní hodnotu", "topných"};
        QTest::newRow("Czech 6 000 W, 6,5 mA")
            << "Czech" << heating(6000) << leakage("NahradUnikProud", 6.5) << QVariantMap()
            << QStringList {"Náhradní unikající proud 6,500 ! mA ≤ 6,0 mA (příkon 6,0 kW)",
                            "Mimo mezní hodnotu (označeno „!“): náhradní unikající proud."}
            << QStringList {};
        QTest::newRow("Czech 12 000 W, 10,5 mA")
            << "Czech" << heating(12000) << leakage("RozdilProud", 10.5) << QVariantMap()
            << QStringList {"Rozdílový proud 10,500 ! mA ≤ 10,0 mA (příkon 12,0 kW)",
                            "Mimo mezní hodnotu (označeno „!“): rozdílový proud."}
            << QStringList {};
        // 2 000 W is not over 3 500 W, so the plain 3,5 mA limit applies with no power named, and
        // 5,0 is marked.
        QTest::newRow("Czech 2 000 W, 5,0 mA")
            << "Czech" << heating(2000) << leakage("RozdilProud", 5.0) << QVariantMap()
            << QStringList {"Rozdílový proud 5,000 ! mA ≤ 3,5 mA",
                            "Mimo mezní hodnotu (označeno „!“): rozdílový proud."}
            << QStringList {"(příkon"};
        QTest::newRow("Slovak 6 000 W, 5,0 mA")
            << "Slovak" << heating(6000) << leakage("RozdilProud", 5.0) << QVariantMap()
            << QStringList {"Rozdielový prúd 5,000 mA ≤ 6,0 mA (príkon 6,0 kW)",
                            "1 mA na kW príkonu, najviac 10 mA"}
            << QStringList {"5,000 !", "Mimo medznej hodnoty", "vykurovacích"};
        QTest::newRow("Slovak 6 000 W, 6,5 mA")
            << "Slovak" << heating(6000) << leakage("NahradUnikProud", 6.5) << QVariantMap()
            << QStringList {"Náhradný unikajúci prúd 6,500 ! mA ≤ 6,0 mA (príkon 6,0 kW)",
                            "Mimo medznej hodnoty (označené „!“): náhradný unikajúci prúd."}
            << QStringList {};
        QTest::newRow("Slovak 12 000 W, 10,5 mA")
            << "Slovak" << heating(12000) << leakage("RozdilProud", 10.5) << QVariantMap()
            << QStringList {"Rozdielový prúd 10,500 ! mA ≤ 10,0 mA (príkon 12,0 kW)"}
            << QStringList {};
        QTest::newRow("Slovak 2 000 W, 5,0 mA")
            << "Slovak" << heating(2000) << leakage("RozdilProud", 5.0) << QVariantMap()
            << QStringList {"Rozdielový prúd 5,000 ! mA ≤ 3,5 mA"} << QStringList {"(príkon"};
        // A power between whole tenths of a kW: the printed limit is the one the mark is judged
        // against, not rounded up over a marked value.
        QTest::newRow("Czech 3 550 W, 3,56 mA")
            << "Czech" << heating(3550) << leakage("RozdilProud", 3.56) << QVariantMap()
            << QStringList {"Rozdílový proud 3,560 ! mA ≤ 3,55 mA (příkon 3,55 kW)"}
            << QStringList {"3,6 mA", "3,6 kW"};
        // 3 501 W gives 3,501 mA, so 3,5 is within it and unmarked.
        QTest::newRow("Slovak 3 501 W, 3,5 mA")
            << "Slovak" << heating(3501) << leakage("NahradUnikProud", 3.5) << QVariantMap()
            << QStringList {"Náhradný unikajúci prúd 3,500 mA ≤ 3,501 mA (príkon 3,501 kW)"}
            << QStringList {"3,500 !", "Mimo medznej hodnoty"};
        // Exactly 3 500 W is not over it: 3,5 mA, with no power named.
        QTest::newRow("Czech 3 500 W, 3,6 mA")
            << "Czech" << heating(3500) << leakage("RozdilProud", 3.6) << QVariantMap()
            << QStringList {"Rozdílový proud 3,600 ! mA ≤ 3,5 mA"} << QStringList {"(příkon"};
        QTest::newRow("Slovak 3 500 W, 3,6 mA")
            << "Slovak" << heating(3500) << leakage("RozdilProud", 3.6) << QVariantMap()
            << QStringList {"Rozdielový prúd 3,600 ! mA ≤ 3,5 mA"} << QStringList {"(príkon"};
        // The limit by power is class I's: an appliance of no recorded class has 3,5 mA.
        const QVariantMap classless = {{"Nazev", "Přímotop"}, {"JmenPrikon", 6000}};
        // Without TridaOchrany the power is ignored, so 6 000 W still gets 3,5 mA.
        QTest::newRow("Czech 6 000 W of no class, 5,0 mA")
            << "Czech" << classless << leakage("RozdilProud", 5.0) << QVariantMap()
            << QStringList {"Rozdílový proud 5,000 ! mA ≤ 3,5 mA"} << QStringList {"(příkon"};
        QTest::newRow("Slovak 6 000 W of no class, 5,0 mA")
            << "Slovak" << classless << leakage("RozdilProud", 5.0) << QVariantMap()
            << QStringList {"Rozdielový prúd 5,000 ! mA ≤ 3,5 mA"} << QStringList {"(príkon"};

        // Nothing was inspected: nothing to hand over or sign.
        QTest::newRow("Czech appliance without an inspection")
            << "Czech" << drill << QVariantMap() << QVariantMap()
            << QStringList {"Spotřebič nemá záznam o revizi ani kontrole"}
            << QStringList {"dvou výtiscích",   "provedl", "Karel Výchozí",
                            "podpis a razítko", "převzal", "___"};
        QTest::newRow("Slovak appliance without an inspection")
            << "Slovak" << drill << QVariantMap() << QVariantMap()
            << QStringList {"Spotrebič nemá záznam o revízii ani kontrole"}
            << QStringList {"dvoch výtlačkoch",  "vykonal", "Karel Výchozí",
                            "podpis a pečiatka", "prevzal", "___"};

        // A record without a technician is signed by hand: no one else's name on the line.
        const QVariantMap anonymous = {{"Datum", "2026-03-07"}, {"CelkoveHodnoceni", 1}};
        // A record without RevTechnik leaves a blank signature line. Neither the default
        // technician set in the test body nor the technician from another row may appear.
        QTest::newRow("Czech record without a technician")
            << "Czech" << drill << anonymous << QVariantMap()
            << QStringList {"Revizi provedl:", "Revizní technik: —", "___",
                            "podpis a razítko revizního technika"}
            << QStringList {"Karel Výchozí", "Jan Novák Eva Šťastná"};
        // The default technician is blanked through setProfile as well, and the blank line
        // remains.
        QTest::newRow("Czech record without a technician or default")
            << "Czech" << drill << anonymous
            << QVariantMap {{"Nastav_VychoziRevTechnik", QString()}}
            << QStringList {"Revizi provedl:", "___"} << QStringList {"Jan Novák Eva Šťastná"};

        QVariantMap check = anonymous;
        check.insert("TypUkonu", "Zkouska");
        // TypUkonu "Zkouska" changes the act's name and the signature label.
        QTest::newRow("Czech check") << "Czech" << drill << check << QVariantMap()
                                     << QStringList {"Kontrolu provedl:", "Kontrola (zkouška)"}
                                     << QStringList {"Revizi provedl"};
        QTest::newRow("Slovak check") << "Slovak" << drill << check << QVariantMap()
                                      << QStringList {"Kontrolu vykonal:", "Kontrola (skúška)"}
                                      << QStringList {"Revíziu vykonal"};

        // A country after a comma; empty parts leave no separators behind.
        const QVariantMap sparse = {
            {"Uziv_UliceCislo", ""},           {"Uziv_ICO", ""},      {"Uziv_Tel", ""},
            {"Maj_UliceCislo", "Nádražní 12"}, {"Maj_PSC", "282 01"}, {"Maj_Mesto", "Český Brod"},
            {"Maj_Stat", "Česká republika"},   {"Maj_Osoba", ""}};
        // Full addresses join as street, postcode and town, then country after a comma.
        QTest::newRow("Czech addresses")
            << "Czech" << drill << anonymous << QVariantMap()
            << QStringList {"Dlouhá 1, 602 00 Brno, CZ", "Krátká 2, 779 00 Olomouc, SK"}
            << QStringList {};
        // Blank texts drop out with their separators and labels. The owner's full address keeps
        // all its parts, and only the owner's person is blanked.
        QTest::newRow("Czech sparse addresses")
            << "Czech" << drill << anonymous << sparse
            << QStringList {"602 00 Brno, CZ",
                            "Nádražní 12, 282 01 Český Brod, Česká republika",
                            "Odpovědná osoba: Jan Novák",
                            "IČO: 456",
                            "E-mail: jan@example.cz",
                            "Tel.: 555 222 E-mail: eva@example.cz"}
            << QStringList {"IČO: 123", "Tel.: 555 111", "Odpovědná osoba: Eva"};
    }
    void protocolSaysWhatWasRecorded()
    {
        QFETCH(QString, language);
        QFETCH(QVariantMap, appliance);
        QFETCH(QVariantMap, measurement);
        QFETCH(QVariantMap, profile);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, absent);
        const QString missing = missingTool({"pdftotext"});
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed"));

        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        w->OtevritDatabazi(app.newRegister());
        // The appliance is the first and only one in the new register.
        addAppliance(app, fieldList(appliance));
        // An empty map adds no record, for the rows without an inspection.
        if (!measurement.isEmpty())
            addMeasurement(app, fieldList(measurement));
        fillProfile(w);
        // The default technician is set after fillProfile, so rows without RevTechnik show whether
        // it is printed. setProfile can then still change it.
        w->NastavProgramu.VychoziRevTechnik = "Karel Výchozí, RT, TIČR č. 1/2000";
        setProfile(w, profile);
        w->NastavProgramu.Jazyk = language;
        w->RezimTisku = rmPdfExport;
        w->Akce("Akce_Tisk1")->trigger();

        QStringList lines;
        for (const QString &page : pdfPageTexts(QDir::current().filePath(PdfName))) {
            // Each line is simplified, so expected texts can be written with single spaces
            // whatever gaps the layout left between words.
            for (const QString &line : page.split(QLatin1Char('\n')))
                lines << line.simplified();
        }
        const QString whole = lines.join(QLatin1Char('\n'));
        QVERIFY2(!whole.isEmpty() && !whole.contains(QStringLiteral("‹")), qPrintable(whole));
        for (const QString &t : texts)
            QVERIFY2(printedIn(whole, t), qPrintable(t + "\n" + whole));
        for (const QString &t : absent)
            QVERIFY2(!printedIn(whole, t), qPrintable(t + "\n" + whole));
        // No line may hold the traces of an empty part: a leading comma, ", ," or a space before a
        // comma.
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith(QLatin1Char(',')) && !line.contains(QStringLiteral(", ,"))
                         && !line.contains(QStringLiteral(" ,")),
                     qPrintable(line));
        }
    }

    // A note as long as technicians write them goes on over the next pages, every word once and
    // in order, and its first page is not left empty; the measured values and the verdict with
    // its signatures are not split on the way.
    void longNoteIsPrintedWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::newRow("Czech protocol") << "Czech"
                                        << "Akce_Tisk1";
        QTest::newRow("Slovak protocol") << "Slovak"
                                         << "Akce_Tisk1";
        QTest::newRow("Czech card") << "Czech"
                                    << "Akce_Tisk2";
    }
    void longNoteIsPrintedWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        const QString missing = missingTool({"pdftotext"});
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed"));
        QStringList words;
        // Adds four words per round until the joined text reaches 12 000 characters, e.g. round 0
        // adds "slovo0 č. 317 v dílně".
        for (int i = 0; words.join(QLatin1Char(' ')).size() < 12000; ++i)
            words << QStringLiteral("slovo%1").arg(i) << QStringLiteral("č. 317") << "v"
                  << "dílně";
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        DialogScript dialogs;
        w->OtevritDatabazi(app.newRegister());
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"Poznamka", words.join(QLatin1Char(' '))}});
        // The values are given as strings here, unlike the numbers used elsewhere.
        addMeasurement(app,
                       {{"TypUkonu", "Revize"},
                        {"Datum", "2026-03-07"},
                        {"IzOdpor", "20"},
                        {"CelkoveHodnoceni", "1"}});
        fillProfile(w);
        w->NastavProgramu.Jazyk = language;
        w->RezimTisku = rmPdfExport;
        w->Akce(qPrintable(action))->trigger();
        // The job must raise no dialog of any kind.
        QVERIFY2(dialogs.seen.isEmpty(), qPrintable(dialogs.texts().join('\n')));

        const QStringList pages = pdfPageTexts(QDir::current().filePath(PdfName));
        QVERIFY(pages.size() >= 2);
        // Every numbered word once and in order, whatever page it landed on.
        static const QRegularExpression numbered(QStringLiteral("\\bslovo(\\d+)\\b"));
        QList<int> order;
        // Only the slovoN words are numbered, one per four words. The list must therefore run 0,
        // 1, 2, … with words.size()/4 entries: nothing lost, repeated or out of order across page
        // breaks.
        for (auto it = numbered.globalMatch(pages.join(QLatin1Char(' '))); it.hasNext();)
            order << it.next().captured(1).toInt();
        QCOMPARE(order.size(), words.size() / 4);
        for (qsizetype i = 0; i < order.size(); ++i)
            QCOMPARE(order[i], int(i));
        // The note starts on the first page, which is not left to the table above it.
        QVERIFY2(pages.first().simplified().contains(QStringLiteral("slovo0 č. 317 v dílně")),
                 qPrintable(pages.first()));
        // The trailing space keeps "slovo20" from matching "slovo200". At least 21 groups must fit
        // on the first page, so the note fills it instead of starting on the next one.
        QVERIFY2(pages.first().contains(QStringLiteral("slovo20 ")), qPrintable(pages.first()));
    }

    // Protocols of a register without appliances: the page says so, and the footer names no
    // appliance.
    void emptyRegisterProtocolNamesNoAppliance()
    {
        const QString missing = missingTool({"pdftotext"});
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed"));
        AppFixture app(false);
        installResources(app);
        Thlavni *w = app.start();
        TFR module;
        w->OtevritDatabazi(app.newRegister());
        fillProfile(w);
        w->RezimTisku = rmPdfExport;
        w->Akce("Akce_Report1")->trigger();
        const QStringList pages = pdfPageTexts(QDir::current().filePath(PdfName));
        // A register without appliances still gives exactly one page.
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.first().contains("Spotřebič nebyl nalezen"), qPrintable(pages.first()));
        QString footer;
        // The footer is the line with the page count.
        for (const QString &line : pages.first().split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("Strana 1 z 1")))
                footer = line.simplified();
        }
        QVERIFY2(footer.contains("Protokol o revizi"), qPrintable(pages.first()));
        // With no appliance, the footer names only the report, with no dash and no "evid." part.
        QVERIFY2(!footer.contains("–") && !footer.contains("evid."), qPrintable(footer));
    }

    // The measured values and the signatures never part across pages; the long texts (the
    // appliance's note up to 12 000 letters, the notes of the inspection) grow and lie in bands
    // that may part, so nothing of them is cut or shrunk out of sight.
    void protocolKeepsTablesWholeAndLetsNotesGrow()
    {
        // The template is read from the source tree's resources, not from an installed copy.
        const QList<TemplateShape> shape = templateShape(readFile(
            QStringLiteral(LUMETA_SOURCE_DIR "/resources/Ses_Czech/ProtokolORevizi01.fr3")));
        QVERIFY(!shape.isEmpty());
        QStringList whole;
        QStringList notes;
        bool bandWhole = false;
        for (const TemplateShape &entry : shape) {
            // A band's own entry has no ", object " part. Its keepWhole flag then holds for the
            // objects that follow, up to the next band.
            if (entry.where.startsWith(QLatin1String("band "))
                && !entry.where.contains(QLatin1String(", object "))) {
                bandWhole = entry.attributes.contains(QStringLiteral("keepWhole=1"));
                if (bandWhole)
                    whole << entry.where.section(QLatin1Char(' '), 2);
                continue;
            }
            // Field names keep their double quotes in the code, because codeOf reduces only
            // single-quoted texts, e.g. [frxDBDataset1."Poznamka"].
            static const QRegularExpression note(
                QStringLiteral("\"(Poznamka|PznKProhlidce|PznZkouskaChodu)\""));
            const QRegularExpressionMatch m = note.match(entry.code);
            if (!m.hasMatch())
                continue;
            notes << m.captured(1);
            // A note must not lie in a band kept whole. Its fit attribute may only be grow, or
            // absent.
            QVERIFY2(!bandWhole, qPrintable(entry.where));
            for (const QString &a : entry.attributes)
                QVERIFY2(!a.startsWith(QLatin1String("fit=")) || a == QLatin1String("fit=grow"),
                         qPrintable(entry.where + ": " + a));
        }
        // The lists are compared exactly and in file order. Exactly these two bands are kept
        // whole, and each note field appears in exactly one object.
        QCOMPARE(whole, (QStringList {"Hodnoty", "HodnoceniPodpisy"}));
        QCOMPARE(notes, (QStringList {"Poznamka", "PznKProhlidce", "PznZkouskaChodu"}));
    }

    // The Czech and Slovak copy of a template differ only in their words: the same bands, the
    // same objects in the same places, the same expressions and the same limits, whether in a
    // condition or in a printed text.
    void templateLanguagesMatch_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("protocol") << "ProtokolORevizi01.fr3";
        QTest::newRow("card") << "RevizniKarta01.fr3";
        QTest::newRow("short list") << "ZkracenyProtokol.fr3";
    }
    void templateLanguagesMatch()
    {
        QFETCH(QString, file);
        const QDir resources(QStringLiteral(LUMETA_SOURCE_DIR "/resources"));
        const QList<TemplateShape> czech
            = templateShape(readFile(resources.filePath("Ses_Czech/" + file)));
        const QList<TemplateShape> slovak
            = templateShape(readFile(resources.filePath("Ses_Slovak/" + file)));
        QVERIFY(!czech.isEmpty());
        // Pairs are compared up to the shorter list, so the first differing entry is reported with
        // its place. The sizes are compared afterwards.
        for (qsizetype i = 0; i < std::min(czech.size(), slovak.size()); ++i) {
            const TemplateShape &cz = czech[i];
            const TemplateShape &sk = slovak[i];
            QVERIFY2(cz.where == sk.where,
                     qPrintable(QStringLiteral("Czech %1, Slovak %2").arg(cz.where, sk.where)));
            QVERIFY2(cz.attributes == sk.attributes,
                     qPrintable(cz.where + "\n" + cz.attributes.join(' ') + "\n"
                                + sk.attributes.join(' ')));
            QVERIFY2(cz.code == sk.code,
                     qPrintable(cz.where + "\nCzech:  " + cz.code + "\nSlovak: " + sk.code));
        }
        QCOMPARE(slovak.size(), czech.size());
    }

private:
    // Made in init and released in cleanup, so each test gets its own folder.
    std::unique_ptr<printtest::PdfFolder> m_folder;
};

int main(int argc, char *argv[])
{
    // The application object exists before the test object. qExec then runs the private slots in
    // declaration order, with init and cleanup around each.
    Application app(argc, argv);
    TstFrReport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fr_report.moc"
