#pragma once

#include "utilities/dialogseam.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

// The interval chooser: the interval table of one kind of act as a grid of 30 clickable cells
// (`La_A_I_1` .. `La_E_III_2`, group, class and kind of appliance); a click chooses that cell.
class Tinterak_panel : public QDialog
{
    Q_OBJECT
public:
    explicit Tinterak_panel(QWidget *owner = nullptr);

    // The key of the clicked cell ("Revize-C-II-2"); empty until a cell is clicked.
    QString VybranyKlic;

    // Sets the caption to typUkonu and each cell's text to its interval from lhuty. Throws
    // ConvertError when a cell's key has no whole number in lhuty (empty table, unknown kind).
    void NaplnitPanel(const QString &typUkonu, const QStringList &lhuty);

    // Shared handlers of the 30 cells.
    void La_A_I_1Click(QLabel *Sender);
    void La_A_I_1MouseEnter(QLabel *Sender);
    void La_A_I_1MouseLeave(QLabel *Sender);

    QLabel *Im_Pozadi = nullptr;
    QPushButton *Tl_Storno = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape and the close box close the chooser as "Zrušit" does.
    void reject() override;

private:
    QList<QLabel *> m_cells;
};

// Runs the chooser on owner as the record editor does: creates it, fills it for typUkonu from
// lhuty (a ConvertError from the filling passes to the caller and nothing is shown), runs it
// modally through the dialog seam (kind Other, name "interak_panel", caption typUkonu) and frees
// it. Result 1 with the chosen key in `text`; any other result means nothing was chosen.
DialogAnswer SpustitInterakPanel(QWidget *owner, const QString &typUkonu, const QStringList &lhuty);
