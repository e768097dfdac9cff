#include "bench_support.h"
#include "register_generator.h"
#include "sample_variables.h"

#include <dataset/memtable.h>
#include <record_store/db_model.h>
#include <record_store/report_runner.h>
#include <report_designer/designercanvas.h>
#include <report_designer/designerwindow.h>
#include <report_designer/designmodel.h>
#include <report_engine/compiledtemplate.h>
#include <report_engine/layout.h>
#include <report_engine/painter.h>
#include <report_engine/pdfoutput.h>
#include <report_engine/previewwindow.h>
#include <report_engine/report.h>
#include <report_engine/xmlnode.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <vector>

// bench_report [REGISTER_DIR]: times the report engine over the real record store and the
// shipped templates, each measure in a child process of its own (so that peak memory is that of
// one job), three rounds interleaved, best of three:
//   cards1k   kind 22 (appliance cards) over 1 000 appliances x 10 measurements to PDF, against
//             a bare QPainter loop drawing the same texts, lines and fills into a QPdfWriter;
//   cards10k  the same over 10 000 appliances (linear in the count);
//   list100k  kind 23 (short list) over 100 000 appliances to PDF: time and peak memory, against
//             the same bare QPainter loop over its pages;
//   band80k   80 000 texts in one band, some of them growing, laid out (no data, no PDF);
//   preview   the same job until the preview window has painted its first page;
//   nowrapN   N appliances (5 to 5 000) whose 4 000-character names are cut to a cell without
//             wrapping, laid out and written to PDF (linear in N: the cut is found by bisection);
//   shrinkN   a 400 pt note that shrinks into its cell, drawn N times (20 to 2 000), to PDF;
//   designer  the protocol's template opened in the designer, and undo/redo memory (below).
// Times start when the record store hands the datasets over (after the query). Registers are
// generated into REGISTER_DIR (kept there for later runs) or a temporary folder. With
// BENCH_REPORT_TRACE set, a child also tells the peak memory before the job and the items its
// document still holds after the PDF is written.

namespace {

constexpr double maxFloorRatio = 1.1;
constexpr double maxLinearRatio = 12;
constexpr double maxListFloorRatio = 1.3;
constexpr double maxListPeakMb = 250;
constexpr double maxPreviewSeconds = 0.5;
constexpr double maxBandSeconds = 2;
constexpr int bandTexts = 80000;
constexpr int rounds = 3;
constexpr int longNameLength = 4000;
constexpr double shrinkFromPt = 400;

double peakMb()
{
    return bench::processMemoryMb("VmHWM");
}

// The job's template with its tables and variables, as the report module sets it up.
void loadJob(report::Report &r, dataset::MemTable &first, dataset::MemTable *second,
             const QString &templateFile, const TReportVariables &vars)
{
    QString error;
    if (!r.load(templateFile, &error))
        qFatal("%s", qPrintable(error));
    r.bindDataset(QStringLiteral("frxDBDataset1"), &first);
    r.bindDataset(QStringLiteral("frxDBDataset2"), second);
    for (int i = 0; i < vars.Count(); ++i)
        r.setVariable(vars.Keys(i), vars.Data(i));
}

// Stops at the first paint event after a window is shown.
class PaintSpy : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// What the floor draws: the engine's own pages reduced to plain primitives in text units.
struct FloorPage
{
    QSizeF sizeMm;
    struct Text
    {
        int font;
        QColor color;
        QString text;
        QPointF at;
    };
    struct Line
    {
        QPen pen;
        QLineF line;
    };
    struct Fill
    {
        QColor color;
        QRectF rect;
    };
    std::vector<Text> texts;
    std::vector<Line> lines;
    std::vector<Fill> fills;
};

constexpr double Units = report::TextUnitsPerMm;

std::vector<FloorPage> floorPages(const report::Document &doc,
                                  std::vector<report::FontDescription> &fonts)
{
    auto fontIndex = [&](const report::FontDescription &fontDescription) {
        const auto it = std::find(fonts.begin(), fonts.end(), fontDescription);
        if (it != fonts.end())
            return int(it - fonts.begin());
        fonts.push_back(fontDescription);
        return int(fonts.size()) - 1;
    };
    std::vector<FloorPage> pages;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const report::Page &page = doc.page(p);
        FloorPage out;
        out.sizeMm = page.sizeMm;
        for (const report::Item &item : page.items) {
            const report::Style &style = doc.style(item.style);
            const QRectF r(item.rect.topLeft() * Units, item.rect.size() * Units);
            if (item.kind == report::Item::Kind::Line) {
                out.lines.push_back(
                    {QPen(style.color, style.frame.widthMm * Units, Qt::SolidLine, Qt::SquareCap),
                     QLineF(r.topLeft(), r.bottomRight())});
                continue;
            }
            if (style.fill.isValid() && style.fill.alpha() > 0)
                out.fills.push_back({style.fill, r});
            if (item.kind == report::Item::Kind::BarCode && item.resource >= 0) {
                const report::BarcodeShape &shape = doc.barcode(item.resource);
                const double sx = r.width() / shape.size.width();
                const double sy = r.height() / shape.size.height();
                for (const QRectF &bar : shape.bars)
                    out.fills.push_back({Qt::black,
                                         QRectF(r.x() + bar.x() * sx, r.y() + bar.y() * sy,
                                                bar.width() * sx, bar.height() * sy)});
            }
            for (const report::TextLine &line : item.lines)
                out.texts.push_back({fontIndex(style.font), style.color,
                                     report::lineText(doc, item, line),
                                     QPointF(line.x, line.y) * Units});
            const report::FrameStyle &f = style.frame;
            if (f.any() && f.widthMm > 0) {
                const QPen pen(f.color, f.widthMm * Units, Qt::SolidLine, Qt::SquareCap);
                if (f.left)
                    out.lines.push_back({pen, QLineF(r.topLeft(), r.bottomLeft())});
                if (f.top)
                    out.lines.push_back({pen, QLineF(r.topLeft(), r.topRight())});
                if (f.right)
                    out.lines.push_back({pen, QLineF(r.topRight(), r.bottomRight())});
                if (f.bottom)
                    out.lines.push_back({pen, QLineF(r.bottomLeft(), r.bottomRight())});
            }
        }
        pages.push_back(std::move(out));
    }
    return pages;
}

// The least any PDF output of these pages costs: one transform per page, a font set only when
// it changes, no save/restore.
void drawFloor(const std::vector<FloorPage> &pages,
               const std::vector<report::FontDescription> &fontDescriptions,
               const QString &fileName)
{
    constexpr int dpi = 1200;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(fileName));
    QPdfWriter writer(&file);
    writer.setResolution(dpi);
    writer.setPageLayout(report::pageLayoutFor(pages.empty() ? QSizeF(210, 297) : pages[0].sizeMm));
    std::vector<QFont> fonts;
    for (const report::FontDescription &fontDescription : fontDescriptions)
        fonts.push_back(report::textUnitFont(fontDescription, dpi));
    QPainter painter(&writer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            writer.setPageLayout(report::pageLayoutFor(pages[p].sizeMm));
            writer.newPage();
        }
        painter.resetTransform();
        painter.scale(dpi / 25.4 / Units, dpi / 25.4 / Units);
        for (const FloorPage::Fill &fill : pages[p].fills)
            painter.fillRect(fill.rect, fill.color);
        int font = -1;
        for (const FloorPage::Text &text : pages[p].texts) {
            if (text.font != font) {
                font = text.font;
                painter.setFont(fonts[std::size_t(font)]);
            }
            painter.setPen(text.color);
            painter.drawText(text.at, text.text);
        }
        for (const FloorPage::Line &line : pages[p].lines) {
            painter.setPen(line.pen);
            painter.drawLine(line.line);
        }
    }
}

// Font database, glyph caches and the PDF engine warmed up, so that neither side of a
// comparison pays for them.
void warmUp(const QString &dir)
{
    QPdfWriter writer(dir + QStringLiteral("/warmup.pdf"));
    QPainter painter(&writer);
    for (bool bold : {false, true}) {
        report::FontDescription fontDescription;
        fontDescription.bold = bold;
        painter.setFont(report::textUnitFont(fontDescription, writer.logicalDpiY()));
        painter.drawText(QPointF(100, 100), QStringLiteral("Příliš žluťoučký kůň 0123456789"));
    }
}

struct Result
{
    double engine = 0;
    double floor = 0;
    int pages = 0;
    qint64 bytes = 0;
    double peakMb = 0; // of the engine's job, before the floor is drawn
    bool painted = false;
};

// The report module of the benchmark: runs the job through the engine's public API, timed from
// the moment the datasets arrive.
class Runner : public TReportRunner
{
public:
    Runner(QString outDir, bool withFloor) : m_outDir(std::move(outDir)), m_withFloor(withFloor) { }

    bool SpustitTisk(dataset::MemTable &first, dataset::MemTable *second,
                     const QString &templateFile, const TReportVariables &vars,
                     TReportRunMode runMode) override
    {
        if (qEnvironmentVariableIsSet("BENCH_REPORT_TRACE"))
            std::fprintf(stderr, "peak at the start of the job: %.1f MB\n", peakMb());
        auto prepare = [&] {
            report::Report r;
            loadJob(r, first, second, templateFile, vars);
            return r.prepare(QStringLiteral("bench"));
        };
        if (runMode == rmPreview) {
            QElapsedTimer timer;
            timer.start();
            std::unique_ptr<report::ReportBuilder> builder = prepare();
            report::PreviewWindow window(*builder);
            QWidget *view = window.findChild<QWidget *>(QStringLiteral("PageView"));
            if (!view)
                qFatal("the preview has no page view");
            PaintSpy spy;
            view->installEventFilter(&spy);
            window.show();
            while (!spy.painted) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                if (timer.elapsed() > 60000)
                    qFatal("the preview did not paint within 60 s");
            }
            m_result.engine = double(timer.nsecsElapsed()) / 1e9;
            m_result.pages = builder->document().pageCount();
            m_result.peakMb = peakMb();
            m_result.painted = true;
            return true;
        }
        const QString pdf = m_outDir + QStringLiteral("/engine.pdf");
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<report::ReportBuilder> builder = prepare();
        QString error;
        if (!report::writePdf(*builder, pdf, QStringLiteral("bench"), &error))
            qFatal("%s", qPrintable(error));
        m_result.engine = double(timer.nsecsElapsed()) / 1e9;
        m_result.pages = builder->document().pageCount();
        m_result.bytes = QFileInfo(pdf).size();
        if (qEnvironmentVariableIsSet("BENCH_REPORT_TRACE")) {
            qint64 items = 0;
            for (int p = 0; p < m_result.pages; ++p)
                items += qint64(builder->document().page(p).items.size());
            std::fprintf(stderr, "items left in the document: %lld\n", items);
        }
        builder.reset();
        m_result.peakMb = peakMb();
        if (m_withFloor) {
            // The same pages laid out again, untimed, and reduced to what the floor draws.
            std::unique_ptr<report::ReportBuilder> again = prepare();
            const double layout = bench::seconds([&] { again->runToEnd(); });
            if (qEnvironmentVariableIsSet("BENCH_REPORT_TRACE"))
                std::fprintf(stderr, "layout alone: %.3f s\n", layout);
            std::vector<report::FontDescription> fonts;
            const std::vector<FloorPage> pages = floorPages(again->document(), fonts);
            if (int(pages.size()) != m_result.pages)
                qFatal("the floor has %d pages, the engine %d", int(pages.size()), m_result.pages);
            again.reset();
            m_result.floor = bench::seconds(
                [&] { drawFloor(pages, fonts, m_outDir + QStringLiteral("/floor.pdf")); });
        }
        return true;
    }

    const Result &result() const { return m_result; }

private:
    QString m_outDir;
    bool m_withFloor;
    Result m_result;
};

// A band of `count` texts in a grid of touching cells, 100 to a row; the first text of each
// column is long enough to grow, so everything below it moves down.
QByteArray manyTextsTemplate(int count)
{
    constexpr int columns = 100;
    const int rows = (count + columns - 1) / columns;
    const double rowHeight = 1900.0 / rows;
    QByteArray xml = "<report><page width=\"2000\" height=\"2000\" left=\"0\" top=\"0\" "
                     "right=\"0\" bottom=\"0\"><band type=\"reportTitle\" height=\"1990\">";
    xml.reserve(count * 120);
    const QByteArray growing = QByteArray("dlouhý text ").repeated(6);
    for (int i = 0; i < count; ++i) {
        const int row = i / columns, column = i % columns;
        xml += "<text left=\"" + QByteArray::number(column * 19.5) + "\" top=\""
            + QByteArray::number(row * rowHeight) + "\" width=\"19\" height=\""
            + QByteArray::number(rowHeight) + "\" size=\"2\">"
            + (row == 0 ? growing : "T" + QByteArray::number(i)) + "</text>";
    }
    return xml + "</band></page></report>";
}

Result layOutManyTexts()
{
    QString error;
    const std::optional<report::XmlNode> root
        = report::readXml(manyTextsTemplate(bandTexts), &error);
    if (!root)
        qFatal("%s", qPrintable(error));
    Result result;
    std::unique_ptr<report::ReportBuilder> builder;
    result.engine = bench::seconds([&] {
        builder = std::make_unique<report::ReportBuilder>(report::compileTemplate(*root),
                                                          report::JobData {});
        builder->runToEnd();
    });
    result.pages = builder->document().pageCount();
    qint64 items = 0;
    for (int p = 0; p < result.pages; ++p)
        items += qint64(builder->document().page(p).items.size());
    if (items != bandTexts)
        qFatal("the band laid out %lld of %d texts", items, bandTexts);
    result.peakMb = peakMb();
    return result;
}

// One template row of `count` appliances: a master band over frxDBDataset1 holding `cell`.
Result layOutRows(const QByteArray &cell, double bandHeight, const QStringList &names,
                  const QString &outDir)
{
    dataset::MemTable table;
    dataset::FieldDef name;
    name.name = QStringLiteral("Nazev");
    name.type = dataset::FieldType::String;
    name.size = longNameLength;
    {
        dataset::MemTable::Loader loader(table, {name});
        loader.reserve(names.size());
        for (const QString &n : names) {
            loader.addRow();
            loader.setValue(0, n);
        }
        loader.finish();
    }
    const QByteArray xml = "<report><page width=\"210\" height=\"297\" left=\"10\" top=\"10\" "
                           "right=\"10\" bottom=\"10\"><band type=\"masterData\" "
                           "dataset=\"frxDBDataset1\" height=\""
        + QByteArray::number(bandHeight) + "\">" + cell + "</band></page></report>";
    QString error;
    const std::optional<report::XmlNode> root = report::readXml(xml, &error);
    if (!root)
        qFatal("%s", qPrintable(error));
    report::JobData job;
    job.datasets.insert(QStringLiteral("frxDBDataset1"), &table);
    const QString pdf = outDir + QStringLiteral("/rows.pdf");
    Result result;
    result.engine = bench::seconds([&] {
        report::ReportBuilder builder(report::compileTemplate(*root), job);
        if (!report::writePdf(builder, pdf, QStringLiteral("bench"), &error))
            qFatal("%s", qPrintable(error));
        result.pages = builder.document().pageCount();
    });
    result.bytes = QFileInfo(pdf).size();
    result.peakMb = peakMb();
    return result;
}

// `count` distinct names of 4 000 characters in a text that does not wrap and is cut.
Result cutLongNames(int count, const QString &outDir)
{
    QStringList names;
    const QString filler = QStringLiteral(" prodlužovací přívod 3 × 1,5 mm²");
    for (int i = 0; i < count; ++i) {
        QString n = QStringLiteral("Spotřebič %1").arg(i + 1);
        while (n.size() < longNameLength)
            n += filler;
        names.append(n.left(longNameLength));
    }
    return layOutRows("<text left=\"0\" top=\"0\" width=\"60\" height=\"5\" wrap=\"0\" "
                      "fit=\"cut\">[frxDBDataset1.\"Nazev\"]</text>",
                      5, names, outDir);
}

// A note set in 400 pt that shrinks into a 60 x 12 mm cell, once per row.
Result shrinkNotes(int count, const QString &outDir)
{
    const QStringList names(count,
                            QStringLiteral("Spotřebič byl podroben revizi v dílně a shledán "
                                           "bezpečným pro další používání; izolační odpor "
                                           "0,30 MΩ, unikající proud 0,12 mA."));
    return layOutRows("<text left=\"0\" top=\"0\" width=\"60\" height=\"12\" size=\""
                          + QByteArray::number(shrinkFromPt)
                          + "\" fit=\"shrink\">[frxDBDataset1.\"Nazev\"]</text>",
                      12, names, outDir);
}

// One measure in this process: prints "engine floor pages bytes peakMb".
int child(const QString &measure, const QString &registerFile, const QString &outDir)
{
    if (measure == QLatin1String("band80k")) {
        const Result r = layOutManyTexts();
        std::printf("%.6f %.6f %d %lld %.1f\n", r.engine, r.floor, r.pages, r.bytes, r.peakMb);
        return 0;
    }
    warmUp(outDir);
    if (measure.startsWith(QLatin1String("nowrap"))
        || measure.startsWith(QLatin1String("shrink"))) {
        const bool cut = measure.startsWith(QLatin1String("nowrap"));
        const int count = measure.mid(6).toInt();
        const Result r = cut ? cutLongNames(count, outDir) : shrinkNotes(count, outDir);
        std::printf("%.6f %.6f %d %lld %.1f\n", r.engine, r.floor, r.pages, r.bytes, r.peakMb);
        return 0;
    }
    const QString templates
        = QCoreApplication::applicationDirPath() + QStringLiteral("/Ses_Czech/");
    Runner runner(outDir,
                  measure == QLatin1String("cards1k") || measure == QLatin1String("list100k"));
    SetReportRunner(&runner);
    TDBModel model;
    model.OpenDatabase(registerFile);
    const TReportVariables vars = bench::sampleVariables(QStringLiteral("Czech"));
    if (measure.startsWith(QLatin1String("cards")))
        model.PrintMasterDetail(22, 0, templates + QStringLiteral("RevizniKarta01.fr3"), vars,
                                rmPdfExport);
    else
        model.PrintWithLatestMeasurement(
            23, 0, templates + QStringLiteral("ZkracenyProtokol.fr3"), vars,
            measure == QLatin1String("preview") ? rmPreview : rmPdfExport);
    SetReportRunner(nullptr);
    const Result &r = runner.result();
    std::printf("%.6f %.6f %d %lld %.1f\n", r.engine, r.floor, r.pages, r.bytes, r.peakMb);
    return 0;
}

struct Measure
{
    const char *name;
    int appliances;
    double engine = 1e9;
    double floor = 1e9;
    int pages = 0;
    qint64 bytes = 0;
    double peakMb = 0;
};

void runChild(const QString &self, Measure &m, const QString &registerFile, const QString &outDir)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(self, {QStringLiteral("--child"), QLatin1String(m.name), registerFile, outDir});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("the %s run failed", m.name);
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 5)
        qFatal("the %s run printed no result", m.name);
    m.engine = std::min(m.engine, fields[0].toDouble());
    m.floor = std::min(m.floor, fields[1].toDouble());
    m.pages = fields[2].toInt();
    m.bytes = fields[3].toLongLong();
    m.peakMb = std::max(m.peakMb, fields[4].toDouble());
}

} // namespace

// The designer's measures: (f) opening the designer over the largest shipped template with the
// job's data until the canvas has painted once; (g) resident memory after the first and the
// tenth full undo/redo cycle of 1 000 steps, so that a step that leaks shows as growth.
namespace designer_bench {

constexpr double maxOpenSeconds = 0.3;
constexpr double maxUndoGrowthMb = 1;
constexpr int undoSteps = 1000;
constexpr int undoCycles = 10;

double residentMb()
{
    malloc_trim(0);
    return bench::processMemoryMb("VmRSS");
}

// Steps of every kind a technician makes, each one undo step: a move, a font size, an object
// added and removed again, a band height.
void makeChanges(report::DesignModel &model, int steps)
{
    int band = 0;
    while (band < model.bandCount() && model.objectCount(band) == 0)
        ++band;
    if (band == model.bandCount())
        qFatal("the template has no objects");
    const report::ObjectRef first {band, 0};
    const QRectF start = model.objectRect(first);
    const double height = model.bandHeight(band);
    for (int i = 0; model.undoStack()->count() < steps; ++i) {
        const double shift = (i % 7 + 1) * 0.5;
        model.setObjectRects({{first, start.translated(shift, shift / 2)}});
        model.setObjectsAttribute({first}, QStringLiteral("size"), QString::number(8 + i % 5));
        const report::ObjectRef added
            = model.addObject(band, QStringLiteral("text"), QRectF(10, 2, 30, 5), {},
                              QStringLiteral("Osvědčení č. %1/2026").arg(i));
        model.removeObjects({added});
        model.setBandAttribute(band, QStringLiteral("height"),
                               report::formatNumber(height + i % 3 + 1));
    }
}

class Runner : public TReportRunner
{
public:
    explicit Runner(QString measure) : m_measure(std::move(measure)) { }

    bool SpustitTisk(dataset::MemTable &first, dataset::MemTable *second,
                     const QString &templateFile, const TReportVariables &vars,
                     TReportRunMode) override
    {
        QElapsedTimer timer;
        timer.start();
        report::Report r;
        loadJob(r, first, second, templateFile, vars);
        report::DesignerWindow window(r);
        PaintSpy spy;
        window.canvas()->viewport()->installEventFilter(&spy);
        window.show();
        while (!spy.painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 60000)
                qFatal("the designer did not paint within 60 s");
        }
        // The paint event has been handled once processEvents returns.
        openSeconds = double(timer.nsecsElapsed()) / 1e9;
        if (m_measure != QLatin1String("undo"))
            return true;

        report::DesignModel &model = *window.model();
        QUndoStack *stack = model.undoStack();
        makeChanges(model, undoSteps);
        for (int cycle = 1; cycle <= undoCycles; ++cycle) {
            while (stack->canUndo())
                stack->undo();
            QCoreApplication::processEvents();
            while (stack->canRedo())
                stack->redo();
            QCoreApplication::processEvents();
            if (cycle == 1)
                firstCycleMb = residentMb();
        }
        tenthCycleMb = residentMb();
        return true;
    }

    double openSeconds = 0;
    double firstCycleMb = 0;
    double tenthCycleMb = 0;

private:
    QString m_measure;
};

// One designer measure in this process: prints "openSeconds firstCycleMb tenthCycleMb".
int child(const QString &measure, const QString &registerFile, const QString &outDir)
{
    warmUp(outDir);
    Runner runner(measure);
    SetReportRunner(&runner);
    TDBModel model;
    model.OpenDatabase(registerFile);
    model.PrintWithLatestMeasurement(1, 1,
                                     QCoreApplication::applicationDirPath()
                                         + QStringLiteral("/Ses_Czech/ProtokolORevizi01.fr3"),
                                     bench::sampleVariables(QStringLiteral("Czech")), rmDesigner);
    SetReportRunner(nullptr);
    std::printf("%.6f %.3f %.3f\n", runner.openSeconds, runner.firstCycleMb, runner.tenthCycleMb);
    return 0;
}

struct Figures
{
    double openSeconds = 1e9;
    double firstCycleMb = 0;
    double tenthCycleMb = 0;
};

Figures runChild(const QString &self, const char *measure, const QString &registerFile,
                 const QString &outDir)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(
        self, {QStringLiteral("--designer-child"), QLatin1String(measure), registerFile, outDir});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("the designer %s run failed", measure);
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        qFatal("the designer %s run printed no result", measure);
    return {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble()};
}

// Runs both measures (best of `rounds` for the opening; the memory run once, as it does not
// vary with the machine's load) and prints their rows; false when a target is not met.
bool measure(const QString &self, const QString &registerFile, const QString &outDir)
{
    double open = 1e9;
    for (int round = 0; round < rounds; ++round)
        open = std::min(open, runChild(self, "open", registerFile, outDir).openSeconds);
    const Figures undo = runChild(self, "undo", registerFile, outDir);
    const double growth = undo.tenthCycleMb - undo.firstCycleMb;
    bool ok = true;
    auto row = [&](const char *name, const QString &target, const QString &value, bool met) {
        ok &= met;
        std::printf("%-44s %12s %12s  %s\n", name, qPrintable(target), qPrintable(value),
                    met ? "met" : "NOT MET");
    };
    row("(f) designer open to first paint, s", QStringLiteral("<= %1").arg(maxOpenSeconds),
        QString::number(open, 'f', 3), open <= maxOpenSeconds);
    std::printf("  undo/redo %d steps: resident %.1f MB after cycle 1, %.1f MB after cycle %d\n",
                undoSteps, undo.firstCycleMb, undo.tenthCycleMb, undoCycles);
    row("(g) undo/redo memory growth, cycle 1 to 10, MB",
        QStringLiteral("<= %1").arg(maxUndoGrowthMb), QString::number(growth, 'f', 2),
        growth <= maxUndoGrowthMb);
    return ok;
}

} // namespace designer_bench

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child"))
        return child(args.value(2), args.value(3), args.value(4));
    if (args.value(1) == QLatin1String("--designer-child"))
        return designer_bench::child(args.value(2), args.value(3), args.value(4));

    QTemporaryDir temp;
    const QString registers = args.size() > 1 ? args[1] : temp.path();
    QDir().mkpath(registers);
    auto registerOf = [&](int appliances) {
        const QString file = registers + QStringLiteral("/report_%1.sqlite").arg(appliances);
        if (!QFileInfo::exists(file)) {
            const double s
                = bench::seconds([&] { bench::generateRegister(file, appliances, 10, 1); });
            std::printf("generated %s (%d appliances x 10 measurements) in %.1f s\n",
                        qPrintable(file), appliances, s);
        }
        return file;
    };
    Measure measures[]
        = {{"cards1k", 1000}, {"cards10k", 10000}, {"list100k", 100000}, {"preview", 100000},
           {"band80k", 0},    {"nowrap5", 0},      {"nowrap50", 0},      {"nowrap500", 0},
           {"nowrap5000", 0}, {"shrink20", 0},     {"shrink200", 0},     {"shrink2000", 0}};
    std::vector<QString> files;
    for (const Measure &m : measures)
        files.push_back(m.appliances > 0 ? registerOf(m.appliances) : QString());

    const QString self = QCoreApplication::applicationFilePath();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < std::size(measures); ++i)
            runChild(self, measures[i], files[i], temp.path());
    }
    const Measure &cards1k = measures[0];
    const Measure &cards10k = measures[1];
    const Measure &list = measures[2];
    const Measure &preview = measures[3];
    const Measure &band = measures[4];

    std::printf("\nbest of %d rounds, each measure in a process of its own; times after the "
                "query\n",
                rounds);
    std::printf("%-44s %12s %12s  %s\n", "measure", "target", "result", "");
    bool ok = true;
    auto row = [&](const char *name, const QString &target, const QString &value, bool met) {
        ok &= met;
        std::printf("%-44s %12s %12s  %s\n", name, qPrintable(target), qPrintable(value),
                    met ? "met" : "NOT MET");
    };
    const double floorRatio = cards1k.engine / cards1k.floor;
    std::printf("  cards 1k: engine %.3f s, floor %.3f s, %d pages\n", cards1k.engine,
                cards1k.floor, cards1k.pages);
    row("(a) cards 1k x 10: engine / bare QPdfWriter", QStringLiteral("<= %1").arg(maxFloorRatio),
        QString::number(floorRatio, 'f', 2), floorRatio <= maxFloorRatio);
    const double linear = cards10k.engine / cards1k.engine;
    std::printf("  cards 10k: engine %.3f s, %d pages\n", cards10k.engine, cards10k.pages);
    row("(b) cards 10k / cards 1k", QStringLiteral("<= %1").arg(maxLinearRatio),
        QString::number(linear, 'f', 2), linear <= maxLinearRatio);
    const double listRatio = list.engine / list.floor;
    std::printf("  short list 100k: engine %.3f s, floor %.3f s, %d pages, %.0f bytes per page\n",
                list.engine, list.floor, list.pages,
                list.pages > 0 ? double(list.bytes) / list.pages : 0.0);
    row("(c) short list 100k: engine / bare QPdfWriter",
        QStringLiteral("<= %1").arg(maxListFloorRatio), QString::number(listRatio, 'f', 2),
        listRatio <= maxListFloorRatio);
    row("(c) short list 100k peak memory (VmHWM), MB", QStringLiteral("<= %1").arg(maxListPeakMb),
        QString::number(list.peakMb, 'f', 1), list.peakMb <= maxListPeakMb);
    row("(d) short list 100k to first preview page, s",
        QStringLiteral("<= %1").arg(maxPreviewSeconds), QString::number(preview.engine, 'f', 3),
        preview.engine <= maxPreviewSeconds);
    row("(h) 80 000 texts in one band laid out, s", QStringLiteral("<= %1").arg(maxBandSeconds),
        QString::number(band.engine, 'f', 3), band.engine <= maxBandSeconds);
    // Cutting and shrinking: ten times the rows may take no more than about ten times as long.
    auto linearRows = [&](const char *name, std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i)
            std::printf("  %s: %.3f s, %d pages\n", measures[i].name, measures[i].engine,
                        measures[i].pages);
        for (std::size_t i = first + 1; i < first + count; ++i) {
            const double ratio = measures[i].engine / measures[i - 1].engine;
            row(qPrintable(QStringLiteral("(i) %1 %2 / %3")
                               .arg(QLatin1String(name), QLatin1String(measures[i].name),
                                    QLatin1String(measures[i - 1].name))),
                QStringLiteral("<= %1").arg(maxLinearRatio), QString::number(ratio, 'f', 2),
                ratio <= maxLinearRatio);
        }
    };
    linearRows("cut without wrap,", 5, 4);
    linearRows("shrink from 400 pt,", 9, 3);
    ok &= designer_bench::measure(self, files[0], temp.path());
    std::printf("  (peak memory: cards 1k %.1f MB, cards 10k %.1f MB, preview %.1f MB)\n",
                cards1k.peakMb, cards10k.peakMb, preview.peakMb);
    return ok ? 0 : 1;
}
