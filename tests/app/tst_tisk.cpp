#include "apptestfixture.h"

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
    bool SpustitTisk(dataset::MemTable &first, dataset::MemTable *second,
                     const QString &templateFile, const TReportVariables &vars,
                     TReportRunMode runMode) override
    {
        jobs << QStringLiteral("%1 rows, %2, %3")
                    .arg(first.recordCount())
                    .arg(second ? "2" : "1", templateFile);
        lastVars.clear();
        for (int i = 0; i < vars.Count(); ++i)
            lastVars << vars.Keys(i) + "=" + vars.Data(i);
        mode = runMode;
        return true;
    }
    QStringList jobs;
    QStringList lastVars;
    TReportRunMode mode = rmPreview;
};

void addTemplates(const AppFixture &app)
{
    QDir(app.dir.path()).mkpath("Ses_Czech");
    for (const char *name :
         {"ProtokolORevizi01.fr3", "RevizniKarta01.fr3", "ZkracenyProtokol.fr3"}) {
        QFile f(app.path(QStringLiteral("Ses_Czech/") + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

} // namespace

class TstTisk : public QObject
{
    Q_OBJECT
private slots:
    void init() { SetReportRunner(&m_runner); }
    void cleanup()
    {
        SetReportRunner(nullptr);
        m_runner = RecordingRunner();
    }

    void jobsGoToTheirQueriesAndTemplates_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("job");
        QTest::newRow("protocol") << "Akce_Tisk1"
                                  << "1 rows, 1, ProtokolORevizi01.fr3";
        QTest::newRow("card") << "Akce_Tisk2"
                              << "1 rows, 2, RevizniKarta01.fr3";
        QTest::newRow("all protocols") << "Akce_Report1"
                                       << "2 rows, 1, ProtokolORevizi01.fr3";
        QTest::newRow("all cards") << "Akce_Report2"
                                   << "2 rows, 2, RevizniKarta01.fr3";
        QTest::newRow("short list") << "Akce_Report3"
                                    << "2 rows, 1, ZkracenyProtokol.fr3";
    }
    void jobsGoToTheirQueriesAndTemplates()
    {
        QFETCH(QString, action);
        QFETCH(QString, job);
        AppFixture app;
        addTemplates(app);
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("A");
        app.addAppliance("B");
        w->Uzivatel.Nazev = "Jan's Elektro";
        w->Majitel.Poznamka2 = "";
        w->Akce(action)->trigger();
        QCOMPARE(m_runner.jobs.size(), 1);
        const QString path = QDir::toNativeSeparators(app.dir.path() + "/Ses_Czech/");
        QCOMPARE(m_runner.jobs.first(),
                 job.replace(", P", ", " + path + "P")
                     .replace(", R", ", " + path + "R")
                     .replace(", Z", ", " + path + "Z"));
        QCOMPARE(m_runner.lastVars.size(), 27);
        QCOMPARE(m_runner.lastVars.first(), QString("Uziv_Nazev='Jan''s Elektro'"));
        QVERIFY(m_runner.lastVars.contains("Maj_Poznamka2=''"));
        QCOMPARE(m_runner.lastVars.at(23), QString("Nastav_Jazyk='Czech'"));
        QCOMPARE(m_runner.lastVars.last(), QString("Nastav_VychoziMerPristroj2=''"));
    }

    void missingTemplateRunsNothing()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        w->Akce("Akce_Report2")->trigger();
        QCOMPARE(app.dialogs.seen.last().title, QString("Protokol o revizi"));
        QCOMPARE(app.dialogs.seen.last().text, QString("Nebyl nalezen soubor předlohy tisku."));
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
        toggle->trigger();
        QCOMPARE(w->RezimTisku, rmDesigner);
        QCOMPARE(toggle->text(), QString("Obnovení výchozího režimu tisku"));
        QCOMPARE(app.dialogs.seen.last().title, QString("Proběhla změna režimu tisku"));
        QVERIFY(app.dialogs.seen.last().text.startsWith("Nyní jsou všechny tiskové úlohy "
                                                        "přesměrovány do Editoru předloh tisku."));
        // The buttons keep their own captions.
        QCOMPARE(w->findChild<QToolButton *>("Tl_Tisk1")->text(), QString("Protokol"));
        w->Akce("Akce_Report1")->trigger();
        QCOMPARE(m_runner.mode, rmDesigner);

        toggle->trigger();
        QCOMPARE(w->RezimTisku, rmPreview);
        QCOMPARE(toggle->text(), QString("Změnit režim tisku (umožní editaci)"));
        QVERIFY(app.dialogs.seen.last().text.endsWith("výchozí nastavení."));
    }

    void withoutTheReportModuleTheErrorIsShown()
    {
        SetReportRunner(nullptr);
        AppFixture app;
        addTemplates(app);
        Thlavni *w = app.start();
        w->show();
        w->OtevritDatabazi(app.newRegister());
        QVERIFY(QTest::qWaitForWindowExposed(w));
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
    Application app(argc, argv);
    TstTisk test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tisk.moc"
