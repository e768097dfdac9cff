// The card and the short list as a technician reads them: values outside their limits marked and
// explained, what was not recorded said so, counts that mean what their labels say, the
// parties' addresses written as Czech and Slovak letters write them, and (the protocol too) what
// belongs together kept on one page. Each job runs through the real print command into a PDF,
// read back with the usual PDF tools.

#include "apptestfixture.h"
#include "printtestsupport.h"

#include "utilities/application.h"
#include "utilities/clock.h"

#include <QAction>
#include <QRegularExpression>
#include <optional>

namespace {

using namespace printtest;

// The words of the document in reading order with whitespace made single, so that a text which
// wrapped inside a narrow cell still reads as one.
QString flowingText(const QString &pdf)
{
    const QByteArray out = runTool("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}).out;
    return QString::fromUtf8(out).simplified();
}

struct Word
{
    QString text;
    double x = 0;
    double y = 0;
    double height = 0;
};

QList<Word> words(const QString &pdf)
{
    const QByteArray out = runTool("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"}).out;
    static const QRegularExpression word(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> result;
    for (auto it = word.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double top = m.captured(2).toDouble();
        result.append(
            {m.captured(4), m.captured(1).toDouble(), top, m.captured(3).toDouble() - top});
    }
    return result;
}

void fillParties(Thlavni *w)
{
    TUzivatel &u = w->Uzivatel;
    u.Nazev = "Elektro Novák s.r.o.";
    u.UliceCislo = "Dlouhá 12";
    u.PSC = "282 01";
    u.Mesto = "Český Brod";
    u.Stat = "Česká republika";
    u.ICO = "12345678";
    u.Osoba = "Jan Novák";
    u.Tel = "601 234 567";
    u.Email = "novak@example.cz";
    TMajitel &m = w->Majitel;
    m.Nazev = "Strojírny Kolín a.s.";
    m.UliceCislo = "Průmyslová 1";
    m.PSC = "280 02";
    m.Mesto = "Kolín";
    m.Stat = "Česká republika";
    m.ICO = "87654321";
    m.Osoba = "Petr Dvořák";
    m.Tel = "321 000 111";
    m.Email = "udrzba@example.cz";
    w->NastavProgramu.VychoziRevTechnik = "Ing. Petr Výchozí, RT, TIČR č. 9/2020";
}

// The program ready to print, with the user's and owner's details filled in unless a test brings
// its own.
struct Printout : PrintSetup
{
    explicit Printout(bool parties = true)
    {
        if (parties)
            fillParties(w);
    }
};

struct MarkRegister
{
    qint32 drill = 0; // class I, cord length not recorded: 0,45 Ω within, then 1,20 Ω out
    qint32 vacuum = 0; // class II, with a protective-conductor value recorded anyway or without
    qint32 heater = 0; // class I, 10 m cord: 0,35 Ω within its 0,40 Ω
    qint32 cable = 0; // class I, insulation resistance exactly at its limit of 1 MΩ
};

MarkRegister fillMarkRegister(AppFixture &app, bool vacuumConductor)
{
    MarkRegister r;
    r.drill = addAppliance(
        app,
        {{"Nazev", "Vrtačka"}, {"Budova", "Dílna"}, {"TridaOchrany", "I."}, {"SkupPouz", "B"}});
    addMeasurement(app,
                   {{"Datum", "2025-03-07"},
                    {"IzOdpor", 250},
                    {"OdporOchrVodice", 0.45},
                    {"CelkoveHodnoceni", 1}});
    addMeasurement(app,
                   {{"Datum", "2026-03-07"},
                    {"IzOdpor", 250},
                    {"OdporOchrVodice", 1.2},
                    {"CelkoveHodnoceni", 0}});
    r.vacuum = addAppliance(
        app,
        {{"Nazev", "Vysavač"}, {"Budova", "Dílna"}, {"TridaOchrany", "II."}, {"SkupPouz", "B"}});
    addMeasurement(app,
                   {{"Datum", "2026-02-14"},
                    {"IzOdpor", 300},
                    {"OdporOchrVodice", vacuumConductor ? QVariant(0.15) : QVariant()},
                    {"CelkoveHodnoceni", 1}});
    r.heater = addAppliance(app,
                            {{"Nazev", "Topidlo"},
                             {"Budova", "Kancelář"},
                             {"TridaOchrany", "I."},
                             {"DelkaSitPrivodu", 10.0},
                             {"SkupPouz", "B"}});
    addMeasurement(app,
                   {{"Datum", "2026-01-20"},
                    {"IzOdpor", 120},
                    {"OdporOchrVodice", 0.35},
                    {"DotykProud", 0.25},
                    {"CelkoveHodnoceni", 1}});
    r.cable = addAppliance(app,
                           {{"Nazev", "Prodlužovací kabel"},
                            {"Budova", "Kancelář"},
                            {"TridaOchrany", "I."},
                            {"SkupPouz", "B"}});
    addMeasurement(app, {{"Datum", "2026-01-21"}, {"IzOdpor", 1.0}, {"CelkoveHodnoceni", 1}});
    return r;
}

// Whether `value` stands in `text` with its mark "!", with or without a space before it
// (a shrunk cell may close it up); nullopt when the value is not there at all.
std::optional<bool> markedValue(const QString &text, const QString &value)
{
    const QString bare = QStringLiteral("(?<![\\d,])") + QRegularExpression::escape(value)
        + QStringLiteral("(?![\\d,])");
    if (!text.contains(QRegularExpression(bare)))
        return std::nullopt;
    return text.contains(QRegularExpression(bare + QStringLiteral(" ?!")));
}

// Appliances of several rated powers with one leakage value each: the limit of class I is 1 mA
// per kW over 3 500 W, at most 10 mA, and 3,5 mA up to 3 500 W; an appliance of no class
// has 3,5 mA whatever its power.
struct HeatingAppliance
{
    const char *name;
    int watts;
    const char *field;
    double milliamps;
    const char *protectionClass = "I."; // empty: none recorded
};
const HeatingAppliance HeatingAppliances[] = {
    {"Přímotop", 6000, "RozdilProud", 5.0},    {"Sušárna", 6000, "NahradUnikProud", 6.5},
    {"Kotel", 12000, "RozdilProud", 10.5},     {"Fén", 2000, "NahradUnikProud", 5.0},
    {"Bojler", 3550, "RozdilProud", 3.56},     {"Topidlo", 3500, "RozdilProud", 3.4},
    {"Ohřívač", 6000, "RozdilProud", 5.0, ""},
};

// A note of `n` sentences as technicians write them.
QString sentences(int n)
{
    return QStringLiteral("Kabel je u vidlice poškozený a izolace je na dvou místech natržená, "
                          "nutno vyměnit. ")
        .repeated(n)
        .trimmed();
}

// The lines of a page that carry text, without its footer.
QStringList bodyLines(const QString &page)
{
    static const QRegularExpression footer(QStringLiteral("\\d+ z \\d+\\s*$"));
    QStringList lines;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.contains(footer))
            lines << line;
    }
    return lines;
}

} // namespace

class TstPrintouts : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_folder = std::make_unique<printtest::PdfFolder>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { m_folder.reset(); }

    // A value outside its limit is printed bold with " !" and a class II/III protective-conductor
    // value with "*", with one legend for the marks that are there; a value within is plain, also
    // one at its limit exactly or within the longest cord's limit when the cord length is unknown.
    void valuesOutsideLimitsAreMarked_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("appliance"); // the card's; the list prints them all
        QTest::addColumn<bool>("vacuumConductor"); // the class II value recorded
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("Czech card, out of limit, cord length unknown")
            << "Czech"
            << "Akce_Tisk2"
            << "drill" << true
            << QStringList {"1,20 !", "0,45",
                            "Mimo mezní hodnotu (označeno „!“): odpor ochranného vodiče.",
                            "odpor PE ≤ 0,30–1,00 Ω (délka přívodu neuvedena)"}
            << QStringList {"0,45 !", "250 !", "přívod do 5 m", "nemá ochranný vodič"};
        QTest::newRow("Czech card, class II")
            << "Czech"
            << "Akce_Tisk2"
            << "vacuum" << true
            << QStringList {"0,15 *", "Spotřebič třídy ochrany II. nemá ochranný vodič",
                            "odpor PE se neměří"}
            << QStringList {"0,15 !", "Mimo mezní hodnotu"};
        QTest::newRow("Czech card, within limits")
            << "Czech"
            << "Akce_Tisk2"
            << "heater" << true << QStringList {"0,35", "0,250", "odpor PE ≤ 0,40 Ω (přívod 10 m)"}
            << QStringList {"0,35 !", "Mimo mezní hodnotu", "nemá ochranný vodič", "*"};
        QTest::newRow("Slovak card, out of limit")
            << "Slovak"
            << "Akce_Tisk2"
            << "drill" << true
            << QStringList {"1,20 !",
                            "Mimo medznej hodnoty (označené „!“): odpor ochranného vodiča.",
                            "(dĺžka prívodu neuvedená)"}
            << QStringList {"0,45 !", "prívod do 5 m"};
        // The list shows each appliance's latest record only, with one legend at its end.
        QTest::newRow("Czech list")
            << "Czech"
            << "Akce_Report3" << QString() << true
            << QStringList {"1,20 !", "0,15 *", "0,35",
                            "Mimo mezní hodnotu (označeno „!“): odpor ochranného vodiče.",
                            "Spotřebiče třídy ochrany II. a III. nemají ochranný vodič"}
            << QStringList {"0,45", "0,35 !", "0,15 !", "1 !", "izolační odpor"};
        QTest::newRow("Slovak list")
            << "Slovak"
            << "Akce_Report3" << QString() << true
            << QStringList {"1,20 !", "0,15 *",
                            "Mimo medznej hodnoty (označené „!“): odpor ochranného vodiča.",
                            "Spotrebiče triedy ochrany II. a III. nemajú ochranný vodič"}
            << QStringList {"0,35 !", "0,15 !", "1 !", "izolačný odpor"};
        // A class II appliance without a protective-conductor value has nothing to explain.
        QTest::newRow("Czech list, class II without a protective-conductor value")
            << "Czech"
            << "Akce_Report3" << QString() << false << QStringList {"1,20 !"}
            << QStringList {"*", "nemají ochranný vodič"};
        QTest::newRow("Slovak list, class II without a protective-conductor value")
            << "Slovak"
            << "Akce_Report3" << QString() << false << QStringList {"1,20 !"}
            << QStringList {"*", "nemajú ochranný vodič"};
    }
    void valuesOutsideLimitsAreMarked()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QString, appliance);
        QFETCH(bool, vacuumConductor);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, absent);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f(false);
        AppFixture &app = f.app;
        Thlavni *w = f.w;
        const MarkRegister r = fillMarkRegister(app, vacuumConductor);
        const qint32 id = appliance == QLatin1String("drill") ? r.drill
            : appliance == QLatin1String("vacuum")            ? r.vacuum
                                                              : r.heater;
        QVERIFY(w->MemSpotrebice->locate(QStringLiteral("Id"), id));
        print(app, qPrintable(action), language);
        const QString whole = pdfPageTexts(PdfName).join(QLatin1Char('\n'));
        for (const QString &t : texts)
            QVERIFY2(printedIn(whole, t), qPrintable(t + "\n" + whole));
        for (const QString &t : absent)
            QVERIFY2(!printedIn(whole, t), qPrintable(t + "\n" + whole));
        QVERIFY2(!whole.contains(QStringLiteral("‹")), qPrintable(whole));
        // Only values carry marks: a legend names them once.
        static const QRegularExpression marked(QStringLiteral("\\d ?!"));
        QCOMPARE(whole.count(marked), texts.contains("1,20 !") ? 1 : 0);

        // A marked value is bold, as on the protocol; the others are not.
        if (!missingTool({"pdftohtml"}).isEmpty())
            QSKIP("pdftohtml is not installed: the bold print was not looked at");
        const QString runs
            = QString::fromUtf8(runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", PdfName}).out);
        for (const QString &t : texts) {
            static const QRegularExpression value(QStringLiteral("^\\d+(,\\d+)?( [!*])?$"));
            if (!value.match(t).hasMatch())
                continue;
            const bool bold = t.endsWith(QLatin1Char('!'));
            const QString run = markedPattern(t);
            const QRegularExpression printed(
                QStringLiteral(">%1<").arg(bold ? "<b>" + run + "</b>" : run));
            QVERIFY2(runs.contains(printed), qPrintable(t + "\n" + runs));
        }
    }

    // A class I appliance over 3 500 W has its leakage judged against 1 mA per kW, at most
    // 10 mA; the card prints that limit, and the card and the list mark alike.
    void heatingAppliancesHaveTheirPowersLimit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("appliance"); // the card's; the list prints them all
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("limit"); // the card's legend

        for (const QString language : {"Czech", "Slovak"}) {
            const bool czech = language == QLatin1String("Czech");
            const QString power = czech ? "příkon" : "príkon";
            const QString current
                = czech ? "rozdíl. a náhr. unik. proud" : "rozdiel. a náhr. unik. prúd";
            const struct
            {
                const char *appliance;
                const char *value;
                bool marked;
                QString limit;
            } rows[] = {
                {"Přímotop", "5,000", false, "≤ 6,0 mA (" + power + " 6,0 kW)."},
                {"Sušárna", "6,500", true, "≤ 6,0 mA (" + power + " 6,0 kW)."},
                {"Kotel", "10,500", true, "≤ 10,0 mA (" + power + " 12,0 kW)."},
                {"Fén", "5,000", true, "≤ 3,5 mA."},
                {"Bojler", "3,560", true, "≤ 3,55 mA (" + power + " 3,55 kW)."},
                {"Topidlo", "3,400", false, "≤ 3,5 mA."},
                {"Ohřívač", "5,000", true, "≤ 3,5 mA."},
            };
            for (const auto &row : rows) {
                QTest::addRow("%s card, %s", qPrintable(language), row.appliance)
                    << language << "Akce_Tisk2" << row.appliance << row.value << row.marked
                    << current + " " + row.limit;
                QTest::addRow("%s list, %s", qPrintable(language), row.appliance)
                    << language << "Akce_Report3" << row.appliance << row.value << row.marked
                    << QString();
            }
        }
    }
    void heatingAppliancesHaveTheirPowersLimit()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QString, appliance);
        QFETCH(QString, value);
        QFETCH(bool, marked);
        QFETCH(QString, limit);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f(false);
        qint32 id = 0;
        for (const HeatingAppliance &a : HeatingAppliances) {
            const QVariant protectionClass
                = *a.protectionClass ? QVariant(QString::fromUtf8(a.protectionClass)) : QVariant();
            const qint32 added = addAppliance(f.app,
                                              {{"Nazev", a.name},
                                               {"TridaOchrany", protectionClass},
                                               {"JmenPrikon", a.watts},
                                               {"DelkaSitPrivodu", 2.0}});
            addMeasurement(f.app, {{"Datum", "2026-03-07"}, {a.field, a.milliamps}});
            if (appliance == QString::fromUtf8(a.name))
                id = added;
        }
        QVERIFY(f.w->MemSpotrebice->locate(QStringLiteral("Id"), id));
        print(f.app, qPrintable(action), language);
        const QStringList pages = pdfPageTexts(PdfName);
        const QString whole = pages.join(QLatin1Char('\n'));
        QVERIFY2(!whole.contains(QStringLiteral("‹")), qPrintable(whole));
        // The list's row of the appliance, or the card's whole text.
        QString where = whole;
        if (limit.isEmpty()) {
            const QStringList lines = whole.split(QLatin1Char('\n'));
            const auto row = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
                return line.contains(QStringLiteral(" ") + appliance + QStringLiteral(" "));
            });
            QVERIFY2(row != lines.cend(), qPrintable(whole));
            where = *row;
        }
        QCOMPARE(markedValue(where, value), std::optional<bool>(marked));
        if (limit.isEmpty())
            return;
        QVERIFY2(whole.simplified().contains(limit), qPrintable(limit + "\n" + whole));

        // The card's value is bold exactly when it is marked.
        if (!missingTool({"pdftohtml"}).isEmpty())
            QSKIP("pdftohtml is not installed: the bold print was not looked at");
        const QString runs
            = QString::fromUtf8(runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", PdfName}).out);
        const QString run = marked ? "<b>" + value + " ?!</b>" : value;
        QVERIFY2(runs.contains(QRegularExpression(">" + run + "<")),
                 qPrintable(value + "\n" + runs));
    }

    // "bez hodnocení" counts the appliances whose latest record has no verdict, not those an
    // older record judged nor those without any record, which have their own row; the signing
    // technician comes from the records, never from the program's default, and is said to have
    // done what the listed latest records are: revisions, checks or both.
    void shortListCountsWhatItsLabelsSay_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("summary"); // label, count
        QTest::addColumn<QString>("buildingTotal");
        QTest::addColumn<QStringList>("acts"); // of the drill's and the vacuum's latest records
        QTest::addColumn<QString>("signedBy");
        const QStringList czech = {"Počet spotřebičů celkem",
                                   "3",
                                   "z toho vyhovuje",
                                   "1",
                                   "z toho nevyhovuje (vyřadit z používání)",
                                   "0",
                                   "z toho bez hodnocení v posledním záznamu",
                                   "1",
                                   "z toho bez záznamu o revizi či kontrole",
                                   "1"};
        const QStringList slovak = {"Počet spotrebičov spolu",
                                    "3",
                                    "z toho vyhovuje",
                                    "1",
                                    "z toho bez hodnotenia v poslednom zázname",
                                    "1",
                                    "z toho bez záznamu o revízii či kontrole",
                                    "1"};
        const QString czechTotal = "bez hodnocení v posledním záznamu: 1, bez záznamu: 1";
        const QString slovakTotal = "bez hodnotenia v poslednom zázname: 1, bez záznamu: 1";
        const QStringList revisions = {"Revize", "Revize"};
        const QStringList checks = {"Zkouska", "Zkouska"};
        const QStringList both = {"Zkouska", "Revize"};
        QTest::newRow("Czech revisions")
            << "Czech" << czech << czechTotal << revisions << "Revizi provedl:";
        QTest::newRow("Czech checks")
            << "Czech" << czech << czechTotal << checks << "Kontrolu provedl:";
        QTest::newRow("Czech both")
            << "Czech" << czech << czechTotal << both << "Revizi a kontrolu provedl:";
        QTest::newRow("Slovak revisions")
            << "Slovak" << slovak << slovakTotal << revisions << "Revíziu vykonal:";
        QTest::newRow("Slovak checks")
            << "Slovak" << slovak << slovakTotal << checks << "Kontrolu vykonal:";
        QTest::newRow("Slovak both")
            << "Slovak" << slovak << slovakTotal << both << "Revíziu a kontrolu vykonal:";
    }
    void shortListCountsWhatItsLabelsSay()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, summary);
        QFETCH(QString, buildingTotal);
        QFETCH(QStringList, acts);
        QFETCH(QString, signedBy);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        // Judged once, then inspected again without a verdict or a technician written down; the
        // older record is a revision, whatever the latest is.
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"Budova", "Dílna"}, {"TridaOchrany", "I."}});
        addMeasurement(app,
                       {{"Datum", "2024-05-02"},
                        {"CelkoveHodnoceni", 1},
                        {"RevTechnik", "Josef Král, RT, TIČR č. 0877/2018"}});
        addMeasurement(app, {{"Datum", "2026-05-02"}, {"TypUkonu", acts[0]}});
        addAppliance(app, {{"Nazev", "Vysavač"}, {"Budova", "Dílna"}, {"TridaOchrany", "II."}});
        addMeasurement(app,
                       {{"Datum", "2026-02-14"},
                        {"TypUkonu", acts[1]},
                        {"CelkoveHodnoceni", 1},
                        {"RevTechnik", "Ing. Jan Dvořák, Ph.D., RT, TIČR č. 1234/2020"}});
        addAppliance(app, {{"Nazev", "Kabel"}, {"Budova", "Dílna"}});
        print(app, "Akce_Report3", language);

        const QString whole = pdfPageTexts(PdfName).join(QLatin1Char('\n'));
        for (int i = 0; i + 1 < summary.size(); i += 2) {
            const QRegularExpression row(QRegularExpression::escape(summary[i])
                                         + QStringLiteral("[ \\t]+(\\d+)"));
            const QRegularExpressionMatch m = row.match(whole);
            QVERIFY2(m.hasMatch(), qPrintable(summary[i] + "\n" + whole));
            QCOMPARE(m.captured(1), summary[i + 1]);
        }
        QVERIFY2(whole.contains(buildingTotal), qPrintable(whole));
        // Only the vacuum cleaner's latest record names a technician; the name keeps its title.
        const QString flowing = flowingText(PdfName);
        QVERIFY2(flowing.contains(signedBy + " Ing. Jan Dvořák, Ph.D."), qPrintable(flowing));
        for (const QString &t : QStringList {"Výchozí", "Josef Král", "TIČR", "RT,"})
            QVERIFY2(!flowing.contains(t), qPrintable(t + "\n" + flowing));
    }

    // On the card a record without a technician says so (also one of empty parts), a name with a
    // title after a comma is read from the end of "name, role, certificate", and a name with a
    // comma left after it is printed without it.
    void cardNamesTheRecordsTechnician()
    {
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"TridaOchrany", "I."}});
        addMeasurement(app, {{"Datum", "2025-05-02"}, {"CelkoveHodnoceni", 1}});
        addMeasurement(app,
                       {{"Datum", "2026-05-02"},
                        {"CelkoveHodnoceni", 1},
                        {"RevTechnik", "Ing. Jan Dvořák, Ph.D., RT, TIČR č. 1234/2020"}});
        addMeasurement(app,
                       {{"Datum", "2026-06-02"}, {"CelkoveHodnoceni", 1}, {"RevTechnik", ", , "}});
        addMeasurement(
            app, {{"Datum", "2026-07-02"}, {"CelkoveHodnoceni", 1}, {"RevTechnik", "Eva Malá,"}});
        print(app, "Akce_Tisk2", "Czech");
        const QString flowing = flowingText(PdfName);
        QVERIFY2(flowing.contains("Ing. Jan Dvořák, Ph.D."), qPrintable(flowing));
        QVERIFY2(flowing.contains("Eva Malá"), qPrintable(flowing));
        for (const QString &t : QStringList {"Výchozí", "TIČR", "RT,", "Malá,"})
            QVERIFY2(!flowing.contains(t), qPrintable(t + "\n" + flowing));
        // The first and the third record's technician cells hold the dash.
        const QString whole = pdfPageTexts(PdfName).join(QLatin1Char('\n'));
        for (const QString row : {"1\\s+2\\. 5\\. 2025", "3\\s+2\\. 6\\. 2026"}) {
            const QRegularExpression dash(QStringLiteral("^\\s*%1.*—\\s*$").arg(row),
                                          QRegularExpression::MultilineOption);
            QVERIFY2(whole.contains(dash), qPrintable(row + "\n" + whole));
        }
    }

    // The technician's certificate that carries its label is the certificate wherever its part
    // stands, so the card's record and the short list's signature hold the name alone, a title
    // after a comma included; the program's own "name, role, certificate" reads as before.
    void cardAndListNameTheTechnicianWithoutTheirCertificate_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("technician");
        QTest::addColumn<QString>("printed"); // in reading order, whitespace made single
        QTest::addColumn<QStringList>("absent");

        struct Form
        {
            const char *name;
            QString technician;
            QString signedAs;
            QStringList absent;
        };
        const QList<Form> forms = {
            {"certificate labelled before the role",
             "Ing. Jan Dvořák, Ph.D., osvědčení č. 5678, RT",
             "Ing. Jan Dvořák, Ph.D.",
             {"č. 5678", "RT,"}},
            {"name and a labelled certificate",
             "Jan Novák, osvědčení č. 5678",
             "Jan Novák",
             {"č. 5678"}},
            {"technician as the program writes it",
             "Josef Král, RT, TIČR č. 0877/2018",
             "Josef Král",
             {"TIČR", "RT,", "Král,"}},
        };
        for (const QString &language : {QStringLiteral("Czech"), QStringLiteral("Slovak")}) {
            const QString signedBy
                = language == QLatin1String("Czech") ? "Revizi provedl:" : "Revíziu vykonal:";
            for (const Form &form : forms) {
                QTest::addRow("%s card, %s", qPrintable(language), form.name)
                    << language << "Akce_Tisk2" << form.technician << form.signedAs << form.absent;
                QTest::addRow("%s short list, %s", qPrintable(language), form.name)
                    << language << "Akce_Report3" << form.technician
                    << signedBy + " " + form.signedAs << form.absent;
            }
        }
    }
    void cardAndListNameTheTechnicianWithoutTheirCertificate()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QString, technician);
        QFETCH(QString, printed);
        QFETCH(QStringList, absent);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"Budova", "Dílna"}, {"TridaOchrany", "I."}});
        addMeasurement(app,
                       {{"Datum", "2026-05-02"},
                        {"TypUkonu", "Revize"},
                        {"CelkoveHodnoceni", 1},
                        {"RevTechnik", technician}});
        print(app, qPrintable(action), language);
        const QString flowing = flowingText(PdfName);
        QVERIFY2(flowing.contains(printed), qPrintable(printed + "\n" + flowing));
        for (const QString &t : absent + QStringList {"Výchozí"})
            QVERIFY2(!flowing.contains(t), qPrintable(t + "\n" + flowing));
    }

    // comma in the footer and no block to sign.
    void emptyRegisterPrintsNothingToSign_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("Czech card") << "Czech"
                                    << "Akce_Tisk2"
                                    << "V registru nejsou žádné spotřebiče";
        QTest::newRow("Czech all cards") << "Czech"
                                         << "Akce_Report2"
                                         << "V registru nejsou žádné spotřebiče";
        QTest::newRow("Czech list") << "Czech"
                                    << "Akce_Report3"
                                    << "V registru nejsou žádné spotřebiče";
        QTest::newRow("Slovak list") << "Slovak"
                                     << "Akce_Report3"
                                     << "V registri nie sú žiadne spotrebiče";
        QTest::newRow("Slovak card") << "Slovak"
                                     << "Akce_Tisk2"
                                     << "V registri nie sú žiadne spotrebiče";
    }
    void emptyRegisterPrintsNothingToSign()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QString, message);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        Thlavni *w = f.w;
        w->Majitel.Nazev.clear();
        print(app, qPrintable(action), language);
        const QStringList pages = pdfPageTexts(PdfName);
        QCOMPARE(pages.size(), 1);
        const QString page = pages.first();
        QVERIFY2(page.contains(message), qPrintable(page));
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            QVERIFY2(!t.endsWith(QStringLiteral("–")) && !t.endsWith(QLatin1Char(','))
                         && !t.contains(QStringLiteral("– ("))
                         && !t.contains(QStringLiteral(", –")),
                     qPrintable(line));
        }
        for (const QString &t :
             QStringList {"evid. č.", "(bez názvu)", "Revizi provedl", "Revíziu vykonal", "podpis",
                          "Souhrn", "Súhrn", "Výchozí"})
            QVERIFY2(!page.contains(t), qPrintable(t + "\n" + page));
    }

    // Appliances none of which was inspected yet: the list counts them, but as a protocol without
    // any record, it has nothing for the technician to sign nor for the owner to take over.
    void listWithoutRecordsHasNothingToSign_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("withoutRecord"); // the summary's row, then its count
        QTest::newRow("Czech") << "Czech"
                               << "z toho bez záznamu o revizi či kontrole";
        QTest::newRow("Slovak") << "Slovak"
                                << "z toho bez záznamu o revízii či kontrole";
    }
    void listWithoutRecordsHasNothingToSign()
    {
        QFETCH(QString, language);
        QFETCH(QString, withoutRecord);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        addAppliance(f.app, {{"Nazev", "Vrtačka"}, {"Budova", "Dílna"}});
        addAppliance(f.app, {{"Nazev", "Vysavač"}, {"Budova", "Sklad"}});
        print(f.app, "Akce_Report3", language);
        const QString whole = pdfPageTexts(PdfName).join(QLatin1Char('\n'));
        QVERIFY2(whole.contains(QRegularExpression(QRegularExpression::escape(withoutRecord)
                                                   + QStringLiteral("[ \\t]+2"))),
                 qPrintable(whole));
        for (const QString &t : QStringList {"provedl", "vykonal", "převzal", "prevzal", "podpis",
                                             "Dne:", "Dňa:", "___"})
            QVERIFY2(!whole.contains(t), qPrintable(t + "\n" + whole));
    }

    // Addresses as letters write them: a comma before the country, and parts left empty leave
    // neither separators nor spaces nor an empty line; the next line of a party's box starts where
    // the address starts, right under it; a label such as "E-mail:" stays on the line of what it
    // labels.
    void partiesAreWrittenAsLettersWriteThem_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("party"); // whose details are thinned
        QTest::addColumn<QStringList>("cleared");
        QTest::addColumn<QVariantMap>("filled"); // the party's details set, by key
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("nextLine"); // first word of the line under the address
        QTest::newRow("Czech list, owner without IČO and person")
            << "Czech"
            << "Akce_Report3"
            << "owner" << QStringList {"ICO", "Osoba"} << QVariantMap()
            << "Průmyslová 1, 280 02 Kolín, Česká republika"
            << "Tel.:";
        QTest::newRow("Czech list, technician without IČO")
            << "Czech"
            << "Akce_Report3"
            << "user" << QStringList {"ICO"} << QVariantMap()
            << "Dlouhá 12, 282 01 Český Brod, Česká republika"
            << "Odpovědná";
        QTest::newRow("Slovak list, owner without street and IČO")
            << "Slovak"
            << "Akce_Report3"
            << "owner" << QStringList {"UliceCislo", "ICO"} << QVariantMap()
            << "280 02 Kolín, Česká republika"
            << "Zodpovedná";
        QTest::newRow("Czech card") << "Czech"
                                    << "Akce_Tisk2"
                                    << "owner" << QStringList {"ICO"} << QVariantMap()
                                    << "Průmyslová 1, 280 02 Kolín, Česká republika" << QString();
        QTest::newRow("Czech protocol, owner without IČO and person")
            << "Czech"
            << "Akce_Tisk1"
            << "owner" << QStringList {"ICO", "Osoba"} << QVariantMap()
            << "Průmyslová 1, 280 02 Kolín, Česká republika"
            << "Tel.:";
        QTest::newRow("Slovak protocol, technician without IČO and person")
            << "Slovak"
            << "Akce_Tisk1"
            << "user" << QStringList {"ICO", "Osoba"} << QVariantMap()
            << "Dlouhá 12, 282 01 Český Brod, Česká republika"
            << "Tel.:";
        QTest::newRow("Czech protocol, technician without address")
            << "Czech"
            << "Akce_Tisk1"
            << "user" << QStringList {"UliceCislo", "PSC", "Mesto", "Stat"} << QVariantMap()
            << "Elektro Novák s.r.o."
            << "IČO:";
        // A long name or telephone fills the line up to the e-mail address.
        const QVariantMap longPerson
            = {{"Osoba", "Ing. Petr Dvořák, vedoucí údržby a energetik závodu Kolín"}};
        const QVariantMap longTelephone = {{"Tel", "+420 321 000 111, +420 602 123 456"}};
        QTest::newRow("Czech list, owner's e-mail after a long name")
            << "Czech"
            << "Akce_Report3"
            << "owner" << QStringList {} << longPerson
            << "Průmyslová 1, 280 02 Kolín, Česká republika"
            << "IČO:";
        QTest::newRow("Slovak list, owner's e-mail after a long name")
            << "Slovak"
            << "Akce_Report3"
            << "owner" << QStringList {} << longPerson
            << "Průmyslová 1, 280 02 Kolín, Česká republika"
            << "IČO:";
        QTest::newRow("Czech protocol, owner's e-mail after a long telephone")
            << "Czech"
            << "Akce_Tisk1"
            << "owner" << QStringList {} << longTelephone
            << "Průmyslová 1, 280 02 Kolín, Česká republika"
            << "IČO:";
        QTest::newRow("Slovak protocol, technician's e-mail after a long telephone")
            << "Slovak"
            << "Akce_Tisk1"
            << "user" << QStringList {} << longTelephone
            << "Dlouhá 12, 282 01 Český Brod, Česká republika"
            << "IČO:";
    }
    void partiesAreWrittenAsLettersWriteThem()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QString, party);
        QFETCH(QStringList, cleared);
        QFETCH(QVariantMap, filled);
        QFETCH(QString, address);
        QFETCH(QString, nextLine);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        Thlavni *w = f.w;
        const bool owner = party == QLatin1String("owner");
        for (const QString &field : cleared)
            filled.insert(field, QString());
        for (auto it = filled.cbegin(); it != filled.cend(); ++it) {
            if (owner) {
                for (const OwnerMember &m : MajitelKeys)
                    if (it.key() == QLatin1String(m.key))
                        w->Majitel.*m.member = it.value().toString();
            } else {
                for (const TextMember &m : UzivatelKeys)
                    if (it.key() == QLatin1String(m.key))
                        w->Uzivatel.*m.member = it.value().toString();
            }
        }
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"Budova", "Dílna"}});
        print(app, qPrintable(action), language);

        const QString whole = pdfPageTexts(PdfName).join(QLatin1Char('\n'));
        QVERIFY2(whole.contains(address), qPrintable(address + "\n" + whole));
        // The parties' lines: those down to a little below the address.
        const QStringList lines = whole.split(QLatin1Char('\n'));
        qsizetype last = 0;
        while (last < lines.size() && !lines[last].contains(address))
            ++last;
        for (const QString &line : lines.mid(0, last + 4)) {
            static const QRegularExpression stray(QStringLiteral("(^|\\s),|,\\s*$"));
            QVERIFY2(!line.contains(stray), qPrintable(line));
        }
        if (nextLine.isEmpty())
            return;
        // The list has the owner's box on the left and the technician's from 152 mm (431 pt);
        // the protocol has the technician's on the left and the owner's from 109.5 mm (310 pt).
        const bool list = action == QLatin1String("Akce_Report3");
        const auto inBox = [&](const Word &word) {
            const bool left = word.x < (list ? 400 : 305);
            return owner == (list ? left : !left);
        };
        const QList<Word> all = words(PdfName);
        const QString firstWord = address.section(QLatin1Char(' '), 0, 0);
        const Word *start = nullptr;
        const Word *next = nullptr;
        for (const Word &word : all) {
            if (!start && inBox(word) && word.text == firstWord)
                start = &word;
            else if (start && !next && inBox(word) && word.text == nextLine && word.y > start->y)
                next = &word;
        }
        QVERIFY2(start && next, qPrintable(firstWord + " / " + nextLine));
        // The word under the address's first word starts at the same left edge, nothing empty
        // stands before it, and no empty line lies between them.
        QVERIFY2(qAbs(start->x - next->x) < 0.5,
                 qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                                .arg(firstWord)
                                .arg(start->x)
                                .arg(nextLine)
                                .arg(next->x)));
        QVERIFY2(next->y - start->y < 1.6 * start->height,
                 qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                                .arg(firstWord)
                                .arg(start->y)
                                .arg(nextLine)
                                .arg(next->y)));
        // The e-mail address is on the line of its label.
        const QString email = owner ? w->Majitel.Email : w->Uzivatel.Email;
        const Word *label = nullptr;
        const Word *value = nullptr;
        for (const Word &word : all) {
            if (!inBox(word))
                continue;
            if (!label && word.text.startsWith(QStringLiteral("E-mail:")))
                label = &word;
            if (!value && word.text.endsWith(email))
                value = &word;
        }
        QVERIFY2(label && value, qPrintable(email));
        QVERIFY2(
            qAbs(label->y - value->y) < 0.5 * label->height,
            qPrintable(
                QStringLiteral("E-mail: at %1, %2 at %3").arg(label->y).arg(email).arg(value->y)));
    }

    // On the card the records' table heading never ends a page without a record under it, and
    // a record's note goes to the next page with its record: under the column titles of every
    // page stands a record's row, never a note. Every record is printed once, in order.
    void cardRowsStayWithTheirHeadingAndNotes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("longest"); // letters of a record's note, from 40
        QTest::addColumn<int>("fromSentences"); // of the appliance's note
        QTest::addColumn<int>("toSentences");
        for (const QString &language : QStringList {"Czech", "Slovak"}) {
            QTest::addRow("%s, 120 records with notes", qPrintable(language))
                << language << 120 << 250 << 1 << 1;
            QTest::addRow("%s, notes of several lines", qPrintable(language))
                << language << 60 << 700 << 1 << 1;
            QTest::addRow("%s, heading at the foot of page 1", qPrintable(language))
                << language << 3 << 250 << 84 << 92;
        }
    }
    void cardRowsStayWithTheirHeadingAndNotes()
    {
        QFETCH(QString, language);
        QFETCH(int, records);
        QFETCH(int, longest);
        QFETCH(int, fromSentences);
        QFETCH(int, toSentences);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"TridaOchrany", "I."}});
        const QString words = sentences(10);
        quint32 seed = 7;
        auto noteOf = [&] {
            seed = seed * 1103515245u + 12345u;
            return words.left(40 + int((seed >> 8) % quint32(longest - 39))).trimmed();
        };
        for (int i = 0; i < records; ++i) {
            Fields fields {{"Datum", QDate(2000, 1, 5).addMonths(i).toString(Qt::ISODate)},
                           {"IzOdpor", 250},
                           {"CelkoveHodnoceni", 1},
                           {"PznKProhlidce", noteOf()}};
            if (i % 2)
                fields.append({"PznZkouskaChodu", noteOf()});
            addMeasurement(app, fields);
        }
        static const QRegularExpression record(
            QStringLiteral("^\\s*(\\d+)\\s+\\d{1,2}\\. \\d{1,2}\\. \\d{4}\\s"));
        for (int n = fromSentences; n <= toSentences; ++n) {
            dataset::MemTable *appliances = f.w->MemSpotrebice;
            appliances->edit();
            appliances->setValue(QStringLiteral("Poznamka"), sentences(n));
            f.w->ZapsatSpotrebic();
            print(app, "Akce_Tisk2", language);
            QList<int> numbers;
            const QStringList pages = pdfPageTexts(PdfName);
            for (qsizetype p = 0; p < pages.size(); ++p) {
                const QStringList lines = bodyLines(pages[p]);
                const qsizetype numbersBefore = numbers.size();
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    if (const QRegularExpressionMatch m = record.match(lines[i]); m.hasMatch())
                        numbers << m.captured(1).toInt();
                    // The column titles end with the units' line. Repeated at the top of a
                    // page, they may stand over the rest of a record's note that broke there.
                    if (!lines[i].trimmed().startsWith(QStringLiteral("MΩ")))
                        continue;
                    const bool repeated = p > 0 && numbers.size() == numbersBefore;
                    QVERIFY2(record.match(lines.value(i + 1)).hasMatch()
                                 || (repeated && i + 1 < lines.size()),
                             qPrintable(QStringLiteral("%1 sentences, page %2:\n%3")
                                            .arg(n)
                                            .arg(p + 1)
                                            .arg(pages[p])));
                }
            }
            QCOMPARE(numbers.size(), records);
            for (qsizetype i = 0; i < numbers.size(); ++i)
                QCOMPARE(numbers[i], int(i + 1));
        }
    }

    // On the protocol a numbered section heading never ends a page, nor does the result of the
    // inspection or of the run test without the start of its note, whatever the length of the
    // appliance's note or of the results' notes.
    void protocolHeadingsAndResultsStayWithWhatFollows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("note"); // the field whose length is swept
        QTest::addColumn<int>("fromSentences");
        QTest::addColumn<int>("toSentences");
        for (const QString &language : QStringList {"Czech", "Slovak"}) {
            QTest::addRow("%s, appliance's note", qPrintable(language))
                << language << "Poznamka" << 36 << 46;
            QTest::addRow("%s, results' notes", qPrintable(language))
                << language << "PznKProhlidce" << 28 << 38;
        }
    }
    void protocolHeadingsAndResultsStayWithWhatFollows()
    {
        QFETCH(QString, language);
        QFETCH(QString, note);
        QFETCH(int, fromSentences);
        QFETCH(int, toSentences);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"TridaOchrany", "I."}});
        addMeasurement(app,
                       {{"Datum", "2026-03-07"},
                        {"IzOdpor", 250},
                        {"Prohlidka", 0},
                        {"ZkouskaChodu", 0},
                        {"CelkoveHodnoceni", 0}});
        static const QRegularExpression heading(QStringLiteral("^\\s*[1-5]\\. \\w"));
        for (int n = fromSentences; n <= toSentences; ++n) {
            const bool results = note == QLatin1String("PznKProhlidce");
            dataset::MemTable *appliances = f.w->MemSpotrebice;
            appliances->edit();
            appliances->setValue(QStringLiteral("Poznamka"), results ? QString() : sentences(n));
            f.w->ZapsatSpotrebic();
            dataset::MemTable *records = f.w->MemMereni;
            records->edit();
            for (const QString &field : QStringList {"PznKProhlidce", "PznZkouskaChodu"})
                records->setValue(field, results ? sentences(n) : QStringLiteral("Kryt prasklý."));
            f.w->ZapsatMereni();
            print(app, "Akce_Tisk1", language);
            const QStringList pages = pdfPageTexts(PdfName);
            QVERIFY(!pages.isEmpty());
            for (qsizetype p = 0; p + 1 < pages.size(); ++p) {
                const QStringList lines = bodyLines(pages[p]);
                QVERIFY(!lines.isEmpty());
                const QString &last = lines.last();
                const QString why
                    = QStringLiteral("%1 sentences, page %2:\n%3").arg(n).arg(p + 1).arg(pages[p]);
                QVERIFY2(!heading.match(last).hasMatch(), qPrintable(why));
                QVERIFY2(!last.contains(QStringLiteral("nevyhovuje")), qPrintable(why));
            }
        }
    }

private:
    std::unique_ptr<printtest::PdfFolder> m_folder;
};

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TstPrintouts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_printouts.moc"
