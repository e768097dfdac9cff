/*
 * Holds its own row count and a table field index per column, and changes them only in answer to
 * the data source's table events, so views see counts that move in step with the model's signals.
 * data() reads each cell's display text straight from the table by row and resolved field index.
 * onTableEvent compares the table's live row count with the held count to choose between a one-row
 * insert, removal or repaint and a full reset, then refreshes the row indicator and emits
 * cursorChanged. m_changing marks the insert, remove and reset spans so DataGrid ignores cursor
 * moves inside them, and m_removedRow shifts reads during a removal.
 */
#include "datagridmodel.h"

namespace dc {

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) { }

void DataGridModel::setDataSource(dataset::DataSource *source)
{
    // When rebindDataSource returns false, connections, rows and cursor stay as they were.
    if (!dataset::rebindDataSource(m_source, source, this))
        return;
    if (m_source) {
        connect(m_source, &dataset::DataSource::tableEvent, this, &DataGridModel::onTableEvent);
        connect(m_source, &dataset::DataSource::stateChanged, this, &DataGridModel::updateMarker);
    }
    // The reset reads the new table's row count and resolves the columns against its fields;
    // cursorChanged then lets the grid select the new cursor row.
    reset();
    emit cursorChanged();
}

dataset::MemTable *DataGridModel::table() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

int DataGridModel::liveRowCount() const
{
    const dataset::MemTable *t = table();
    // A missing or inactive table counts as zero rows.
    return t && t->isActive() ? t->displayRowCount() : 0;
}

int DataGridModel::addColumn(const GridColumn &column)
{
    const int index = int(m_columns.size());
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.append(column);
    const dataset::MemTable *t = table();
    // Resolved now for the new column only; a reset resolves all columns again. -1 makes data()
    // return nothing for this column.
    m_fields.append(t && t->isActive() ? t->fieldIndex(column.fieldName) : -1);
    endInsertColumns();
    return index;
}

void DataGridModel::clearColumns()
{
    if (m_columns.isEmpty())
        return;
    beginRemoveColumns(QModelIndex(), 0, int(m_columns.size()) - 1);
    m_columns.clear();
    m_fields.clear();
    endRemoveColumns();
}

int DataGridModel::cursorRow() const
{
    const dataset::MemTable *t = table();
    if (!t || !t->isActive())
        return -1;
    // While inserting, the pending row follows the last record: with 5 records the cursor row is
    // 5. A row the model does not hold yet gives -1.
    const int row = t->state() == dataset::TableState::Insert ? t->recordCount() : t->currentRow();
    return row < m_rowCount ? row : -1;
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return int(m_columns[column].alignment | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const dataset::MemTable *t = table();
    const int field = m_fields[column];
    int row = index.row();
    // Set only inside dropRow: with row 2 removed, model row 2 reads nothing and model row 3 reads
    // table row 2.
    if (m_removedRow >= 0 && row >= m_removedRow) {
        if (row == m_removedRow)
            return QVariant();
        --row;
    }
    if (!t || field < 0)
        return QVariant();
    QString text = t->displayTextAt(row, field);
    // A long text with line breaks shows on the one line of its cell.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return text;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return QVariant();
        // The whole title stays within reach of a column too narrow to show it.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return m_columns[section].title;
        if (role == Qt::TextAlignmentRole)
            return int(m_columns[section].titleAlignment | Qt::AlignVCenter);
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section != cursorRow())
        return QString();
    // cursorRow() is -1 without an active table, so table() is not null here.
    switch (table()->state()) {
    case dataset::TableState::Edit:
        return editMarker();
    case dataset::TableState::Insert:
        return insertMarker();
    default:
        return browseMarker();
    }
}

QString DataGridModel::browseMarker()
{
    return QStringLiteral("\u25B6");
}

QString DataGridModel::editMarker()
{
    return QStringLiteral("I");
}

QString DataGridModel::insertMarker()
{
    return QStringLiteral("*");
}

// FieldChanged and FormatChanged return early, leaving the marker and cursorChanged alone.
void DataGridModel::onTableEvent(dataset::DataEvent event, int row, int)
{
    using dataset::DataEvent;
    // Each event has already happened in the table; the counts tell whether the model can
    // follow it row by row, otherwise it starts afresh.
    const int live = liveRowCount();
    switch (event) {
    case DataEvent::FieldChanged:
        changeRow(row);
        return;
    case DataEvent::FormatChanged:
        if (m_rowCount > 0 && !m_columns.isEmpty())
            emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1),
                             {Qt::DisplayRole});
        return;
    case DataEvent::Scrolled:
        if (live != m_rowCount)
            reset();
        break;
    case DataEvent::AppendStarted:
        // The table already holds the pending row at its end: with 5 rows held, row 5 and 6 live,
        // one row is inserted; anything else resets.
        if (row == m_rowCount && live == m_rowCount + 1)
            insertPendingRow(row);
        else
            reset();
        break;
    case DataEvent::Cancelled:
        // A cancelled append leaves one row fewer with the pending last row gone (6 held, 5 live,
        // row 5); a cancelled edit keeps the count and repaints the row.
        if (live == m_rowCount - 1 && row == live)
            dropRow(row);
        else if (live == m_rowCount)
            changeRow(row);
        else
            reset();
        break;
    case DataEvent::Deleted:
        // One row fewer and a row inside the held range is a single removal; any other count
        // mismatch rebuilds.
        if (live == m_rowCount - 1 && row >= 0 && row < m_rowCount)
            dropRow(row);
        else
            reset();
        break;
    case DataEvent::Posted:
        // Posting an edit keeps the count; a post that changed it rebuilds.
        if (live == m_rowCount)
            changeRow(row);
        else
            reset();
        break;
    default:
        reset();
        break;
    }
    // Runs after the rows match the table, so the marker row is checked against the new count.
    updateMarker();
    emit cursorChanged();
}

void DataGridModel::reset()
{
    // DataGrid's followCursor and current-row handler return while this is set.
    m_changing = true;
    beginResetModel();
    m_rowCount = liveRowCount();
    // Reset repaints every header section, so no old marker needs clearing.
    m_markerRow = -1;
    resolveFields();
    endResetModel();
    m_changing = false;
}

void DataGridModel::insertPendingRow(int row)
{
    m_changing = true;
    beginInsertRows(QModelIndex(), row, row);
    ++m_rowCount;
    endInsertRows();
    m_changing = false;
}

void DataGridModel::dropRow(int row)
{
    // A marker at or after the removed row may now point at another row or past the end, so it is
    // forgotten instead of repainted.
    if (m_markerRow >= row)
        m_markerRow = -1;
    m_changing = true;
    // Cleared before endRemoveRows, when m_rowCount has dropped and model rows line up with the
    // table again.
    m_removedRow = row;
    beginRemoveRows(QModelIndex(), row, row);
    --m_rowCount;
    m_removedRow = -1;
    endRemoveRows();
    m_changing = false;
}

void DataGridModel::changeRow(int row)
{
    // Rows outside the held range are ignored.
    if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataGridModel::updateMarker()
{
    const int old = m_markerRow;
    m_markerRow = cursorRow();
    // The old marker section is repainted only if it still exists and the marker moved.
    if (old >= 0 && old != m_markerRow && old < m_rowCount)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (m_markerRow >= 0)
        emit headerDataChanged(Qt::Vertical, m_markerRow, m_markerRow);
}

void DataGridModel::resolveFields()
{
    const dataset::MemTable *t = table();
    m_fields.clear();
    for (const GridColumn &c : std::as_const(m_columns))
        m_fields.append(t && t->isActive() ? t->fieldIndex(c.fieldName) : -1);
}

} // namespace dc
