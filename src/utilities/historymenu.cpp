/*
 * Copies the recent-files list onto the history menu's actions and reads it back from a list view;
 * slot index i is the action whose object name ends in i+1.
 */
#include "historymenu.h"

#include "history.h"

#include <QAction>
#include <QTreeWidget>
#include <QWidget>

namespace {

QAction *historyItem(const QWidget *parent, qsizetype index)
{
    // A linear search by object name on each call; no action is cached.
    const QString name = QStringLiteral("Menu_Hist") + QString::number(index + 1);
    const QList<QAction *> actions = parent->actions();
    for (QAction *action : actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

} // namespace

void UpdateHistoryMenu(QWidget *parent, std::span<const QString> items)
{
    if (!parent)
        return;
    // number counts only shown slots, so slots "a", "none", "b" show as "1. a" and "2. b".
    int number = 1;
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        QAction *item = historyItem(parent, i);
        if (!item)
            continue;
        if (items[i] == HistoryNone) {
            // A hidden item's caption is reset to "none" as well, so no old path stays in it.
            item->setText(HistoryNone);
            item->setVisible(false);
        } else {
            item->setText(QString::number(number) + QStringLiteral(". ") + items[i]);
            item->setVisible(true);
            ++number;
        }
    }
}

void HistoryFromListView(const QTreeWidget *listView, std::span<QString> items)
{
    if (!listView)
        return;
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        const QTreeWidgetItem *row
            = i < listView->topLevelItemCount() ? listView->topLevelItem(i) : nullptr;
        items[i] = HistorySlotText(row ? row->text(1) : QString());
    }
}
