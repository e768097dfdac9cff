/*
 * Implements the main window: its actions, menu, tool panels and the two stacked grids of
 * appliances and of measurements, each over an in-memory table fed from the database model. Data
 * flows from TDBModel into MemSpotrebice. Every change of the current appliance row reloads
 * MemMereni with that appliance's measurements, and saving or deleting writes the current row
 * through TDBModel before posting or removing it in memory. Actions are created first and later
 * looked up by name through Akce, so createActions must precede createLayout and createMenu, and
 * FormCreate, which needs the history menu and grids, comes last. NastavAkce switches the actions
 * between the states with and without an open file, and the global `hlavni` points at the window
 * while it lives.
 */
#include "hlavni_f.h"

#include "actionbutton.h"
#include "editace_f.h"
#include "imagelist.h"

#include "data_controls/datagrid.h"
#include "data_controls/datanavigator.h"
#include "data_controls/fieldlink.h"
#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "record_store/sqlite_db.h"
#include "utilities/application.h"
#include "utilities/clock.h"
#include "utilities/filedialogs.h"
#include "utilities/history.h"
#include "utilities/historymenu.h"
#include "utilities/inifile.h"
#include "utilities/messages.h"
#include "utilities/textroutines.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor before anything else is built and cleared by the destructor only if it
// still points at that window. The editor frames reach the main window's sources and grids through
// it.
Thlavni *hlavni = nullptr;

namespace {

// A function-local static, empty until SetProgramDirectory is called. Empty means the executable's
// directory is used.
QString &programDirectoryOverride()
{
    static QString dir;
    return dir;
}

// Used both as the window title (plus the open file's name) and as the base name of the settings
// file.
const QString ProductName = QStringLiteral("Lumeta");
// The settings section that holds the window position under Zleva and Zhora.
const QString SekceFormular = QStringLiteral("Formular");
const QPoint VychoziPoloha(150, 70);
// Serves as the default size, the minimum size, and the fallback that PolohaOkna gets for a bad
// stored position.
const QSize VychoziVelikost(850, 600);

// One row of actionDefs. `tag` is stored as the action's "Tag" property. Only the print and report
// actions have non-zero tags, and all five of them share one slot.
struct ActionDef
{
    const char *name;
    const char *category;
    const char *caption;
    const char *shortcut;
    int image; // -1: none
    int tag;
};

// The actions of the main window, in the order of its action list.
const ActionDef actionDefs[] = {
    {"Akce_NovySouborDB", "Soubor", "Nový soubor", "Ctrl+N", 38, 0},
    {"Akce_OtevritSouborDB", "Soubor", "Otevřít soubor", "Ctrl+O", 39, 0},
    {"Akce_ZavritSouborDB", "Soubor", "Zavřít soubor", "Ctrl+W", 41, 0},
    {"Akce_UsporadatHistorii", "Soubor", "Uspořádat historii", "", 40, 0},
    {"Akce_UdajeMajitele", "Soubor", "Údaje majitele spotřebičů", "", 20, 0},
    {"Akce_ExportSpotrebice", "Soubor", "Export DB tabulky Spotrebice", "", 43, 0},
    {"Akce_ExportMereni", "Soubor", "Export DB tabulky Mereni", "", 43, 0},
    {"Akce_Import", "Soubor", "Import záznamů", "", 42, 0},
    {"Akce_Konec", "Soubor", "Konec", "", 14, 0},
    {"Akce_OtevritKartu", "Data", "Otevřít kartu spotřebiče", "F2", 51, 0},
    {"Akce_Editace_spotr", "Data", "Editace", "Ins", 1, 0},
    {"Akce_Smazat_spotr", "Data", "Smazat spotř.", "Shift+Del", 2, 0},
    {"Akce_Editace_mer", "Data", "Editace", "", 1, 0},
    {"Akce_Smazat_mer", "Data", "Smazat rev. /zk.", "", 2, 0},
    {"Akce_Hledat", "Data", "Hledat", "Ctrl+F", 17, 0},
    {"Akce_HledatDalsi", "Data", "Hledat další", "F3", 18, 0},
    {"Akce_HledatPredchozi", "Data", "Hledat předchozí", "Shift+F3", 19, 0},
    {"Akce_RazeniFiltr", "Data", "Seřadit a filtrovat", "Alt+F", 10, 0},
    {"Akce_RazeniZrusit", "Data", "Zrušit seřazení", "", 48, 0},
    {"Akce_FiltrZrusit", "Data", "Zrušit filtr", "", 11, 0},
    {"Akce_RazeniFiltrZrusit", "Data", "Zrušit seřazení i filtr", "", 50, 0},
    {"Akce_Tisk1", "Tisk", "Protokol o revizi", "", 15, 1},
    {"Akce_Tisk2", "Tisk", "Revizní karta", "", 15, 2},
    {"Akce_Report1", "Sestavy", "Protokol o revizi", "", 15, 21},
    {"Akce_Report2", "Sestavy", "Revizní karta", "", 15, 22},
    {"Akce_Report3", "Sestavy", "Jednoduchý protokol o revizi", "", 15, 23},
    {"Akce_NastavProgramu", "Nastroje", "Nastavení programu", "", 13, 0},
    {"Akce_UdajeUzivatele", "Nastroje", "Nastavení uživatele", "", 30, 0},
    {"Akce_ReportRunMode", "Nastroje", "Změnit režim tisku (umožní editaci)", "", 16, 0},
    {"Akce_VypisZaznamu", "Nastroje", "Výpis záznamu", "", 32, 0},
    {"Akce_Statistika", "Nastroje", "Statistika", "", -1, 0},
    {"Akce_VypisParamTridFiltr", "Nastroje", "Výpis parametru Tridění - filtr", "", -1, 0},
    {"Akce_Lhuta", "Nastroje", "Lhuta", "", -1, 0},
    {"Akce_Napoveda", "Napoveda", "Nápověda (on-line)", "F1", 22, 0},
    {"Akce_DomovskaStranka", "Napoveda", "Domovská stránka", "", 25, 0},
    {"Akce_KontrolaNoveVerze", "Napoveda", "Kontrola nové verze", "", 21, 0},
    {"Akce_OProgramu", "Napoveda", "O programu", "", 21, 0},
};

// The main menu: a sub-menu line "+Name|Caption", its end "-", a separator "|", otherwise an
// item "HMenu_Name" bound to "Akce_Name", or "HMenu_Name=Akce_Other".
const char *const menuDefs[] = {
    "+HMenu_Soubor|Soubor",
    "HMenu_NovySouborDB",
    "HMenu_OtevritSouborDB",
    "*HMenu_Historie",
    "HMenu_UsporadatHistorii",
    "HMenu_ZavritSouborDB",
    "|",
    "HMenu_UdajeMajitele",
    "|",
    "HMenu_ExportSpotrebice",
    "HMenu_ExportMereni",
    "HMenu_Import",
    "|",
    "HMenu_Konec",
    "-",
    "+HMenu_Data|Data",
    "HMenu_OtevritKartu",
    "|",
    "+HMenu_Spotrebice|Spotřebiče",
    "HMenu_Editace_spotr",
    "Hmenu_Smazat_spotr=Akce_Smazat_spotr",
    "-",
    "+HMenu_Mereni|Měření (revize / zkouška)",
    "Hmenu_Editace_mer=Akce_Editace_mer",
    "Hmenu_Smazat_mer=Akce_Smazat_mer",
    "-",
    "|",
    "HMenu_Hledat",
    "HMenu_HledatDalsi",
    "HMenu_HledatPredchozi",
    "|",
    "HMenu_RazeniFiltr",
    "HMenu_RazeniZrusit",
    "HMenu_FiltrZrusit",
    "HMenu_Zrusit_FiltrRazeni=Akce_RazeniFiltrZrusit",
    "-",
    "+HMenu_Tisk|Tisk",
    "HMenu_Tisk1",
    "HMenu_Tisk2",
    "-",
    "+HMenu_Sestavy|Sestavy",
    "HMenu_Report1",
    "HMenu_Report2",
    "HMenu_Report3",
    "-",
    "+HMenu_Nastroje|Nástroje",
    "HMenu_NastavProgramu",
    "HMenu_UdajeUzivatele",
    "|",
    "HMenu_ReportRunMode",
    "|",
    "HMenu_VypisZaznamu",
    "HMenu_Statistika",
    "HMenu_VypisParamFiltrTrid=Akce_VypisParamTridFiltr",
    "HMenu_Lhuta",
    "-",
    "+HMenu_NapovedaKolekce|Nápověda",
    "HMenu_Napoveda",
    "HMenu_DomovskaStranka",
    "|",
    "HMenu_KontrolaNoveVerze",
    "HMenu_OProgramu",
    "-",
};

// The fixed height of 40 is the one subtracted in the splitter's starting sizes.
QWidget *toolPanel(const QString &name, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setFixedHeight(40);
    return panel;
}

// The label starts at x 157, just right of the navigator (8 + 145 = 153), and ends at 262, before
// the first button at 264.
QLabel *counterLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // "100000 z 100000" whole: registers of a hundred thousand appliances are in use.
    label->setGeometry(157, 12, 105, 15);
    return label;
}

} // namespace

// Returns an absolute path in native separators with a trailing separator, so callers append file
// names directly, as IniFileName and the Lokalizace check do. For example, "/opt/app" becomes
// "/opt/app/".
QString ProgramDirectory()
{
    const QString dir = programDirectoryOverride().isEmpty()
        ? QCoreApplication::applicationDirPath()
        : programDirectoryOverride();
    return QDir::toNativeSeparators(QDir(dir).absolutePath() + QLatin1Char('/'));
}

void SetProgramDirectory(const QString &directory)
{
    programDirectoryOverride() = directory;
}

// Builds the parts in a fixed order. The tables and sources come first because the layout and
// FormCreate bind to them. createActions precedes createLayout and createMenu, whose buttons and
// items look actions up by name. FormCreate runs last.
Thlavni::Thlavni(QWidget *parent) : QMainWindow(parent)
{
    hlavni = this;
    setObjectName(QStringLiteral("hlavni"));
    // Reads extra details from a database or file error and gives an empty string for any other
    // exception.
    SetExceptionDetailsReader([](const std::exception &error) {
        if (const auto *db = dynamic_cast<const record_store::DatabaseError *>(&error))
            return db->details();
        const auto *file = dynamic_cast<const FileError *>(&error);
        return file ? file->details() : QString();
    });
    // A write that waits for another copy of the program shows that it waits; the cursor comes
    // back once the event loop runs again, after the write or with its message.
    record_store::setBusyWaitHandler([] {
        // The override cursor may only be changed from the GUI thread, so waits on other threads
        // show nothing.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Each wait pushes one override cursor and queues exactly one restore, so the cursor stack
        // stays balanced even when several waits happen before the event loop runs.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [] { QApplication::restoreOverrideCursor(); });
    });
    resize(VychoziVelikost);
    // The window cannot shrink below the 850 × 600 that the panels' fixed geometries are laid out
    // for.
    setMinimumSize(VychoziVelikost);
    setWindowIcon(QIcon(QStringLiteral(":/lumeta.png")));

    MemSpotrebice = new dataset::MemTable(this);
    MemSpotrebice->setObjectName(QStringLiteral("MemSpotrebice"));
    MemMereni = new dataset::MemTable(this);
    MemMereni->setObjectName(QStringLiteral("MemMereni"));
    DSSpotrebice = new dataset::DataSource(this);
    DSSpotrebice->setObjectName(QStringLiteral("DSSpotrebice"));
    DSMereni = new dataset::DataSource(this);
    DSMereni->setObjectName(QStringLiteral("DSMereni"));

    createActions();
    createLayout();
    createMenu();
    FormCreate();
}

Thlavni::~Thlavni()
{
    // Clearing the tables notifies the grids, which must not reach a half-destroyed window.
    disconnect(DSSpotrebice, nullptr, this, nullptr);
    disconnect(DSMereni, nullptr, this, nullptr);
    // The model is released explicitly here, while the tables it loaded into still exist.
    DBModel.reset();
    if (hlavni == this)
        hlavni = nullptr;
}

// An unknown name throws std::logic_error instead of returning null. A misspelt name in a table or
// call therefore fails loudly where it is used.
QAction *Thlavni::Akce(const QString &name) const
{
    QAction *a = m_actions.value(name);
    if (!a)
        throw std::logic_error("unknown action " + name.toStdString());
    return a;
}

QString Thlavni::IniFileName() const
{
    return AdresarProgramu + ProductName + QStringLiteral(".ini");
}

void Thlavni::createActions()
{
    // Each action gets its name, category, caption, Tag, optional shortcut (an empty string sets
    // none) and optional icon (image −1 sets none). Each is also added to the window and to
    // m_actions under its object name.
    for (const ActionDef &d : actionDefs) {
        auto *a = new QAction(QString::fromUtf8(d.caption), this);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setProperty("category", QString::fromLatin1(d.category));
        a->setProperty("Tag", d.tag);
        if (*d.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
        if (d.image >= 0)
            a->setIcon(ImageListIcon(d.image));
        // With WindowShortcut the keys act only while the main window, or a widget inside it, is
        // the active window.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        m_actions.insert(a->objectName(), a);
    }
    Akce(QStringLiteral("Akce_ExportSpotrebice"))->setToolTip(QStringLiteral("Export záznamů"));

    // Connects an action to its slot by name. Through Akce, a name missing from actionDefs throws
    // during construction.
    const auto on = [this](const char *name, void (Thlavni::*slot)()) {
        connect(Akce(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("Akce_NovySouborDB", &Thlavni::Akce_NovySouborDBExecute);
    on("Akce_OtevritSouborDB", &Thlavni::Akce_OtevritSouborDBExecute);
    on("Akce_ZavritSouborDB", &Thlavni::Akce_ZavritSouborDBExecute);
    on("Akce_Konec", &Thlavni::Akce_KonecExecute);
    on("Akce_Smazat_spotr", &Thlavni::Akce_Smazat_spotrExecute);
    on("Akce_Smazat_mer", &Thlavni::Akce_Smazat_merExecute);
    on("Akce_Editace_spotr", &Thlavni::Akce_Editace_spotrExecute);
    on("Akce_Editace_mer", &Thlavni::Akce_Editace_merExecute);
    on("Akce_Lhuta", &Thlavni::Akce_LhutaExecute);
    on("Akce_Hledat", &Thlavni::Akce_HledatExecute);
    on("Akce_HledatDalsi", &Thlavni::Akce_HledatDalsiExecute);
    on("Akce_HledatPredchozi", &Thlavni::Akce_HledatPredchoziExecute);
    on("Akce_OtevritKartu", &Thlavni::Akce_OtevritKartuExecute);
    on("Akce_RazeniFiltr", &Thlavni::Akce_RazeniFiltrExecute);
    on("Akce_RazeniZrusit", &Thlavni::Akce_RazeniZrusitExecute);
    on("Akce_FiltrZrusit", &Thlavni::Akce_FiltrZrusitExecute);
    on("Akce_RazeniFiltrZrusit", &Thlavni::Akce_RazeniFiltrZrusitExecute);
    on("Akce_VypisParamTridFiltr", &Thlavni::Akce_VypisParamTridFiltrExecute);
    on("Akce_NastavProgramu", &Thlavni::Akce_NastavProgramuExecute);
    on("Akce_UdajeUzivatele", &Thlavni::Akce_UdajeUzivateleExecute);
    on("Akce_UdajeMajitele", &Thlavni::Akce_UdajeMajiteleExecute);
    on("Akce_UsporadatHistorii", &Thlavni::Akce_UsporadatHistoriiExecute);
    on("Akce_ExportSpotrebice", &Thlavni::Akce_ExportSpotrebiceExecute);
    on("Akce_ExportMereni", &Thlavni::Akce_ExportMereniExecute);
    on("Akce_Napoveda", &Thlavni::Akce_NapovedaExecute);
    on("Akce_DomovskaStranka", &Thlavni::Akce_DomovskaStrankaExecute);
    on("Akce_KontrolaNoveVerze", &Thlavni::Akce_KontrolaNoveVerzeExecute);
    on("Akce_OProgramu", &Thlavni::Akce_OProgramuExecute);
    on("Akce_VypisZaznamu", &Thlavni::Akce_VypisZaznamuExecute);
    on("Akce_Statistika", &Thlavni::Akce_StatistikaExecute);
    on("Akce_Import", &Thlavni::Akce_ImportExecute);
    // All five print and report actions run the same slot. Their actions differ in name, caption
    // and Tag.
    for (const char *name :
         {"Akce_Tisk1", "Akce_Tisk2", "Akce_Report1", "Akce_Report2", "Akce_Report3"})
        on(name, &Thlavni::Akce_Tisk1Execute);
    on("Akce_ReportRunMode", &Thlavni::Akce_ReportRunModeExecute);
}

// Parses menuDefs with a stack of open sub-menus. "+Name|Caption" adds a sub-menu to the current
// one, or to the bar when the stack is empty, and pushes it. "-" pops, and "|" adds a separator.
// Every item, separator and "*" line uses stack.last(), so it must lie between a "+" line and its
// "-", and each "+" line must contain "|".
void Thlavni::createMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("HMenu"));
    QList<QMenu *> stack;
    const auto current = [&]() -> QWidget * {
        return stack.isEmpty() ? static_cast<QWidget *>(bar) : stack.last();
    };
    for (const char *line : menuDefs) {
        const QString def = QString::fromUtf8(line);
        if (def.startsWith(QLatin1Char('+'))) {
            const QStringList parts = def.mid(1).split(QLatin1Char('|'));
            auto *menu = new QMenu(parts[1], current());
            menu->setObjectName(parts[0]);
            menu->menuAction()->setObjectName(parts[0]);
            current()->addAction(menu->menuAction());
            stack.append(menu);
        } else if (def == QLatin1String("-")) {
            stack.removeLast();
        } else if (def == QLatin1String("|")) {
            stack.last()->addSeparator();
        } else if (def.startsWith(QLatin1Char('*'))) {
            // The "*" line builds the history sub-menu: 20 hidden items with Tag 1..20, all
            // connected to Menu_Hist1Click. Tag n opens HistorieSouboru[n − 1].
            HMenu_Historie = new QMenu(QStringLiteral("Historie otevřených souborů"), stack.last());
            HMenu_Historie->setObjectName(def.mid(1));
            HMenu_Historie->menuAction()->setObjectName(def.mid(1));
            HMenu_Historie->setIcon(ImageListIcon(48));
            for (int i = 1; i <= 20; ++i) {
                auto *item = new QAction(HMenu_Historie);
                item->setObjectName(QStringLiteral("Menu_Hist%1").arg(i));
                item->setProperty("Tag", i);
                item->setVisible(false);
                connect(item, &QAction::triggered, this, &Thlavni::Menu_Hist1Click);
                HMenu_Historie->addAction(item);
            }
            stack.last()->addMenu(HMenu_Historie);
        } else {
            // Without "=", the action name is "Akce_" plus the text after the first underscore, so
            // "HMenu_Editace_spotr" gives "Akce_Editace_spotr". Entries whose name does not follow
            // that pattern, such as "Hmenu_Smazat_spotr", name their action after "=".
            const int eq = def.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? def : def.left(eq);
            const QString actionName = eq < 0
                ? QStringLiteral("Akce_") + name.mid(name.indexOf(QLatin1Char('_')) + 1)
                : def.mid(eq + 1);
            stack.last()->addAction(BoundMenuItem(name, Akce(actionName), stack.last()));
        }
    }
}

// Lays out a fixed-height tool panel over a vertical splitter. The splitter holds the appliance
// grid on top and, below it, a second tool panel with the measurement grid. Buttons sit at
// absolute positions inside the panels.
void Thlavni::createLayout()
{
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Each button shows the given caption, or presumably the action's own when it is empty. Its
    // geometry is absolute inside its panel.
    const auto button = [this](const char *name, const char *action, QRect geometry,
                               QWidget *parent, const QString &caption = QString()) {
        auto *b = new ActionButton(Akce(QString::fromLatin1(action)), caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        return b;
    };

    const auto navigator = [](const char *name, QWidget *parent) {
        auto *n = new dc::DataNavigator(parent);
        n->setObjectName(QString::fromLatin1(name));
        n->setGeometry(8, 4, 145, 30);
        return n;
    };

    QWidget *panel1 = toolPanel(QStringLiteral("Panel1"), central);
    DBNav_Spotreb = navigator("DBNav_Spotreb", panel1);
    La_SpotrebPocitadlo = counterLabel(QStringLiteral("La_SpotrebPocitadlo"), panel1);
    // The buttons hold their captions at the desktop's default font; the wider counter and
    // "Seřadit a filtrovat" take their room from the slack of the others.
    button("Tl_Editace_spotr", "Akce_Editace_spotr", {264, 4, 76, 30}, panel1);
    button("Tl_Smazat_spotr", "Akce_Smazat_spotr", {340, 4, 112, 30}, panel1);
    button("Tl_RazeniFiltr", "Akce_RazeniFiltr", {452, 4, 136, 30}, panel1);
    // The sort button starts at x 588, right where "Seřadit a filtrovat" ends (452 + 136).
    SB_Setrid = new QToolButton(panel1);
    SB_Setrid->setObjectName(QStringLiteral("SB_Setrid"));
    SB_Setrid->setGeometry(588, 4, 31, 30);
    SB_Setrid->setIcon(ImageListIcon(12));
    connect(SB_Setrid, &QToolButton::clicked, this, &Thlavni::SB_SetridClick);
    PMenuSetrid = new QMenu(this);
    PMenuSetrid->setObjectName(QStringLiteral("PMenuSetrid"));
    button("Tl_Tisk1", "Akce_Tisk1", {620, 4, 80, 30}, panel1, QStringLiteral("Protokol"));
    button("Tl_Tisk2", "Akce_Tisk2", {700, 4, 64, 30}, panel1, QStringLiteral("Karta"));
    // At the default width of 850 the button ends at 770 + 75 = 845, which leaves 5 pixels to the
    // window's edge. It is anchored to that 850-pixel width.
    ActionButton *konec = button("Tl_Konec", "Akce_Konec", {770, 4, 75, 30}, panel1);
    konec->anchorRight(850);
    outer->addWidget(panel1);

    Splitter1 = new QSplitter(Qt::Vertical, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(8);
    Splitter1->setChildrenCollapsible(false);
    DBGrid_Spotrebice = new dc::DataGrid(Splitter1);
    DBGrid_Spotrebice->setObjectName(QStringLiteral("DBGrid_Spotrebice"));

    auto *panel2 = new QWidget(Splitter1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto *panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    QWidget *panel3 = toolPanel(QStringLiteral("Panel3"), panel2);
    DBNav_Mereni = navigator("DBNav_Mereni", panel3);
    La_MereniPocitadlo = counterLabel(QStringLiteral("La_MereniPocitadlo"), panel3);
    button("Tl_Editece_mer", "Akce_Editace_mer", {264, 4, 76, 30}, panel3);
    button("Tl_Smazat_mer", "Akce_Smazat_mer", {340, 4, 128, 30}, panel3);
    // Placed at x 484, past the delete button's end (340 + 128 = 468). Only its position is set
    // here, so DSMereniDataChange calls adjustSize after each new text.
    La_MereniStav = new QLabel(panel3);
    La_MereniStav->setObjectName(QStringLiteral("La_MereniStav"));
    La_MereniStav->move(484, 6);
    QFont stavFont = La_MereniStav->font();
    stavFont.setPixelSize(16);
    La_MereniStav->setFont(stavFont);
    La_MereniStav->setStyleSheet(QStringLiteral("color: blue;"));
    panel2Layout->addWidget(panel3);
    DBGrid_Mereni = new dc::DataGrid(panel2);
    DBGrid_Mereni->setObjectName(QStringLiteral("DBGrid_Mereni"));
    panel2Layout->addWidget(DBGrid_Mereni);

    Splitter1->addWidget(DBGrid_Spotrebice);
    Splitter1->addWidget(panel2);
    // When the window is resized, only the appliance grid grows or shrinks. The measurement panel
    // keeps its height.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // At the default height of 600, the appliance grid starts with 600 − 40 (panel) − 8 (handle) −
    // 186 = 366 pixels, and the measurement panel with 186.
    Splitter1->setSizes({600 - 40 - 8 - 186, 186});
    outer->addWidget(Splitter1);
    setCentralWidget(central);
}

// Reads the settings and places the window, checks for the database library, and loads the
// history. It then wires the sources, grids, navigators and handlers, defines the grid columns,
// checks the localization files, resets the counters and state, and optionally reopens the last
// file. The library check can end start-up early, before anything is bound.
void Thlavni::FormCreate()
{
    setWindowTitle(ProductName);
    // Must come before any IniFileName call, because that name is built on AdresarProgramu.
    AdresarProgramu = ProgramDirectory();

    QPoint position = VychoziPoloha;
    QString refusal;
    try {
        const IniFile ini(IniFileName());
        refusal = ini.refusal();
        ReadUzivatel(ini, Uzivatel);
        ReadNastavProgramu(ini, NastavProgramu);
        position = QPoint(ini.readInteger(SekceFormular, QStringLiteral("Zleva"), position.x()),
                          ini.readInteger(SekceFormular, QStringLiteral("Zhora"), position.y()));
    } catch (const IniError &) {
        // An unreadable settings file leaves every default in place; start-up goes on.
    }
    // Every later reader and writer meets the same refusal quietly; the user hears of it once.
    if (!refusal.isEmpty()) {
        ShowWarning(
            ProductName, QStringLiteral("Upozornění"),
            QStringLiteral("Soubor nastavení \"") + IniFileName()
                + QStringLiteral("\" nebyl načten, protože ") + refusal
                + QStringLiteral(". Program použije výchozí nastavení a soubor nepřepíše."));
    }
    // A position from another screen set-up, or a damaged file, must not put the title bar
    // where the user cannot reach it.
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QRect frame = PolohaOkna(position, size(), VychoziPoloha, VychoziVelikost, screens);
    resize(frame.size());
    move(frame.topLeft());

    // Without the library, start-up stops here with m_startupAborted set. closeEvent then skips
    // the editor check, and FormClose neither writes settings nor touches the unbound tables.
    if (!TDBModel::SQLiteLibraryUsable()) {
        ShowWarning(QStringLiteral("Připojení databáze"), QStringLiteral("Upozornění"),
                    QStringLiteral("Není nalezena dll knihovna \"sqlite3.dll\" nezbytná pro "
                                   "spuštění programu. Aplikace bude ukončena."),
                    QStringLiteral("Chyba vznikla pravděpodobně nesprávnou instalací programu."));
        m_startupAborted = true;
        return;
    }

    Lhuty.clear();
    NaplnitLhuty();

    // If the history cannot be read, every slot is filled with HistoryNone, so the menu and the
    // reopen below still see a full list.
    try {
        LoadHistory(IniFileName(), HistorieSouboru);
    } catch (const IniError &) {
        HistorieSouboru.fill(HistoryNone);
    }
    UpdateHistoryMenu(HMenu_Historie, HistorieSouboru);

    // The semicolon-separated appliance fields that searching looks through.
    FindParam.FieldList = QStringLiteral("Nazev;Typ;Vyrobce;KodRFID;CarovyKod;InventarniCislo;"
                                         "VyrobniCislo;Budova;Mistnost;HmotnaOdpoved;RokVyroby");

    // Data-aware controls refuse text their field cannot take; the user is told why.
    dc::FieldLink::setInvalidValueHandler([](QWidget *, const QString &message) {
        ShowInfo(QStringLiteral("Chybný vstup"), message);
    });

    // Each source is given its table before the grids and navigators attach to it and before the
    // change handlers are connected.
    DSSpotrebice->setDataSet(MemSpotrebice);
    DSMereni->setDataSet(MemMereni);
    DBGrid_Spotrebice->setDataSource(DSSpotrebice);
    DBNav_Spotreb->setDataSource(DSSpotrebice);
    DBGrid_Mereni->setDataSource(DSMereni);
    DBNav_Mereni->setDataSource(DSMereni);
    connect(DSSpotrebice, &dataset::DataSource::dataChanged, this,
            &Thlavni::DSSpotrebiceDataChange);
    connect(DSMereni, &dataset::DataSource::dataChanged, this, &Thlavni::DSMereniDataChange);
    connect(DSSpotrebice, &dataset::DataSource::stateChanged, this,
            &Thlavni::DSSpotrebiceStateChange);
    connect(DSMereni, &dataset::DataSource::stateChanged, this, &Thlavni::DSMereniStateChange);
    // afterOpen sets the display formats each time a table is opened with its field definitions.
    connect(MemSpotrebice, &dataset::MemTable::afterOpen, this, &Thlavni::MemSpotrebiceAfterOpen);
    connect(MemMereni, &dataset::MemTable::afterOpen, this, &Thlavni::MemMereniAfterOpen);
    connect(MemMereni, &dataset::MemTable::afterEdit, this, &Thlavni::MemMereniAfterEdit);
    // A row being edited is saved or cancelled in the editor; moving elsewhere first would post
    // it in memory only (or, for a new measurement, drop it with the measurement reload).
    const auto editing = [this] { return MemSpotrebice->isEditing() || MemMereni->isEditing(); };
    DBNav_Spotreb->setBeforeAction([editing](dc::DataNavigator::Button) { return !editing(); });
    DBNav_Mereni->setBeforeAction([editing](dc::DataNavigator::Button) { return !editing(); });
    // Only a measurement being edited holds back the appliance grid. Moving the appliance row
    // reloads MemMereni in DSSpotrebiceDataChange, which would throw that edit away.
    DBGrid_Spotrebice->setMoveGuard([this] { return MemMereni->isEditing(); });
    connect(DBGrid_Spotrebice, &dc::DataGrid::gridDoubleClicked,
            Akce(QStringLiteral("Akce_Editace_spotr")), &QAction::trigger);
    connect(DBGrid_Mereni, &dc::DataGrid::gridDoubleClicked,
            Akce(QStringLiteral("Akce_Editace_mer")), &QAction::trigger);

    // alignment uses the codes of PridatSloupec: 0 left, 1 right, 2 centred.
    struct Column
    {
        const char *field;
        const char *title;
        int width;
        int alignment; // 0 left, 1 right, 2 centred
    };
    // Columns 1..20 give the TFrameSpotr labels their captions by position, so this order must
    // match that frame's control table. Column 0 must stay Id.
    static const Column spotrebiceColumns[] = {
        {"Id", "Id", 40, 1},
        {"Nazev", "Název", 80, 0},
        {"Typ", "Typ", 60, 0},
        {"Vyrobce", "Výrobce", 60, 0},
        {"KodRFID", "RFID", 60, 0},
        {"CarovyKod", "Čár. kód", 60, 0},
        {"InventarniCislo", "Inv. č.", 60, 0},
        {"VyrobniCislo", "Výr. č.", 60, 0},
        {"Budova", "Budova", 60, 0},
        {"Mistnost", "Místnost", 60, 0},
        {"HmotnaOdpoved", "Hm. odpověd.", 60, 0},
        {"RokVyroby", "Rok výr.", 50, 1},
        {"JmenNapeti", "Napětí", 50, 1},
        {"JmenProud", "Proud", 50, 1},
        {"JmenPrikon", "Příkon", 50, 1},
        {"DelkaSitPrivodu", "Délka přívodu", 50, 1},
        {"SkupPouz", "Sk. použ.", 50, 2},
        {"TridaOchrany", "Tř.", 50, 2},
        {"TypNepripevSpotreb", "Typ nepřip. spotř.", 50, 1},
        {"Sestava", "Sestava", 50, 1},
        {"Poznamka", "Poznámka", 60, 0},
    };
    static const Column mereniColumns[] = {
        {"Id", "Id", 40, 1},
        {"Spotrebic_id", "Spotř. id", 40, 1},
        {"TypUkonu", "Typ úkonu", 40, 2},
        {"Prohlidka", "Prohlídka", 40, 2},
        {"PznKProhlidce", "Pzn. k prohl.", 140, 0},
        {"IzOdpor", "Iz. odpor", 50, 1},
        {"OdporOchrVodice", "Odpor ochr. vodiče", 50, 1},
        {"DotykProud", "Dotyk. proud", 50, 1},
        {"RozdilProud", "Rozdíl. proud", 50, 1},
        {"NahradUnikProud", "Náhrad. únik. proud", 50, 1},
        {"Datum", "Datum", 80, 2},
        {"DatumPristi", "Datum příští", 80, 2},
        {"ZkouskaChodu", "Zkouška chodu", 40, 2},
        {"PznZkouskaChodu", "Pzn. ke zk. chodu", 140, 0},
        {"RevTechnik", "Rev. technik", 140, 0},
        {"MerPristroj", "Měř. přístroj", 140, 0},
        {"MerPristroj2", "Měř. přistroj 2", 140, 0},
        {"CelkoveHodnoceni", "Celkové hodnocení", 40, 2},
    };
    // Columns are cleared first so that the lists below are the whole set, in their given order.
    DBGrid_Spotrebice->clearColumns();
    for (const Column &c : spotrebiceColumns)
        PridatSloupec(DBGrid_Spotrebice, QString::fromLatin1(c.field), QString::fromUtf8(c.title),
                      c.width, c.alignment);
    DBGrid_Mereni->clearColumns();
    for (const Column &c : mereniColumns)
        PridatSloupec(DBGrid_Mereni, QString::fromLatin1(c.field), QString::fromUtf8(c.title),
                      c.width, c.alignment);

    // A missing directory or a missing "<Jazyk>.xml" in it only produces a warning. Start-up goes
    // on in either case.
    const QString lokalizace = AdresarProgramu + QStringLiteral("Lokalizace");
    const QString kontrola = QStringLiteral("Kontrola součástí programu");
    if (!QFileInfo(lokalizace).isDir()) {
        ShowWarning(
            kontrola, QStringLiteral("Upozornění"),
            QStringLiteral("Není nalezen adresář s texty pro jazykovou lokalizaci programu. "
                           "Nedostatek napravíte správnou instalací produktu."));
    } else if (!QFileInfo::exists(lokalizace + QDir::separator() + NastavProgramu.Jazyk
                                  + QStringLiteral(".xml"))) {
        ShowWarning(kontrola, QStringLiteral("Upozornění"),
                    QStringLiteral("Není nalezen soubor s texty pro jazykovou lokalizaci programu. "
                                   "Nedostatek napravíte správnou instalací produktu."),
                    QStringLiteral("Soubor má název \"") + NastavProgramu.Jazyk
                        + QStringLiteral(".xml\" a musí být umístěný v podadresáři "
                                         "\"Lokalizace\"."));
    }

    // A zero editor position makes otevritEditaci place the editor 200 and 150 pixels from the
    // main window's corner on first use.
    EditaceLeft = EditaceTop = PocetEditaci = FiltrLeft = FiltrTop = 0;
    RezimTisku = rmPreview;
    // The date remembered from the last new measurement starts as today. Zapsat updates it for
    // each inserted measurement.
    DatumPosledniho = Today();

    La_SpotrebPocitadlo->clear();
    La_MereniPocitadlo->clear();
    La_MereniStav->clear();

    // Starts in the state with no open file: only creating, opening and the history are enabled.
    NastavAkce(false);

    // Reopens HistorieSouboru[0] only if it is an existing file. Otherwise the user is told, and
    // start-up goes on without a file.
    if (NastavProgramu.PosledniSoubor) {
        const QString last = HistorieSouboru[0];
        if (QFileInfo(last).isFile()) {
            // The open is start-up's last step; its error goes to the default handler, as from
            // any command.
            try {
                OtevritDatabazi(last);
            } catch (const std::exception &e) {
                // "Ukončit program" before the event loop runs: the program does not start.
                if (!HandleException(e))
                    m_startupAborted = true;
            }
        } else {
            ShowInfo(QStringLiteral("Upozornění"),
                     QStringLiteral("Nelze otevřít soubor \"") + last
                         + QStringLiteral("\", protože nebyl nalezen."));
        }
    }
}

// After an aborted start-up the window closes without asking. Otherwise, if ZavritOtevreny returns
// false, the close is ignored and the window stays.
void Thlavni::closeEvent(QCloseEvent *event)
{
    if (!m_startupAborted && !Teditace::ZavritOtevreny()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

// Runs at most once per window, guarded by m_closed, and never after an aborted start-up. It
// stores the position, then closes the database.
void Thlavni::FormClose()
{
    if (m_startupAborted || m_closed)
        return;
    m_closed = true;
    // A failed write is shown; closing goes on, as the register still has to be committed.
    ZapsatSouborNastaveni(IniFileName(), [this](IniFile &ini) {
        ini.writeInteger(SekceFormular, QStringLiteral("Zleva"), x());
        ini.writeInteger(SekceFormular, QStringLiteral("Zhora"), y());
    });
    ZavritDatabazi();
    Lhuty.clear();
}

// Creating, opening and the history are enabled only without a file, and the listed actions, the
// sort button and both grids only with one. The three cancel actions are always disabled here,
// whichever state is set.
void Thlavni::NastavAkce(bool fileOpen)
{
    static const char *const fileActions[] = {
        "Akce_ZavritSouborDB", "Akce_ExportSpotrebice",
        "Akce_ExportMereni",   "Akce_Import",
        "Akce_OtevritKartu",   "Akce_Editace_spotr",
        "Akce_Smazat_spotr",   "Akce_Editace_mer",
        "Akce_Smazat_mer",     "Akce_Hledat",
        "Akce_HledatDalsi",    "Akce_HledatPredchozi",
        "Akce_RazeniFiltr",    "Akce_Tisk1",
        "Akce_Tisk2",          "Akce_Report1",
        "Akce_Report2",        "Akce_Report3",
        "Akce_UdajeMajitele",  "Akce_VypisZaznamu",
        "Akce_Statistika",
    };
    Akce(QStringLiteral("Akce_NovySouborDB"))->setEnabled(!fileOpen);
    Akce(QStringLiteral("Akce_OtevritSouborDB"))->setEnabled(!fileOpen);
    HMenu_Historie->menuAction()->setEnabled(!fileOpen);
    for (const char *name : fileActions)
        Akce(QString::fromLatin1(name))->setEnabled(fileOpen);
    SB_Setrid->setEnabled(fileOpen);
    DBGrid_Spotrebice->setEnabled(fileOpen);
    DBGrid_Mereni->setEnabled(fileOpen);
    for (const char *name : {"Akce_RazeniZrusit", "Akce_FiltrZrusit", "Akce_RazeniFiltrZrusit"})
        Akce(QString::fromLatin1(name))->setEnabled(false);
}

// ---- files ----

void Thlavni::Akce_OtevritSouborDBExecute()
{
    // An empty name means the dialog was cancelled. Errors from OtevritDatabazi propagate to the
    // caller.
    const QString fileName
        = ChooseOpenFile(this, QStringLiteral("Vyberte soubor revize"), AdresarProgramu,
                         QStringLiteral("Databaze SQlite (*.sqlite)"));
    if (!fileName.isEmpty())
        OtevritDatabazi(fileName);
}

// Asks for a new file name. An existing file is deleted first, once the user agrees in the dialog.
// If the file cannot be removed, its errorString is shown and nothing is created. On success the
// new database is created with the current version stamp and opened.
void Thlavni::Akce_NovySouborDBExecute()
{
    const QString caption = Akce(QStringLiteral("Akce_NovySouborDB"))->text();
    const QString fileName = ChooseSaveFile(
        this, QStringLiteral("Založení souboru"), QString(), QStringLiteral("tarvimo"),
        QStringLiteral("Database SQLite (*.sqlite)"), QStringLiteral("sqlite"), false);
    if (fileName.isEmpty())
        return;
    const QString failed = QStringLiteral("Soubor databáze se nepodařilo založit!");
    if (QFileInfo::exists(fileName)) {
        if (AskYesNo(caption, QStringLiteral("Pozor, soubor již existuje"),
                     QStringLiteral("Chcete tento soubor smazat?"))
            != 6)
            return;
        QFile old(fileName);
        if (!old.remove()) {
            ShowInfoEx(QStringLiteral(" "), caption,
                       failed + QStringLiteral("\n\nPůvodní soubor \"")
                           + QDir::toNativeSeparators(fileName)
                           + QStringLiteral("\" nelze smazat: je jen pro čtení, jeho složka je "
                                            "jen pro čtení, nebo ho používá jiný program."),
                       old.errorString());
            return;
        }
    }
    // CreateDatabase fills this only when it has an error to report. Without it the message is
    // just the generic failure text, with no details.
    std::optional<record_store::DatabaseError> error;
    if (TDBModel::CreateDatabase(fileName, QString::fromLatin1(TDBModel::CurrentVersionStamp),
                                 &error)) {
        OtevritDatabazi(fileName);
    } else {
        ShowInfoEx(QStringLiteral(" "), caption,
                   error ? failed + QStringLiteral("\n\n") + error->message() : failed,
                   error ? error->details() : QString());
    }
}

void Thlavni::Akce_ZavritSouborDBExecute()
{
    // A row the editor holds unsaved is asked about first; the user may keep the file open.
    if (!Teditace::ZavritOtevreny())
        return;
    ZavritDatabazi();
}

void Thlavni::Akce_KonecExecute()
{
    close();
}

// The sender's Tag picks the slot: Menu_Hist3 opens HistorieSouboru[2]. A sender without a Tag, or
// one out of range, gives 0 or too large a slot and is ignored. A missing file is reported and the
// history is left unchanged.
void Thlavni::Menu_Hist1Click()
{
    const auto *item = qobject_cast<QAction *>(sender());
    const int slot = item ? item->property("Tag").toInt() : 0;
    if (slot < 1 || slot > int(HistorieSouboru.size()))
        return;
    const QString fileName = HistorieSouboru[slot - 1];
    if (QFileInfo(fileName).isFile())
        OtevritDatabazi(fileName);
    else
        ShowInfo(QStringLiteral("Upozornění"),
                 QStringLiteral("Soubor \"") + fileName
                     + QStringLiteral("\" neexistuje nebo je poškozený."));
}

// Replaces the model with a fresh one, opens the file, loads the appliances into MemSpotrebice and
// reads the owner's data key by key into a reset Majitel. Any exception resets the model, closes
// everything through ZavritDatabazi and is rethrown. Only after success are the title, the history
// and the actions updated.
void Thlavni::OtevritDatabazi(const QString &fileName)
{
    try {
        DBModel = std::make_unique<TDBModel>();
        DBModel->OpenDatabase(fileName);
        DBModel->LoadAppliances(*MemSpotrebice);
        Majitel = TMajitel();
        for (const OwnerMember &m : MajitelKeys)
            Majitel.*m.member = DBModel->GetSetting(QLatin1String(m.key));
    } catch (...) {
        DBModel.reset();
        ZavritDatabazi();
        throw;
    }
    setWindowTitle(ProductName + QStringLiteral(" (") + QFileInfo(fileName).fileName()
                   + QLatin1Char(')'));
    // AddToHistory reports whether the list changed, and only then are the menu and the settings
    // file updated. If saving fails, the error is shown but the file stays open.
    if (AddToHistory(fileName, HistorieSouboru)) {
        UpdateHistoryMenu(HMenu_Historie, HistorieSouboru);
        try {
            SaveHistory(IniFileName(), HistorieSouboru);
        } catch (const IniError &e) {
            // The file is open all the same; only remembering it failed.
            HandleException(e);
        }
    }
    NastavAkce(true);
}

// Cancels any pending edit, then clears and closes both tables and drops their field definitions,
// so the next open defines them anew. It then resets the owner data and the sort and filter
// parameters, releases the model and shows "0 z 0" counters. It is also used after a failed open,
// when the tables may already be inactive.
void Thlavni::ZavritDatabazi()
{
    for (dataset::MemTable *t : {MemSpotrebice, MemMereni}) {
        if (t->isActive()) {
            t->cancel();
            t->clear();
        }
        t->close();
        t->setFieldDefs({});
    }
    Majitel = TMajitel();
    ParamTridFiltr = TNastavTridFiltr();
    DBModel.reset();
    setWindowTitle(ProductName);
    La_SpotrebPocitadlo->setText(QStringLiteral("0 z 0"));
    La_MereniPocitadlo->setText(QStringLiteral("0 z 0"));
    La_MereniStav->clear();
    NastavAkce(false);
}

// ---- grids ----

void Thlavni::PridatSloupec(dc::DataGrid *grid, const QString &fieldName, const QString &title,
                            int width, int alignment)
{
    // Code 1 gives right alignment, code 2 centred, and 0 or any other value left. The second
    // alignment is always centred.
    Qt::Alignment values = Qt::AlignLeft;
    if (alignment == 1)
        values = Qt::AlignRight;
    else if (alignment == 2)
        values = Qt::AlignHCenter;
    grid->addColumn(dc::GridColumn {fieldName, title, width, values | Qt::AlignVCenter,
                                    Qt::AlignHCenter | Qt::AlignVCenter});
}

// Joins with CRLF the field names of columns from..to inclusive. from is clamped at 0 and to at
// the last column. For example, from 1 to 3 on the appliance grid gives "Nazev\r\nTyp\r\nVyrobce",
// and from > to gives an empty string.
QString Thlavni::SeznamPoliMrizky(dc::DataGrid *grid, int from, int to) const
{
    QStringList names;
    for (int i = std::max(from, 0); i <= to && i < grid->columnCount(); ++i)
        names << grid->column(i).fieldName;
    return names.join(QStringLiteral("\r\n"));
}

// Inactive, and any value not listed, gives an empty text.
QString Thlavni::TextStavu(dataset::TableState state)
{
    switch (state) {
    case dataset::TableState::Browse:
        return QStringLiteral("[Prohlížení]");
    case dataset::TableState::Edit:
        return QStringLiteral("[Editace]");
    case dataset::TableState::Insert:
        return QStringLiteral("[Vkládání]");
    case dataset::TableState::Inactive:
        break;
    }
    return QString();
}

// Shows the current row number and the row count, such as "3 z 120". With no current row, recNo is
// 0.
void Thlavni::SetCounter(QLabel *label, const dataset::MemTable *table)
{
    label->setText(QStringLiteral("%1 z %2").arg(table->recNo()).arg(table->recordCount()));
}

// The counter updates even without an open database. With one, the measurements are reloaded for
// the current appliance's Id, or for 0 when the table is inactive or has no Id field.
void Thlavni::DSSpotrebiceDataChange(int)
{
    SetCounter(La_SpotrebPocitadlo, MemSpotrebice);
    if (!DBModel)
        return;
    const int id = MemSpotrebice->isActive() && MemSpotrebice->fieldIndex(QStringLiteral("Id")) >= 0
        ? MemSpotrebice->asInteger(QStringLiteral("Id"))
        : 0;
    DBModel->LoadApplianceMeasurements(*MemMereni, id);
}

// Shows the measurement date and "VYHOVUJE" when CelkoveHodnoceni is 1, otherwise "ne". An
// inactive table, or one without a Datum field, gives just "  ne".
void Thlavni::DSMereniDataChange(int)
{
    SetCounter(La_MereniPocitadlo, MemMereni);
    QString datum;
    int verdict = 0;
    if (MemMereni->isActive() && MemMereni->fieldIndex(QStringLiteral("Datum")) >= 0) {
        datum = MemMereni->asString(QStringLiteral("Datum"));
        verdict = MemMereni->asInteger(QStringLiteral("CelkoveHodnoceni"));
    }
    La_MereniStav->setText(datum + QStringLiteral("  ")
                           + (verdict == 1 ? QStringLiteral("VYHOVUJE") : QStringLiteral("ne")));
    La_MereniStav->adjustSize();
}

namespace {
// Fields not defined in the table are skipped, so each list may name columns that a given file
// lacks.
void setDisplayFormats(dataset::MemTable *table,
                       std::initializer_list<std::pair<const char *, const char *>> formats)
{
    for (const auto &[field, format] : formats) {
        if (table->fieldIndex(QLatin1String(field)) >= 0)
            table->setDisplayFormat(QLatin1String(field), QLatin1String(format));
    }
}
} // namespace

void Thlavni::MemSpotrebiceAfterOpen()
{
    setDisplayFormats(MemSpotrebice,
                      {{"RokVyroby", "0000"}, {"JmenProud", "0.00"}, {"DelkaSitPrivodu", "0.0"}});
}

void Thlavni::MemMereniAfterOpen()
{
    setDisplayFormats(MemMereni,
                      {{"OdporOchrVodice", "0.00"},
                       {"DotykProud", "0.00"},
                       {"RozdilProud", "0.00"},
                       {"NahradUnikProud", "0.000"}});
}

// A row without a stored Id or appliance link is not edited in place. The edit is cancelled and a
// fresh row appended instead.
void Thlavni::MemMereniAfterEdit()
{
    if (MemMereni->isNull(QStringLiteral("Id"))
        || MemMereni->isNull(QStringLiteral("Spotrebic_id"))) {
        MemMereni->cancel();
        MemMereni->append();
    }
}

// ---- saving and deleting ----

namespace {

// Every field of the current row; `withOldValues` adds each field's value before the edit.
TSQLInfoMap rowMap(const dataset::MemTable &table, bool withOldValues)
{
    // Null fields are sent as invalid QVariants with the null flag set. With old values, each
    // field also carries its value from before the edit.
    TSQLInfoMap map;
    for (int f = 0; f < table.fieldCount(); ++f) {
        const QVariant v = table.value(f);
        TSQLInfo info {v, table.field(f).type, !v.isValid()};
        if (withOldValues)
            info.withOldValue(table.oldValue(f));
        map.Add(table.field(f).name, info);
    }
    return map;
}

} // namespace

void Thlavni::ZapsatSpotrebic()
{
    Zapsat(MemSpotrebice, QStringLiteral("spotrebice"), false);
}

void Thlavni::ZapsatMereni()
{
    Zapsat(MemMereni, QStringLiteral("mereni"), true);
}

// An Id of 1 or more updates that row, and anything else inserts a new one. On update, a
// RowChanged error is shown and the row stays in edit, while other database errors propagate. If
// the update is refused, the edit is cancelled. On insert, the new Id is written into the row
// before posting, and a zero Id counts as a failure.
void Thlavni::Zapsat(dataset::MemTable *table, const QString &tableName, bool isMeasurement)
{
    const qint32 id = table->asInteger(QStringLiteral("Id"));
    const bool update = id >= 1;
    // With the row as it was loaded, a row another program changed meanwhile is not
    // overwritten and fields left alone keep their stored form.
    const TSQLInfoMap map = rowMap(*table, update);
    if (update) {
        bool saved = false;
        try {
            saved = DBModel->UpdateRecord(tableName, id, map);
        } catch (const record_store::DatabaseError &e) {
            if (e.code() != record_store::DatabaseError::RowChanged)
                throw;
            // The user's edit stays in the editor, to be copied before the list is reloaded.
            ShowInfo(QStringLiteral("Pozor"), e.message());
            return;
        }
        if (saved) {
            table->post();
        } else {
            table->cancel();
            ShowInfo(QStringLiteral("Pozor"), QStringLiteral("Záznam se nepodařilo uložit."));
        }
        return;
    }
    qint32 newId = 0;
    if (DBModel->InsertRecord(tableName, map, newId) && newId != 0) {
        table->setValue(QStringLiteral("Id"), newId);
        table->post();
        // Only an inserted measurement sets DatumPosledniho, from its dash-formatted Datum.
        // Updates leave it unchanged.
        if (isMeasurement)
            DatumPosledniho = DashDateToDate(table->asString(QStringLiteral("Datum")));
    } else {
        table->cancel();
        ShowInfo(QStringLiteral("Pozor"), QStringLiteral("Nový záznam se nepodařilo založit."));
    }
}

// Returns true, after telling the user, when either table has a row in edit or insert. Otherwise
// it returns false and shows nothing.
bool Thlavni::RadekRozpracovan()
{
    if (!MemSpotrebice->isEditing() && !MemMereni->isEditing())
        return false;
    ShowInfo(QStringLiteral("Záznam je rozpracovaný"),
             QStringLiteral("Nejprve uložte nebo zrušte změny."));
    return true;
}

void Thlavni::Akce_Smazat_spotrExecute()
{
    Smazat(MemSpotrebice, QStringLiteral("spotrebice"), QStringLiteral("Akce_Smazat_spotr"),
           QStringLiteral("Tabulka spotřebiče není aktivní."));
}

void Thlavni::Akce_Smazat_merExecute()
{
    Smazat(MemMereni, QStringLiteral("mereni"), QStringLiteral("Akce_Smazat_mer"),
           QStringLiteral("Tabulka měření není aktivní."));
}

// Checks that the table is active and has a current row (recNo 0 means none), then asks the user
// to confirm. The row's Id is read before the question, and the row is removed from memory only
// after DeleteRecord succeeds.
void Thlavni::Smazat(dataset::MemTable *table, const QString &tableName, const QString &actionName,
                     const QString &notActiveText)
{
    const QString caption = Akce(actionName)->text();
    if (!table->isActive()) {
        ShowInfo(caption, notActiveText);
        return;
    }
    if (table->recNo() == 0) {
        ShowInfo(caption, QStringLiteral("Není vybraný záznam."));
        return;
    }
    const qint32 id = table->asInteger(QStringLiteral("Id"));
    if (AskYesNo(caption, QStringLiteral("Varování"),
                 QStringLiteral("Opravdu chcete odstranit tento záznam?"))
        != 6)
        return;
    // A row already gone from the file stays in the list, without a word.
    if (DBModel->DeleteRecord(tableName, id))
        table->remove();
}
