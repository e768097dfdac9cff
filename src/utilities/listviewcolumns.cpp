/*
 * Sets a QTreeWidget up as a flat, read-only table whose captions and column widths come from
 * '|'-separated lists.
 */
#include "listviewcolumns.h"

#include "textroutines.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <climits>

void SetupListViewColumns(QTreeWidget *listView, const QString &captions, const QString &widths)
{
    listView->setRootIsDecorated(false);
    listView->setItemsExpandable(false);
    listView->setHeaderHidden(false);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->header()->setSectionsClickable(false);
    listView->header()->setStretchLastSection(false);

    QStringList entries;
    SplitBar(captions, entries);
    listView->setColumnCount(int(entries.size()));
    listView->setHeaderLabels(entries);

    SplitBar(widths, entries);
    // Widths are applied only to columns that exist; extra entries are ignored.
    const int count = int(std::min(entries.size(), qsizetype(listView->columnCount())));
    qint64 sum = 0;
    for (int i = 0; i < count; ++i) {
        const int width = DigitsToInt(entries[i]);
        // The test is on the last width entry, not the last column: with fewer widths than
        // columns, the last given entry may fill.
        if (i < entries.size() - 1) {
            listView->setColumnWidth(i, width);
            sum += width;
        } else {
            // Example: a 600-pixel viewport with widths "100|150|0" gives 600 - 250 - 20 = 330;
            // the clamp keeps the result in int range.
            const qint64 fill = listView->viewport()->width() - sum - 20;
            listView->setColumnWidth(
                i, width != 0 ? width : int(std::clamp<qint64>(fill, INT_MIN, INT_MAX)));
        }
    }
}
