#pragma once

#include "nastaveni_common.h"
#include "program_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;

// The program defaults: what a new measurement starts with, the language and whether the last
// file opens at start.
class Tnastav_programu : public TNastavDialog
{
    Q_OBJECT
public:
    explicit Tnastav_programu(QWidget *owner = nullptr);

    // Fills the controls of the new form from the defaults, then disables `Tl_Ok` until the user
    // changes something.
    void Nacist(const TNastavProgramu &n);
    // Copies the controls into the defaults. A stored value that none of the lists or the radio
    // group offers is kept until the user picks another.
    void Precist(TNastavProgramu &n) const;

    void RG_VychoziDatumSelectionChanged();
    void Ed_RevTechnikChange();
    // The small button beside an edit, Tag 1 to 3, edits that text in the detail form.
    void SpeedButton1Click(QToolButton *Sender);

    QGroupBox *GBox_Vychozi = nullptr;
    QLabel *La_TypUkonu = nullptr;
    QComboBox *CB_TypUkonu = nullptr;
    QGroupBox *RG_VychoziDatum = nullptr;
    QButtonGroup *RG_VychoziDatumItems = nullptr;
    QLabel *La_RevTechnik = nullptr;
    QLineEdit *Ed_RevTechnik = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *La_MerPristroj1 = nullptr;
    QLineEdit *Ed_MerPristroj1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QLabel *La_MerPristroj2 = nullptr;
    QLineEdit *Ed_MerPristroj2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QLabel *La_Jazyk = nullptr;
    QComboBox *CB_Jazyk = nullptr;
    QCheckBox *ChBox_PosledniSoubor = nullptr;

private:
    void FormCreate();
    QLineEdit *EditDetailu(int tag) const;
};
