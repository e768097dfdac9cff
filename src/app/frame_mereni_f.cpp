/*
 * Builds the measurement editor frame from a table of control descriptions and adds a grid on its
 * left that lists measurements. The constructor only lays out widgets and fetches by name the few
 * controls the rest of the program reaches directly. Inicializace must run afterwards, once the
 * global `hlavni` and its `DSMereni` exist, to fill the grid column and the action-type list, make
 * every check box store "1"/"0" and bind all controls and the grid to that source. The table's
 * order is the tab order, and the grid is placed after Ed_PznZkouskaChodu.
 */
#include "frame_mereni_f.h"

#include "frame_common.h"
#include "hlavni_f.h"

#include "data_controls/datacheckbox.h"
#include "data_controls/datacombobox.h"
#include "data_controls/dataedit.h"
#include "data_controls/datagrid.h"

#include <QHeaderView>
#include <QLabel>

namespace {

using enum FrameControl::Kind;

// Labels 120..219 right-aligned with controls at 224 ("Pzn.zkouš.chodu" needs the 100 pixels);
// the measured values have their labels 224..490 and their edits at 499. The ids read as in the
// appliance frame: a right-aligned label 6 pixels before its value.
// clang-format off
const FrameControl controls[] = {
    {PickList, "TypUkonu",         {224, 8, 96, 0},   {120, 13, 100, 0},
     false, "Typ úkonu"},
    {CheckBox, "Prohlidka",        {225, 32, 0, 0},   {},
     false, "Prohlidka (vyhovuje x nevyhovuje)"},
    {Edit,     "PznKProhlidce",    {224, 56, 344, 0}, {120, 61, 100, 0},
     false, "Pzn.k prohlídce"},
    {Edit,     "IzOdpor",          {499, 84, 69, 0},  {224, 89, 266, 0},
     false, "Izolační odpor (MOhm při 500V)"},
    {Edit,     "OdporOchrVodice",  {499, 112, 69, 0}, {224, 117, 266, 0},
     false, "Odpor ochranného vodiče Ω"},
    {Edit,     "DotykProud",       {499, 140, 69, 0}, {224, 145, 266, 0},
     false, "Dotyk. proud mA"},
    {Edit,     "RozdilProud",      {499, 168, 69, 0}, {224, 173, 266, 0},
     false, "Rozdil. proud mA"},
    {Edit,     "NahradUnikProud",  {499, 196, 69, 0}, {224, 201, 266, 0},
     false, "Nahrad. unik. proud mA"},
    {Edit,     "Datum",            {224, 224, 96, 0}, {120, 229, 100, 0},
     false, "Datum"},
    {Edit,     "DatumPristi",      {424, 224, 96, 0}, {240, 229, 176, 0},
     false, "Datum příští"},
    {CheckBox, "ZkouskaChodu",     {224, 248, 0, 0},  {},
     false, "Zkouška chodu"},
    {CheckBox, "CelkoveHodnoceni", {224, 384, 0, 0},  {},
     false, "Celkové hodnocení (vyhovuje x nevyhovuje)"},
    {Edit,     "RevTechnik",       {224, 300, 344, 0}, {120, 305, 100, 0},
     false, "Revizní technik"},
    {Edit,     "MerPristroj",      {224, 328, 344, 0}, {120, 333, 100, 0},
     false, "Měřicí přístroj"},
    {Edit,     "MerPristroj2",     {224, 356, 344, 0}, {120, 361, 100, 0},
     false, "Měřicí přístroj 2"},
    {Edit,     "PznZkouskaChodu",  {224, 272, 344, 0}, {120, 277, 100, 0},
     false, "Pzn.zkouš.chodu"},
    {Display,  "Id",               {416, 13, 30, 0},  {368, 13, 42, 0},
     false, "Id:"},
    {Display,  "Spotrebic_id",     {536, 13, 40, 0},  {446, 13, 84, 0},
     false, "Spotrebic Id:"},
};
// clang-format on

} // namespace

// Creates widgets only and binds nothing, so it does not touch the main window; all binding waits
// for Inicializace.
TFrameMereni::TFrameMereni(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("FrameMereni"));
    // 408 pixels of height hold the lowest control, the check box at y 384, and the grid, which
    // ends at 8 + 392 = 400.
    resize(580, 408);
    BuildFrameControls(this, controls);

    // These names must match what BuildFrameControls gives ("CB_" for the pick list, "Ed_" for
    // edits). A renamed field in the table leaves the pointer null, and Inicializace uses
    // CB_TypUkonu without a check.
    CB_TypUkonu = findChild<dc::DataComboBox *>(QStringLiteral("CB_TypUkonu"));
    La_TypUkonu = findChild<QLabel *>(QStringLiteral("La_TypUkonu"));
    Ed_Datum = findChild<dc::DataEdit *>(QStringLiteral("Ed_Datum"));
    La_Datum = findChild<QLabel *>(QStringLiteral("La_Datum"));
    Ed_DatumPristi = findChild<dc::DataEdit *>(QStringLiteral("Ed_DatumPristi"));
    La_DatumPristi = findChild<QLabel *>(QStringLiteral("La_DatumPristi"));

    // The grid spans x 8..120 (8 + 112), which is exactly where the labels of the left column
    // begin.
    DBGridM = new dc::DataGrid(this);
    DBGridM->setObjectName(QStringLiteral("DBGridM"));
    DBGridM->setGeometry(8, 8, 112, 392);
    // The list comes last in the tab order, after the controls of the measurement.
    setTabOrder(findChild<QWidget *>(QStringLiteral("Ed_PznZkouskaChodu")), DBGridM);
}

void TFrameMereni::Inicializace()
{
    // The grid has one column, Datum, 80 pixels wide. The stretch mode below widens it to whatever
    // room the grid leaves.
    DBGridM->clearColumns();
    DBGridM->addColumn(dc::GridColumn {QStringLiteral("Datum"), QStringLiteral("Datum"), 80,
                                       Qt::AlignLeft | Qt::AlignVCenter,
                                       Qt::AlignHCenter | Qt::AlignVCenter});
    // With the scroll bar always shown, the stretched column keeps its width when the row count
    // crosses the visible height.
    DBGridM->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBGridM->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    CB_TypUkonu->addItems({QStringLiteral("Revize"), QStringLiteral("Zkouska")});

    // Runs after the value list is filled. It needs the global `hlavni` to be set, which the main
    // window's constructor does first.
    BindFrameControls(this, controls, hlavni->DSMereni);
    // Every check box of the frame stores "1" or "0". DSMereniDataChange reads CelkoveHodnoceni as
    // an integer and shows "VYHOVUJE" only for 1.
    for (auto *check : findChildren<dc::DataCheckBox *>()) {
        check->setValueChecked(QStringLiteral("1"));
        check->setValueUnchecked(QStringLiteral("0"));
    }
    DBGridM->setDataSource(hlavni->DSMereni);
}
