#pragma once

#include "memtable.h"

#include <QObject>
#include <QPointer>

namespace dataset {

// Binds one table to its data-aware controls and tells them what changed.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    void setDataSet(MemTable *table);
    MemTable *dataSet() const { return m_table; }
    TableState state() const;

signals:
    // The current record changed; `field` is the changed field, or -1 for the whole record
    // (moved, opened, cleared, posted, cancelled, deleted).
    void dataChanged(int field);
    void stateChanged();
    // Forwarded table events, for grid models that track rows.
    void tableEvent(dataset::DataEvent event, int row, int field);

private:
    void onDataEvent(DataEvent event, int row, int field);

    QPointer<MemTable> m_table;
};

// Points `current` at `source`, first dropping every connection from the old source to
// `receiver`. False when `source` is already the current one, so the caller has nothing to do.
bool rebindDataSource(QPointer<DataSource> &current, DataSource *source, QObject *receiver);

} // namespace dataset
