#include "bench_support.h"
#include "register_generator.h"

#include <dataset/memtable.h>
#include <record_store/db_model.h>
#include <utilities/exporters.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// bench_export [REGISTER]: times each export format, the load of the table from the file
// included (the "load" row is that load alone), against the sqlite3 shell writing the same table of
// the same file into a file, and reports the peak memory of both. Each run is a child process of
// its own, so its peak resident memory (ru_maxrss from wait4) is that of the one export. Without a
// register it generates one of 100 000 appliances with 10 measurements each (1 000 000
// measurements).

extern char **environ;

namespace {

constexpr double maxRatio = 1.5;
constexpr double maxMeasurementsPeakMb = 300.0;
constexpr int runs = 3;

struct Run
{
    double seconds = 0;
    double peakMb = 0;
};

// Runs argv with stdout into outFile (or inherited when empty) and waits for it.
Run spawn(const std::vector<QByteArray> &args, const QString &outFile)
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(outFile);
    if (!outFile.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s failed", argv[0]);
    Run run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

struct Format
{
    const char *name;
    const char *shellMode; // the sqlite3 shell's output mode compared with
};

const Format formats[] = {
    {"xml", "-html"}, // the shell has no XML: its HTML table is the nearest markup
    {"json", "-json"},
    {"tsv", "-csv"},
    {"html", "-html"},
};

// The child: loads the table from the register into an in-memory table and exports it.
int exportOnce(const QString &format, const QString &table, const QString &path, const QString &out)
{
    TDBModel model;
    model.OpenDatabase(path);
    dataset::MemTable data;
    if (table == QLatin1String("mereni"))
        model.LoadMeasurements(data);
    else
        model.LoadAppliances(data);
    if (format == QLatin1String("load"))
        return 0; // the load alone: what the table costs before any export
    if (format == QLatin1String("xml"))
        ExportXML(data, out);
    else if (format == QLatin1String("json"))
        ExportJSON(data, out);
    else if (format == QLatin1String("tsv"))
        ExportDelimited(data, out, true, QLatin1Char('\t'));
    else
        ExportHTML(data, out, table, true);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child"))
        return exportOnce(args.value(2), args.value(3), args.value(4), args.value(5));

    QTemporaryDir dir;
    QString path = args.value(1);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("bench.sqlite"));
        const double generated
            = bench::seconds([&] { bench::generateRegister(path, 100000, 10, 1); });
        std::printf("generated %s (100000 appliances x 10 measurements) in %.1f s\n",
                    qPrintable(path), generated);
    }
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray file = QFile::encodeName(path);

    struct Table
    {
        const char *name;
        const char *sql; // as the program loads it
    };
    const Table tables[] = {
        {"spotrebice", "SELECT * FROM spotrebice"},
        {"mereni", "SELECT * FROM mereni ORDER BY Datum"},
    };

    std::printf("best of %d; each run loads the table from the file and writes it to a file\n",
                runs);
    std::printf("%-11s %-5s %-6s %9s %9s %7s %10s %10s  %s\n", "table", "ours", "shell", "ours s",
                "shell s", "ratio", "ours MB", "shell MB", "result");
    bool ok = true;
    for (const Table &table : tables) {
        Run load {1e9, 0};
        for (int i = 0; i < runs; ++i) {
            const Run r = spawn({self, "--child", "load", table.name, file, "-"}, QString());
            load.seconds = std::min(load.seconds, r.seconds);
            load.peakMb = std::max(load.peakMb, r.peakMb);
        }
        std::printf("%-11s %-5s %-6s %9.3f %9s %7s %10.1f %10s  %s\n", table.name, "load", "-",
                    load.seconds, "-", "-", load.peakMb, "-", "(no export)");
        for (const Format &format : formats) {
            const QString ours = dir.filePath(QStringLiteral("ours.") + format.name);
            const QString shell = dir.filePath(QStringLiteral("shell.") + format.name);
            Run best {1e9, 0};
            Run bestShell {1e9, 0};
            for (int i = 0; i < runs; ++i) {
                const Run r = spawn(
                    {self, "--child", format.name, table.name, file, QFile::encodeName(ours)},
                    QString());
                best.seconds = std::min(best.seconds, r.seconds);
                best.peakMb = std::max(best.peakMb, r.peakMb);
                const Run s
                    = spawn({"sqlite3", "-header", format.shellMode, file, table.sql}, shell);
                bestShell.seconds = std::min(bestShell.seconds, s.seconds);
                bestShell.peakMb = std::max(bestShell.peakMb, s.peakMb);
            }
            const double ratio = best.seconds / bestShell.seconds;
            const bool measurements = qstrcmp(table.name, "mereni") == 0;
            QStringList missed;
            if (ratio > maxRatio)
                missed << QStringLiteral("ratio > %1").arg(maxRatio);
            if (measurements && best.peakMb > maxMeasurementsPeakMb)
                missed << QStringLiteral("peak > %1 MB").arg(maxMeasurementsPeakMb);
            ok &= missed.isEmpty();
            std::printf("%-11s %-5s %-6s %9.3f %9.3f %7.2f %10.1f %10.1f  %s\n", table.name,
                        format.name, format.shellMode + 1, best.seconds, bestShell.seconds, ratio,
                        best.peakMb, bestShell.peakMb,
                        missed.isEmpty() ? "ok" : qPrintable("MISSED: " + missed.join(", ")));
            std::fflush(stdout);
            QFile::remove(ours);
            QFile::remove(shell);
        }
    }
    return ok ? 0 : 1;
}
