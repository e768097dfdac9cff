#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The history organiser: a working copy of the main window's twenty recent files, one row per
// slot, that the user reorders, corrects and clears. It closes with 1 ("Uložit") or 2; the
// caller takes the rows back only on 1.
class Tusporadat_historii : public QDialog
{
    Q_OBJECT
public:
    explicit Tusporadat_historii(QWidget *owner = nullptr);

    QTreeWidget *ListView1 = nullptr;
    QPushButton *Tl_Smazat = nullptr;
    QPushButton *Tl_SmazatNeexist = nullptr;
    QPushButton *Tl_SmazatVse = nullptr;
    QPushButton *Tl_Oprava = nullptr;
    QPushButton *Tl_Nahoru = nullptr;
    QPushButton *Tl_Dolu = nullptr;
    QPushButton *Tl_Ulozit = nullptr;
    QPushButton *Tl_Storno = nullptr;

    void ListView1Click();
    void Tl_SmazatClick();
    void Tl_SmazatNeexistClick();
    void Tl_SmazatVseClick();
    void Tl_OpravaClick();
    void Tl_NahoruClick();
    void Tl_DoluClick();

private:
    void FormCreate();
    void NastavTlacitka();
    // The selected row counted from 0, or -1 when none is selected.
    int selectedRow() const;
    void selectRow(int row);
    void moveEntry(int step);
    QPushButton *addButton(const QString &name, const QString &caption, int top);
};
