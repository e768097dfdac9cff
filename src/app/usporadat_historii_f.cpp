/*
 * Lays out an editable copy of the recent-file history: a two-column list with one row per slot,
 * and buttons in a column to its right. The rows are first filled with HistoryNone, then with the
 * main window's entries when it exists. Every button changes only the texts in column 1.
 * selectedRow, selectRow and NastavTlacitka keep the selected row and the enabled state of the
 * move buttons in step. "Uložit" and "Zrušit" close the dialog through their modal results, and
 * nothing here writes back to the main window.
 */
#include "usporadat_historii_f.h"

#include "hlavni_f.h"

#include "utilities/dialogrun.h"
#include "utilities/history.h"
#include "utilities/listviewcolumns.h"
#include "utilities/messages.h"
#include "utilities/textdialogs.h"
#include "utilities/textroutines.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Matches the "35" given for the order column in SetupListViewColumns. The name column gets the
// rest of the viewport.
constexpr int OrderColumnWidth = 35;
// The buttons are wide enough for " Smazat neexist." and "Přenést nahoru"; the list gives up the
// room.
constexpr int ButtonLeft = 497;
// The list ends at x = 490, so buttons at 497 leave a 7-pixel gap, and 497 + 112 = 609 stays
// inside the 615-wide client.
constexpr int ButtonWidth = 112;

} // namespace

Tusporadat_historii::Tusporadat_historii(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("usporadat_historii"));
    setFixedDialogBorder(*this, QSize(615, 395));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The list ends at y = 385, 10 pixels above the bottom of the client.
    ListView1->setGeometry(8, 8, 482, 377);
    connect(ListView1, &QTreeWidget::itemClicked, this, &Tusporadat_historii::ListView1Click);

    // The buttons sit 32 pixels apart (8, 40, 72, 104), with one step left empty before the move
    // buttons at 168 and 200.
    Tl_Smazat = addButton(QStringLiteral("Tl_Smazat"), QStringLiteral("Smazat"), 8);
    Tl_SmazatNeexist
        = addButton(QStringLiteral("Tl_SmazatNeexist"), QStringLiteral(" Smazat neexist."), 40);
    Tl_SmazatVse = addButton(QStringLiteral("Tl_SmazatVse"), QStringLiteral("Smazat vše"), 72);
    Tl_Oprava = addButton(QStringLiteral("Tl_Oprava"), QStringLiteral("Oprava"), 104);
    Tl_Nahoru = addButton(QStringLiteral("Tl_Nahoru"), QStringLiteral("Přenést nahoru"), 168);
    Tl_Dolu = addButton(QStringLiteral("Tl_Dolu"), QStringLiteral("Přenést dolů"), 200);
    connect(Tl_Smazat, &QPushButton::clicked, this, &Tusporadat_historii::Tl_SmazatClick);
    connect(Tl_SmazatNeexist, &QPushButton::clicked, this,
            &Tusporadat_historii::Tl_SmazatNeexistClick);
    connect(Tl_SmazatVse, &QPushButton::clicked, this, &Tusporadat_historii::Tl_SmazatVseClick);
    connect(Tl_Oprava, &QPushButton::clicked, this, &Tusporadat_historii::Tl_OpravaClick);
    connect(Tl_Nahoru, &QPushButton::clicked, this, &Tusporadat_historii::Tl_NahoruClick);
    connect(Tl_Dolu, &QPushButton::clicked, this, &Tusporadat_historii::Tl_DoluClick);

    Tl_Ulozit = addResultButton(*this, QStringLiteral("Tl_Ulozit"), QStringLiteral("Uložit"),
                                ModalResult::Ok);
    // Save and Cancel continue the 32-pixel column at 264 and 296, below the move buttons.
    Tl_Ulozit->setGeometry(ButtonLeft, 264, ButtonWidth, 25);
    Tl_Storno = addResultButton(*this, QStringLiteral("Tl_Storno"), QStringLiteral("Zrušit"),
                                ModalResult::Cancel);
    Tl_Storno->setGeometry(ButtonLeft, 296, ButtonWidth, 25);
    // No default button: Enter must not save or discard the list for the user.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    // Runs once every button exists, because NastavTlacitka at its end enables the move buttons.
    FormCreate();
}

QPushButton *Tusporadat_historii::addButton(const QString &name, const QString &caption, int top)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(ButtonLeft, top, ButtonWidth, 25);
    return button;
}

void Tusporadat_historii::FormCreate()
{
    setWindowTitle(QStringLiteral("Uspořádat historii"));
    // The name column's width of 0 is overridden a few lines below once the viewport width is
    // known.
    SetupListViewColumns(ListView1, QStringLiteral("Poř.|Název"), QStringLiteral("35|0"));
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The row the buttons act on stays visible while a button has the focus.
    QPalette palette = ListView1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    ListView1->setPalette(palette);
    // The name column keeps filling the client width, also once the rows bring a scroll bar.
    ListView1->setColumnWidth(1, ListView1->viewport()->width() - OrderColumnWidth);
    ListView1->header()->setStretchLastSection(true);

    // Repainting is held off while all the slot rows are created, then switched back on at once.
    ListView1->setUpdatesEnabled(false);
    // Every slot row exists and is numbered "1.", "2.", … before any text is copied, so later code
    // can index any slot.
    for (int n = 1; n <= HistorySlotCount; ++n) {
        auto *row = new QTreeWidgetItem(ListView1);
        row->setText(0, QString::number(n) + QLatin1Char('.'));
        row->setText(1, HistoryNone);
    }
    ListView1->setUpdatesEnabled(true);
    // Without a main window, every slot keeps HistoryNone.
    if (hlavni) {
        for (int n = 0; n < HistorySlotCount; ++n)
            ListView1->topLevelItem(n)->setText(1, hlavni->HistorieSouboru[std::size_t(n)]);
    }
    // Starting on row 0 disables "Přenést nahoru" at once, through NastavTlacitka.
    selectRow(0);
    NastavTlacitka();
}

int Tusporadat_historii::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    // Single selection means at most one item is selected. Its top-level index is the slot number
    // counted from 0.
    return selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first());
}

void Tusporadat_historii::selectRow(int row)
{
    ListView1->setCurrentItem(ListView1->topLevelItem(row));
}

void Tusporadat_historii::NastavTlacitka()
{
    const int row = selectedRow();
    // With no row selected (−1), "Přenést dolů" stays enabled; moveEntry then does nothing.
    Tl_Dolu->setEnabled(row < HistorySlotCount - 1);
    Tl_Nahoru->setEnabled(row >= 1);
}

void Tusporadat_historii::ListView1Click()
{
    NastavTlacitka();
}

// Only the texts of column 1 swap, so the numbers in column 0 stay in order. For example, row 3
// with step −1 swaps with row 2, and the selection follows to row 2.
void Tusporadat_historii::moveEntry(int step)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const int other = row + step;
    // A move past either end changes nothing but still refreshes the buttons.
    if (other >= 0 && other < HistorySlotCount) {
        QTreeWidgetItem *from = ListView1->topLevelItem(row);
        QTreeWidgetItem *to = ListView1->topLevelItem(other);
        const QString text = from->text(1);
        from->setText(1, to->text(1));
        to->setText(1, text);
        selectRow(other);
    }
    NastavTlacitka();
}

void Tusporadat_historii::Tl_DoluClick()
{
    moveEntry(1);
}

void Tusporadat_historii::Tl_NahoruClick()
{
    moveEntry(-1);
}

void Tusporadat_historii::Tl_OpravaClick()
{
    const int row = selectedRow();
    if (row < 0) {
        ShowInfo(Tl_Oprava->text(), QStringLiteral("Není vybraná položka"));
        return;
    }
    QTreeWidgetItem *item = ListView1->topLevelItem(row);
    QString value;
    // Cancelling the input dialog leaves the slot's text unchanged.
    if (!InputDialog(QStringLiteral("Oprava"), QStringLiteral("Opravte výraz nebo zadejte nový :"),
                     item->text(1), false, value))
        return;
    item->setText(1, HistorySlotText(TrimControl(value)));
}

void Tusporadat_historii::Tl_SmazatClick()
{
    const int row = selectedRow();
    // Answered as "Oprava" does: the user learns why nothing was cleared.
    if (row < 0) {
        ShowInfo(Tl_Smazat->text(), QStringLiteral("Není vybraná položka"));
        return;
    }
    // The slot keeps its place, and the rows below do not move up.
    ListView1->topLevelItem(row)->setText(1, HistoryNone);
}

void Tusporadat_historii::Tl_SmazatNeexistClick()
{
    // A slot already showing HistoryNone is written again with the same text. Any path that is not
    // an existing file becomes HistoryNone.
    for (int n = 0; n < HistorySlotCount; ++n) {
        QTreeWidgetItem *item = ListView1->topLevelItem(n);
        const QString path = item->text(1);
        // "none" is no file, even where a file of that name sits in the working directory.
        if (path == HistoryNone || !QFileInfo(path).isFile())
            item->setText(1, HistoryNone);
    }
    // The selection returns to the first row after the sweep.
    selectRow(0);
}

void Tusporadat_historii::Tl_SmazatVseClick()
{
    for (int n = 0; n < HistorySlotCount; ++n)
        ListView1->topLevelItem(n)->setText(1, HistoryNone);
    // Every slot now reads HistoryNone, and the first row is selected.
    selectRow(0);
}
