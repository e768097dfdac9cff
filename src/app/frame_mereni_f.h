#pragma once

#include <QFrame>

class QLabel;
namespace dc {
class DataComboBox;
class DataEdit;
class DataGrid;
} // namespace dc

// The controls of one measurement and the list of the current appliance's measurements, bound
// to the main window's `DSMereni`.
class TFrameMereni : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameMereni(QWidget *owner);

    // Captions, value lists and bindings; needs the main window's data sources.
    void Inicializace();

    dc::DataComboBox *CB_TypUkonu = nullptr;
    QLabel *La_TypUkonu = nullptr;
    dc::DataEdit *Ed_Datum = nullptr;
    QLabel *La_Datum = nullptr;
    dc::DataEdit *Ed_DatumPristi = nullptr;
    QLabel *La_DatumPristi = nullptr;
    dc::DataGrid *DBGridM = nullptr;
};
