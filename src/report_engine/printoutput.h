#pragma once

#include "document.h"

#include <QList>
#include <functional>
#include <memory>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace report {

struct PrintServiceVerdict;

// Lays out the rest of a report (printing needs the page count for its range and footers).
void produceAll(PageProducer &producer);

// The 0-based pages the printer's range selects, in printing order (its "current page" choice
// means `currentPage`).
QList<int> pagesToPrint(const QPrinter &printer, int pageCount, int currentPage);

// The print dialog of a report of `pageCount` pages, on `printer`'s settings. Qt's "Pages" list
// field is hidden (Qt 6.4.2 refuses every list typed there); the page range and the current
// page stay.
std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter &printer, int pageCount,
                                              QWidget *parent = nullptr);

// Shows the print dialog (through the dialog seam as a form named "PrintDialog": printer,
// copies, page range) and prints the chosen pages on `printer`. Where the printer does not
// write to a file, shows a message instead when no printer is installed, or when the print
// service does not answer all that the click needs (asked off this thread, the windows painted
// meanwhile), or all that the dialog's "Tisk" needs, within ActionTimeMs; it is asked before
// the dialog, on its "Tisk" and again before printing. While printing, a progress window (see
// RunProgress) lets the user stop; a job stopped so never reaches the printer. While a print
// service is slow to take the job, the windows stay alive and the progress window's "Zrušit" stops
// the waiting (a message says the job may be printed anyway). Returns true when the pages were
// printed or queued; false when cancelled, stopped or failed, also when the print service refused
// the job (the failure is shown as a message, the service's own words in its details). A job queued
// on a stopped printer is said after the print.
bool printDocument(const Document &doc, QPrinter &printer, QWidget *parent = nullptr,
                   int currentPage = 0);

// The same on a new high-resolution printer (the system's default). Making one asks the print
// service (each request to a hung one would wait a minute): it is made off this thread, and a
// service that has not answered for it within ActionTimeMs is said.
bool printDocument(const Document &doc, QWidget *parent = nullptr, int currentPage = 0);

// Prints the pages the printer's range selects, without a dialog; each page on paper of its own
// size and orientation where the printer allows. Copies the printer cannot make itself are
// printed one after the other. On failure sets `error` (Czech) and returns false; a job the
// print service refused is a failure. `progress` is told after each page (pages printed of pages
// to print); when it returns false the print job is aborted, nothing further is sent, and false
// is returned with `error` empty. `verdict` gets the print service's answer; a service that does
// not answer when printing starts gets nothing and is a failure. While a print service is slow
// to take the job, `waiting` is called every tenth of a second (it keeps the windows alive); when
// it returns false the waiting is given up, false is returned with `error` empty and `verdict`
// Abandoned (the job may have reached the service all the same).
bool printPages(const Document &doc, QPrinter &printer, int currentPage = 0,
                QString *error = nullptr,
                const std::function<bool(int printed, int total)> &progress = {},
                PrintServiceVerdict *verdict = nullptr, const std::function<bool()> &waiting = {});

} // namespace report
