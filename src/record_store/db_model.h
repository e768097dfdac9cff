#pragma once

#include "database_error.h"
#include "report_runner.h"

#include <dataset/fieldtype.h>

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace dataset {
class MemTable;
}
namespace record_store {
class Connection;
class Statement;
} // namespace record_store

// One field value of a row write.
struct TSQLInfo
{
    TSQLInfo() = default;
    TSQLInfo(const QVariant &value, dataset::FieldType dataType, bool isNull)
        : Value(value), DataType(dataType), IsNull(isNull)
    { }
    TSQLInfo &withOldValue(const QVariant &oldValue)
    {
        OldValue = oldValue;
        HasOldValue = true;
        return *this;
    }

    QVariant Value;
    dataset::FieldType DataType = dataset::FieldType::Unknown;
    bool IsNull = false; // Value is then ignored; an invalid Value counts as null too
    // The value the row held when it was loaded (invalid = null). An update writes only while
    // the stored row still reads as these values, and a field whose Value still reads so keeps
    // its stored form; without it the field is written as given and not checked.
    QVariant OldValue;
    bool HasOldValue = false;
};

// Field name -> value, kept in the order of Add (the dataset's field order).
class TSQLInfoMap
{
public:
    void Add(const QString &name, const TSQLInfo &info) { m_items.append({name, info}); }
    int Count() const { return int(m_items.size()); }
    const QString &Keys(int index) const { return m_items.at(index).first; }
    const TSQLInfo &Data(int index) const { return m_items.at(index).second; }

private:
    QList<std::pair<QString, TSQLInfo>> m_items;
};

struct TSortItem
{
    QString FieldName; // empty or blank = level not used
    qint32 Direction = 0; // 0 ascending, anything else descending
    bool operator==(const TSortItem &) const = default;
};

struct TFilterItem
{
    QString FieldName;
    QString Value; // empty or blank = condition not used; blanks around the text are kept
    qint32 Active = 0; // written by the sort and filter dialog, read by nobody
    qint32 Mode = 0; // 0 contains, 1 equals, 2 starts with, 3 ends with
    bool operator==(const TFilterItem &) const = default;
};

// Three levels numbered 1 to 3, as the sort and filter dialog numbers them; index 0 throws.
template<typename T> struct TLevels
{
    std::array<T, 3> Items {};
    T &operator[](int level) { return Items.at(std::size_t(level - 1)); }
    const T &operator[](int level) const { return Items.at(std::size_t(level - 1)); }
    auto begin() { return Items.begin(); }
    auto end() { return Items.end(); }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }
    bool operator==(const TLevels &) const = default;
};

// The appliance list's sort and filter; a default-constructed value is "cleared".
struct TNastavTridFiltr
{
    TLevels<TSortItem> Sorts;
    TLevels<TFilterItem> Filters;
    bool operator==(const TNastavTridFiltr &) const = default;
};

// Statement text with placeholders and the values bound to them in order: outside values never
// become part of the SQL text.
struct TBoundSQL
{
    QString SQL;
    QVariantList Params;
};

// The record store of one open register file: its connection with foreign keys on and its one
// transaction, begun at open and again before the first statement after each commit or
// rollback, committed when the file is closed. Reads therefore keep the file's read lock until
// the next write or the close. Errors of SQLite raise DatabaseError with SQLite's message.
class TDBModel
{
public:
    // Stamp stored under "Verze" in every new file.
    static constexpr const char *CurrentVersionStamp = "QV-2026-08-10";

    TDBModel();
    ~TDBModel(); // commits the open transaction (rolls it back when that fails) and closes
    TDBModel(const TDBModel &) = delete;
    TDBModel &operator=(const TDBModel &) = delete;

    // Creates the three tables, the index of measurements by appliance and date, and the version
    // row in one transaction. False, with the file left as it was, when anything fails (the file
    // already holds the tables, is no database, cannot be written); a file that did not exist
    // before is removed again. `error`, when given, receives the reason.
    static bool CreateDatabase(const QString &fileName, const QString &versionStamp,
                               std::optional<record_store::DatabaseError> *error = nullptr);

    // True when the SQLite library the program runs with has what the register files need
    // (window functions and upsert, SQLite 3.25 or later).
    static bool SQLiteLibraryUsable();

    // Opens an existing register: a file without the three tables is refused before anything is
    // written to it. Adds the measurement index to a register that lacks it and can take it,
    // committed at once, before the file's one transaction begins.
    void OpenDatabase(const QString &fileName);

    // Loads replace the fields and rows of `target` and leave it open on the last row; a
    // failed load leaves it as it was.
    void LoadAppliances(dataset::MemTable &target);
    void LoadAppliancesFiltered(dataset::MemTable &target, const TNastavTridFiltr &params);
    void LoadMeasurements(dataset::MemTable &target);
    void LoadApplianceMeasurements(dataset::MemTable &target, qint32 applianceId);
    void SearchAppliances(dataset::MemTable &target, const QString &text);

    // Empty, or "WHERE ..." / "ORDER BY ..."; column names must be columns of spotrebice.
    TBoundSQL BuildWhereClause(const TNastavTridFiltr &params);
    TBoundSQL BuildOrderByClause(const TNastavTridFiltr &params);

    // Row writes of "spotrebice" or "mereni": true and committed when exactly one row was
    // affected, otherwise rolled back and false. Field names must be columns of the table.
    // An update lists every field of the map; one with old values (see TSQLInfo) first reads
    // the stored row under the write lock: a row gone meanwhile changes no row (false), a row
    // another program changed is not overwritten (DatabaseError::RowChanged, nothing written).
    bool UpdateRecord(const QString &tableName, qint32 id, const TSQLInfoMap &map);
    bool InsertRecord(const QString &tableName, const TSQLInfoMap &map, qint32 &newId);
    bool DeleteRecord(const QString &tableName, qint32 id);

    // At most 15 significant digits with a decimal point, whatever the windows' number format.
    static QString FloatToSQL(double value);

    // Report data: appliances with their latest measurement (kinds 1, 21, 23) or appliances
    // with their measurements (kinds 2, 22), handed to the report module and freed when it
    // returns. Kinds 1 and 2 print the appliance ApplianceId; another kind raises the SQL
    // layer's error and runs no report.
    void PrintWithLatestMeasurement(qint32 Kind, qint32 ApplianceId, const QString &TemplateFile,
                                    const TReportVariables &Vars, TReportRunMode RunMode);
    void PrintMasterDetail(qint32 Kind, qint32 ApplianceId, const QString &TemplateFile,
                           const TReportVariables &Vars, TReportRunMode RunMode);

    QString GetSetting(const QString &key); // empty when absent or NULL
    void SetSetting(const QString &key, const QString &value); // stored and committed
    QString GetStatistics(); // three lines, each ended by CR LF

private:
    void CloseDatabase();
    TBoundSQL BuildInsertSQL(const QString &tableName, const TSQLInfoMap &map);
    // `condition` is SQL written by the model itself, never outside input.
    TBoundSQL BuildUpdateSQL(const QString &tableName, const TSQLInfoMap &map,
                             const QString &condition);
    void begin();
    // Ends a read-only transaction and begins a writing one, so that a row write sees the file
    // as it is now and holds the write lock from its first statement.
    void beginWrite();
    // Runs a row write in a writing transaction; any error rolls it back before passing on.
    bool rowWrite(const std::function<bool()> &work);
    // Raises RowChanged when the stored row `id` no longer reads as the map's old values, and
    // binds to `update` the stored value of each field the map leaves as loaded.
    void bindLoadedValues(const QString &table, const QStringList &columns, qint32 id,
                          const TSQLInfoMap &map, record_store::Statement &update);
    record_store::Statement prepare(const QString &sql);
    record_store::Statement prepare(const TBoundSQL &statement);
    void load(record_store::Statement &statement, dataset::MemTable &target);
    // Loads the statement into `target`, binding ApplianceId to its ":param_id" when it has one,
    // and leaves it on its first row, as the report module expects.
    void loadReportData(const QString &sql, qint32 applianceId, dataset::MemTable &target);
    bool finishRowWrite(record_store::Statement &statement, qint32 *newId);
    void commit();
    QStringList tableColumns(const QString &table);

    std::unique_ptr<record_store::Connection> m_connection;
    // Prepared once per open file: the appliance grid reloads measurements at every move.
    std::unique_ptr<record_store::Statement> m_applianceMeasurements;
};
