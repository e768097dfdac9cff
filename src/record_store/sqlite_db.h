#pragma once

#include "database_error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace record_store {

// One prepared statement; finalized when it goes out of scope. Failures throw DatabaseError
// with SQLite's message.
class Statement
{
public:
    Statement() = default;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    int parameterIndex(const char *name) const; // ":Id" -> its index; throws when absent
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString &value);
    // Null (invalid QVariant), integer, real or, for anything else, the value's text.
    void bindValue(int index, const QVariant &value);
    void bindValues(const QVariantList &values); // to the parameters 1..n in order
    // The value of `source`'s current row in `column` as it is stored: same type and bytes.
    void bindStored(int index, const Statement &source, int column);

    bool step(); // true while a row is ready, false when done
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    int columnType(int column) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, ...
    bool isNull(int column) const;
    qint64 columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    friend class Connection;
    Statement(sqlite3_stmt *stmt, sqlite3 *db) : m_stmt(stmt), m_db(db) { }
    void check(int rc) const;

    sqlite3_stmt *m_stmt = nullptr;
    sqlite3 *m_db = nullptr;
};

// Called, on the thread that waits, when a connection starts to wait (up to
// Connection::BusyTimeoutMs) for a lock another connection holds, e.g. a second copy of the
// program saving into the same register: the program shows that it is waiting.
void setBusyWaitHandler(std::function<void()> handler);

// One SQLite connection; closed when it goes out of scope.
class Connection
{
public:
    Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    static constexpr int BusyTimeoutMs = 3000;

    // Opens for reading and writing (read-only when the file allows no more), creating the file
    // when it does not exist and `mode` allows it. The name is made absolute so that it is never
    // read as a URI. Waits up to BusyTimeoutMs for a lock another connection holds.
    enum class OpenMode { CreateIfMissing, ExistingOnly };
    void open(const QString &fileName, OpenMode mode = OpenMode::CreateIfMissing);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    Statement prepare(const QString &sql) const;
    void exec(const QString &sql); // every statement of `sql`, without parameters

    QString fileName() const; // absolute, as SQLite opened it
    bool inTransaction() const;
    // SQLITE_TXN_NONE, SQLITE_TXN_READ or SQLITE_TXN_WRITE
    int transactionState() const;
    // Runs `work` in a transaction begun with `beginSql` and commits it; on any database error
    // rolls back and returns false, leaving the file as it was; `error`, when given, receives it.
    bool runInTransaction(const QString &beginSql, const std::function<void()> &work,
                          std::optional<DatabaseError> *error = nullptr);
    // Commits the open transaction and, when the commit fails, rolls it back instead: the
    // commit's error is then raised (Raise) or dropped (Drop; an error of the rollback itself
    // still passes on).
    enum class FailedCommit { Raise, Drop };
    void commitOrRollBack(FailedCommit onFailure);
    int changes() const;
    qint64 lastInsertRowId() const;
    sqlite3 *handle() const { return m_db; }

    // The error SQLite reports for `db` (or `rc` without a connection), as the user reads it.
    static DatabaseError error(sqlite3 *db, int rc);
    [[noreturn]] static void raise(sqlite3 *db, int rc);
    static DatabaseError notOpen();

private:
    void requireOpen() const;

    sqlite3 *m_db = nullptr;
};

} // namespace record_store
