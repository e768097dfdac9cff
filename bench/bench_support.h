#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// Wall-clock seconds that `work` takes.
double seconds(const std::function<void()> &work);

// The best of a few runs of each, alternating the two so that both see the same caches.
std::pair<double, double> bestOf(int runs, const std::function<void()> &model,
                                 const std::function<void()> &bare);

// A memory figure of this process from /proc/self/status ("VmHWM" peak, "VmRSS" resident), in
// MB; -1 when it cannot be read.
double processMemoryMb(const char *field);

// Steps through every row and reads every column, keeping nothing: the least any load has to
// do. Resets the statement afterwards.
qint64 readAll(sqlite3_stmt *stmt);

// A read-only sqlite3 connection with nothing of the record store in between; any failure is
// fatal.
class BareConnection
{
public:
    explicit BareConnection(const QString &path);
    ~BareConnection();
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;

    sqlite3_stmt *prepare(const QString &sql) const; // the caller finalizes it

private:
    sqlite3 *m_db = nullptr;
};

} // namespace bench
