#pragma once

#include "designmodel.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

// The designer's page set-up: paper size (A4, A5, A3, Letter or custom), orientation and
// margins, in millimetres.
namespace report {

class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSetup &setup, QWidget *parent = nullptr);
    PageSetup setup() const;

private:
    void paperChosen();
    void sizeEdited();

    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
};

// Shows the dialog through the dialog seam; true with `setup` changed when confirmed.
bool editPageSetup(PageSetup &setup);

} // namespace report
