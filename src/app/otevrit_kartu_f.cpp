/*
 * Lays out the open-card pick list: a grid bound to DataSource1 and the buttons "Vybrat" and
 * "Zrušit". "Vybrat", Enter and a double click in the grid all close the list with Ok, but only
 * while the shown table is active and has a current record. Otherwise a message says nothing is
 * chosen and the list stays open. HledatPodleIdentifikatoru runs the model's appliance search. It
 * then rebuilds the table with only the hits where one of the four identifier fields holds the
 * typed text literally, ignoring ASCII case.
 */
#include "otevrit_kartu_f.h"

#include "imagelist.h"

#include "data_controls/datagrid.h"
#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "record_store/db_model.h"
#include "utilities/dialogrun.h"
#include "utilities/messages.h"

#include <QPushButton>
#include <QStyle>

Totevrit_kartu::Totevrit_kartu(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("otevrit_kartu"));
    setFixedDialogBorder(*this, QSize(812, 389));
    move(316, 250);

    DBGrid = new dc::DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setGeometry(8, 8, 792, 322);
    // A double click takes the same path as "Vybrat", including its check for a current record.
    connect(DBGrid, &dc::DataGrid::gridDoubleClicked, this, &Totevrit_kartu::Tl_OkClick);

    DataSource1 = new dataset::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    Tl_Ok = new QPushButton(QStringLiteral("Vybrat"), this);
    Tl_Ok->setObjectName(QStringLiteral("Tl_Ok"));
    Tl_Ok->setIcon(ThemeIcon("dialog-ok", QStyle::SP_DialogOkButton));
    Tl_Ok->setGeometry(568, 344, 91, 30);
    // As the default button, "Vybrat" also answers Enter.
    Tl_Ok->setDefault(true);
    connect(Tl_Ok, &QPushButton::clicked, this, &Totevrit_kartu::Tl_OkClick);

    Tl_Storno = addResultButton(*this, QStringLiteral("Tl_Storno"), QStringLiteral("Zrušit"),
                                ModalResult::Cancel);
    Tl_Storno->setIcon(ThemeIcon("dialog-cancel", QStyle::SP_DialogCancelButton));
    Tl_Storno->setGeometry(664, 344, 88, 30);

    FormCreate();
}

void Totevrit_kartu::FormCreate()
{
    DBGrid->setDataSource(DataSource1);
}

void Totevrit_kartu::Tl_OkClick()
{
    const dataset::MemTable *table = DataSource1->dataSet();
    // A missing or inactive table, or a record number of 0 or below, leaves the dialog open and
    // shows the message instead.
    if (table && table->isActive() && table->recNo() > 0) {
        done(ModalResult::Ok);
        return;
    }
    ShowMsg(QStringLiteral("Není vybraný záznam."));
}

namespace {

// SQLite's LIKE folds the case of ASCII letters only; the literal test below keeps its rule.
QString foldAscii(QString s)
{
    // Only A–Z are lowered: "Č" and "É" stay as they are, so the rule matches SQLite's and not a
    // full Unicode fold.
    for (QChar &c : s) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return s;
}

} // namespace

void HledatPodleIdentifikatoru(TDBModel &model, dataset::MemTable &target, const QString &text)
{
    model.SearchAppliances(target, text);

    // The file's search takes "%" and "_" as wildcards; an identifier such as "INV_01" must
    // not also find "INVX01", so the hits are narrowed to those that hold the text itself.
    const QString needle = foldAscii(text);
    // The four columns tested for the literal text; Id and Nazev never keep a row on their own.
    const int identifiers[] = {target.fieldIndexChecked(QStringLiteral("InventarniCislo")),
                               target.fieldIndexChecked(QStringLiteral("KodRFID")),
                               target.fieldIndexChecked(QStringLiteral("CarovyKod")),
                               target.fieldIndexChecked(QStringLiteral("VyrobniCislo"))};
    QList<int> kept;
    for (int row = 0; row < target.recordCount(); ++row) {
        // The break keeps a row once even when several identifiers hold the text. For example, the
        // search for "INV_01" returns "INV_01" and "INVX01"; only the first contains "inv_01" once
        // folded.
        for (const int field : identifiers) {
            if (foldAscii(target.textAt(row, field)).contains(needle)) {
                kept.append(row);
                break;
            }
        }
    }
    // When every hit survives, the table is left as the search filled it and no reload happens.
    if (kept.size() == target.recordCount())
        return;

    dataset::MemTable::Loader loader(target, target.fields());
    loader.reserve(kept.size());
    for (const int row : std::as_const(kept)) {
        loader.addRow();
        for (int field = 0; field < target.fieldCount(); ++field) {
            const QVariant value = target.valueAt(row, field);
            // Invalid values are not set, so a null in a kept row stays null in the rebuilt one.
            if (value.isValid())
                loader.setValue(field, value);
        }
    }
    loader.finish();
}
