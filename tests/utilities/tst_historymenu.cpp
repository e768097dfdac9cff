/*
 * Tests two helpers. UpdateHistoryMenu finds a menu's actions by the names Menu_Hist1 onward and
 * gives each one the text of its history slot. HistoryFromListView rebuilds the history list from
 * the second column of a tree view's rows. Shown items get a running number with no gaps. Actions
 * for "none" slots are hidden and carry the bare placeholder. A null menu or view is ignored.
 */
#include "utilities/history.h"
#include "utilities/historymenu.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

namespace {

QStringList historyOf(const QStringList &first)
{
    QStringList list = first;
    // Pads with HistoryNone up to HistorySlotCount, as in the other history tests.
    while (list.size() < HistorySlotCount)
        list.append(HistoryNone);
    return list;
}

// The history sub-menu as the main window builds it: twenty items named for their slots.
void addHistoryItems(QMenu &menu)
{
    for (int k = 1; k <= HistorySlotCount; ++k)
        menu.addAction(QStringLiteral("x"))->setObjectName(QStringLiteral("Menu_Hist%1").arg(k));
}

QAction *item(const QMenu &menu, int slot)
{
    // Looks up an action by its exact object name; the result is null when no action has that
    // name.
    return menu.findChild<QAction *>(QStringLiteral("Menu_Hist%1").arg(slot));
}

void addRow(QTreeWidget &view, const QStringList &columns)
{
    // The row gets only the columns given, so a one-column row has no text in the second column.
    view.addTopLevelItem(new QTreeWidgetItem(columns));
}

} // namespace

class TstHistoryMenu : public QObject
{
    Q_OBJECT
private slots:
    void oneFileShowsOneItem()
    {
        QMenu menu;
        // Only this test names the menu itself; the other tests show the update does not need that
        // name.
        menu.setObjectName(QStringLiteral("HMenu_Historie"));
        addHistoryItems(menu);
        UpdateHistoryMenu(&menu, historyOf({"/data/a.sqlite"}));
        QCOMPARE(item(menu, 1)->text(), QStringLiteral("1. /data/a.sqlite"));
        QVERIFY(item(menu, 1)->isVisible());
        for (int k = 2; k <= HistorySlotCount; ++k) {
            // Hidden items still get their slot's text, "none", rather than keeping "x".
            QVERIFY(!item(menu, k)->isVisible());
            QCOMPARE(item(menu, k)->text(), QStringLiteral("none"));
        }
    }

    void shownItemsAreNumberedWithoutGaps()
    {
        QMenu menu;
        addHistoryItems(menu);
        // The number counts shown items, not slots. "X" in slot 2 becomes "1.", and "None" in slot
        // 5 becomes "3." because only the exact lowercase "none" is hidden.
        UpdateHistoryMenu(&menu, historyOf({"none", "X", "none", "Y", "None"}));
        const QList<std::pair<QString, bool>> expected {
            {"none", false}, {"1. X", true}, {"none", false}, {"2. Y", true}, {"3. None", true}};
        for (int k = 1; k <= int(expected.size()); ++k) {
            QCOMPARE(item(menu, k)->text(), expected[k - 1].first);
            QCOMPARE(item(menu, k)->isVisible(), expected[k - 1].second);
        }
        for (int k = 6; k <= HistorySlotCount; ++k)
            QVERIFY(!item(menu, k)->isVisible());
    }

    void rebuildShowsHiddenItemsAgain()
    {
        QMenu menu;
        addHistoryItems(menu);
        UpdateHistoryMenu(&menu, historyOf({}));
        // The second update must show items the first one hid, so visibility is set both ways on
        // every call.
        UpdateHistoryMenu(&menu, historyOf({"A", "B"}));
        QVERIFY(item(menu, 1)->isVisible());
        QCOMPARE(item(menu, 2)->text(), QStringLiteral("2. B"));
        QVERIFY(item(menu, 2)->isVisible());
    }

    void missingItemTakesNoNumber()
    {
        QMenu menu;
        menu.addAction(QStringLiteral("Uspořádat historii"))
            ->setObjectName(QStringLiteral("Akce_UsporadatHistorii"));
        menu.addAction(QStringLiteral("x"))->setObjectName(QStringLiteral("Menu_Hist1"));
        // This lookup is case-sensitive, so "menu_hist2" is not found. Slot 2's "B" appears
        // nowhere, and slot 3's "C" becomes item 2.
        menu.addAction(QStringLiteral("x"))->setObjectName(QStringLiteral("menu_hist2"));
        menu.addAction(QStringLiteral("x"))->setObjectName(QStringLiteral("Menu_Hist3"));
        // Of two actions sharing one name, only the first is updated; the second keeps "x".
        menu.addAction(QStringLiteral("x"))->setObjectName(QStringLiteral("Menu_Hist3"));
        UpdateHistoryMenu(&menu, historyOf({"A & B", "B", "C"}));
        const QList<QAction *> actions = menu.actions();
        QCOMPARE(actions[0]->text(), QStringLiteral("Uspořádat historii"));
        // The ampersand appears in the text exactly as given.
        QCOMPARE(actions[1]->text(), QStringLiteral("1. A & B"));
        QCOMPARE(actions[2]->text(), QStringLiteral("x"));
        QCOMPARE(actions[3]->text(), QStringLiteral("2. C"));
        QCOMPARE(actions[4]->text(), QStringLiteral("x"));
    }

    // The test passes if the call returns without touching anything.
    void nullMenuIsIgnored() { UpdateHistoryMenu(nullptr, historyOf({"A"})); }

    void listViewRowsBecomeSlots()
    {
        QTreeWidget view;
        view.setColumnCount(2);
        addRow(view, {"1", "/data/a.sqlite"});
        // Blank, empty and missing second columns all become "none". Spaces around a path and the
        // spelling "None" are kept. Slot 1's old "old" is replaced, and every slot past the last
        // row becomes a placeholder.
        addRow(view, {"2", "   "});
        addRow(view, {"3", "  /data/spaces.sqlite  "});
        addRow(view, {"4", ""});
        addRow(view, {"5"});
        addRow(view, {"6", "None"});
        QStringList items = historyOf({"old"});
        HistoryFromListView(&view, items);
        QCOMPARE(items,
                 historyOf({"/data/a.sqlite", "none", "  /data/spaces.sqlite  ", "none", "none",
                            "None"}));
    }

    void nullListViewChangesNothing()
    {
        QStringList items = historyOf({"A"});
        // Without a view the list keeps its old contents instead of being reset to placeholders.
        HistoryFromListView(nullptr, items);
        QCOMPARE(items, historyOf({"A"}));
    }
};

QTEST_MAIN(TstHistoryMenu)
#include "tst_historymenu.moc"
