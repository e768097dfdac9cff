/*
 * Answers the template's expressions from the job's data sources. The constructor numbers every
 * source and keeps a table only for active ones. setPage then picks the page's master and detail
 * bands, indexes the detail rows by their link value and binds every expression once. Fields
 * resolve to slots that hold a source and column, and variables resolve to slots with the system
 * values first. Aggregates walk their scope by moving that source's current row and putting it
 * back afterwards, and each result is cached per aggregate and scope.
 */
#include "datacursor.h"
#include "translations.h"

#include <dataset/memtable.h>

#include <algorithm>
#include <iterator>

namespace report {

namespace {

// A variable's slot: the system values first, in their own order, then the report's variables.
int systemValueCount()
{
    // Job variables take slots from this count upward.
    return int(systemValueNames().size());
}

} // namespace

DataCursor::DataCursor(JobData data, const Document &doc) : m_data(std::move(data)), m_doc(doc)
{
    for (auto it = m_data.datasets.cbegin(); it != m_data.datasets.cend(); ++it) {
        // A null or inactive source still gets an index; its table is null, so fieldSlot gives -1
        // for its fields.
        m_sourceIndex.insert(it.key(), int(m_tables.size()));
        m_tables.push_back(it.value() && it.value()->isActive() ? it.value() : nullptr);
    }
    // Every source starts with no current row (-1), so fieldAt gives an empty QVariant until the
    // pagination sets a row.
    m_rows.assign(m_tables.size(), -1);
    // Formatted once per job; "H:mm" has no leading zero, so 09:05 becomes "9:05".
    m_time = m_data.printedAt.time().toString(QStringLiteral("H:mm"));
    // The values are copied in the map's own iteration order, which is the order variableSlot
    // counts with std::distance.
    for (auto it = m_data.variables.cbegin(); it != m_data.variables.cend(); ++it)
        m_variableValues.push_back(it.value());
}

const dataset::MemTable *DataCursor::table(const QString &name) const
{
    const int index = sourceIndex(name);
    return index >= 0 ? m_tables[std::size_t(index)] : nullptr;
}

void DataCursor::setPage(const CompiledPage &page, int master, int detail, QStringList &errors)
{
    m_page = &page;
    m_master = master;
    m_detail = detail;
    const CompiledBand *masterBand = master >= 0 ? &page.bands[master] : nullptr;
    const CompiledBand *detailBand = detail >= 0 ? &page.bands[detail] : nullptr;
    m_masterSource = masterBand ? sourceIndex(masterBand->dataset) : -1;
    m_detailSource = detailBand ? sourceIndex(detailBand->dataset) : -1;
    m_masterTable = masterBand ? table(masterBand->dataset) : nullptr;
    m_masterRows = m_masterTable ? m_masterTable->recordCount() : 0;
    if (detailBand) {
        // The detail index is built only for a bound source; otherwise m_detailTable stays null
        // and detailRowsOf gives no rows.
        if (const dataset::MemTable *details = table(detailBand->dataset))
            buildDetailIndex(*detailBand, *details, errors);
        if (m_masterTable)
            m_masterLinkField = m_masterTable->fieldIndex(detailBand->masterField);
    }
    // Reported only for a name the job does not have at all; a source that is present but inactive
    // gives no message here.
    if (masterBand && !masterBand->dataset.isEmpty()
        && !m_data.datasets.contains(masterBand->dataset))
        errors.append(
            report::tr("The data source \"%1\" is not available.").arg(masterBand->dataset));
    // Names are resolved once, here, for the whole job.
    for (const CompiledBand &b : page.bands) {
        b.condition.bind(*this);
        for (const CompiledObject &object : b.objects) {
            object.text.bind(*this);
            object.boldWhen.bind(*this);
            object.subject.bind(*this);
        }
    }
}

// The detail rows of each master key, in the detail's order, found once per job.
void DataCursor::buildDetailIndex(const CompiledBand &detail, const dataset::MemTable &details,
                                  QStringList &errors)
{
    m_detailTable = &details;
    // Without both link fields, every master row gets all detail rows.
    m_detailLinked = !detail.masterField.isEmpty() && !detail.detailField.isEmpty();
    if (!m_detailLinked) {
        for (int r = 0; r < details.recordCount(); ++r)
            m_allDetailRows.append(r);
        return;
    }
    const int f = details.fieldIndex(detail.detailField);
    if (f < 0) {
        errors.append(report::tr("The field \"%1\" linking to the master record was not found.")
                          .arg(detail.detailField));
        return;
    }
    // Rows are keyed by the text of the link field and appended in ascending order, so each list
    // keeps the detail's order.
    for (int r = 0; r < details.recordCount(); ++r)
        m_detailIndex[details.textAt(r, f)].append(r);
}

const QList<int> &DataCursor::detailRowsOf(int masterRow) const
{
    // A static empty list, so a returned reference stays valid after the call.
    static const QList<int> none;
    if (!m_detailTable)
        return none;
    if (!m_detailLinked)
        return m_allDetailRows;
    if (!m_masterTable || m_masterLinkField < 0)
        return none;
    // The master's link value is compared as text, like the keys built in buildDetailIndex.
    const auto it = m_detailIndex.constFind(m_masterTable->textAt(masterRow, m_masterLinkField));
    return it == m_detailIndex.cend() ? none : *it;
}

DataCursor::Scope DataCursor::allMasterRows() const
{
    // The range is half-open: last is one past the final row, as forEachAggregateRow loops while
    // row < last.
    return masterRange(0, m_masterRows);
}

DataCursor::Scope DataCursor::masterRange(int first, int last) const
{
    Scope s;
    // Without a master table the scope keeps source -1, and an aggregate over it walks no rows.
    if (m_masterTable) {
        s.source = m_masterSource;
        s.first = first;
        s.last = last;
    }
    return s;
}

DataCursor::Scope DataCursor::detailScope(const QList<int> &rows) const
{
    Scope s;
    s.source = m_detailSource;
    // The scope holds a pointer, so the list must outlive it; lists from detailRowsOf live in the
    // cursor or are static.
    s.rows = &rows;
    return s;
}

DataCursor::Scope DataCursor::scopeOfBand(int index) const
{
    // The detail band covers the detail rows of the current master row; a master row still at -1
    // is read as row 0.
    if (index == m_detail && m_detailTable)
        return detailScope(
            detailRowsOf(qMax(0, m_masterSource >= 0 ? m_rows[std::size_t(m_masterSource)] : 0)));
    // Any other band, the master included, covers every master row; with no master band the scope
    // is empty.
    if (m_master >= 0)
        return allMasterRows();
    return {};
}

// The rows an aggregate placed here covers: those of the band it names, else the current scope.
DataCursor::Scope DataCursor::aggregateScope(const QString &bandName) const
{
    if (!bandName.isEmpty() && m_page) {
        for (int i = 0; i < m_page->bands.size(); ++i) {
            // Names match without regard to case, and the first band found wins; an unknown name
            // falls back to the scope in force.
            if (m_page->bands[i].name.compare(bandName, Qt::CaseInsensitive) == 0)
                return scopeOfBand(i);
        }
    }
    return m_scope;
}

bool DataCursor::field(const QString &source, const QString &name, QVariant &value) const
{
    const int slot = fieldSlot(source, name);
    return slot >= 0 && fieldAt(slot, value);
}

int DataCursor::fieldSlot(const QString &source, const QString &name) const
{
    const int index = sourceIndex(source);
    const dataset::MemTable *t = index >= 0 ? m_tables[std::size_t(index)] : nullptr;
    const int f = t ? t->fieldIndex(name) : -1;
    if (f < 0)
        return -1;
    const FieldSlot wanted {index, f};
    // A linear search gives the same source and field the same slot every time; the first pair
    // asked for gets slot 0.
    const auto known = std::find(m_fieldSlots.cbegin(), m_fieldSlots.cend(), wanted);
    if (known != m_fieldSlots.cend())
        return int(known - m_fieldSlots.cbegin());
    m_fieldSlots.push_back(wanted);
    return int(m_fieldSlots.size()) - 1;
}

bool DataCursor::fieldAt(int slot, QVariant &value) const
{
    const FieldSlot &f = m_fieldSlots[std::size_t(slot)];
    const dataset::MemTable *t = m_tables[std::size_t(f.source)];
    const int row = m_rows[std::size_t(f.source)];
    // A row outside the table, such as the -1 start, reads as an empty value and still counts as
    // found.
    value = row >= 0 && row < t->recordCount() ? t->valueAt(row, f.field) : QVariant();
    return true;
}

bool DataCursor::variable(const QString &name, QVariant &value) const
{
    const int slot = variableSlot(name);
    return slot >= 0 && variableAt(slot, value);
}

int DataCursor::variableSlot(const QString &name) const
{
    // A system value's name wins over a job variable of the same name.
    if (const std::optional<SystemValue> system = systemValueFromName(name))
        return int(*system);
    const auto it = m_data.variables.constFind(name);
    if (it == m_data.variables.cend())
        return -1;
    return systemValueCount() + int(std::distance(m_data.variables.cbegin(), it));
}

bool DataCursor::variableAt(int slot, QVariant &value) const
{
    if (slot >= systemValueCount()) {
        value = m_variableValues[std::size_t(slot - systemValueCount())];
        return true;
    }
    switch (SystemValue(slot)) {
    case SystemValue::Page:
        // The current page's number within its section: if the section starts at index 4 and 6
        // pages exist, Page# is 2. With section -1 it counts from 0.
        value = qint64(m_doc.pageCount() - m_doc.sectionFirstPage(m_section));
        break;
    case SystemValue::TotalPages:
        // This gives a marker text instead of a number; Document flags the pages that hold it.
        value = m_section >= 0 ? sectionTotalPagesPlaceholder(m_section) : TotalPagesPlaceholder;
        break;
    case SystemValue::Line:
        value = qint64(m_line);
        break;
    case SystemValue::Date:
        value = m_data.printedAt.date();
        break;
    case SystemValue::Time:
        value = m_time;
        break;
    }
    return true;
}

void DataCursor::forEachAggregateRow(const QString &band, const std::function<void()> &perRow) const
{
    const Scope scope = aggregateScope(band);
    if (scope.source < 0)
        return;
    // Moving the source's current row lets each field read in perRow see the walked row. The
    // position is restored below, so the caller's row is unchanged.
    int &current = m_rows[std::size_t(scope.source)];
    const int saved = current;
    if (scope.rows) {
        for (int row : *scope.rows) {
            current = row;
            perRow();
        }
    } else {
        for (int row = scope.first; row < scope.last; ++row) {
            current = row;
            perRow();
        }
    }
    current = saved;
}

bool DataCursor::cachedAggregate(const void *aggregate, const QString &band, QVariant &value) const
{
    // The key joins the aggregate's identity with its resolved scope, so the same aggregate over
    // another group range gets its own entry.
    const auto it = m_aggregates.constFind({aggregate, aggregateScope(band)});
    if (it == m_aggregates.cend())
        return false;
    value = *it;
    return true;
}

void DataCursor::cacheAggregate(const void *aggregate, const QString &band,
                                const QVariant &value) const
{
    // A group's values are not asked for again once it has ended: the cache stays small.
    if (m_aggregates.size() >= 4096)
        m_aggregates.clear();
    // The scope is resolved again here, so it must be the one in force when the value was
    // computed.
    m_aggregates.insert({aggregate, aggregateScope(band)}, value);
}

} // namespace report
