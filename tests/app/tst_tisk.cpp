/*
 * Checks the main window's print commands against RecordingRunner, which is installed as the
 * report runner and records each job instead of printing it: the listed appliance names, whether a
 * second dataset was passed, the template path, the variables and the run mode. Each test builds
 * an AppFixture, writes the template files it needs, starts the window, opens a new register,
 * triggers an action and compares what the runner recorded or which dialog appeared. init installs
 * the one m_runner before every test method, and cleanup removes it and resets it to a fresh
 * object, so jobs and variables never carry over from one test to the next.
 */
#include "apptestfixture.h"

#include "app/imagelist.h"

#include "record_store/report_runner.h"
#include "utilities/application.h"

#include <QAction>
#include <QDir>
#include <QToolButton>

namespace {

// Stands in for the report module.
class RecordingRunner : public TReportRunner
{
public:
    // Records one job as "names, dataset count, template"; for rows B, C, D with a second dataset
    // and the card template it records "B C D, 2, <template path>". It returns true for every job.
    bool SpustitTisk(dataset::MemTable &first, dataset::MemTable *second,
                     const QString &templateFile, const TReportVariables &vars,
                     TReportRunMode runMode) override
    {
        // The names of the first dataset's rows tell which appliances the job printed.
        QStringList names;
        // Every row of the first dataset is read, so a job given only the current appliance
        // records one name and a job given the whole list records them all in list order.
        for (int row = 0; row < first.recordCount(); ++row)
            names << first.textAt(row, first.fieldIndexChecked(QStringLiteral("Nazev")));
        jobs << QStringLiteral("%1, %2, %3")
                    .arg(names.join(QLatin1Char(' ')), second ? "2" : "1", templateFile);
        // Cleared for each job, so after several jobs lastVars holds only the last job's
        // variables.
        lastVars.clear();
        for (int i = 0; i < vars.Count(); ++i)
            lastVars << vars.Keys(i) + "=" + vars.Data(i);
        mode = runMode;
        return true;
    }
    QStringList jobs;
    QStringList lastVars;
    // Starts at preview, so runModeSwitch can only see rmDesigner here if the job itself carried
    // it.
    TReportRunMode mode = rmPreview;
};

// Creates the three templates as empty files in a folder under the fixture's directory; the jobs
// in these tests run with them empty, so being present is what counts.
void addTemplates(const AppFixture &app, const QString &folder = QStringLiteral("Ses_Czech"))
{
    QDir(app.dir.path()).mkpath(folder);
    for (const char *name :
         {"ProtokolORevizi01.fr3", "RevizniKarta01.fr3", "ZkracenyProtokol.fr3"}) {
        QFile f(app.path(folder + QLatin1Char('/') + name));
        // On failure QVERIFY returns from this helper, not from the calling test, which then goes
        // on with fewer templates.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

// Every variable source gets a value of its own, so a value read from the wrong field shows.
void fillProfile(Thlavni *w)
{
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
    m.Nazev = "Firma";
    m.UliceCislo = "Krátká 2";
    m.Mesto = "Olomouc";
    m.PSC = "779 00";
    m.Stat = "SK";
    m.ICO = "456";
    m.Osoba = "Eva";
    m.Tel = "555 222";
    m.Email = "eva@example.cz";
    m.Poznamka1 = "p1";
    // Empty on purpose, to check that an empty value still comes out as a pair of quotes.
    m.Poznamka2 = "";
    w->NastavProgramu.VychoziRevTechnik = "Technik";
    w->NastavProgramu.VychoziMerPristroj1 = "Přístroj 1";
    w->NastavProgramu.VychoziMerPristroj2 = "";
}

// The exact list a job hands to the runner after fillProfile: each value sits in single quotes and
// a quote inside a value is doubled, as in the first entry. fillProfile does not set Nastav_Jazyk,
// so it shows the language the window starts with.
const QStringList expectedVariables = {
    "Uziv_Nazev='Jan''s Elektro'",
    "Uziv_UliceCislo='Dlouhá 1'",
    "Uziv_Mesto='Brno'",
    "Uziv_PSC='602 00'",
    "Uziv_Stat='CZ'",
    "Uziv_ICO='123'",
    "Uziv_Osoba='Jan Novák'",
    "Uziv_Tel='555 111'",
    "Uziv_Email='jan@example.cz'",
    "Uziv_WWW='www.example.cz'",
    "Uziv_Rezerva1='r1'",
    "Uziv_Rezerva2='r2'",
    "Maj_Nazev='Firma'",
    "Maj_UliceCislo='Krátká 2'",
    "Maj_Mesto='Olomouc'",
    "Maj_PSC='779 00'",
    "Maj_Stat='SK'",
    "Maj_ICO='456'",
    "Maj_Osoba='Eva'",
    "Maj_Tel='555 222'",
    "Maj_Email='eva@example.cz'",
    "Maj_Poznamka1='p1'",
    "Maj_Poznamka2=''",
    "Nastav_Jazyk='Czech'",
    "Nastav_VychoziRevTechnik='Technik'",
    "Nastav_VychoziMerPristroj1='Přístroj 1'",
    "Nastav_VychoziMerPristroj2=''",
};

// Compares what the icons draw: each call of the image list makes a new icon object.
bool samePicture(const QIcon &icon, int index)
{
    // Both sides are rendered at 16 by 16 and compared pixel by pixel.
    return icon.pixmap(16, 16).toImage() == ImageListIcon(index).pixmap(16, 16).toImage();
}

} // namespace

class TstTisk : public QObject
{
    Q_OBJECT
private slots:
    // Installs the runner before every test method; withoutTheReportModuleTheErrorIsShown undoes
    // this for its own run.
    void init() { SetReportRunner(&m_runner); }
    void cleanup()
    {
        SetReportRunner(nullptr);
        // Assigning a fresh object empties jobs and lastVars and sets mode back to rmPreview for
        // the next test.
        m_runner = RecordingRunner();
    }

    // Each row pairs an action with the job it should record, without the template folder: the
    // Tisk actions print only the current appliance C, and the Report actions print the whole list
    // B C D. A count of 2 means a second dataset was passed.
    void jobsGoToTheirQueriesAndTemplates_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("job");
        QTest::newRow("protocol") << "Akce_Tisk1"
                                  << "C, 1, ProtokolORevizi01.fr3";
        QTest::newRow("card") << "Akce_Tisk2"
                              << "C, 2, RevizniKarta01.fr3";
        QTest::newRow("all protocols") << "Akce_Report1"
                                       << "B C D, 1, ProtokolORevizi01.fr3";
        QTest::newRow("all cards") << "Akce_Report2"
                                   << "B C D, 2, RevizniKarta01.fr3";
        QTest::newRow("short list") << "Akce_Report3"
                                    << "B C D, 1, ZkracenyProtokol.fr3";
    }
    void jobsGoToTheirQueriesAndTemplates()
    {
        QFETCH(QString, action);
        QFETCH(QString, job);
        AppFixture app;
        addTemplates(app);
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        const qint32 a = app.addAppliance("A");
        app.addAppliance("B");
        app.addAppliance("C");
        app.addAppliance("D");
        // Without A the grid's rows are B, C, D with the Ids 2, 3, 4; the cursor stands on C,
        // whose Id is neither its row number nor the first row's Id.
        QVERIFY(w->DBModel->DeleteRecord("spotrebice", a));
        // The in-memory list still holds A after the register delete, so its first row is removed
        // as well to make the grid match the register.
        w->MemSpotrebice->first();
        w->MemSpotrebice->remove();
        // Record numbers start at 1 here: with rows B, C, D, record 2 is C, which the next two
        // checks confirm.
        w->MemSpotrebice->setRecNo(2);
        QCOMPARE(w->MemSpotrebice->asString("Nazev"), QString("C"));
        QCOMPARE(w->MemSpotrebice->asInteger("Id"), 3);
        fillProfile(w);

        w->Akce(action)->trigger();
        QCOMPARE(m_runner.jobs.size(), 1);
        // Native separators, because the recorded template path uses them.
        const QString path = QDir::toNativeSeparators(app.dir.path() + "/Ses_Czech/");
        // Each replace puts the folder before a template name, turning ", 1,
        // ProtokolORevizi01.fr3" into ", 1, <dir>/Ses_Czech/ProtokolORevizi01.fr3"; the one-letter
        // appliance names never begin with P, R or Z, so only the template is changed.
        QCOMPARE(m_runner.jobs.first(),
                 job.replace(", P", ", " + path + "P")
                     .replace(", R", ", " + path + "R")
                     .replace(", Z", ", " + path + "Z"));
        QCOMPARE(m_runner.lastVars, expectedVariables);
    }

    void templateFolderFollowsTheLanguage()
    {
        AppFixture app;
        // Only the Slovak folder exists, so a job that still looked in the Czech folder would find
        // no template.
        addTemplates(app, "Ses_Slovak");
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("A");
        // Read at every job, not only at start-up.
        w->NastavProgramu.Jazyk = "Slovak";
        w->Akce("Akce_Tisk1")->trigger();
        QCOMPARE(m_runner.jobs,
                 QStringList(QStringLiteral("A, 1, ")
                             + QDir::toNativeSeparators(app.dir.path()
                                                        + "/Ses_Slovak/ProtokolORevizi01.fr3")));
        // The language also reaches the job's variables.
        QVERIFY(m_runner.lastVars.contains("Nastav_Jazyk='Slovak'"));
    }

    // No templates are written in this test.
    void missingTemplateRunsNothing()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        w->Akce("Akce_Report2")->trigger();
        QCOMPARE(app.dialogs.seen.last().title, QString("Protokol o revizi"));
        QCOMPARE(app.dialogs.seen.last().text, QString("Nebyl nalezen soubor předlohy tisku."));
        // The runner received nothing, so the template check comes before the job is handed over.
        QVERIFY(m_runner.jobs.isEmpty());

        w->Akce_Tisk1Execute(); // not from a print action: no job number
        QCOMPARE(app.dialogs.seen.last().title, QString("Tisk"));
        QCOMPARE(app.dialogs.seen.last().text, QString("Tisková úloha je chybně definovaná."));
    }

    void runModeSwitch()
    {
        AppFixture app;
        addTemplates(app);
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        QAction *toggle = w->Akce("Akce_ReportRunMode");
        // The print jobs and their buttons show one picture, the toggle the other one.
        QVERIFY(!samePicture(ImageListIcon(15), 16));
        // True when all five job actions and both toolbar buttons show the picture with index
        // jobs, and the toggle shows toggleImage.
        const auto pictures = [w, toggle](int jobs, int toggleImage) {
            for (const char *name :
                 {"Akce_Tisk1", "Akce_Tisk2", "Akce_Report1", "Akce_Report2", "Akce_Report3"}) {
                if (!samePicture(w->Akce(name)->icon(), jobs))
                    return false;
            }
            for (const char *name : {"Tl_Tisk1", "Tl_Tisk2"}) {
                if (!samePicture(w->findChild<QToolButton *>(name)->icon(), jobs))
                    return false;
            }
            return samePicture(toggle->icon(), toggleImage);
        };
        // In the default preview mode the jobs show picture 15 and the toggle shows 16.
        QVERIFY(pictures(15, 16));

        toggle->trigger();
        QCOMPARE(w->RezimTisku, rmDesigner);
        QCOMPARE(toggle->text(), QString("Obnovení výchozího režimu tisku"));
        // Switching to the designer swaps the two pictures.
        QVERIFY(pictures(16, 15));
        QCOMPARE(app.dialogs.seen.last().title, QString("Proběhla změna režimu tisku"));
        QVERIFY(app.dialogs.seen.last().text.startsWith("Nyní jsou všechny tiskové úlohy "
                                                        "přesměrovány do Editoru předloh tisku."));
        // The buttons keep their own captions.
        QCOMPARE(w->findChild<QToolButton *>("Tl_Tisk1")->text(), QString("Protokol"));
        w->Akce("Akce_Report1")->trigger();
        // The window's mode is passed on with each job.
        QCOMPARE(m_runner.mode, rmDesigner);

        // A second trigger returns to preview and restores the caption and the pictures.
        toggle->trigger();
        QCOMPARE(w->RezimTisku, rmPreview);
        QCOMPARE(toggle->text(), QString("Změnit režim tisku (umožní editaci)"));
        QVERIFY(pictures(15, 16));
        QVERIFY(app.dialogs.seen.last().text.endsWith("výchozí nastavení."));
    }

    void withoutTheReportModuleTheErrorIsShown()
    {
        // Removes the runner that init installed, so the window has no report module in this test.
        SetReportRunner(nullptr);
        AppFixture app;
        addTemplates(app);
        Thlavni *w = app.start();
        // The window is shown and exposed so that the key click below reaches it as a shortcut.
        w->show();
        w->OtevritDatabazi(app.newRegister());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Gives the action a shortcut, so that it is reached through the keyboard rather than by
        // trigger.
        w->Akce("Akce_Report3")->setShortcut(QKeySequence("Ctrl+F12"));
        QTest::keyClick(w, Qt::Key_F12, Qt::ControlModifier);
        const DialogRequest *error = app.dialogs.find(DialogRequest::Kind::Error);
        QVERIFY(error);
        QCOMPARE(error->text, QString("Tiskový modul programu není k dispozici."));
    }

private:
    RecordingRunner m_runner;
};

int main(int argc, char *argv[])
{
    // The Application object must exist before the tests create any widget.
    Application app(argc, argv);
    TstTisk test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tisk.moc"
