/*
 * Tests the data grid widget and its model against an in-memory table reached through a bound data
 * source from the shared fixture. Each test fills a BoundTable, attaches either a full DataGrid or
 * a bare DataGridModel, drives the table or the widget, then checks what the model reports: cell
 * text, header titles and tooltips, row markers, selection and the table cursor. Data-driven tests
 * carry table actions as TableStep callables, so one test body can replay many sequences of table
 * calls. Tests that send mouse or key events wait for the window to be exposed first, so that row
 * rectangles are real.
 */
#include "data_controls/datagrid.h"
#include "tablefixture.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <functional>

using namespace dataset;
using dc::DataGrid;
using dc::DataGridModel;
using dc::GridColumn;

using TableStep = std::function<void(MemTable &)>;
// Registers std::function as a metatype so QTest::addColumn<TableStep> and QFETCH can store and
// return it in test data rows.
Q_DECLARE_METATYPE(TableStep)

namespace {

// Reads the display text of column 0 for each row the model reports, which lists the names in row
// order when the name is the first column.
QStringList shownNames(const DataGridModel &model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, 0).data().toString();
    return out;
}

// A shown grid of three rows "a", "b", "c" whose first column is the name.
struct ShownGrid
{
    // Declared before grid, so it is built first and destroyed last; the grid receives
    // &bound.source, and member destruction runs in reverse order, so the grid goes before the
    // source.
    BoundTable bound;
    DataGrid grid;
    ShownGrid()
    {
        // Loading leaves the table cursor on the last record, which is why a fresh ShownGrid has
        // row 2 selected.
        loadNames(bound.table, {"a", "b", "c"});
        grid.setDataSource(&bound.source);
        grid.addColumn({"Nazev", "Název", 80, Qt::AlignLeft, Qt::AlignHCenter});
        grid.addColumn({"Id", "Id", 40, Qt::AlignRight, Qt::AlignHCenter});
        // At 300 pixels tall the three rows leave empty viewport space below them, which the
        // double-click test aims at.
        grid.resize(400, 300);
        grid.show();
    }
    QPoint rowCentre(int row) const
    {
        // Centre of the column-0 cell in viewport coordinates, which is what QTest mouse events
        // sent to the viewport expect.
        return grid.visualRect(grid.gridModel()->index(row, 0)).center();
    }
    int selectedRow() const
    {
        const QModelIndexList rows = grid.selectionModel()->selectedRows();
        // Gives -1 when no row or more than one row is selected, so an emptied table can be
        // checked as "nothing selected".
        return rows.size() == 1 ? rows.first().row() : -1;
    }
};

} // namespace

class TstDataGrid : public QObject
{
    Q_OBJECT
private slots:
    // A title wider than its column shows its beginning and "…", left-aligned, whatever its
    // own alignment; one that fits is shown whole where its column puts it. The whole title is
    // the tooltip either way.
    void titlesKeepTheirBeginning_data()
    {
        // Width is the column width in pixels; cut says whether the title is expected to be
        // shortened with an ellipsis.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("cut");
        // Long titles are paired with narrow widths and short ones with wide widths. The alignment
        // is stored as int because the column type is int.
        QTest::newRow("centred, too wide")
            << "Pzn. ke zkoušce chodu" << 40 << int(Qt::AlignHCenter) << true;
        QTest::newRow("right, too wide")
            << "Nahrad. unik. proud" << 50 << int(Qt::AlignRight) << true;
        QTest::newRow("centred, fits") << "Id" << 60 << int(Qt::AlignHCenter) << false;
        QTest::newRow("right, fits") << "Proud" << 90 << int(Qt::AlignRight) << false;
    }
    void titlesKeepTheirBeginning()
    {
        QFETCH(QString, title);
        QFETCH(int, width);
        QFETCH(int, alignment);
        QFETCH(bool, cut);
        BoundTable bound;
        loadNames(bound.table, {"a"});
        DataGrid grid;
        grid.setDataSource(&bound.source);
        grid.addColumn({"Nazev", title, width, Qt::AlignLeft, Qt::Alignment(alignment)});
        grid.show();
        // Read after show(), so the widths and header font that decide the cut are in effect.
        const QString shown = grid.titles()->shownTitle(0);
        const Qt::Alignment shownAlignment
            = grid.titles()->shownAlignment(0) & Qt::AlignHorizontal_Mask;
        QCOMPARE(grid.columnWidth(0), width);
        // The tooltip carries the full title whether it was cut or not.
        QCOMPARE(grid.gridModel()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 title);
        if (!cut) {
            QCOMPARE(shown, title);
            QCOMPARE(shownAlignment, Qt::Alignment(alignment));
            return;
        }
        // U+2026 is the single-character horizontal ellipsis.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // At least one character of the title must survive, and what remains after dropping the
        // ellipsis must be a prefix of the title.
        QVERIFY2(shown.size() > 1 && title.startsWith(shown.chopped(1)), qPrintable(shown));
        QCOMPARE(shownAlignment, Qt::AlignLeft);
        const int margin = grid.style()->pixelMetric(QStyle::PM_HeaderMargin);
        // The cut text must fit inside the column minus the header margin on both sides; for
        // example, with width 40 and a margin of 4, it may take at most 32 pixels.
        QVERIFY(grid.titles()->fontMetrics().horizontalAdvance(shown) <= width - 2 * margin);
    }

    void showsFieldsInColumns()
    {
        BoundTable bound;
        load(bound.table, {{1, "Vrtačka", 16.0, 7, "první\nřádek"}, {2, "Pila", 0.5, 2015}});
        DataGrid grid;
        grid.setDataSource(&bound.source);
        grid.addColumn({"Id", "Id", 40, Qt::AlignRight, Qt::AlignHCenter});
        grid.addColumn({"Nazev", "Název", 80, Qt::AlignLeft, Qt::AlignHCenter});
        grid.addColumn({"JmenProud", "Proud", 50, Qt::AlignRight, Qt::AlignHCenter});
        grid.addColumn({"RokVyroby", "Rok výr.", 50, Qt::AlignRight, Qt::AlignHCenter});
        grid.addColumn({"Poznamka", "Poznámka", 60, Qt::AlignLeft, Qt::AlignHCenter});
        // Expected to yield empty text in every row, as the check on column 5 below shows.
        grid.addColumn({"Chybi", "Chybí", 30, Qt::AlignCenter, Qt::AlignLeft});
        const DataGridModel &m = *grid.gridModel();

        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.columnCount(), 6);
        QCOMPARE(m.index(0, 1).data().toString(), QString("Vrtačka"));
        // The expected strings are formatted display text: a comma decimal separator with two
        // places for the current, and four digits for the year, so 7 shows as "0007".
        QCOMPARE(m.index(0, 2).data().toString(), QString("16,00"));
        QCOMPARE(m.index(0, 3).data().toString(), QString("0007"));
        QCOMPARE(m.index(1, 2).data().toString(), QString("0,50"));
        // A newline inside a note becomes a space, so the cell stays on one line.
        QCOMPARE(m.index(0, 4).data().toString(), QString("první řádek"));
        QCOMPARE(m.index(0, 5).data().toString(), QString());
        // The model adds vertical centring to the column's horizontal cell alignment.
        QCOMPARE(m.index(1, 0).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QString("Název"));
        // Header alignment gets the same vertical centring added to the column's title alignment.
        QCOMPARE(m.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignHCenter | Qt::AlignVCenter));
        QCOMPARE(grid.columnWidth(2), 50);
        QCOMPARE(grid.column(1).fieldName, QString("Nazev"));
        QCOMPARE(grid.columnCount(), 6);
        // The last section is not stretched, so each column keeps exactly the width it was given.
        QVERIFY(!grid.horizontalHeader()->stretchLastSection());
    }

    void modelFollowsTable_data()
    {
        // Each row applies a step to the three-row table "a", "b", "c" and lists the names the
        // model must show afterwards.
        QTest::addColumn<TableStep>("step");
        QTest::addColumn<QStringList>("expected");

        // An appended row shows up before it is posted, because the model follows the display
        // rows, which include the pending insert.
        QTest::newRow("append shows the new row") << TableStep([](MemTable &t) {
            t.append();
            t.setValue("Nazev", "d");
        }) << QStringList {"a", "b", "c", "d"};
        QTest::newRow("append cancelled") << TableStep([](MemTable &t) {
            t.append();
            t.setValue("Nazev", "d");
            t.cancel();
        }) << QStringList {"a", "b", "c"};
        QTest::newRow("append posted") << TableStep([](MemTable &t) {
            t.append();
            t.setValue("Nazev", "d");
            t.post();
        }) << QStringList {"a", "b", "c", "d"};
        QTest::newRow("append removed") << TableStep([](MemTable &t) {
            t.append();
            t.remove();
        }) << QStringList {"a", "b", "c"};
        // Edits show up before posting, since rows display the edit buffer.
        QTest::newRow("edit shows the buffer") << TableStep([](MemTable &t) {
            t.setRecNo(2);
            t.edit();
            t.setValue("Nazev", "B");
        }) << QStringList {"a", "B", "c"};
        QTest::newRow("edit cancelled") << TableStep([](MemTable &t) {
            t.setRecNo(2);
            t.edit();
            t.setValue("Nazev", "B");
            t.cancel();
        }) << QStringList {"a", "b", "c"};
        QTest::newRow("delete first") << TableStep([](MemTable &t) {
            t.first();
            t.remove();
        }) << QStringList {"b", "c"};
        QTest::newRow("delete middle") << TableStep([](MemTable &t) {
            t.setRecNo(2);
            t.remove();
        }) << QStringList {"a", "c"};
        // Removes from the current position until nothing is left.
        QTest::newRow("delete every row") << TableStep([](MemTable &t) {
            while (t.recordCount() > 0)
                t.remove();
        }) << QStringList {};
        QTest::newRow("insert into emptied table") << TableStep([](MemTable &t) {
            t.clear();
            t.append();
            t.setValue("Nazev", "n");
            t.post();
        }) << QStringList {"n"};
        QTest::newRow("reload") << TableStep([](MemTable &t) {
            loadNames(t, {"x", "y"});
        }) << QStringList {"x", "y"};
        // A closed table shows no rows at all.
        QTest::newRow("close") << TableStep([](MemTable &t) { t.close(); }) << QStringList {};
        // Several changes made while controls are disabled must all be reflected once controls are
        // enabled again.
        QTest::newRow("changes while controls are disabled") << TableStep([](MemTable &t) {
            t.disableControls();
            t.first();
            t.remove();
            t.append();
            t.setValue("Nazev", "d");
            t.post();
            t.enableControls();
        }) << QStringList {"b", "c", "d"};
    }

    void modelFollowsTable()
    {
        QFETCH(TableStep, step);
        QFETCH(QStringList, expected);
        BoundTable bound;
        loadNames(bound.table, {"a", "b", "c"});
        // A bare model with no widget; the column is added before the source is attached.
        DataGridModel model;
        model.addColumn({"Nazev", "Název", 80, Qt::AlignLeft, Qt::AlignHCenter});
        model.setDataSource(&bound.source);
        // The tester checks every signal the model emits during the step against its row counts
        // and indexes, and reports any inconsistency as a QtTest failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        step(bound.table);

        QCOMPARE(shownNames(model), expected);
        // While the table is active, the row count must equal its display rows, including a
        // pending insert; once the table is closed it must be 0.
        QCOMPARE(model.rowCount(), bound.table.isActive() ? bound.table.displayRowCount() : 0);
    }

    void keepsRowsWhileControlsAreDisabled()
    {
        BoundTable bound;
        loadNames(bound.table, {"a", "b", "c"});
        DataGridModel model;
        model.addColumn({"Nazev", "Název", 80, Qt::AlignLeft, Qt::AlignHCenter});
        model.setDataSource(&bound.source);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        bound.table.disableControls();
        bound.table.clear();
        QCOMPARE(model.rowCount(), 3); // no event, so views keep what they were told
        // The stale row still answers, but with empty text, because the table under it is already
        // cleared.
        QCOMPARE(model.index(2, 0).data().toString(), QString());
        bound.table.enableControls();

        // Enabling controls brings exactly one reset, after which the model reports the true
        // count.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    void selectionAndIndicatorFollowCursor_data()
    {
        QTest::addColumn<TableStep>("step");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("marker");

        // The cursor's record number is 1-based, so after a load it sits on record 3, which is
        // model row 2.
        QTest::newRow("after load the last row")
            << TableStep([](MemTable &) {}) << 2 << DataGridModel::browseMarker();
        // Record 1 maps to model row 0.
        QTest::newRow("moved by the program")
            << TableStep([](MemTable &t) { t.setRecNo(1); }) << 0 << DataGridModel::browseMarker();
        QTest::newRow("row being edited") << TableStep([](MemTable &t) {
            t.setRecNo(2);
            t.edit();
        }) << 1 << DataGridModel::editMarker();
        // The pending insert row comes after the three stored rows, at row 3, and carries the
        // insert marker.
        QTest::newRow("new row") << TableStep([](MemTable &t) { t.append(); }) << 3
                                 << DataGridModel::insertMarker();
        // Cancelling the insert goes back to the row where it started.
        QTest::newRow("new row cancelled") << TableStep([](MemTable &t) {
            t.first();
            t.append();
            t.cancel();
        }) << 0 << DataGridModel::browseMarker();
        // Deleting record 2 leaves the cursor on the row that moved up into its place, still row
        // 1.
        QTest::newRow("current row deleted") << TableStep([](MemTable &t) {
            t.setRecNo(2);
            t.remove();
        }) << 1 << DataGridModel::browseMarker();
        QTest::newRow("walk with controls disabled") << TableStep([](MemTable &t) {
            t.disableControls();
            t.first();
            t.next();
            t.enableControls();
        }) << 1 << DataGridModel::browseMarker();
        // With no rows, nothing is selected, the current index row is -1 and no header carries a
        // marker.
        QTest::newRow("emptied") << TableStep([](MemTable &t) { t.clear(); }) << -1 << QString();
    }

    void selectionAndIndicatorFollowCursor()
    {
        QFETCH(TableStep, step);
        QFETCH(int, row);
        QFETCH(QString, marker);
        ShownGrid g;

        step(g.bound.table);

        QCOMPARE(g.selectedRow(), row);
        QCOMPARE(g.grid.currentIndex().row(), row);
        const DataGridModel &m = *g.grid.gridModel();
        // The marker appears only in the vertical header of the current row; every other row has
        // empty text.
        for (int r = 0; r < m.rowCount(); ++r)
            QCOMPARE(m.headerData(r, Qt::Vertical).toString(), r == row ? marker : QString());
    }

    void clicksAndKeysMoveCursor()
    {
        ShownGrid g;
        // Waiting for exposure makes visualRect return real positions for the clicks below.
        QVERIFY(QTest::qWaitForWindowExposed(&g.grid));

        // Clicking model row 0 moves the table to record 1.
        QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.rowCentre(0));
        QCOMPARE(g.bound.table.recNo(), 1);
        // Arrow keys move the table cursor too, and the selection follows it to row 1.
        QTest::keyClick(&g.grid, Qt::Key_Down);
        QCOMPARE(g.bound.table.recNo(), 2);
        QCOMPARE(g.selectedRow(), 1);
    }

    void refusesToLeaveRowBeingEdited()
    {
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
        QSignalSpy refused(&g.grid, &DataGrid::cursorMoveRefused);
        // The cursor is on the last record after the load, so the edit is on model row 2.
        g.bound.table.edit();
        g.bound.table.setValue("Nazev", "C");

        // A click and a key press both try to leave the edited row.
        QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.rowCentre(0));
        QTest::keyClick(&g.grid, Qt::Key_Up);
        // Flushes queued events so that any deferred refusal signals are counted.
        QCoreApplication::processEvents();

        // Each attempt is refused once; the edit, its unposted value and the selection all stay
        // put.
        QCOMPARE(refused.count(), 2);
        QCOMPARE(g.bound.table.state(), TableState::Edit);
        QCOMPARE(g.bound.table.asString("Nazev"), QString("C"));
        QCOMPARE(g.selectedRow(), 2);

        // Once the table is back in Browse, the same click goes through.
        g.bound.table.cancel();
        QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.rowCentre(0));
        QCOMPARE(g.bound.table.recNo(), 1);
    }

    void doubleClickAnywhereInRows()
    {
        ShownGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
        QSignalSpy doubleClicked(&g.grid, &DataGrid::gridDoubleClicked);

        // Double-clicking a row also moves the cursor to it, here to record 2.
        QTest::mouseDClick(g.grid.viewport(), Qt::LeftButton, {}, g.rowCentre(1));
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(g.bound.table.recNo(), 2);
        // Five pixels above the bottom of the viewport lies below the three rows, yet the signal
        // is still emitted.
        QTest::mouseDClick(g.grid.viewport(), Qt::LeftButton, {},
                           QPoint(10, g.grid.viewport()->height() - 5));
        QCOMPARE(doubleClicked.count(), 2);
    }
};

// QTEST_MAIN creates a full application object, which the widgets need.
QTEST_MAIN(TstDataGrid)
#include "tst_datagrid.moc"
