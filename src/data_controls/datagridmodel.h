#pragma once

#include "dataset/datasource.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace dc {

struct GridColumn
{
    QString fieldName;
    QString title;
    int width = 64; // pixels at 96 DPI
    Qt::Alignment alignment = Qt::AlignLeft;
    Qt::Alignment titleAlignment = Qt::AlignLeft;
};

// Rows of a data source's table, read in place, in the columns of the grid. The row count is
// kept here and changes only with the table's events, so views stay consistent while the
// table's controls are disabled; enabling them again resets the model.
class DataGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataGridModel(QObject *parent = nullptr);

    void setDataSource(dataset::DataSource *source);
    dataset::DataSource *dataSource() const { return m_source; }
    dataset::MemTable *table() const;

    int addColumn(const GridColumn &column);
    void clearColumns();
    const QList<GridColumn> &columns() const { return m_columns; }

    // The row of the table's cursor (the pending row while inserting); -1 when none.
    int cursorRow() const;
    // True while rows are being inserted, removed or reset.
    bool isChanging() const { return m_changing; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Row indicator texts: current row, row being edited, new row.
    static QString browseMarker();
    static QString editMarker();
    static QString insertMarker();

signals:
    // The cursor may have moved: sent after every table event except a field change.
    void cursorChanged();

private:
    void onTableEvent(dataset::DataEvent event, int row, int field);
    void reset();
    void insertPendingRow(int row);
    void dropRow(int row);
    void changeRow(int row);
    void updateMarker();
    void resolveFields();
    int liveRowCount() const;

    QPointer<dataset::DataSource> m_source;
    QList<GridColumn> m_columns;
    QList<int> m_fields; // field index of each column in the table, -1 when absent
    int m_rowCount = 0;
    int m_markerRow = -1;
    int m_removedRow = -1; // while a removal is announced: the table has already dropped it
    bool m_changing = false;
};

} // namespace dc
