/*
 * Shared benchmark helpers: timing of a callable, best-of-N timing that interleaves two competing
 * callables, a memory figure read from /proc/self/status, a baseline that drains a prepared SQLite
 * statement, and a read-only raw SQLite connection whose failures abort the process.
 * BareConnection::prepare hands out statements that readAll can step and reset for reuse; the
 * caller finalizes them.
 */
#include "bench_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <sqlite3.h>

namespace bench {

double processMemoryMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon is part of the key, so "VmRSS" matches only the "VmRSS:" line. For "VmRSS:   20480
    // kB", the first token after trimming is 20480, and 20480 / 1024 gives 20 MB.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    // Reached only when no line carries the field.
    return -1;
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

std::pair<double, double> bestOf(int runs, const std::function<void()> &model,
                                 const std::function<void()> &bare)
{
    // Starting at 1e9 seconds means the first real run always replaces it. With runs <= 0 both
    // stay at 1e9.
    double bestModel = 1e9;
    double bestBare = 1e9;
    for (int i = 0; i < runs; ++i) {
        bestModel = std::min(bestModel, seconds(model));
        bestBare = std::min(bestBare, seconds(bare));
    }
    return {bestModel, bestBare};
}

qint64 readAll(sqlite3_stmt *stmt)
{
    qint64 sink = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                sink += qint64(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                // Adding the first byte and the length makes the text actually read, and the sum
                // feeds the returned value.
                sink += sqlite3_column_text(stmt, c)[0] + sqlite3_column_bytes(stmt, c);
                break;
            case SQLITE_BLOB:
                sink += sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
    }
    // Leaves the statement ready for the next run. The loop above stops on any non-row result, so
    // completion and error are not told apart.
    sqlite3_reset(stmt);
    return sink;
}

BareConnection::BareConnection(const QString &path)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
}

BareConnection::~BareConnection()
{
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *BareConnection::prepare(const QString &sql) const
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(m_db));
    return stmt;
}

} // namespace bench
