/*
 * Relays one MemTable's signals to data-aware controls. tableEvent forwards every event,
 * dataChanged narrows it to one field or the whole record, and stateChanged passes straight
 * through. Swapping the table drops the old table's connections and announces the swap on all
 * three signals.
 */
#include "datasource.h"

namespace dataset {

DataSource::DataSource(QObject *parent) : QObject(parent) { }

void DataSource::setDataSet(MemTable *table)
{
    if (m_table == table)
        return;
    // Drops every connection from the old table to this source, so its later events no longer
    // reach the controls.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_table) {
        connect(m_table, &MemTable::dataEvent, this, &DataSource::onDataEvent);
        connect(m_table, &MemTable::stateChanged, this, &DataSource::stateChanged);
    }
    // All three signals fire so grids, field links and navigators each refresh for the new table,
    // even when it is null.
    emit tableEvent(DataEvent::DataSetChanged, -1, -1);
    emit stateChanged();
    emit dataChanged(-1);
}

TableState DataSource::state() const
{
    return m_table ? m_table->state() : TableState::Inactive;
}

void DataSource::onDataEvent(DataEvent event, int row, int field)
{
    emit tableEvent(event, row, field);
    switch (event) {
    // No dataChanged here; closing also changes the state to Inactive, which reaches controls as
    // stateChanged.
    case DataEvent::Closed:
    case DataEvent::FormatChanged: // the record's values are the same
        return;
    case DataEvent::FieldChanged:
        emit dataChanged(field);
        return;
    default:
        emit dataChanged(-1);
    }
}

bool rebindDataSource(QPointer<DataSource> &current, DataSource *source, QObject *receiver)
{
    // A destroyed source reads as null through QPointer, so rebinding to null after it is gone
    // returns false.
    if (current == source)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = source;
    return true;
}

} // namespace dataset
