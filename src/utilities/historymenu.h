#pragma once

#include <QString>
#include <span>

class QTreeWidget;
class QWidget;

// Sets the items "Menu_Hist1".."Menu_HistN" among the actions of parent (the history sub-menu):
// a "none" slot hides its item, every other slot shows it as "<number>. <path>", numbered from 1
// without gaps. Slots whose item is missing are skipped; only captions and visibility change.
void UpdateHistoryMenu(QWidget *parent, std::span<const QString> items);

// Slot k takes the second column of row k of the list view (a QTreeWidget in report view);
// a blank text, a missing row or a missing column gives "none". A null view changes nothing.
void HistoryFromListView(const QTreeWidget *listView, std::span<QString> items);
