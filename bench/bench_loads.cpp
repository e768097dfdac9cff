/*
 * Runs three pairs of timed loads over one register and passes each pair's model and bare seconds
 * from bestOf to report, which prints the ratio and folds its verdict into ok. The first pair
 * opens a fresh TDBModel and a fresh connection per run, so opening is timed on both sides. The
 * later pairs share one opened model and one bare connection, so they time the queries only. The
 * exit code joins the three ratio verdicts with the process's peak memory.
 */
#include "bench_support.h"
#include "register_generator.h"

#include <dataset/memtable.h>
#include <record_store/db_model.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sqlite3.h>

// bench_loads [REGISTER]: times the record store's loads against a bare sqlite3 step loop over
// the same statements, and reports the process's peak memory. Without a register it generates
// one of 100 000 appliances with 10 measurements each.

using bench::BareConnection;
using bench::bestOf;
using bench::readAll;
using bench::seconds;

namespace {

constexpr double maxRatio = 2.0;
constexpr double maxPeakMb = 150.0;

double peakMb()
{
    return bench::processMemoryMb("VmHWM");
}

bool report(const char *what, double model, double bare)
{
    // For example, model 0.30 s against bare 0.20 s gives 1.50 and passes; 0.45 s against 0.20 s
    // gives 2.25 and is MISSED.
    const double ratio = model / bare;
    std::printf("%-44s model %8.3f s   bare %8.3f s   ratio %5.2f  %s\n", what, model, bare, ratio,
                ratio <= maxRatio ? "ok" : "MISSED (target <= 2.0)");
    return ratio <= maxRatio;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString path = app.arguments().value(1);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("bench.sqlite"));
        const double generated = seconds([&] { bench::generateRegister(path, 100000, 10, 1); });
        std::printf("generated %s (100000 appliances x 10 measurements) in %.1f s\n",
                    qPrintable(path), generated);
    }
    BareConnection bare(path);
    bool ok = true;

    // Kept outside the block because its record count later sets the range of random appliance
    // ids.
    dataset::MemTable appliances;
    {
        const QString sql = QStringLiteral("SELECT * FROM spotrebice");
        const auto [model, limit] = bestOf(
            5,
            [&] {
                TDBModel m;
                m.OpenDatabase(path);
                m.LoadAppliances(appliances);
            },
            [&] {
                BareConnection db(path);
                sqlite3_stmt *stmt = db.prepare(sql);
                readAll(stmt);
                sqlite3_finalize(stmt);
            });
        ok &= report("OpenDatabase + LoadAppliances", model, limit);
        std::printf("  %d appliances loaded; peak memory so far %.1f MB\n",
                    appliances.recordCount(), peakMb());
    }

    TDBModel m;
    m.OpenDatabase(path);
    {
        TNastavTridFiltr params;
        params.Filters[1]
            = TFilterItem {QStringLiteral("Mistnost"), QStringLiteral("kancelář"), 1, 0};
        params.Sorts[1] = TSortItem {QStringLiteral("Budova"), 0};
        params.Sorts[2] = TSortItem {QStringLiteral("Nazev"), 1};
        const TBoundSQL where = m.BuildWhereClause(params);
        // The bare statement is built from the model's own clause builders, so both sides run the
        // same SQL.
        const QString sql = QStringLiteral("SELECT * FROM spotrebice ") + where.SQL
            + QLatin1Char(' ') + m.BuildOrderByClause(params).SQL;
        // Only the first bound parameter of the where clause is bound on the bare side, as UTF-8
        // text; SQLITE_STATIC relies on pattern outliving each statement, which it does.
        const QByteArray pattern = where.Params.value(0).toString().toUtf8();
        dataset::MemTable filtered;
        const auto [model, limit] = bestOf(
            5, [&] { m.LoadAppliancesFiltered(filtered, params); },
            [&] {
                sqlite3_stmt *stmt = bare.prepare(sql);
                sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
                readAll(stmt);
                sqlite3_finalize(stmt);
            });
        ok &= report("LoadAppliancesFiltered (1 filter, 2 sorts)", model, limit);
        std::printf("  %d appliances match\n", filtered.recordCount());
    }
    {
        // The fixed seed gives the same 1 000 ids on every run; std::max keeps the range valid
        // when no appliance was loaded.
        std::mt19937 engine(7);
        std::uniform_int_distribution<int> pick(1, std::max(1, appliances.recordCount()));
        std::vector<int> ids(1000);
        std::generate(ids.begin(), ids.end(), [&] { return pick(engine); });
        dataset::MemTable measurements;
        qint64 rows = 0;
        // Prepared once outside the timed lambdas, rebound per id and finalized only after bestOf
        // returns.
        sqlite3_stmt *stmt = bare.prepare(
            QStringLiteral("SELECT * FROM mereni WHERE (Spotrebic_id = :Id) ORDER BY Datum"));
        const auto [model, limit] = bestOf(
            3,
            [&] {
                // Reset on each run so the printed total is that of one pass over the 1 000 ids.
                rows = 0;
                for (int id : ids) {
                    m.LoadApplianceMeasurements(measurements, id);
                    rows += measurements.recordCount();
                }
            },
            [&] {
                for (int id : ids) {
                    sqlite3_bind_int(stmt, 1, id);
                    readAll(stmt);
                }
            });
        sqlite3_finalize(stmt);
        ok &= report("1000 x LoadApplianceMeasurements", model, limit);
        std::printf("  %lld measurements loaded in all\n", rows);
    }

    // VmHWM is the high-water mark of the whole process, so it covers generation and all three
    // measures.
    const double peak = peakMb();
    std::printf("peak memory (VmHWM) %.1f MB  %s\n", peak,
                peak < maxPeakMb ? "ok" : "MISSED (target < 150 MB)");
    return ok && peak < maxPeakMb ? 0 : 1;
}
