/*
 * Builds the appliance editor frame from a control table and adds two tool buttons that fire
 * actions of the owning editor window. Inicializace fills the frame's data. It creates two
 * in-memory lookup tables of Id/Popis rows behind the two lookup combos, copies label captions
 * from the main appliance grid's column titles, fills the fixed pick lists and the years, and
 * finally binds every control to `hlavni->DSSpotrebice`. The constructor needs nothing of the main
 * window, but Inicializace needs its grid columns already defined. The buttons reach the owner
 * through a guarded pointer and the action's pointer-to-member, so a click does nothing once the
 * owner is gone or is not a Teditace.
 */
#include "frame_spotr_f.h"

#include "imagelist.h"

#include "editace_f.h"
#include "frame_common.h"
#include "hlavni_f.h"

#include "data_controls/datacombobox.h"
#include "data_controls/dataedit.h"
#include "data_controls/datagrid.h"
#include "data_controls/datalabel.h"
#include "data_controls/datalookupcombobox.h"
#include "data_controls/datamemo.h"
#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "utilities/textroutines.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

using enum FrameControl::Kind;

// Left column: labels 0..90 right-aligned, controls at 96; right column: labels 336..442,
// controls at 448; labels 5 pixels below the top of their control.
// clang-format off
const FrameControl controls[] = {
    {Edit,          "Nazev",              {96, 8, 228, 0},    {0, 13, 90, 0}},
    {Edit,          "Typ",                {96, 36, 228, 0},   {0, 41, 90, 0}},
    {Edit,          "Vyrobce",            {96, 64, 228, 0},   {0, 69, 90, 0}},
    {Edit,          "KodRFID",            {96, 92, 228, 0},   {0, 97, 90, 0}},
    {Edit,          "CarovyKod",          {96, 120, 228, 0},  {0, 125, 90, 0}},
    {Edit,          "InventarniCislo",    {96, 148, 228, 0},  {0, 153, 90, 0}},
    {Edit,          "VyrobniCislo",       {96, 176, 228, 0},  {0, 181, 90, 0}},
    {Edit,          "Budova",             {96, 204, 228, 0},  {0, 209, 90, 0}},
    {Edit,          "Mistnost",           {96, 232, 228, 0},  {0, 237, 90, 0}},
    {Edit,          "HmotnaOdpoved",      {96, 260, 228, 0},  {0, 265, 90, 0}},
    {EditableCombo, "RokVyroby",          {96, 288, 80, 0},   {0, 293, 90, 0}},
    {Edit,          "JmenNapeti",         {448, 8, 64, 0},    {336, 13, 106, 0},
     false, nullptr, "V"},
    {Edit,          "JmenProud",          {448, 36, 64, 0},   {336, 41, 106, 0},
     false, nullptr, "A"},
    {Edit,          "JmenPrikon",         {448, 64, 64, 0},   {336, 69, 106, 0},
     false, nullptr, "W"},
    {Edit,          "DelkaSitPrivodu",    {448, 92, 64, 0},   {336, 97, 106, 0},
     false, nullptr, "M"},
    {PickList,      "SkupPouz",           {448, 120, 64, 0},  {336, 125, 106, 0}},
    {PickList,      "TridaOchrany",       {448, 148, 64, 0},  {336, 153, 106, 0}},
    {Lookup,        "TypNepripevSpotreb", {344, 204, 224, 0}, {344, 181, 136, 0}, true},
    {Lookup,        "Sestava",            {344, 260, 224, 0}, {344, 237, 136, 0}, true},
    {Memo,          "Poznamka",           {96, 320, 472, 80}, {0, 325, 90, 0}},
    {Display,       "Id",                 {288, 293, 30, 0},  {240, 293, 42, 0}, false, "Id:"},
};
// clang-format on

// The labels of the first twenty controls take the titles of the appliance grid's columns 1..20.
constexpr int GridTitledControls = 20;

// With NoFocus the buttons take no part in keyboard focus. The tab order stays as the control
// table gives it, and a click leaves focus in the edited control.
QToolButton *speedButton(QWidget *parent, const char *name, const QString &caption,
                         const char *themeIcon, QStyle::StandardPixmap fallback, const QRect &g)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(ThemeIcon(themeIcon, fallback));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(g);
    return b;
}

} // namespace

// m_owner is a QPointer, so it reads as null after the owner is destroyed. runOwnerAction relies
// on that.
TFrameSpotr::TFrameSpotr(QWidget *owner) : QFrame(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("FrameSpotr"));
    // 408 pixels of height hold the memo, which ends at 320 + 80 = 400.
    resize(580, 408);
    BuildFrameControls(this, controls);

    // The names come from the kind prefixes of the control table. A renamed field there must be
    // changed here too, or the pointer stays null and Inicializace dereferences it.
    Ed_Nazev = findChild<dc::DataEdit *>(QStringLiteral("Ed_Nazev"));
    La_Nazev = findChild<QLabel *>(QStringLiteral("La_Nazev"));
    CB_RokVyroby = findChild<dc::DataComboBox *>(QStringLiteral("CB_RokVyroby"));
    CB_SkupPouz = findChild<dc::DataComboBox *>(QStringLiteral("CB_SkupPouz"));
    CB_TridaOchrany = findChild<dc::DataComboBox *>(QStringLiteral("CB_TridaOchrany"));
    CB_TypNepripevSpotreb
        = findChild<dc::DataLookupComboBox *>(QStringLiteral("CB_TypNepripevSpotreb"));
    CB_Sestava = findChild<dc::DataLookupComboBox *>(QStringLiteral("CB_Sestava"));
    Me_Poznamka = findChild<dc::DataMemo *>(QStringLiteral("Me_Poznamka"));
    DB_Id = findChild<dc::DataLabel *>(QStringLiteral("DB_Id"));

    // The button starts at x 480, where the 136-pixel label of TypNepripevSpotreb ends (344 +
    // 136), on that label's row.
    SB_Pomocnik = speedButton(this, "SB_Pomocnik", QStringLiteral("Pomocník"), "tools-wizard",
                              QStyle::SP_FileDialogContentsView, {480, 176, 88, 25});
    // This button sits on the row of the Sestava label (y 237), to the right of it, like the one
    // above.
    SB_SestavaNull = speedButton(this, "SB_SestavaNull", QStringLiteral("Vyčistit"), "edit-clear",
                                 QStyle::SP_DialogResetButton, {480, 232, 87, 22});
    connect(SB_Pomocnik, &QToolButton::clicked, this, &TFrameSpotr::SB_PomocnikClick);
    connect(SB_SestavaNull, &QToolButton::clicked, this, &TFrameSpotr::SB_SestavaNullClick);
}

void TFrameSpotr::Inicializace()
{
    // Each lookup table gets its own DataSource, which the lookup combo reads as its list source
    // further down.
    MemTypNepripev = new dataset::MemTable(this);
    MemTypNepripev->setObjectName(QStringLiteral("MemTypNepripev"));
    DSTypNepripev = new dataset::DataSource(this);
    DSTypNepripev->setObjectName(QStringLiteral("DSTypNepripev"));
    DSTypNepripev->setDataSet(MemTypNepripev);
    NaplnitCiselnik(MemTypNepripev,
                    {{1, QStringLiteral("1. Nepřipevněný spotř.držený v ruce")},
                     {2, QStringLiteral("2. Ostatní nepřipevněné spotřebiče")}});

    MemSestava = new dataset::MemTable(this);
    MemSestava->setObjectName(QStringLiteral("MemSestava"));
    DSSestava = new dataset::DataSource(this);
    DSSestava->setObjectName(QStringLiteral("DSSestava"));
    DSSestava->setDataSet(MemSestava);
    NaplnitCiselnik(MemSestava,
                    {{1, QStringLiteral("1. Přístroj s pevně připojeným přívodem")},
                     {2, QStringLiteral("2. Přístroj s odpojitelným přívodem")},
                     {3, QStringLiteral("3. Přístroj měřen samostatně")},
                     {4, QStringLiteral("4. Samostatný prodlužovací přívod")}});

    // controls[i] takes the title of grid column i + 1, because column 0 is Id. For example,
    // controls[0] Nazev gets "Název" and controls[19] Poznamka gets "Poznámka". The order of the
    // control table must therefore match the main window's spotrebiceColumns. The second test
    // stops early if the grid has fewer columns.
    const dc::DataGrid *grid = hlavni->DBGrid_Spotrebice;
    for (int i = 0; i < GridTitledControls && i + 1 < grid->columnCount(); ++i)
        SetFrameCaption(this, FrameLabelName(controls[i]), grid->column(i + 1).title);

    // Each list is cleared before it is filled, so a repeated fill does not duplicate entries.
    NaplnitRokyVyroby();
    CB_TridaOchrany->clear();
    CB_TridaOchrany->addItems(
        {QStringLiteral("I."), QStringLiteral("II."), QStringLiteral("III.")});
    CB_SkupPouz->clear();
    CB_SkupPouz->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                           QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("B1"),
                           QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B4")});

    // Both lookup combos show Popis and keep Id as the value, so picking "2. Ostatní nepřipevněné
    // spotřebiče" stores 2 in the appliance's column.
    for (auto [combo, source] :
         {std::pair {CB_TypNepripevSpotreb, DSTypNepripev}, std::pair {CB_Sestava, DSSestava}}) {
        combo->clear();
        combo->setListSource(source);
        combo->setListField(QStringLiteral("Popis"));
        combo->setKeyField(QStringLiteral("Id"));
    }

    // Comes after the lists are filled. Labels whose caption is null in the table keep the grid
    // titles set above.
    BindFrameControls(this, controls, hlavni->DSSpotrebice);
}

// Closes the table, replaces its fields with Id (integer) and Popis (string of 50), reopens it and
// appends and posts one row per item in list order. An empty list leaves an open, empty table.
// Duplicate Ids are appended as they are.
void TFrameSpotr::NaplnitCiselnik(dataset::MemTable *DataSet, const QList<TLookupItem> &Items)
{
    using dataset::FieldType;
    // Field definitions can only be replaced while the table is closed, hence the close and reopen
    // around them.
    DataSet->close();
    DataSet->setFieldDefs({{QStringLiteral("Id"), FieldType::Integer, 0, false, {}},
                           {QStringLiteral("Popis"), FieldType::String, 50, false, {}}});
    DataSet->open();
    for (const TLookupItem &item : Items) {
        DataSet->append();
        DataSet->setValue(QStringLiteral("Id"), item.Id);
        DataSet->setValue(QStringLiteral("Popis"), item.Popis);
        DataSet->post();
    }
}

// Lists the years from 1990 to CurrentYear() inclusive, oldest first: CurrentYear() − 1989
// entries. The combo is editable, so an older year can still be typed in.
void TFrameSpotr::NaplnitRokyVyroby()
{
    CB_RokVyroby->clear();
    QStringList years;
    for (int year = 1990; year <= CurrentYear(); ++year)
        years.append(QString::number(year));
    CB_RokVyroby->addItems(years);
}

void TFrameSpotr::SB_PomocnikClick()
{
    runOwnerAction(&Teditace::Akce_InteraktPanel);
}

void TFrameSpotr::SB_SestavaNullClick()
{
    runOwnerAction(&Teditace::Akce_SestavaNull);
}

// Takes a pointer to a QAction member of Teditace. qobject_cast yields null both when the QPointer
// has been cleared and when the owner is some other widget, and in either case nothing runs.
void TFrameSpotr::runOwnerAction(QAction *Teditace::*action)
{
    if (auto *editor = qobject_cast<Teditace *>(m_owner.data()))
        (editor->*action)->trigger();
}
