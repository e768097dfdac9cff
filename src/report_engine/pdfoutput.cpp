#include "pdfoutput.h"

#include "painter.h"
#include "pdfstamp.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <functional>

namespace report {

namespace {

constexpr int PdfDpi = 1200;

QString failure(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Soubor PDF \"%1\" nelze uložit. %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

// Writes the pages `next` hands out (a page index, or -1 after the last) as they come, telling
// `written` of each page once it is in the file.
bool writePages(const QString &fileName, const QString &title, const QString &creator,
                const std::function<int()> &next, const std::function<const Document &()> &document,
                const std::function<void(int)> &written, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = failure(fileName, file.errorString());
        return false;
    }
    PdfStamp stamp(&file);
    QPdfWriter writer(&stamp);
    writer.setResolution(PdfDpi);
    writer.setTitle(title);
    writer.setCreator(creator);

    int index = next();
    const Document *doc = &document();
    writer.setPageLayout(pageLayoutFor(index >= 0 ? doc->pageSize(index) : QSizeF(210, 297)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        if (error)
            *error = failure(fileName, QStringLiteral("Zápis dokumentu PDF nelze zahájit."));
        return false;
    }
    bool first = true;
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
        index = next();
    }
    painter.end();
    // A failed write shows in the file's error below; output not as expected stays as written.
    stamp.finish(pdfProducer());
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        if (error)
            *error = failure(fileName, reason);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = failure(fileName, file.errorString());
        return false;
    }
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

bool writePdf(const Document &doc, const QString &fileName, const QString &creator, QString *error)
{
    int index = 0;
    return writePages(
        fileName, doc.title, creator, [&] { return index < doc.pageCount() ? index++ : -1; },
        [&]() -> const Document & { return doc; }, {}, error);
}

bool writePdf(PageProducer &producer, const QString &fileName, const QString &creator,
              QString *error)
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
        [&](int page) { producer.releasePage(page); }, error);
}

} // namespace report
