/*
 * Wraps the SQLite C API in two owning classes that throw DatabaseError on every failing call.
 * Connection holds the database handle: it opens and closes it, prepares single Statements and
 * runs whole scripts and transactions. Each Statement holds its prepared statement together with
 * the raw handle of the connection that made it, so that its bind and step failures take that
 * connection's message and file name through Connection::error. Connection::open must come before
 * prepare, exec, changes or lastInsertRowId, which otherwise throw notOpen. Every connection
 * installs the same busy handler, which sleeps in 10 ms steps up to BusyTimeoutMs and calls the
 * callback from setBusyWaitHandler when a wait begins.
 */
#include "sqlite_db.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <utility>

namespace record_store {

namespace {

std::function<void()> &busyWaitHandler()
{
    // One function-local static, so every connection's busy wait calls the same callback; it stays
    // empty until setBusyWaitHandler gives one.
    static std::function<void()> handler;
    return handler;
}

// As sqlite3_busy_timeout, and tells the handler when a wait begins.
int waitWhileBusy(void *, int count)
{
    constexpr int StepMs = 10;
    // SQLite passes count 0 on the first call for a given lock, so the callback runs once per
    // wait, before the first sleep.
    if (count == 0 && busyWaitHandler())
        busyWaitHandler()();
    // Returning 0 makes SQLite give up with a busy error: with 10 ms steps and 3000 ms, that
    // happens at count 300, after 300 sleeps.
    if (count * StepMs >= Connection::BusyTimeoutMs)
        return 0;
    sqlite3_sleep(StepMs);
    return 1;
}

} // namespace

void setBusyWaitHandler(std::function<void()> handler)
{
    // Replaces the callback for all connections at once; an empty function turns the notice off.
    busyWaitHandler() = std::move(handler);
}

// ---- statement ----

Statement::Statement(Statement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(std::exchange(other.m_db, nullptr))
{ }

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalized before the other's is taken over; the self-check
        // keeps a self-move from finalizing the statement it is about to keep.
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    // Finalizing a null statement does nothing, so default-built and moved-from Statements
    // destruct without effect.
    sqlite3_finalize(m_stmt);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        Connection::raise(m_db, rc);
}

int Statement::parameterIndex(const char *name) const
{
    // SQLite returns 0 for an unknown name; the name must include its prefix, as in ":Id".
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    if (index == 0)
        throw DatabaseError(QStringLiteral("Příkaz nemá parametr %1.").arg(QLatin1String(name)));
    return index;
}

void Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
}

void Statement::bindInt(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::bindDouble(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
}

void Statement::bindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, which is needed because
    // `utf8` is destroyed when this method ends.
    check(sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindValue(int index, const QVariant &value)
{
    // Both an invalid QVariant and a null one of any type bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    // Only the listed integer types bind as integers; any other type, such as ULongLong or Bool,
    // falls to the default branch and binds its toString() text, for example "true".
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        bindInt(index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(index, value.toDouble());
        return;
    default:
        bindText(index, value.toString());
    }
}

void Statement::bindValues(const QVariantList &values)
{
    // SQLite numbers parameters from 1, so values[0] goes to ?1; more values than parameters make
    // the bind fail and throw.
    for (int i = 0; i < values.size(); ++i)
        bindValue(i + 1, values[i]);
}

void Statement::bindStored(int index, const Statement &source, int column)
{
    // The source must stand on a row; SQLite copies the value, so the source may step on
    // afterwards.
    check(sqlite3_bind_value(m_stmt, index, sqlite3_column_value(source.m_stmt, column)));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message belongs to the failed step; reset afterwards so the statement can be reused.
    const DatabaseError error = Connection::error(m_db, rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::reset()
{
    // Rewinds the statement for another run; its bound values stay in place.
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

int Statement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::columnText(int column) const
{
    // The text is fetched before its byte count, the order SQLite needs once a value is converted
    // to text; a NULL column gives a null pointer and 0 bytes, hence an empty string.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

// ---- connection ----

Connection::~Connection()
{
    close();
}

DatabaseError Connection::error(sqlite3 *db, int rc)
{
    // Without a handle only the generic text for `rc` is available, and no file name.
    if (!db)
        return DatabaseError::fromSQLite(rc, QString::fromUtf8(sqlite3_errstr(rc)), QString());
    const char *file = sqlite3_db_filename(db, "main");
    // With a handle, the connection's extended code and message are used and `rc` is ignored.
    return DatabaseError::fromSQLite(sqlite3_extended_errcode(db),
                                     QString::fromUtf8(sqlite3_errmsg(db)),
                                     QString::fromUtf8(file ? file : ""));
}

void Connection::raise(sqlite3 *db, int rc)
{
    throw error(db, rc);
}

void Connection::open(const QString &fileName, OpenMode mode)
{
    // Any earlier connection is closed first, so it is gone even when this open then fails.
    close();
    // SQLite would take an empty name for a temporary database that vanishes on close.
    if (fileName.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Není zadán název souboru databáze."));
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    // QFile::encodeName gives the path in the local file-name encoding SQLite expects.
    const QByteArray path = QFile::encodeName(absolute);
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    // Without SQLITE_OPEN_CREATE, that is in ExistingOnly mode, a missing file makes this fail.
    const int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails; its message is read first, then
        // the handle is closed below.
        const DatabaseError error = DatabaseError::fromSQLite(
            db ? sqlite3_extended_errcode(db) : rc,
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)),
            absolute);
        sqlite3_close(db);
        throw error;
    }
    // Errors then carry extended codes, which error() reports through sqlite3_extended_errcode.
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the program holds the file for the moment of its commit; wait that out
    // rather than fail an open or a read.
    sqlite3_busy_handler(db, waitWhileBusy, nullptr);
    // Set only after every step succeeded, so a failed open leaves the connection closed.
    m_db = db;
}

QString Connection::fileName() const
{
    // Empty while no database is open.
    const char *file = m_db ? sqlite3_db_filename(m_db, "main") : nullptr;
    return QString::fromUtf8(file ? file : "");
}

int Connection::transactionState() const
{
    // With no schema name, SQLite reports the highest state over all attached databases.
    return m_db ? sqlite3_txn_state(m_db, nullptr) : SQLITE_TXN_NONE;
}

void Connection::close()
{
    // close_v2 waits for statements still alive elsewhere instead of failing.
    sqlite3_close_v2(m_db);
    // Cleared so later calls see the connection as closed; close_v2 with a null handle does
    // nothing, which makes repeated close calls harmless.
    m_db = nullptr;
}

DatabaseError Connection::notOpen()
{
    return DatabaseError(QStringLiteral("Soubor databáze není otevřen."));
}

void Connection::requireOpen() const
{
    if (!m_db)
        throw notOpen();
}

bool Connection::runInTransaction(const QString &beginSql, const std::function<void()> &work,
                                  std::optional<DatabaseError> *error)
{
    try {
        // beginSql lets the caller choose the kind of transaction, such as BEGIN IMMEDIATE.
        exec(beginSql);
        work();
        exec(QStringLiteral("COMMIT"));
        return true;
    } catch (const DatabaseError &e) {
        if (error)
            *error = e;
        // Checked first because the failure may have come from beginSql before any transaction
        // started.
        if (inTransaction())
            exec(QStringLiteral("ROLLBACK"));
        return false;
    }
}

void Connection::commitOrRollBack(FailedCommit onFailure)
{
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DatabaseError &) {
        // Drop rolls back without a check and lets only the rollback's own error escape.
        if (onFailure == FailedCommit::Drop) {
            exec(QStringLiteral("ROLLBACK"));
            return;
        }
        // A write whose commit failed must not reach the file with some later commit; the
        // commit's error is the one worth reporting.
        try {
            if (inTransaction())
                exec(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError &) { }
        throw;
    }
}

Statement Connection::prepare(const QString &sql) const
{
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // The tail pointer is not asked for, so only the first statement of `sql` is prepared and any
    // text after it is not run.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        raise(m_db, rc);
    // SQLite prepares an empty text as no statement at all; there is nothing to run.
    if (!stmt)
        throw DatabaseError(QStringLiteral("Příkaz SQL je prázdný."));
    // The statement keeps this connection's raw handle, both for running and for its error
    // messages.
    return Statement(stmt, m_db);
}

void Connection::exec(const QString &sql)
{
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    // The script is prepared one statement at a time, each run to completion before the next is
    // prepared, so a later statement sees what an earlier one created; "CREATE …; INSERT …;" takes
    // two passes.
    const char *tail = utf8.constData();
    const char *const end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &tail);
        if (rc != SQLITE_OK)
            raise(m_db, rc);
        if (!stmt)
            continue; // only white space or a comment was left
        Statement statement(stmt, m_db);
        // Any rows are stepped through and dropped; the statement is finalized at the end of each
        // pass.
        while (statement.step()) { }
    }
}

bool Connection::inTransaction() const
{
    // SQLite leaves autocommit mode only between BEGIN and the end of that transaction.
    return m_db && !sqlite3_get_autocommit(m_db);
}

int Connection::changes() const
{
    requireOpen();
    // Counts the rows of the most recent INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes(m_db);
}

qint64 Connection::lastInsertRowId() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(m_db);
}

} // namespace record_store
