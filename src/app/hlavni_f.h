#pragma once

#include "program_settings.h"
#include "record_store/db_model.h"
#include "record_store/report_runner.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QSplitter;
namespace dataset {
class MemTable;
class DataSource;
enum class TableState;
} // namespace dataset
namespace dc {
class DataGrid;
class DataNavigator;
} // namespace dc

// The main window: the open register's appliance and measurement grids, the actions and the
// menu. One instance lives for the whole run in the global `hlavni`.
class Thlavni : public QMainWindow
{
    Q_OBJECT
public:
    explicit Thlavni(QWidget *parent = nullptr);
    ~Thlavni() override;

    // True when start-up found the program unable to run; the window is then not shown.
    bool StartupAborted() const { return m_startupAborted; }

    // Own data
    TReportRunMode RezimTisku = rmPreview;
    TNastavTridFiltr ParamTridFiltr;
    TFindParam FindParam;
    std::unique_ptr<TDBModel> DBModel;
    QString AdresarProgramu;
    std::array<QString, 20> HistorieSouboru;
    TUzivatel Uzivatel;
    TMajitel Majitel;
    TNastavProgramu NastavProgramu;
    QStringList Lhuty;
    QDate DatumPosledniho;
    int EditaceLeft = 0;
    int EditaceTop = 0;
    int PocetEditaci = 0;
    int FiltrLeft = 0;
    int FiltrTop = 0;

    // Components
    dataset::MemTable *MemSpotrebice = nullptr;
    dataset::MemTable *MemMereni = nullptr;
    dataset::DataSource *DSSpotrebice = nullptr;
    dataset::DataSource *DSMereni = nullptr;
    dc::DataGrid *DBGrid_Spotrebice = nullptr;
    dc::DataGrid *DBGrid_Mereni = nullptr;
    dc::DataNavigator *DBNav_Spotreb = nullptr;
    dc::DataNavigator *DBNav_Mereni = nullptr;
    QLabel *La_SpotrebPocitadlo = nullptr;
    QLabel *La_MereniPocitadlo = nullptr;
    QLabel *La_MereniStav = nullptr;
    QToolButton *SB_Setrid = nullptr;
    QMenu *HMenu_Historie = nullptr;
    QMenu *PMenuSetrid = nullptr;
    QSplitter *Splitter1 = nullptr;

    // The action of the given name ("Akce_..."); throws for an unknown name.
    QAction *Akce(const QString &name) const;

    QString IniFileName() const;

    // Files
    void OtevritDatabazi(const QString &fileName);
    void ZavritDatabazi();
    void NastavAkce(bool fileOpen);

    // Grids
    void PridatSloupec(dc::DataGrid *grid, const QString &fieldName, const QString &title,
                       int width, int alignment);
    QString SeznamPoliMrizky(dc::DataGrid *grid, int from, int to) const;
    static QString TextStavu(dataset::TableState state);

    // Saving and deleting rows
    void ZapsatSpotrebic();
    void ZapsatMereni();
    // True, after telling the user, while a row of either table is being edited: commands that
    // move through or reload the appliance list would post it in memory only or drop it.
    bool RadekRozpracovan();

public slots:
    void Akce_NovySouborDBExecute();
    void Akce_OtevritSouborDBExecute();
    void Akce_ZavritSouborDBExecute();
    void Akce_KonecExecute();
    void Akce_Smazat_spotrExecute();
    void Akce_Smazat_merExecute();
    void Menu_Hist1Click();
    // Record editor (hlavni_editace.cpp)
    void Akce_Editace_spotrExecute();
    void Akce_Editace_merExecute();
    void DSSpotrebiceStateChange();
    void DSMereniStateChange();
    // Inspection intervals (hlavni_lhuty.cpp)
    void Akce_LhutaExecute();
    // Search and open card (hlavni_hledat.cpp)
    void Akce_HledatExecute();
    void Akce_HledatDalsiExecute();
    void Akce_HledatPredchoziExecute();
    void Akce_OtevritKartuExecute();
    // True when an appliance row holds FindParam.Text; that row is then current.
    bool NajitPrvni(const QString &text);
    bool NajitDalsi();
    bool NajitPredchozi();
    // Sort and filter (hlavni_trideni.cpp)
    void Akce_RazeniFiltrExecute();
    void Akce_RazeniZrusitExecute();
    void Akce_FiltrZrusitExecute();
    void Akce_RazeniFiltrZrusitExecute();
    void Akce_VypisParamTridFiltrExecute();
    void SB_SetridClick();
    void PMenu_Setrid_NazevClick();
    void NastavAkceRazeniFiltr();
    bool JeFiltr() const;
    bool JeRazeni() const;
    // Settings and profile dialogs (hlavni_nastaveni.cpp)
    void Akce_NastavProgramuExecute();
    void Akce_UdajeUzivateleExecute();
    void Akce_UdajeMajiteleExecute();
    // History organiser and table export (hlavni_historie_export.cpp)
    void Akce_UsporadatHistoriiExecute();
    void Akce_ExportSpotrebiceExecute();
    void Akce_ExportMereniExecute();

private:
    // Asks for the file and format and writes DataSet; the closing box takes the caption of the
    // action named ActionName.
    void ExportTabulky(dataset::MemTable &DataSet, const QString &TableName,
                       const QString &ActionName);

public slots:
    // Printing (hlavni_tisk.cpp)
    void Akce_Tisk1Execute();
    void Akce_ReportRunModeExecute();
    // The report variables of a print job: the user's, the owner's and four program defaults.
    TReportVariables PromenneTisku() const;
    // Information and help commands (hlavni_informace.cpp)
    void Akce_NapovedaExecute();
    void Akce_DomovskaStrankaExecute();
    void Akce_KontrolaNoveVerzeExecute();
    void Akce_OProgramuExecute();
    void Akce_VypisZaznamuExecute();
    void Akce_StatistikaExecute();
    void Akce_ImportExecute();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void NaplnitLhuty(); // fills Lhuty for the language setting (hlavni_lhuty.cpp)
    void FormClose();
    void createActions();
    void createMenu();
    void createLayout();
    void DSSpotrebiceDataChange(int field);
    void DSMereniDataChange(int field);
    void MemSpotrebiceAfterOpen();
    void MemMereniAfterOpen();
    void MemMereniAfterEdit();
    void Zapsat(dataset::MemTable *table, const QString &tableName, bool isMeasurement);
    void Smazat(dataset::MemTable *table, const QString &tableName, const QString &actionName,
                const QString &notActiveText);
    void SetCounter(QLabel *label, const dataset::MemTable *table);

    QHash<QString, QAction *> m_actions;
    bool m_startupAborted = false;
    bool m_closed = false;
};

extern Thlavni *hlavni;

// The program directory: the executable's folder, with a trailing separator. Tests point it at
// a folder of their own.
QString ProgramDirectory();
void SetProgramDirectory(const QString &directory);
