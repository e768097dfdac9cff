#include "pdfoutput.h"

#include "painter.h"
#include "pdfstamp.h"

#include "utilities/safefilewriter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <functional>

namespace report {

namespace {

constexpr int PdfDpi = 1200;

// Writes the pages `next` hands out (a page index, or -1 after the last) as they come, telling
// `written` of each page once it is in the file, and `progress` how far the run has got.
bool writePages(const QString &fileName, const QString &title, const QString &creator,
                const std::function<int()> &next, const std::function<const Document &()> &document,
                const std::function<void(int)> &written, const PdfProgress &progress,
                QString *error, QString *details)
{
    SafeFileWriter file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.error().report(error, details);
    PdfStamp stamp(&file);
    QPdfWriter writer(&stamp);
    writer.setResolution(PdfDpi);
    // The stamp writes the title, not Qt (see PdfStamp).
    writer.setCreator(creator);

    int index = next();
    const Document *doc = &document();
    writer.setPageLayout(pageLayoutFor(index >= 0 ? doc->pageSize(index) : QSizeF(210, 297)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        const FileError e = file.failed()
            ? file.error()
            : FileError::writing(fileName, 0, QStringLiteral("QPdfWriter: QPainter::begin"));
        file.cancel();
        return e.report(error, details);
    }
    bool first = true;
    int pagesWritten = 0;
    while (index >= 0) {
        doc = &document();
        if (!first) {
            writer.setPageLayout(pageLayoutFor(doc->pageSize(index)));
            writer.newPage();
        }
        first = false;
        scaleToMillimetres(painter, PdfDpi, PdfDpi);
        paintPage(painter, *doc, index);
        if (written)
            written(index);
        ++pagesWritten;
        if (progress && !progress(pagesWritten, doc->pageCount())) {
            painter.end();
            file.cancel();
            if (error)
                error->clear();
            return false;
        }
        index = next();
    }
    painter.end();
    // A failed write, the stamp's too, shows at the commit: the writer's failures stick.
    stamp.finish(title, pdfProducer());
    if (!file.commit())
        return file.error().report(error, details);
    return true;
}

} // namespace

QPageLayout pageLayoutFor(QSizeF sizeMm)
{
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QPageSize size(landscape ? sizeMm.transposed() : sizeMm, QPageSize::Millimeter);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool writePdf(const Document &doc, const QString &fileName, const QString &creator, QString *error,
              QString *details, const PdfProgress &progress)
{
    int index = 0;
    return writePages(
        fileName, doc.title, creator, [&] { return index < doc.pageCount() ? index++ : -1; },
        [&]() -> const Document & { return doc; }, {}, progress, error, details);
}

bool writePdf(PageProducer &producer, const QString &fileName, const QString &creator,
              QString *error, QString *details, const PdfProgress &progress)
{
    int written = 0;
    bool producing = !producer.document().finished();
    // A page is final once a later page exists; one that shows the page count waits for the end.
    const auto next = [&]() -> int {
        for (;;) {
            const Document &doc = producer.document();
            const bool finished = !producing || doc.finished();
            if (written < doc.pageCount()
                && (finished || (written + 1 < doc.pageCount() && !doc.showsTotalPages(written))))
                return written++;
            if (finished)
                return -1;
            producing = producer.produceMore();
        }
    };
    // The title is read before the first page, when the producer has set it.
    const int first = next();
    bool firstPending = true;
    return writePages(
        fileName, producer.document().title, creator,
        [&] {
            if (firstPending) {
                firstPending = false;
                return first;
            }
            return next();
        },
        [&]() -> const Document & { return producer.document(); },
        [&](int page) { producer.releasePage(page); }, progress, error, details);
}

} // namespace report
