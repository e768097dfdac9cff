/*
 * Builds and starts the print jobs, and switches the run mode between preview and the template
 * designer. Akce_Tisk1Execute reads the job number from the triggering action's Tag. That number
 * picks a template file in the language folder and the DBModel print call. PromenneTisku supplies
 * the user, owner and program-setting values as report variables. RezimTisku, toggled by
 * Akce_ReportRunModeExecute, is read once at the start of each job and passed on as the mode. FR's
 * UlohaTisku is filled for the length of the job and reset by a scope guard.
 */
#include "hlavni_f.h"

#include "fr_report.h"
#include "imagelist.h"

#include "dataset/memtable.h"
#include "utilities/messages.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

// The main window's side of printing: the print jobs and the run-mode switch. The report module
// itself is reached through the record store's report queries.

namespace {

// A value as a string literal of the report engine: in single quotes, inner ones doubled.
QString literal(QString text)
{
    // The parameter is a copy, so replacing quotes does not touch the caller's string; O'Brien
    // becomes 'O''Brien'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

// The print actions whose icons follow the run mode.
const char *const printActions[]
    = {"Akce_Tisk1", "Akce_Tisk2", "Akce_Report1", "Akce_Report2", "Akce_Report3"};

} // namespace

TReportVariables Thlavni::PromenneTisku() const
{
    TReportVariables vars;
    // Each variable is named by a prefix plus its key (key X gives Uziv_X), and its value is
    // quoted so the engine reads it as a string.
    for (const TextMember &m : UzivatelKeys)
        vars.Add(QStringLiteral("Uziv_") + QLatin1String(m.key), literal(Uzivatel.*m.member));
    for (const OwnerMember &m : MajitelKeys)
        vars.Add(QStringLiteral("Maj_") + QLatin1String(m.key), literal(Majitel.*m.member));
    vars.Add(QStringLiteral("Nastav_Jazyk"), literal(NastavProgramu.Jazyk));
    vars.Add(QStringLiteral("Nastav_VychoziRevTechnik"), literal(NastavProgramu.VychoziRevTechnik));
    vars.Add(QStringLiteral("Nastav_VychoziMerPristroj1"),
             literal(NastavProgramu.VychoziMerPristroj1));
    vars.Add(QStringLiteral("Nastav_VychoziMerPristroj2"),
             literal(NastavProgramu.VychoziMerPristroj2));
    return vars;
}

void Thlavni::Akce_Tisk1Execute()
{
    const TReportRunMode mode = RezimTisku;
    const auto *action = qobject_cast<QAction *>(sender());
    // With no action sender, or a Tag of 0, the job is 0 and is refused below.
    const int job = action ? action->property("Tag").toInt() : 0;
    if (job <= 0) {
        ShowInfo(QStringLiteral("Tisk"), QStringLiteral("Tisková úloha je chybně definovaná."));
        return;
    }
    QString templateName;
    // Jobs 1 and 21 share a template, as do 2 and 22. Any other positive Tag leaves the name
    // empty, so the path names only the language folder and the isFile test stops the job.
    if (job == 1 || job == 21)
        templateName = QStringLiteral("ProtokolORevizi01.fr3");
    else if (job == 2 || job == 22)
        templateName = QStringLiteral("RevizniKarta01.fr3");
    else if (job == 23)
        templateName = QStringLiteral("ZkracenyProtokol.fr3");
    // With Jazyk "Czech" the path is AdresarProgramu + "Ses_Czech" + separator + the template
    // name.
    const QString path = AdresarProgramu + QStringLiteral("Ses_") + NastavProgramu.Jazyk
        + QDir::separator() + templateName;
    if (!QFileInfo(path).isFile()) {
        ShowInfo(Akce(QStringLiteral("Akce_Tisk1"))->text(),
                 QStringLiteral("Nebyl nalezen soubor předlohy tisku."));
        return;
    }
    const TReportVariables vars = PromenneTisku();
    // The id is 0 when the table is inactive or has no Id field.
    const qint32 id
        = MemSpotrebice->isActive() && MemSpotrebice->fieldIndex(QStringLiteral("Id")) >= 0
        ? MemSpotrebice->asInteger(QStringLiteral("Id"))
        : 0;
    if (FR) {
        const QString registerFile = DBModel ? DBModel->FileName() : QString();
        // The register folder is the folder of the open database file, or empty when none is open.
        FR->UlohaTisku.AdresarRegistru
            = registerFile.isEmpty() ? QString() : QFileInfo(registerFile).absolutePath();
        // An appliance name is set only for the single-appliance jobs 1 and 2 with a real id.
        FR->UlohaTisku.NazevSpotrebice = (job == 1 || job == 2) && id > 0
            ? MemSpotrebice->asString(QStringLiteral("Nazev"))
            : QString();
    }
    // The guard clears UlohaTisku on every exit from here, including an exception thrown by a
    // print call.
    const auto forget = qScopeGuard([] {
        if (FR)
            FR->UlohaTisku = {};
    });
    switch (job) {
    case 1:
        DBModel->PrintWithLatestMeasurement(1, id, path, vars, mode);
        break;
    case 2:
        DBModel->PrintMasterDetail(2, id, path, vars, mode);
        break;
    case 21:
    case 23:
        // Jobs 21, 23 and 22 pass 0 instead of the current id.
        DBModel->PrintWithLatestMeasurement(job, 0, path, vars, mode);
        break;
    case 22:
        DBModel->PrintMasterDetail(22, 0, path, vars, mode);
        break;
    default:
        break;
    }
}

void Thlavni::Akce_ReportRunModeExecute()
{
    // From designer the mode becomes preview; from preview, or any other mode, it becomes
    // designer.
    RezimTisku = RezimTisku == rmDesigner ? rmPreview : rmDesigner;
    const bool preview = RezimTisku == rmPreview;
    QAction *toggle = Akce(QStringLiteral("Akce_ReportRunMode"));
    toggle->setText(preview ? QStringLiteral("Změnit režim tisku (umožní editaci)")
                            : QStringLiteral("Obnovení výchozího režimu tisku"));
    // Icons 15 and 16 swap on each toggle: the toggle shows one while the print actions show the
    // other.
    toggle->setIcon(ImageListIcon(preview ? 16 : 15));
    // The buttons Tl_Tisk1 and Tl_Tisk2 show their action's picture.
    for (const char *name : printActions)
        Akce(QLatin1String(name))->setIcon(ImageListIcon(preview ? 15 : 16));
    ShowInfo(QStringLiteral("Proběhla změna režimu tisku"),
             preview ? QStringLiteral("Nyní jsou všechny tiskové úlohy nastaveny pro zobrazení "
                                      "v náhledu. To je očekávané chování a současně je to "
                                      "výchozí nastavení.")
                     : QStringLiteral("Nyní jsou všechny tiskové úlohy přesměrovány do Editoru "
                                      "předloh tisku. Předlohy jsou soubory s instrukcemi, jak má "
                                      "tisk (obvykle tisk sestavy) vypadat. V editoru je možné "
                                      "modifikovat fonty písma, upravovat rámečky, přidávat "
                                      "sloupce, obrázky loga atd..."));
}
