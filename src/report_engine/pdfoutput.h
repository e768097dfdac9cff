#pragma once

#include "document.h"

#include <QString>
#include <functional>

class QPageLayout;

namespace report {

// The layout of a page of sizeMm without margins; a page wider than high is a landscape sheet
// of the matching portrait size, so printers find their standard paper.
QPageLayout pageLayoutFor(QSizeF sizeMm);

// Told after each page written: the pages written and the pages laid out so far; returns false to
// stop the run.
using PdfProgress = std::function<bool(int written, int laidOut)>;

// Writes every page of `doc` to a PDF file at 1200 dpi, each page of its own size, texts as text
// with the fonts embedded, as PDF 1.7. The document title becomes the PDF title, `creator` its
// creator, pdfProducer() its producer. The file is written through SafeFileWriter, so it replaces
// `fileName` only once it is complete. On failure returns false and sets `error` to a Czech text
// naming the file, `details` to the system's words. Stopped by `progress`, it returns false with
// `error` empty and leaves an existing file as it was.
bool writePdf(const Document &doc, const QString &fileName, const QString &creator,
              QString *error = nullptr, QString *details = nullptr,
              const PdfProgress &progress = {});

// The same for a report still being laid out: pages are written while the producer makes them,
// so the PDF writer never holds more than one page, and each page written is released from the
// producer (its contents freed: keep the pages with the overload above). A page showing the
// total page count is written once the producer has finished.
bool writePdf(PageProducer &producer, const QString &fileName, const QString &creator,
              QString *error = nullptr, QString *details = nullptr,
              const PdfProgress &progress = {});

} // namespace report
