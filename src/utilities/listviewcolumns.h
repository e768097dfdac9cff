#pragma once

#include <QString>

class QTreeWidget;

// Makes listView a read-only table with a header whose cells do not react to clicks, with one
// column per '|'-separated entry of captions. widths gives the columns' widths in the same way
// (only the digits and '-' of an entry count); a last width of 0 fills the rest of the view.
// Columns without a width keep the default; widths beyond the last column are ignored. The fill
// is computed once from the view's current width, so call this when the view has its size.
void SetupListViewColumns(QTreeWidget *listView, const QString &captions, const QString &widths);
