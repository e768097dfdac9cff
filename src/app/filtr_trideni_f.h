#pragma once

#include "record_store/db_model.h"

#include <QDialog>
#include <array>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// The sort and filter dialog: up to three sort levels on the tab "Seřadit" and up to three
// "contains" conditions on the tab "Filtr", edited on a copy of the main window's parameters.
// The caller sets the caption and the position, fills it with NastavParametry and, after
// result 1, takes Parametry.
class Tfiltr_trideni : public QDialog
{
    Q_OBJECT
public:
    explicit Tfiltr_trideni(QWidget *owner = nullptr);

    // The parameters composed by Tl_OkClick; until then the ones given to NastavParametry.
    TNastavTridFiltr Parametry;

    // fieldList holds one column name per line; page 0 shows "Seřadit", 1 "Filtr".
    void NastavParametry(const TNastavTridFiltr &params, const QString &fieldList, int page);

    // Shared by the six "Zrušit" buttons: the button's Tag chooses the level or condition,
    // which is cleared together with all that follow it.
    void SB_Filtr1Click(QAbstractButton *Sender);
    // Checks the levels and conditions; on the first fault tells the user and stays open,
    // otherwise composes Parametry and closes with result 1.
    void Tl_OkClick();

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    std::array<QGroupBox *, 3> GBox_Trideni {};
    std::array<QLabel *, 3> La_TridNazev {};
    std::array<QComboBox *, 3> CBox_TridNazev {};
    std::array<QLabel *, 3> La_TridMetoda {};
    std::array<QComboBox *, 3> CBox_TridMetoda {};
    std::array<QToolButton *, 3> SB_Trid {};
    std::array<QGroupBox *, 3> GBox_Filtr {};
    std::array<QLabel *, 3> La_FiltrNazev {};
    std::array<QComboBox *, 3> CBox_FiltrNazev {};
    std::array<QLabel *, 3> La_FiltrVyraz {};
    std::array<QLineEdit *, 3> Ed_FiltrVyraz {};
    std::array<QToolButton *, 3> SB_Filtr {};
    QPushButton *TL_Ok = nullptr;
    QPushButton *Tl_Storno = nullptr;

protected:
    // Escape and the close box close the dialog as "Zrušit" does.
    void reject() override;

private:
    void FormCreate();
    void VymazatRazeni(int from);
    void VymazatFiltr(int from);
};
