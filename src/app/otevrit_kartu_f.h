#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class TDBModel;
namespace dataset {
class DataSource;
class MemTable;
} // namespace dataset
namespace dc {
class DataGrid;
} // namespace dc

// The pick list of the open-card command: the appliances found by an identifier, one to be
// chosen. The caller sets the caption, the grid's columns and DataSource1's table.
class Totevrit_kartu : public QDialog
{
    Q_OBJECT
public:
    explicit Totevrit_kartu(QWidget *owner = nullptr);

    // "Vybrat" and a double click: closes with result 1 while the shown table has a current row.
    void Tl_OkClick();

    dc::DataGrid *DBGrid = nullptr;
    dataset::DataSource *DataSource1 = nullptr;
    QPushButton *Tl_Ok = nullptr;
    QPushButton *Tl_Storno = nullptr;

private:
    void FormCreate();
};

// Fills target with the appliances of the file (Id, Nazev and the four identifiers) whose
// inventory number, RFID code, bar code or serial number contains text as typed: "%" and "_"
// are plain characters, ASCII letters match in either case. Errors of the file pass on.
void HledatPodleIdentifikatoru(TDBModel &model, dataset::MemTable &target, const QString &text);
