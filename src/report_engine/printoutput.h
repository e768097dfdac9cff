#pragma once

#include "document.h"

#include <QList>
#include <functional>

class QPrinter;
class QWidget;

namespace report {

// Lays out the rest of a report (printing needs the page count for its range and footers).
void produceAll(PageProducer &producer);

// The 0-based pages the printer's range selects, in printing order (its "current page" choice
// means `currentPage`).
QList<int> pagesToPrint(const QPrinter &printer, int pageCount, int currentPage);

// Shows the print dialog (through the dialog seam as a form named "PrintDialog": printer,
// copies, page range) and prints the chosen pages on `printer`. Where no printer is installed
// and the printer does not write to a file, shows a message instead. While printing, a progress
// window (see RunProgress) lets the user stop. Returns true when pages were printed; false when
// cancelled, stopped or failed (the failure is shown as a message).
bool printDocument(const Document &doc, QPrinter &printer, QWidget *parent = nullptr,
                   int currentPage = 0);

// Prints the pages the printer's range selects, without a dialog; each page on paper of its own
// size and orientation where the printer allows. Copies the printer cannot make itself are
// printed one after the other. On failure sets `error` (Czech) and returns false. `progress` is
// told after each page (pages printed of pages to print); when it returns false the print job is
// aborted, nothing further is sent, and false is returned with `error` empty.
bool printPages(const Document &doc, QPrinter &printer, int currentPage = 0,
                QString *error = nullptr,
                const std::function<bool(int printed, int total)> &progress = {});

} // namespace report
