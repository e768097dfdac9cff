// The card and the short list as a technician reads them: values outside their limits marked and
// explained, what was not recorded said so, counts that mean what their labels say, and the
// parties' addresses written as Czech and Slovak letters write them. Each job runs through the
// real print command into a PDF, read back with the usual PDF tools.

#include "apptestfixture.h"
#include "printtestsupport.h"

#include "app/fr_report.h"
#include "utilities/application.h"
#include "utilities/clock.h"

#include <QAction>
#include <QRegularExpression>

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
};

QList<Word> words(const QString &pdf)
{
    const QByteArray out = runTool("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"}).out;
    static const QRegularExpression word(QStringLiteral(
        "xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<Word> result;
    for (auto it = word.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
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

// The program with the shipped templates and its report module, a new register open, and the
// user's and owner's details filled in unless a test brings its own.
struct Printout
{
    explicit Printout(bool parties = true) : w(startWithTemplates(app))
    {
        w->OtevritDatabazi(app.newRegister());
        if (parties)
            fillParties(w);
    }
    static Thlavni *startWithTemplates(AppFixture &app)
    {
        installResources(app, false);
        return app.start();
    }
    AppFixture app {false};
    Thlavni *w;
    TFR module;
};

struct MarkRegister
{
    qint32 drill = 0; // class I, cord length not recorded: 0,12 Ω within, then 1,20 Ω out
    qint32 vacuum = 0; // class II with a protective-conductor value recorded anyway
    qint32 heater = 0; // class I, 10 m cord: 0,35 Ω within its 0,40 Ω
};

MarkRegister fillMarkRegister(AppFixture &app)
{
    MarkRegister r;
    r.drill = addAppliance(
        app,
        {{"Nazev", "Vrtačka"}, {"Budova", "Dílna"}, {"TridaOchrany", "I."}, {"SkupPouz", "B"}});
    addMeasurement(app,
                   {{"Datum", "2025-03-07"},
                    {"IzOdpor", 250},
                    {"OdporOchrVodice", 0.12},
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
                    {"OdporOchrVodice", 0.15},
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
    return r;
}

} // namespace

class TstPrintouts : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_saved = QDir::currentPath();
        m_current = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(m_current->path()));
    }
    void cleanup()
    {
        QDir::setCurrent(m_saved);
        m_current.reset();
    }

    // A value outside its limit is printed bold with " !" and a class II/III protective-conductor
    // value with "*", with one legend for the marks that are there; a value within is plain.
    void valuesOutsideLimitsAreMarked_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("appliance"); // the card's; the list prints them all
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("Czech card, out of limit, cord length unknown")
            << "Czech"
            << "Akce_Tisk2"
            << "drill"
            << QStringList {"1,20 !", "0,12",
                            "Mimo mezní hodnotu (označeno „!“): odpor ochranného vodiče.",
                            "odpor PE ≤ 0,30–1,00 Ω (délka přívodu neuvedena)"}
            << QStringList {"0,12 !", "250 !", "přívod do 5 m", "nemá ochranný vodič"};
        QTest::newRow("Czech card, class II")
            << "Czech"
            << "Akce_Tisk2"
            << "vacuum"
            << QStringList {"0,15 *", "Spotřebič třídy ochrany II. nemá ochranný vodič",
                            "odpor PE se neměří"}
            << QStringList {"0,15 !", "Mimo mezní hodnotu"};
        QTest::newRow("Czech card, within limits")
            << "Czech"
            << "Akce_Tisk2"
            << "heater" << QStringList {"0,35", "0,250", "odpor PE ≤ 0,40 Ω (přívod 10 m)"}
            << QStringList {"0,35 !", "Mimo mezní hodnotu", "nemá ochranný vodič", "*"};
        QTest::newRow("Slovak card, out of limit")
            << "Slovak"
            << "Akce_Tisk2"
            << "drill"
            << QStringList {"1,20 !",
                            "Mimo medznej hodnoty (označené „!“): odpor ochranného vodiča.",
                            "(dĺžka prívodu neuvedená)"}
            << QStringList {"0,12 !", "prívod do 5 m"};
        // The list shows each appliance's latest record only, with one legend at its end.
        QTest::newRow("Czech list")
            << "Czech"
            << "Akce_Report3" << QString()
            << QStringList {"1,20 !", "0,15 *", "0,35",
                            "Mimo mezní hodnotu (označeno „!“): odpor ochranného vodiče.",
                            "Spotřebiče třídy ochrany II. a III. nemají ochranný vodič"}
            << QStringList {"0,12", "0,35 !", "0,15 !"};
        QTest::newRow("Slovak list")
            << "Slovak"
            << "Akce_Report3" << QString()
            << QStringList {"1,20 !", "0,15 *",
                            "Mimo medznej hodnoty (označené „!“): odpor ochranného vodiča.",
                            "Spotrebiče triedy ochrany II. a III. nemajú ochranný vodič"}
            << QStringList {"0,35 !", "0,15 !"};
    }
    void valuesOutsideLimitsAreMarked()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QString, appliance);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, absent);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f(false);
        AppFixture &app = f.app;
        Thlavni *w = f.w;
        const MarkRegister r = fillMarkRegister(app);
        const qint32 id = appliance == QLatin1String("drill") ? r.drill
            : appliance == QLatin1String("vacuum")            ? r.vacuum
                                                              : r.heater;
        QVERIFY(w->MemSpotrebice->locate(QStringLiteral("Id"), id));
        print(app, qPrintable(action), language);
        const QString whole = pdfPageTexts(PdfName).join(QLatin1Char('\n'));
        for (const QString &t : texts)
            QVERIFY2(whole.contains(t), qPrintable(t + "\n" + whole));
        for (const QString &t : absent)
            QVERIFY2(!whole.contains(t), qPrintable(t + "\n" + whole));
        QVERIFY2(!whole.contains(QStringLiteral("‹")), qPrintable(whole));
        // Only values carry marks: a legend names them once.
        static const QRegularExpression marked(QStringLiteral("\\d !"));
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
            QVERIFY2(runs.contains(QStringLiteral(">%1<").arg(bold ? "<b>" + t + "</b>" : t)),
                     qPrintable(t + "\n" + runs));
        }
    }

    // "bez hodnocení" counts the appliances whose latest record has no verdict, not those an
    // older record judged nor those without any record, which have their own row; the signing
    // technician comes from the records, never from the program's default.
    void shortListCountsWhatItsLabelsSay_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("summary"); // label, count
        QTest::addColumn<QString>("buildingTotal");
        QTest::addColumn<QString>("signedBy");
        QTest::newRow("Czech") << "Czech"
                               << QStringList {"Počet spotřebičů celkem",
                                               "3",
                                               "z toho vyhovuje",
                                               "1",
                                               "z toho nevyhovuje (vyřadit z používání)",
                                               "0",
                                               "z toho bez hodnocení v posledním záznamu",
                                               "1",
                                               "z toho bez záznamu o revizi či kontrole",
                                               "1"}
                               << "bez hodnocení v posledním záznamu: 1, bez záznamu: 1"
                               << "Revizi provedl:";
        QTest::newRow("Slovak") << "Slovak"
                                << QStringList {"Počet spotrebičov spolu",
                                                "3",
                                                "z toho vyhovuje",
                                                "1",
                                                "z toho bez hodnotenia v poslednom zázname",
                                                "1",
                                                "z toho bez záznamu o revízii či kontrole",
                                                "1"}
                                << "bez hodnotenia v poslednom zázname: 1, bez záznamu: 1"
                                << "Revíziu vykonal:";
    }
    void shortListCountsWhatItsLabelsSay()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, summary);
        QFETCH(QString, buildingTotal);
        QFETCH(QString, signedBy);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        // Judged once, then inspected again without a verdict or a technician written down.
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"Budova", "Dílna"}, {"TridaOchrany", "I."}});
        addMeasurement(app,
                       {{"Datum", "2024-05-02"},
                        {"CelkoveHodnoceni", 1},
                        {"RevTechnik", "Josef Král, RT, TIČR č. 0877/2018"}});
        addMeasurement(app, {{"Datum", "2026-05-02"}});
        addAppliance(app, {{"Nazev", "Vysavač"}, {"Budova", "Dílna"}, {"TridaOchrany", "II."}});
        addMeasurement(app,
                       {{"Datum", "2026-02-14"},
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

    // On the card a record without a technician says so, and a name with a title after a comma
    // is read from the end of "name, role, certificate".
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
        print(app, "Akce_Tisk2", "Czech");
        const QString flowing = flowingText(PdfName);
        QVERIFY2(flowing.contains("Ing. Jan Dvořák, Ph.D."), qPrintable(flowing));
        for (const QString &t : QStringList {"Výchozí", "TIČR", "RT,"})
            QVERIFY2(!flowing.contains(t), qPrintable(t + "\n" + flowing));
        // The first record's technician cell holds the dash.
        static const QRegularExpression firstRow(QStringLiteral("^\\s*1\\s+2\\. 5\\. 2025.*—\\s*$"),
                                                 QRegularExpression::MultilineOption);
        const QString whole = pdfPageTexts(PdfName).join(QLatin1Char('\n'));
        QVERIFY2(whole.contains(firstRow), qPrintable(whole));
    }

    // An empty register: the card and the list say there is nothing, with no dangling dash or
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

    // Addresses as letters write them: a comma before the country, and parts left empty leave
    // neither separators nor spaces; the next line of a party's box starts where the address
    // starts.
    void partiesAreWrittenAsLettersWriteThem_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("party"); // whose details are thinned
        QTest::addColumn<QStringList>("cleared");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("nextLine"); // first word of the line under the address
        QTest::newRow("Czech list, owner without IČO and person")
            << "Czech"
            << "Akce_Report3"
            << "owner" << QStringList {"ICO", "Osoba"}
            << "Průmyslová 1, 280 02 Kolín, Česká republika"
            << "Tel.:";
        QTest::newRow("Czech list, technician without IČO")
            << "Czech"
            << "Akce_Report3"
            << "user" << QStringList {"ICO"} << "Dlouhá 12, 282 01 Český Brod, Česká republika"
            << "Odpovědná";
        QTest::newRow("Slovak list, owner without street and IČO")
            << "Slovak"
            << "Akce_Report3"
            << "owner" << QStringList {"UliceCislo", "ICO"} << "280 02 Kolín, Česká republika"
            << "Zodpovedná";
        QTest::newRow("Czech card") << "Czech"
                                    << "Akce_Tisk2"
                                    << "owner" << QStringList {"ICO"}
                                    << "Průmyslová 1, 280 02 Kolín, Česká republika" << QString();
    }
    void partiesAreWrittenAsLettersWriteThem()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(QString, party);
        QFETCH(QStringList, cleared);
        QFETCH(QString, address);
        QFETCH(QString, nextLine);
        if (!missingTool({"pdftotext"}).isEmpty())
            QSKIP("pdftotext is not installed");
        Printout f;
        AppFixture &app = f.app;
        Thlavni *w = f.w;
        for (const QString &field : cleared) {
            if (party == QLatin1String("owner")) {
                for (const OwnerMember &m : MajitelKeys)
                    if (field == QLatin1String(m.key))
                        (w->Majitel.*m.member).clear();
            } else {
                for (const TextMember &m : UzivatelKeys)
                    if (field == QLatin1String(m.key))
                        (w->Uzivatel.*m.member).clear();
            }
        }
        addAppliance(app, {{"Nazev", "Vrtačka"}, {"Budova", "Dílna"}});
        print(app, qPrintable(action), language);

        const QString whole = pdfPageTexts(PdfName).join(QLatin1Char('\n'));
        QVERIFY2(whole.contains(address), qPrintable(address + "\n" + whole));
        for (const QString &line : whole.split(QLatin1Char('\n'))) {
            static const QRegularExpression stray(QStringLiteral("(^|\\s),|,\\s*$"));
            QVERIFY2(!line.contains(stray), qPrintable(line));
        }
        if (nextLine.isEmpty())
            return;
        // The word under the address's first word starts at the same left edge: nothing empty
        // stands before it.
        const QList<Word> all = words(PdfName);
        const QString firstWord = address.section(QLatin1Char(' '), 0, 0);
        // The owner's box is the left one, the technician's starts at 152 mm (431 pt).
        const bool owner = party == QLatin1String("owner");
        const Word *start = nullptr;
        const Word *next = nullptr;
        for (const Word &word : all) {
            const bool inBox = owner == (word.x < 400);
            if (!start && inBox && word.text == firstWord)
                start = &word;
            else if (start && !next && inBox && word.text == nextLine && word.y > start->y)
                next = &word;
        }
        QVERIFY2(start && next, qPrintable(firstWord + " / " + nextLine));
        QVERIFY2(qAbs(start->x - next->x) < 0.5,
                 qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                                .arg(firstWord)
                                .arg(start->x)
                                .arg(nextLine)
                                .arg(next->x)));
    }

private:
    QString m_saved;
    std::unique_ptr<QTemporaryDir> m_current;
};

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TstPrintouts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_printouts.moc"
