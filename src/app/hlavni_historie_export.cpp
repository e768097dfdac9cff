#include "hlavni_f.h"

#include "dataset/memtable.h"
#include "usporadat_historii_f.h"
#include "utilities/application.h"
#include "utilities/dialogrun.h"
#include "utilities/exporters.h"
#include "utilities/filedialogs.h"
#include "utilities/history.h"
#include "utilities/historymenu.h"
#include "utilities/inifile.h"
#include "utilities/messages.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidget>
#include <iterator>

// The main window's side of the history organiser and table export.

namespace {

struct ExportFormat
{
    const char *label;
    const char *suffix;
};

// The save dialog's entries, in the order of the writers below; the first is preselected.
const ExportFormat exportFormats[] = {
    {"Dokument XML", "xml"},
    {"Dokumnet JSON", "json"},
    {"Database CSV", "csv"},
    {"Tabulka html", "html"},
};

QString filterEntry(const ExportFormat &format)
{
    return QString::fromUtf8(format.label) + QStringLiteral(" (*.") + QLatin1String(format.suffix)
        + QLatin1Char(')');
}

QString exportFilter()
{
    QStringList entries;
    for (const ExportFormat &format : exportFormats)
        entries << filterEntry(format);
    return entries.join(QStringLiteral(";;"));
}

// The chosen entry of the dialog decides the format, whatever extension the name was given.
int exportFormatOf(const QString &selectedFilter)
{
    for (int i = 0; i < int(std::size(exportFormats)); ++i) {
        if (selectedFilter == filterEntry(exportFormats[i]))
            return i;
    }
    return 0;
}

} // namespace

void Thlavni::Akce_UsporadatHistoriiExecute()
{
    auto form = std::make_unique<Tusporadat_historii>(this);
    std::array<QString, HistorySlotCount> rows = HistorieSouboru;
    const int result = runForm(std::move(form), [&rows](QDialog &shown, int) {
        HistoryFromListView(static_cast<Tusporadat_historii &>(shown).ListView1, rows);
    });
    if (result != ModalResult::Ok)
        return;

    HistorieSouboru = rows;
    // The menu follows the list first: an item opens the file of its slot, so a caption left
    // from the old list would open another file than it names.
    UpdateHistoryMenu(HMenu_Historie, HistorieSouboru);
    try {
        SaveHistory(IniFileName(), HistorieSouboru);
    } catch (const IniError &e) {
        HandleException(e);
    }
}

void Thlavni::Akce_ExportSpotrebiceExecute()
{
    if (RadekRozpracovan()) // the export walks the appliance rows
        return;
    ExportTabulky(*MemSpotrebice, QStringLiteral("spotrebice"),
                  QStringLiteral("Akce_ExportSpotrebice"));
}

void Thlavni::Akce_ExportMereniExecute()
{
    if (!DBModel)
        return;
    dataset::MemTable measurements;
    DBModel->LoadMeasurements(measurements);
    ExportTabulky(measurements, QStringLiteral("mereni"), QStringLiteral("Akce_ExportMereni"));
}

void Thlavni::ExportTabulky(dataset::MemTable &DataSet, const QString &TableName,
                            const QString &ActionName)
{
    const QString title = QStringLiteral("Export");
    if (!DataSet.isActive()) {
        ShowInfo(title, QStringLiteral("Dataset není aktivní."));
        return;
    }
    if (DataSet.recordCount() < 1) {
        ShowInfo(title, QStringLiteral("Dataset neobsahuje žádný záznam."));
        return;
    }
    QString selectedFilter;
    const QString fileName
        = ChooseSaveFile(this, QStringLiteral("Export tabulky ") + TableName, QString(), TableName,
                         exportFilter(), QStringLiteral("xml"), true, &selectedFilter);
    if (fileName.isEmpty())
        return;

    const QString caption = Akce(ActionName)->text();
    try {
        switch (exportFormatOf(selectedFilter)) {
        case 1:
            ExportJSON(DataSet, fileName);
            break;
        case 2:
            ExportDelimited(DataSet, fileName, true, QLatin1Char('\t'));
            break;
        case 3:
            ExportHTML(DataSet, fileName, TableName, true);
            break;
        default:
            ExportXML(DataSet, fileName);
            break;
        }
    } catch (const FileError &e) {
        // An expected failure (a folder that is gone or read-only, a full disk): the message
        // says what to do, the system's own words go to the details.
        ShowWarning(caption, QStringLiteral("Export se nezdařil."), e.message(), e.details());
        return;
    }
    ShowInfo(caption, QStringLiteral("Export je dokončený."));
}
