/*
 * Runs print jobs for the record store. On construction the single TFR registers itself as the
 * global FR and as the report runner, and the destructor unregisters it only where it is still
 * registered. Start-up sets the engine's settings file and PDF producer and loads a Czech or
 * Slovak translation of the print windows. SpustitTisk binds up to two tables under fixed dataset
 * names, loads the template and copies in the variables. It then previews, prints, writes a PDF or
 * opens the designer, and reports layout problems once afterwards. The table bindings are dropped
 * on every way out.
 */
#include "fr_report.h"

#include "hlavni_f.h"

#include "report_designer/designerwindow.h"
#include "report_engine/enginesettings.h"
#include "report_engine/pdfoutput.h"
#include "report_engine/pdfstamp.h"
#include "report_engine/previewwindow.h"
#include "report_engine/printoutput.h"
#include "report_engine/report.h"
#include "report_engine/runprogress.h"
#include "report_engine/translations.h"
#include "utilities/messages.h"
#include "utilities/webbase.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

// Set by the constructor and cleared by the destructor.
TFR *FR = nullptr;

namespace {

// Templates refer to the first and second tables by these two names.
const QString DataSource1 = QStringLiteral("frxDBDataset1");
const QString DataSource2 = QStringLiteral("frxDBDataset2");

// The problems a job met while it was laid out, said once after the run.
void reportProblems(const report::Document &doc)
{
    // When there is nothing to report, no dialog opens.
    if (doc.errors.isEmpty() && doc.omitted.isEmpty())
        return;
    QStringList unique;
    // Omitted items come before errors, and repeats are dropped while keeping the first
    // occurrence. The details then list at most 20 entries.
    for (const QString &e : doc.omitted + doc.errors) {
        if (!unique.contains(e))
            unique.append(e);
    }
    const QString templateFaults
        = QStringLiteral("předloha tisku obsahuje chyby. Místa, kterých se týkají, jsou v sestavě "
                         "vyznačena.");
    // With errors only, the text says the report was made but the template has faults. With
    // omitted data, it says some data could not be printed, and adds "Také" plus the template
    // sentence when there are errors too.
    const QString text = doc.omitted.isEmpty()
        ? QStringLiteral("Sestava byla vytvořena, ale ") + templateFaults
        : QStringLiteral("Sestava byla vytvořena, ale některé údaje nebylo možné vytisknout "
                         "(jsou vyjmenovány v podrobnostech).")
            + (doc.errors.isEmpty() ? QString() : QStringLiteral(" Také ") + templateFaults);
    ShowInfoEx(QStringLiteral(" "), QStringLiteral("Tisk"), text,
               unique.mid(0, 20).join(QLatin1Char('\n')));
}

// The name the preview proposes for a PDF: the report's, and the appliance's for a job of one.
QString pdfName(const QString &reportName, const QString &appliance)
{
    // An appliance of "  X " gives "Report – X", and a blank appliance gives just the report name.
    if (appliance.trimmed().isEmpty())
        return reportName;
    return reportName + QStringLiteral(" – ") + appliance.trimmed();
}

} // namespace

TFR::TFR(QObject *parent) : QObject(parent), m_report(new report::Report)
{
    setObjectName(QStringLiteral("FR"));
    FR = this;
    SetReportRunner(this);
    DataModuleCreate();
}

TFR::~TFR()
{
    // Each registration is cleared only if it still points here, so a newer instance that took it
    // over keeps it.
    if (ReportRunner() == this)
        SetReportRunner(nullptr);
    if (FR == this)
        FR = nullptr;
    delete m_report;
}

void TFR::DataModuleCreate()
{
    AdresarProgramu = ProgramDirectory();
    report::setSettingsFile(EngineSettingsFile());
    report::setPdfProducer(WebBaseAddress());
    // Without the main window no print language is chosen, and the engine keeps its default texts.
    if (!hlavni)
        return;
    if (hlavni->NastavProgramu.Jazyk == QLatin1String("Czech"))
        NastavitJazykTisku(0);
    else if (hlavni->NastavProgramu.Jazyk == QLatin1String("Slovak"))
        NastavitJazykTisku(1);
}

QString TFR::EngineSettingsFile() const
{
    return AdresarProgramu + QStringLiteral("FRKonfig.ini");
}

void TFR::NastavitJazykTisku(qint32 Index)
{
    // Indexes other than 0 and 1 leave the translation unchanged.
    const char *language = Index == 0 ? "Czech" : Index == 1 ? "Slovak" : nullptr;
    if (!language)
        return;
    const QString file = AdresarProgramu + QStringLiteral("Lokalizace") + QDir::separator()
        + QLatin1String(language) + QStringLiteral(".xml");
    const QFileInfo info(file);
    // A missing file is skipped silently. A dangling symbolic link still counts, so the load is
    // tried and the warning below explains why it failed.
    if (!info.exists() && !info.isSymLink())
        return;
    // On failure the translation is cleared first, so no partial load stays in use.
    if (report::loadTranslations(file))
        return;
    // Said here, when the module starts: no dialog may open while a report is being made.
    report::clearTranslations();
    ShowWarning(QStringLiteral("Kontrola součástí programu"), QStringLiteral("Upozornění"),
                QStringLiteral("Soubor s texty oken tisku \"%1\" nelze použít: není obyčejným "
                               "souborem s překladem. Okna tisku a návrháře budou anglicky.")
                    .arg(QDir::toNativeSeparators(file)),
                QStringLiteral("Nedostatek napravíte správnou instalací produktu."));
}

bool TFR::SpustitTisk(dataset::MemTable &first, dataset::MemTable *second,
                      const QString &templateFile, const TReportVariables &vars,
                      TReportRunMode runMode)
{
    report::Report &r = *m_report;
    r.bindDataset(DataSource1, &first);
    r.bindDataset(DataSource2, second);
    // The tables live only as long as the call: none may stay bound after it.
    const auto unbind = qScopeGuard([&r] {
        r.bindDataset(DataSource1, nullptr);
        r.bindDataset(DataSource2, nullptr);
    });
    QString error;
    QString details;
    // A template that fails to load is reported here. The method returns true on every path, this
    // one included.
    if (!r.load(templateFile, &error, &details)) {
        ShowInfoEx(QStringLiteral(" "), QStringLiteral("Tisk"), error, details);
        return true;
    }
    r.clearVariables();
    // Variables are cleared first, so values from an earlier job cannot leak into this one.
    for (int i = 0; i < vars.Count(); ++i)
        r.setVariable(vars.Keys(i), vars.Data(i));

    switch (runMode) {
    case rmPreview: {
        std::unique_ptr<report::ReportBuilder> builder = r.prepare();
        const report::PreviewJob job {
            UlohaTisku.AdresarRegistru,
            pdfName(builder->document().title, UlohaTisku.NazevSpotrebice)};
        report::showPreview(*builder, QApplication::activeWindow(), job);
        reportProblems(builder->document());
        break;
    }
    case rmPrint: {
        std::unique_ptr<report::ReportBuilder> builder = r.prepare();
        // All pages are laid out before printing starts.
        builder->runToEnd();
        report::printDocument(builder->document(), QApplication::activeWindow());
        reportProblems(builder->document());
        break;
    }
    case rmPdfExport: {
        std::unique_ptr<report::ReportBuilder> builder
            = r.prepare(QGuiApplication::applicationDisplayName());
        const QString creator = QStringLiteral("Lumeta ") + WebBaseAddress();
        report::RunProgress progress(QStringLiteral("Tisk"), QApplication::activeWindow());
        // The progress dialog's advance result is passed back to writePdf on each step. A failure
        // that comes with no error text shows no dialog.
        if (report::writePdf(*builder, QStringLiteral("novy_soubor.pdf"), creator, &error, &details,
                             [&](int done, int total) { return progress.advance(done, total); }))
            reportProblems(builder->document());
        else if (!error.isEmpty())
            ShowInfoEx(QStringLiteral(" "), QStringLiteral("Tisk"), error, details);
        break;
    }
    case rmDesigner:
        // Modal: the job's tables stay bound until the designer is closed.
        report::runDesigner(r, QApplication::activeWindow());
        break;
    }
    return true;
}
