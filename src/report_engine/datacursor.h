#pragma once

#include "compiledtemplate.h"
#include "expression.h"
#include "layout.h"

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

// The data cursor of a job: the current row of each bound data source, and the answers to the
// template's expressions read there. Fields and variables are read by slots resolved once per job
// (bind); an aggregate covers the scope in force, or the rows of the band it names, and is
// computed once per scope. The master rows and, for each, its detail rows (indexed once by their
// link value) are what the pagination walks.
namespace report {

class DataCursor : public ExpressionContext
{
public:
    // The rows an aggregate covers: a range of a data source, or listed detail rows.
    struct Scope
    {
        int source = -1;
        int first = 0;
        int last = 0;
        const QList<int> *rows = nullptr;
        bool operator==(const Scope &) const = default;
    };

    DataCursor(JobData data, const Document &doc);

    const JobData &job() const { return m_data; }

    // Takes the page's master and detail bands (indexes into its bands, -1 for none), indexes
    // the detail rows and resolves every name the page's expressions use. Problems (a missing
    // data source or link field) are appended to `errors`.
    void setPage(const CompiledPage &page, int master, int detail, QStringList &errors);

    int masterRows() const { return m_masterRows; }
    int &masterRow() { return m_rows[std::size_t(m_masterSource)]; }
    int &detailRow() { return m_rows[std::size_t(m_detailSource)]; }
    const QList<int> &detailRowsOf(int masterRow) const;
    void setLine(int line) { m_line = line; }
    // The page numbering section Page# and TotalPages# count in (-1: the whole document).
    void setSection(int section) { m_section = section; }

    // The current row of every source, to be put back later.
    const std::vector<int> &rows() const { return m_rows; }
    void setRows(const std::vector<int> &rows) { m_rows = rows; }

    const Scope &scope() const { return m_scope; }
    void setScope(const Scope &scope) { m_scope = scope; }
    Scope allMasterRows() const;
    Scope masterRange(int first, int last) const;
    Scope detailScope(const QList<int> &rows) const;

    // ---- ExpressionContext ----
    bool field(const QString &source, const QString &name, QVariant &value) const override;
    bool variable(const QString &name, QVariant &value) const override;
    void forEachAggregateRow(const QString &band,
                             const std::function<void()> &perRow) const override;
    int fieldSlot(const QString &source, const QString &name) const override;
    int variableSlot(const QString &name) const override;
    bool fieldAt(int slot, QVariant &value) const override;
    bool variableAt(int slot, QVariant &value) const override;
    bool cachedAggregate(const void *aggregate, const QString &band,
                         QVariant &value) const override;
    void cacheAggregate(const void *aggregate, const QString &band,
                        const QVariant &value) const override;

private:
    struct AggregateKey
    {
        const void *aggregate;
        Scope scope;
        bool operator==(const AggregateKey &) const = default;
        friend size_t qHash(const AggregateKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.aggregate, key.scope.source, key.scope.first,
                              key.scope.last, key.scope.rows);
        }
    };

    struct FieldSlot
    {
        int source;
        int field;
        bool operator==(const FieldSlot &) const = default;
    };

    int sourceIndex(const QString &name) const { return m_sourceIndex.value(name, -1); }
    const dataset::MemTable *table(const QString &name) const;
    void buildDetailIndex(const CompiledBand &detail, const dataset::MemTable &details,
                          QStringList &errors);
    Scope scopeOfBand(int index) const;
    Scope aggregateScope(const QString &bandName) const;

    JobData m_data;
    const Document &m_doc; // its page count is Page#
    const CompiledPage *m_page = nullptr;
    int m_master = -1;
    int m_detail = -1;
    // The bound data sources by index, and the current row of each: names are looked up once.
    QHash<QString, int> m_sourceIndex;
    std::vector<const dataset::MemTable *> m_tables; // null: unbound or closed
    int m_masterSource = -1;
    int m_detailSource = -1;
    mutable std::vector<int> m_rows; // aggregates move them while they walk their rows
    mutable std::vector<FieldSlot> m_fieldSlots;
    std::vector<QVariant> m_variableValues; // in the order of the job's variables
    QString m_time;
    int m_line = 0;
    int m_section = -1;
    Scope m_scope;
    mutable QHash<AggregateKey, QVariant> m_aggregates;

    const dataset::MemTable *m_masterTable = nullptr;
    int m_masterRows = 0;
    int m_masterLinkField = -1;
    const dataset::MemTable *m_detailTable = nullptr;
    bool m_detailLinked = false;
    QHash<QString, QList<int>> m_detailIndex;
    QList<int> m_allDetailRows;
};

} // namespace report
