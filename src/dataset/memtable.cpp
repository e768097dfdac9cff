/*
 * Holds a table column by column: each Column keeps one Cell per row, which is an integer, a
 * double or an offset and length into that column's UTF-8 arena, plus a null flag per row and a
 * count of arena bytes no longer referenced. A cursor moves over the rows in Browse state; edit or
 * append copies a row into m_buffer and switches to Edit or Insert, setValue converts values into
 * the buffer, post writes the buffer back through storeValue, and cancel drops it. Moving the
 * cursor or appending posts a pending edit first. Changes go out as dataEvent and stateChanged,
 * which disableControls and enableControls hold back and collapse into one DataSetChanged. Loader
 * fills columns apart from the table and swaps them in with finish.
 */
#include "memtable.h"

#include "numberformat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>
#if defined(__GLIBC__)
#    include <malloc.h>
#endif

namespace dataset {

namespace {

// 24 * 60 * 60 * 1000.
constexpr qint64 msPerDay = 86400000;

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Reals from text take the program's decimal comma, or a decimal point; never "nan" or "inf",
// which no field of a register can hold.
std::optional<double> toReal(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        if (auto d = parseNumber(v.toString()))
            return d;
    }
    bool ok = false;
    const double d
        = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    // isfinite turns away nan and inf from any route.
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

qint64 dateTimeToMs(const QDateTime &dt)
{
    // Julian day times the milliseconds per day plus milliseconds since midnight; for example,
    // midnight of Julian day 2 gives 172800000. The time spec of dt is not part of the number.
    return dt.date().toJulianDay() * msPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime msToDateTime(qint64 ms)
{
    // Floor division, so negative values land on the previous day with a non-negative remainder:
    // -1 gives day -1 and 86399999 ms, which is 23:59:59.999.
    const qint64 day = ms >= 0 ? ms / msPerDay : -((-ms + msPerDay - 1) / msPerDay);
    return QDateTime(QDate::fromJulianDay(day),
                     QTime::fromMSecsSinceStartOfDay(int(ms - day * msPerDay)));
}

} // namespace

MemTable::MemTable(QObject *parent) : QObject(parent)
{
    // Registers DataEvent with the meta-type system, which queued connections of the dataEvent and
    // tableEvent signals need.
    qRegisterMetaType<dataset::DataEvent>();
}

MemTable::~MemTable() = default;

// ---- structure ----

void MemTable::setFieldDefs(const QList<FieldDef> &fields)
{
    // The columns and cursor depend on the structure, so it can change only while the table is
    // closed.
    if (isActive())
        throw DatasetError(QStringLiteral("Strukturu otevřené tabulky nelze měnit."));
    m_fields = fields;
    rebuildIndex();
    // New definitions discard every stored row.
    resetStorage();
}

void MemTable::rebuildIndex()
{
    m_index.clear();
    // Keys are lower-cased so fieldIndex ignores case; with duplicate names, insert replaces, so
    // the last field of that name wins.
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].name.toLower(), i);
}

std::vector<MemTable::Column> MemTable::emptyColumns(const QList<FieldDef> &fields)
{
    std::vector<Column> columns(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        columns[i].cls = typeClass(fields[i].type);
    return columns;
}

void MemTable::resetStorage()
{
    m_columns = emptyColumns(m_fields);
    m_rowCount = 0;
}

int MemTable::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

int MemTable::fieldIndexChecked(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatasetError(QStringLiteral("Pole %1 neexistuje.").arg(quoted(name)));
    return i;
}

void MemTable::setDisplayFormat(const QString &fieldName, const QString &format)
{
    // An unknown name throws before anything changes. FormatChanged goes out only while open, and
    // DataSource sends no dataChanged for it because the values are unchanged.
    m_fields[fieldIndexChecked(fieldName)].displayFormat = format;
    if (isActive())
        notify(DataEvent::FormatChanged);
}

// ---- life cycle ----

void MemTable::open()
{
    if (isActive())
        return;
    if (m_fields.isEmpty())
        throw DatasetError(QStringLiteral("Tabulku bez polí nelze otevřít."));
    // The cursor starts on the first row, or at -1 with eof set when the table is empty.
    m_cur = m_rowCount > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rowCount == 0;
    setState(TableState::Browse);
    emit afterOpen();
    notify(DataEvent::Opened);
}

void MemTable::close()
{
    if (!isActive())
        return;
    // Closing discards every row and any pending edit without posting it.
    m_buffer.clear();
    resetStorage();
    m_cur = -1;
    m_bof = m_eof = true;
    setState(TableState::Inactive);
    notify(DataEvent::Closed);
}

void MemTable::clear()
{
    requireActive();
    // Unlike close, the table stays open in Browse state; a pending edit is dropped, not posted.
    m_buffer.clear();
    resetStorage();
    m_cur = -1;
    m_bof = m_eof = true;
    setState(TableState::Browse);
    notify(DataEvent::Cleared);
}

void MemTable::requireActive() const
{
    if (!isActive())
        throw DatasetError(QStringLiteral("Operace nelze provést na zavřené tabulce."));
}

void MemTable::requireBrowse() const
{
    requireActive();
    if (m_state != TableState::Browse)
        throw DatasetError(QStringLiteral("Tabulka je v režimu úprav."));
}

void MemTable::setState(TableState s)
{
    // Setting the same state emits nothing.
    if (m_state == s)
        return;
    m_state = s;
    // While controls are disabled the signal is held back; enableControls compares the state with
    // the one recorded when disabling began.
    if (m_disableCount == 0)
        emit stateChanged();
}

void MemTable::notify(DataEvent e, int row, int field)
{
    // Held-back events are not kept one by one; only a flag is set, and enableControls replaces
    // them with a single DataSetChanged.
    if (m_disableCount > 0) {
        m_pendingEvent = true;
        return;
    }
    emit dataEvent(e, row, field);
}

void MemTable::disableControls()
{
    // Calls nest; only the outermost one resets the flag and records the state.
    if (m_disableCount++ == 0) {
        m_pendingEvent = false;
        m_stateAtDisable = m_state;
    }
}

void MemTable::enableControls()
{
    // An enable without a matching disable is ignored.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Only a net change is signalled: Browse to Edit and back to Browse while disabled emits no
    // stateChanged.
    if (m_state != m_stateAtDisable)
        emit stateChanged();
    if (m_pendingEvent) {
        m_pendingEvent = false;
        emit dataEvent(DataEvent::DataSetChanged, -1, -1);
    }
}

// ---- cursor ----

int MemTable::recNo() const
{
    // 1-based; 0 on the row being inserted or when there is no current row.
    if (m_state == TableState::Insert || m_cur < 0)
        return 0;
    return m_cur + 1;
}

void MemTable::moveTo(int row)
{
    requireActive();
    // Any pending edit is posted before the cursor moves.
    checkBrowseMode();
    if (m_rowCount == 0) {
        m_bof = m_eof = true;
        return;
    }
    // Out-of-range rows clamp: with 5 rows, -1 goes to row 0 and 99 to row 4.
    row = std::clamp(row, 0, m_rowCount - 1);
    const bool moved = row != m_cur;
    m_cur = row;
    // Scrolled goes out only when the row really changes.
    if (moved)
        notify(DataEvent::Scrolled, m_cur);
}

void MemTable::setRecNo(int recNo)
{
    moveTo(recNo - 1);
    // A successful positioning clears both flags, which stay set only when the table is empty.
    m_bof = m_eof = m_rowCount == 0;
}

void MemTable::first()
{
    moveTo(0);
    // first and last call moveTo and then set bof and eof themselves; an empty table leaves both
    // set.
    m_bof = true;
    m_eof = m_rowCount == 0;
}

void MemTable::last()
{
    moveTo(m_rowCount - 1);
    m_eof = true;
    m_bof = m_rowCount == 0;
}

void MemTable::next()
{
    requireActive();
    checkBrowseMode();
    // At the last row the cursor stays and only eof is set; this also covers an empty table, where
    // m_cur is -1.
    if (m_cur + 1 >= m_rowCount) {
        m_eof = true;
        return;
    }
    moveTo(m_cur + 1);
    m_bof = m_eof = false;
}

void MemTable::prior()
{
    requireActive();
    checkBrowseMode();
    // At the first row the cursor stays and only bof is set.
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_cur - 1);
    m_bof = m_eof = false;
}

// ---- editing ----

void MemTable::checkBrowseMode()
{
    // Posting on leaving an edit is implicit, so moves and appends never drop an edit.
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        post();
}

void MemTable::append()
{
    requireActive();
    checkBrowseMode();
    // A fresh buffer of nulls, one per field; the new row is not stored until post.
    m_buffer = QList<QVariant>(m_fields.size());
    m_bof = false;
    m_eof = true;
    setState(TableState::Insert);
    // The row number reported is one past the stored rows, where the insert row is shown.
    notify(DataEvent::AppendStarted, m_rowCount);
}

void MemTable::edit()
{
    requireActive();
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return;
    // Editing an empty table starts an append instead, and then afterEdit is not emitted.
    if (m_rowCount == 0) {
        append();
        return;
    }
    m_buffer.resize(m_fields.size());
    for (int f = 0; f < m_fields.size(); ++f)
        m_buffer[f] = stored(m_cur, f);
    setState(TableState::Edit);
    emit afterEdit();
}

void MemTable::post()
{
    requireActive();
    if (m_state == TableState::Browse)
        return;
    int row = m_cur;
    // An insert first appends a null cell to every column, so the new row index is the old row
    // count: with 3 rows it becomes row 3 and the count becomes 4.
    if (m_state == TableState::Insert) {
        for (Column &c : m_columns) {
            c.cells.push_back(Cell {0});
            c.nulls.push_back(1);
        }
        row = m_rowCount++;
    }
    for (int f = 0; f < m_fields.size(); ++f)
        storeValue(m_columns[f], row, m_buffer[f], m_rowCount);
    m_buffer.clear();
    // The cursor lands on the posted row.
    m_cur = row;
    setState(TableState::Browse);
    notify(DataEvent::Posted, row);
}

void MemTable::cancel()
{
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        return;
    // A cancelled insert reports the row index it would have had, as append did.
    const int row = m_state == TableState::Insert ? m_rowCount : m_cur;
    m_buffer.clear();
    // After a cancelled insert the cursor stays on its previous row; eof stays set only when there
    // are no rows.
    if (m_state == TableState::Insert)
        m_eof = m_rowCount == 0;
    setState(TableState::Browse);
    notify(DataEvent::Cancelled, row);
}

void MemTable::remove()
{
    requireActive();
    // Deleting the row being inserted only cancels it.
    if (m_state == TableState::Insert) {
        cancel();
        return;
    }
    if (m_rowCount == 0 || m_cur < 0)
        throw DatasetError(QStringLiteral("Tabulka je prázdná, není co smazat."));
    m_buffer.clear();
    const int row = m_cur;
    for (Column &c : m_columns) {
        // The deleted row's text bytes stay in the arena, counted as waste for a later compact.
        if (c.cls == TypeClass::Text || c.cls == TypeClass::Binary) {
            if (!c.nulls[row])
                c.wasted += c.cells[row].t.len;
        }
        // Erasing shifts later cells down; their arena offsets stay valid because the arena is
        // untouched.
        c.cells.erase(c.cells.begin() + row);
        c.nulls.erase(c.nulls.begin() + row);
    }
    --m_rowCount;
    // The cursor keeps its index, which now holds the following row, or moves to the new last row:
    // with 5 rows, deleting row 4 leaves the cursor on row 3.
    m_cur = m_rowCount == 0 ? -1 : std::min(row, m_rowCount - 1);
    m_bof = m_cur <= 0;
    m_eof = m_rowCount == 0;
    setState(TableState::Browse);
    notify(DataEvent::Deleted, row);
}

bool MemTable::locate(const QString &fieldName, const QVariant &value, int options)
{
    requireActive();
    checkBrowseMode();
    const int f = fieldIndexChecked(fieldName);
    // Text fields and case-insensitive or partial searches compare text; for example, a partial
    // search for "12" in an integer field matches the stored 123 through its text.
    const bool textual = typeClass(m_fields[f].type) == TypeClass::Text
        || (options & (CaseInsensitive | PartialKey));
    const Qt::CaseSensitivity cs
        = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString key = value.toString();
    QVariant typed;
    if (!textual) {
        // A key the field cannot take matches no row, so the search returns false instead of
        // throwing.
        try {
            typed = convert(m_fields[f], value);
        } catch (const DatasetError &) {
            return false;
        }
    }
    // A linear scan from the top; the first match wins.
    for (int row = 0; row < m_rowCount; ++row) {
        bool match;
        if (textual) {
            const QString text = textAt(row, f);
            match = (options & PartialKey) ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
        } else {
            match = stored(row, f) == typed;
        }
        if (match) {
            moveTo(row);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// ---- field access ----

QVariant MemTable::value(int field) const
{
    requireActive();
    if (field < 0 || field >= m_fields.size())
        throw DatasetError(QStringLiteral("Neplatné číslo pole %1.").arg(field));
    // During edit or insert, values come from the buffer.
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return m_buffer[field];
    if (m_cur < 0)
        return QVariant();
    return stored(m_cur, field);
}

QVariant MemTable::oldValue(int field) const
{
    requireActive();
    if (field < 0 || field >= m_fields.size())
        throw DatasetError(QStringLiteral("Neplatné číslo pole %1.").arg(field));
    // The stored value, ignoring the buffer; null during an insert, when the row is not stored
    // yet.
    if (m_state == TableState::Insert || m_cur < 0)
        return QVariant();
    return stored(m_cur, field);
}

QString MemTable::asString(int field) const
{
    const QVariant v = value(field); // checks the index
    return fieldText(m_fields[field].type, v);
}

int MemTable::asInteger(const QString &name) const
{
    return int(asLargeInt(name));
}

qint64 MemTable::asLargeInt(const QString &name) const
{
    const QVariant v = value(name);
    // A null field reads as 0.
    if (!v.isValid())
        return 0;
    // Doubles are rounded, for example 2.5 gives 3.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (!ok)
        throw DatasetError(QStringLiteral("%1 není platné celé číslo.").arg(quoted(v.toString())));
    return i;
}

double MemTable::asFloat(const QString &name) const
{
    const QVariant v = value(name);
    // A null field reads as 0.0; text values go through toReal.
    if (!v.isValid())
        return 0.0;
    const auto d = toReal(v);
    if (!d)
        throw DatasetError(QStringLiteral("%1 není platné číslo.").arg(quoted(v.toString())));
    return *d;
}

bool MemTable::asBoolean(const QString &name) const
{
    const QVariant v = value(name);
    // A null field reads as false.
    return v.isValid() && v.toBool();
}

namespace {

// Integers keep every digit through a display format.
QString formatNumber(const QVariant &v, const QString &pattern)
{
    // The integer types use the integer overload, so LargeInt values are not rounded through a
    // double; every other type goes through a double.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return formatPattern(v.toLongLong(), pattern);
    default:
        return formatPattern(v.toDouble(), pattern);
    }
}

} // namespace

QString MemTable::displayText(int field) const
{
    const QVariant v = value(field); // checks the index
    const FieldDef &def = m_fields[field];
    // A display format applies only to numeric fields with a value; everything else takes the
    // plain field text.
    if (!def.displayFormat.isEmpty() && v.isValid() && isNumeric(def.type))
        return formatNumber(v, def.displayFormat);
    return fieldText(def.type, v);
}

void MemTable::setValue(int field, const QVariant &v)
{
    requireActive();
    // FieldLink's startEdit puts the table into edit state before it calls this.
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        throw DatasetError(QStringLiteral("Tabulka není v režimu úprav."));
    if (field < 0 || field >= m_fields.size())
        throw DatasetError(QStringLiteral("Neplatné číslo pole %1.").arg(field));
    // convert throws before the buffer changes, so a refused value leaves the buffer as it was.
    m_buffer[field] = convert(m_fields[field], v);
    notify(DataEvent::FieldChanged, m_state == TableState::Insert ? m_rowCount : m_cur, field);
}

int MemTable::displayRowCount() const
{
    // Grids count the pending insert row after the stored rows.
    return m_rowCount + (m_state == TableState::Insert ? 1 : 0);
}

QVariant MemTable::bufferedRowValue(int row, int field, bool *fromBuffer) const
{
    *fromBuffer = (m_state == TableState::Edit && row == m_cur)
        || (m_state == TableState::Insert && row == m_rowCount);
    return *fromBuffer ? m_buffer.value(field) : QVariant();
}

QVariant MemTable::valueAt(int row, int field) const
{
    // Out-of-range rows or fields give null instead of throwing, unlike value().
    if (field < 0 || field >= m_fields.size() || row < 0 || row >= displayRowCount())
        return QVariant();
    bool fromBuffer = false;
    const QVariant b = bufferedRowValue(row, field, &fromBuffer);
    return fromBuffer ? b : stored(row, field);
}

QString MemTable::textAt(int row, int field) const
{
    if (field < 0 || field >= m_fields.size() || row < 0 || row >= displayRowCount())
        return QString();
    bool fromBuffer = false;
    const QVariant b = bufferedRowValue(row, field, &fromBuffer);
    if (fromBuffer)
        return fieldText(m_fields[field].type, b);
    const Column &c = m_columns[field];
    // For stored text, the arena bytes are decoded directly without building a QVariant first.
    if (c.cls == TypeClass::Text && !c.nulls[row]) {
        const Cell &cell = c.cells[row];
        return QString::fromUtf8(c.arena.constData() + cell.t.off, cell.t.len);
    }
    return fieldText(m_fields[field].type, stored(row, field));
}

QString MemTable::displayTextAt(int row, int field) const
{
    if (field < 0 || field >= m_fields.size())
        return QString();
    const FieldDef &def = m_fields[field];
    if (!def.displayFormat.isEmpty() && isNumeric(def.type)) {
        const QVariant v = valueAt(row, field);
        // A null numeric field shows empty text rather than a formatted zero.
        return v.isValid() ? formatNumber(v, def.displayFormat) : QString();
    }
    return textAt(row, field);
}

MemTable::StoredCell MemTable::storedCell(int field) const
{
    // Only in Browse state, because this reads stored cells and would miss a buffered edit. The
    // byte view points into the column's arena, so it is valid only until that arena is next
    // appended to or compacted.
    requireBrowse();
    if (field < 0 || field >= m_fields.size())
        throw DatasetError(QStringLiteral("Neplatné číslo pole %1.").arg(field));
    StoredCell out;
    const Column &c = m_columns[field];
    if (m_cur < 0 || m_cur >= m_rowCount || c.nulls[m_cur])
        return out;
    const Cell &cell = c.cells[m_cur];
    out.null = false;
    switch (c.cls) {
    case TypeClass::Real:
        out.d = cell.d;
        break;
    case TypeClass::Text:
    case TypeClass::Binary:
        out.bytes = QByteArrayView(c.arena.constData() + cell.t.off, cell.t.len);
        break;
    default:
        // Integer, Boolean, Date, Time and DateTime cells all hold i: the number, 0 or 1, a Julian
        // day, milliseconds since midnight, or the milliseconds of dateTimeToMs.
        out.i = cell.i;
        break;
    }
    return out;
}

QString MemTable::fieldText(FieldType type, const QVariant &v)
{
    if (!v.isValid())
        return QString();
    switch (typeClass(type)) {
    case TypeClass::Integer:
        // Integers print without grouping, reals through formatGeneral, and dates and times in the
        // day.month.year and H:mm:ss forms.
        return QString::number(v.toLongLong());
    case TypeClass::Real:
        return formatGeneral(v.toDouble());
    case TypeClass::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TypeClass::Date:
        return v.toDate().toString(QStringLiteral("d.M.yyyy"));
    case TypeClass::Time:
        return v.toTime().toString(QStringLiteral("H:mm:ss"));
    case TypeClass::DateTime:
        return v.toDateTime().toString(QStringLiteral("d.M.yyyy H:mm:ss"));
    case TypeClass::Binary:
        // Binary values are shown by decoding their bytes as UTF-8.
        return QString::fromUtf8(v.toByteArray());
    case TypeClass::Text:
        break;
    }
    // Text and Unknown fields take the value's own string.
    return v.toString();
}

// ---- storage ----

QVariant MemTable::stored(int row, int field) const
{
    const Column &c = m_columns[field];
    // Rows outside the stored ones, including the insert row, read as null.
    if (row < 0 || row >= m_rowCount || c.nulls[row])
        return QVariant();
    const Cell &cell = c.cells[row];
    switch (c.cls) {
    case TypeClass::Integer:
        // Non-LargeInt values in the int range come back as int and all others as qlonglong; a
        // LargeInt 5 is qlonglong while an Integer 5 is int.
        if (m_fields[field].type != FieldType::LargeInt && cell.i >= std::numeric_limits<int>::min()
            && cell.i <= std::numeric_limits<int>::max())
            return QVariant(int(cell.i));
        return QVariant(qlonglong(cell.i));
    case TypeClass::Real:
        return QVariant(cell.d);
    case TypeClass::Boolean:
        return QVariant(cell.i != 0);
    case TypeClass::Date:
        return QVariant(QDate::fromJulianDay(cell.i));
    case TypeClass::Time:
        // Milliseconds since midnight are below 86400000 and fit an int.
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(cell.i)));
    case TypeClass::DateTime:
        return QVariant(msToDateTime(cell.i));
    case TypeClass::Binary:
        return QVariant(QByteArray(c.arena.constData() + cell.t.off, cell.t.len));
    case TypeClass::Text:
        break;
    }
    return QVariant(QString::fromUtf8(c.arena.constData() + cell.t.off, cell.t.len));
}

void MemTable::storeText(Column &c, int row, QByteArrayView bytes, int rowCount)
{
    // The row's previous text becomes waste before it is overwritten.
    if (!c.nulls[row])
        c.wasted += c.cells[row].t.len;
    // Compacts only when waste passes 1 MiB and half the arena: with a 3 MiB arena, 2 MiB of waste
    // compacts and 1.5 MiB does not.
    if (c.wasted > (1 << 20) && c.wasted > c.arena.size() / 2)
        compact(c, rowCount);
    // Offsets and lengths are 32-bit, so the arena cannot pass 4 GiB minus one byte; the check
    // throws before anything is appended.
    if (quint64(c.arena.size()) + quint64(bytes.size()) > std::numeric_limits<quint32>::max())
        throw DatasetError(QStringLiteral("Tabulka je příliš velká."));
    // New text is always appended; an old slice is never reused.
    c.cells[row].t.off = quint32(c.arena.size());
    c.cells[row].t.len = quint32(bytes.size());
    c.arena.append(bytes.data(), bytes.size());
    c.nulls[row] = 0;
}

// Drops the bytes that edits and deletes left behind in a column's text buffer.
void MemTable::compact(Column &c, int rowCount)
{
    QByteArray fresh;
    fresh.reserve(c.arena.size() - c.wasted);
    // The arena is rebuilt from referenced slices in row order, rewriting each offset; rows from
    // rowCount on are not visited.
    for (int r = 0; r < rowCount; ++r) {
        if (c.nulls[r])
            continue;
        Cell &cell = c.cells[r];
        const quint32 off = quint32(fresh.size());
        fresh.append(c.arena.constData() + cell.t.off, cell.t.len);
        cell.t.off = off;
    }
    c.arena = std::move(fresh);
    c.wasted = 0;
}

// Writes an already converted value (see convert) into row `row` of a column.
void MemTable::storeValue(Column &c, int row, const QVariant &v, int rowCount)
{
    if (!v.isValid()) {
        // A null only marks the flag; any text bytes the row held become waste.
        if ((c.cls == TypeClass::Text || c.cls == TypeClass::Binary) && !c.nulls[row])
            c.wasted += c.cells[row].t.len;
        c.nulls[row] = 1;
        return;
    }
    Cell &cell = c.cells[row];
    switch (c.cls) {
    case TypeClass::Integer:
    case TypeClass::Boolean:
        // Booleans are stored as 0 or 1.
        cell.i = v.toLongLong();
        break;
    case TypeClass::Real:
        cell.d = v.toDouble();
        break;
    case TypeClass::Date:
        cell.i = v.toDate().toJulianDay();
        break;
    case TypeClass::Time:
        cell.i = v.toTime().msecsSinceStartOfDay();
        break;
    case TypeClass::DateTime:
        cell.i = dateTimeToMs(v.toDateTime());
        break;
    case TypeClass::Binary:
        storeText(c, row, v.toByteArray(), rowCount);
        return;
    case TypeClass::Text:
        storeText(c, row, v.toString().toUtf8(), rowCount);
        return;
    }
    // Non-text classes set the flag here; the text paths set it in storeText.
    c.nulls[row] = 0;
}

// Normalises a value to the field's type; an invalid QVariant stays null.
QVariant MemTable::convert(const FieldDef &def, const QVariant &v)
{
    // Null or invalid input stays null, so an empty value clears the field.
    if (!v.isValid() || v.isNull())
        return QVariant();
    auto fail = [&] {
        return DatasetError(QStringLiteral("%1 není platná hodnota pole %2.")
                                .arg(quoted(v.toString()), quoted(def.name)));
    };
    switch (typeClass(def.type)) {
    case TypeClass::Integer: {
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            // Doubles are taken only when whole and within about 9.2e18, just under 2^63: 3.0
            // gives 3 and 3.5 throws.
            if (d != std::floor(d) || std::fabs(d) > 9.2e18)
                throw fail();
            return QVariant(qlonglong(d));
        }
        bool ok = false;
        // Strings are trimmed and parsed strictly as integers: " 42 " gives 42 and "4.2" throws.
        const qlonglong i = v.typeId() == QMetaType::QString
            ? v.toString().trimmed().toLongLong(&ok)
            : v.toLongLong(&ok);
        if (!ok)
            throw fail();
        return QVariant(i);
    }
    case TypeClass::Real: {
        const auto d = toReal(v);
        if (!d)
            throw fail();
        return QVariant(*d);
    }
    case TypeClass::Boolean:
        // Strings take true, false, 1 or 0 in any case, so "TRUE" is accepted and "yes" throws;
        // other types go through toBool.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1"))
                return QVariant(true);
            if (s == QLatin1String("false") || s == QLatin1String("0"))
                return QVariant(false);
            throw fail();
        }
        return QVariant(v.toBool());
    case TypeClass::Date: {
        // Strings must be in the ISO 8601 form; the same holds for times and date-times below.
        const QDate d = v.typeId() == QMetaType::QString
            ? QDate::fromString(v.toString(), Qt::ISODate)
            : v.toDate();
        if (!d.isValid())
            throw fail();
        return QVariant(d);
    }
    case TypeClass::Time: {
        const QTime t = v.typeId() == QMetaType::QString
            ? QTime::fromString(v.toString(), Qt::ISODate)
            : v.toTime();
        if (!t.isValid())
            throw fail();
        return QVariant(t);
    }
    case TypeClass::DateTime: {
        const QDateTime t = v.typeId() == QMetaType::QString
            ? QDateTime::fromString(v.toString(), Qt::ISODate)
            : v.toDateTime();
        if (!t.isValid())
            throw fail();
        return QVariant(t);
    }
    case TypeClass::Binary:
        return QVariant(v.toByteArray());
    case TypeClass::Text:
        break;
    }
    // Text and Unknown fields store the value's string.
    return QVariant(v.toString());
}

// ---- loader ----

namespace {

// Loads grow their columns by doubling. glibc raises its mmap threshold whenever a large block
// is freed, so the outgrown buffers of a big load would stay in its heap and the process would
// keep far more memory than the table needs; a fixed threshold hands them back to the system.
void returnLargeBlocksToTheSystem()
{
#if defined(__GLIBC__)
    // The static initialiser runs once per process; the result is kept only so that the call is
    // made.
    static const bool tuned = [] { return mallopt(M_MMAP_THRESHOLD, 1024 * 1024) == 1; }();
    Q_UNUSED(tuned);
#endif
}

} // namespace

// The loader fills its own columns, so the table keeps its old rows and state until finish swaps
// the new ones in.
MemTable::Loader::Loader(MemTable &table, const QList<FieldDef> &fields)
    : m_table(table), m_fields(fields), m_columns(emptyColumns(fields))
{
    returnLargeBlocksToTheSystem();
}

void MemTable::Loader::reserve(qsizetype rows)
{
    // With the row count known in advance, the doubling reallocations of a large load are avoided.
    for (Column &c : m_columns) {
        c.cells.reserve(rows);
        c.nulls.reserve(rows);
    }
}

void MemTable::Loader::addRow()
{
    // Each new row starts null in every column; the setters then fill this last row, so addRow
    // must come first.
    for (Column &c : m_columns) {
        c.cells.push_back(Cell {0});
        c.nulls.push_back(1);
    }
    ++m_rows;
}

void MemTable::Loader::setInt(int field, qint64 v)
{
    Column &c = m_columns[field];
    switch (c.cls) {
    case TypeClass::Integer:
    case TypeClass::Boolean:
        c.cells.back().i = v;
        c.nulls.back() = 0;
        return;
    case TypeClass::Real:
        c.cells.back().d = double(v);
        c.nulls.back() = 0;
        return;
    default:
        // Other classes go through convert, which throws DatasetError for a value the field cannot
        // take.
        setValue(field, QVariant(qlonglong(v)));
    }
}

void MemTable::Loader::setFloat(int field, double v)
{
    Column &c = m_columns[field];
    if (c.cls == TypeClass::Real) {
        c.cells.back().d = v;
        c.nulls.back() = 0;
        return;
    }
    setValue(field, QVariant(v));
}

void MemTable::Loader::setText(int field, const char *utf8, qsizetype len)
{
    Column &c = m_columns[field];
    if (c.cls == TypeClass::Text || c.cls == TypeClass::Binary) {
        // Text and binary columns take the bytes as given, into the last added row.
        storeText(c, m_rows - 1, QByteArrayView(utf8, len), m_rows);
        return;
    }
    // Other classes parse the text through convert, so "42" fills an integer column.
    setValue(field, QString::fromUtf8(utf8, len));
}

void MemTable::Loader::setValue(int field, const QVariant &v)
{
    // The same convert-then-store path that post uses for edited values.
    storeValue(m_columns[field], m_rows - 1, convert(m_fields[field], v), m_rows);
}

void MemTable::Loader::finish()
{
    MemTable &t = m_table;
    // The previous state decides whether stateChanged must go out.
    const TableState before = t.m_state;
    // Any pending edit is dropped without posting.
    t.m_buffer.clear();
    t.m_fields = std::move(m_fields);
    t.rebuildIndex();
    t.m_columns = std::move(m_columns);
    t.m_rowCount = m_rows;
    m_rows = 0;
    // The cursor ends on the last loaded row with eof set; bof is set only for zero or one row, so
    // with 10 rows the cursor is on row 9.
    t.m_cur = t.m_rowCount - 1;
    t.m_eof = true;
    t.m_bof = t.m_rowCount <= 1;
    // The state is set directly rather than through setState, so the signal is emitted by hand,
    // and only when controls are not disabled; otherwise enableControls reports it.
    t.m_state = TableState::Browse;
    if (before != TableState::Browse && t.m_disableCount == 0)
        emit t.stateChanged();
    // afterOpen comes before the Opened event, which carries the cursor row and is held back like
    // any other event while controls are disabled.
    emit t.afterOpen();
    t.notify(DataEvent::Opened, t.m_cur);
}

} // namespace dataset
