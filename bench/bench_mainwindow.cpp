#include "bench_support.h"
#include "register_generator.h"

#include <app/hlavni_f.h>
#include <data_controls/datagrid.h>
#include <dataset/memtable.h>
#include <utilities/dialogseam.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <vector>

// bench_mainwindow [REGISTER]: opens the register in the real main window (offscreen unless
// QT_QPA_PLATFORM says otherwise) until the appliance grid has painted its last row current,
// against a bare sqlite3 loop over the same rows; then moves the appliance cursor to 1 000
// random rows, each move with its measurement reload and the repaint of both grids. Without a
// register it generates one of 100 000 appliances with 10 measurements each.

namespace {

constexpr double maxOpenRatio = 2.5;
constexpr double maxMedianMoveMs = 5.0;
constexpr int moves = 1000;

// Counts a grid's paints and remembers which row was current at the latest one.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(dc::DataGrid *grid) : m_grid(grid)
    {
        grid->viewport()->installEventFilter(this);
    }
    void arm()
    {
        m_paints = 0;
        m_paintedRow = -2;
    }
    int paints() const { return m_paints; }
    int paintedRow() const { return m_paintedRow; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_paints;
            m_paintedRow = m_grid->currentIndex().row();
        }
        return false;
    }

private:
    dc::DataGrid *m_grid;
    int m_paints = 0;
    int m_paintedRow = -2;
};

// Processes events until `done` holds; fatal when it does not within ten seconds.
void processUntil(const char *what, const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            qFatal("%s did not happen within 10 s", what);
        QCoreApplication::processEvents();
    }
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Any message box would wait for a user; here it means the run is not measuring an open.
    setDialogInterceptor([](const DialogRequest &request) -> DialogAnswer {
        qFatal("unexpected dialog \"%s\": %s %s", qPrintable(request.caption),
               qPrintable(request.title), qPrintable(request.text));
    });

    QTemporaryDir dir;
    QString path = app.arguments().value(1);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("bench.sqlite"));
        const double generated
            = bench::seconds([&] { bench::generateRegister(path, 100000, 10, 1); });
        std::printf("generated %s (100000 appliances x 10 measurements) in %.1f s\n",
                    qPrintable(path), generated);
    }
    // A program directory of its own: the settings file and the translation file start-up
    // looks for.
    const QString programDir = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(programDir + QStringLiteral("/Lokalizace"));
    QFile(programDir + QStringLiteral("/Lokalizace/Czech.xml")).open(QIODevice::WriteOnly);
    SetProgramDirectory(programDir);

    Thlavni window;
    window.show();
    processUntil("showing the window",
                 [&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    dc::DataGrid *appliances = window.DBGrid_Spotrebice;
    PaintWatch appliancePaints(appliances);
    PaintWatch measurementPaints(window.DBGrid_Mereni);

    // The best of five opens, each after a close and against a bare loop run next to it.
    double open = 1e9;
    double bare = 1e9;
    int rows = 0;
    for (int run = 0; run < 5; ++run) {
        window.ZavritDatabazi();
        QCoreApplication::processEvents();
        appliancePaints.arm();
        open = std::min(open, bench::seconds([&] {
                            window.OtevritDatabazi(path);
                            rows = window.MemSpotrebice->recordCount();
                            processUntil("painting the last appliance current",
                                         [&] { return appliancePaints.paintedRow() == rows - 1; });
                        }));
        bare = std::min(bare, bench::seconds([&] {
                            bench::BareConnection db(path);
                            sqlite3_stmt *stmt
                                = db.prepare(QStringLiteral("SELECT * FROM spotrebice"));
                            bench::readAll(stmt);
                            sqlite3_finalize(stmt);
                        }));
    }
    const bool openOk = open <= maxOpenRatio * bare;
    std::printf("open %d appliances until the last row is painted   window %.3f s   bare %.3f s   "
                "ratio %.2f  %s\n",
                rows, open, bare, open / bare, openOk ? "ok" : "MISSED (target <= 2.5)");

    // Moves to random other rows; each is timed until both grids have painted it.
    std::mt19937 engine(7);
    std::uniform_int_distribution<int> pick(1, rows);
    std::vector<double> totalMs;
    std::vector<double> moveMs;
    qint64 measurements = 0;
    for (int i = 0; i < moves; ++i) {
        int target = 0;
        do {
            target = pick(engine);
        } while (target == window.MemSpotrebice->recNo());
        appliancePaints.arm();
        measurementPaints.arm();
        QElapsedTimer timer;
        timer.start();
        window.MemSpotrebice->setRecNo(target);
        const qint64 moved = timer.nsecsElapsed();
        processUntil("painting both grids after a move", [&] {
            return appliancePaints.paintedRow() == target - 1 && measurementPaints.paints() > 0;
        });
        totalMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        moveMs.push_back(double(moved) / 1e6);
        if (window.MemMereni->recordCount() > 0
            && window.MemMereni->asInteger(QStringLiteral("Spotrebic_id"))
                != window.MemSpotrebice->asInteger(QStringLiteral("Id")))
            qFatal("the measurement grid does not show the current appliance");
        measurements += window.MemMereni->recordCount();
    }
    const double median = percentile(totalMs, 0.5);
    const bool moveOk = median < maxMedianMoveMs;
    std::printf("%d cursor moves with reload and repaint   median %.2f ms   p95 %.2f ms   max "
                "%.2f ms  %s\n",
                moves, median, percentile(totalMs, 0.95), percentile(totalMs, 1.0),
                moveOk ? "ok" : "MISSED (target median < 5 ms)");
    std::printf("  of which setRecNo with the reload   median %.2f ms   p95 %.2f ms; %lld "
                "measurements loaded in all\n",
                percentile(moveMs, 0.5), percentile(moveMs, 0.95), measurements);

    window.ZavritDatabazi();
    return openOk && moveOk ? 0 : 1;
}
