#pragma once

#include "datagridmodel.h"

#include <QHeaderView>
#include <QTableView>
#include <functional>

namespace dc {

// Column titles as desktop grids show them: a title wider than its column keeps its beginning
// and ends in "…" (the whole title is its tooltip), where a centred title would lose both ends.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    using QHeaderView::QHeaderView;

    // The title and alignment the header draws for a column at its current width.
    QString shownTitle(int logicalIndex) const;
    Qt::Alignment shownAlignment(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
};

// Read-only grid of a data source: whole-row selection that follows the table's cursor, a row
// indicator, resizable columns. Clicks and keys move the cursor; while the row is being edited
// or inserted they are refused, so an unsaved row is never posted behind the user's back.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataSource(dataset::DataSource *source);
    dataset::DataSource *dataSource() const { return m_model->dataSource(); }
    DataGridModel *gridModel() const { return m_model; }
    GridHeader *titles() const { return static_cast<GridHeader *>(horizontalHeader()); }

    int addColumn(const GridColumn &column);
    void clearColumns();
    int columnCount() const { return int(m_model->columns().size()); }
    // The column with its current width.
    GridColumn column(int index) const;

    // Another reason to keep the cursor where it is (a related table's row being edited); the
    // grid already refuses while its own table's row is being edited.
    void setMoveGuard(std::function<bool()> refuseMove) { m_refuseMove = std::move(refuseMove); }

signals:
    // A double click in the rows' area, on a row or below the last one.
    void gridDoubleClicked();
    // A click or key would have moved the cursor away from a row being edited or inserted.
    void cursorMoveRefused();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    bool refusesMove() const;
    void followCursor();
    void onCurrentRowChanged(const QModelIndex &current);

    DataGridModel *m_model;
    bool m_following = false;
    std::function<bool()> m_refuseMove;
};

} // namespace dc
