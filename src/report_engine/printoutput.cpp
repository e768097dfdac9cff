#include "printoutput.h"

#include "painter.h"
#include "pdfoutput.h"
#include "printservice.h"
#include "runprogress.h"
#include "translations.h"
#include "utilities/dialogrun.h"
#include "utilities/messages.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

namespace report {

namespace {

// Making a printer, listing the printers and the print dialog all ask the print service, and
// libcups waits a minute for each answer of a hung one: it is asked briefly first.
bool printServiceReady()
{
    QString details;
    if (printServiceAnswers(&details))
        return true;
    ShowWarning(tr("Print"), tr("The print service does not respond."),
                tr("The report cannot be printed because the system's print service does not "
                   "respond. Print it again when the service is running, or save it as a PDF "
                   "file."),
                details);
    return false;
}

// Qt 6.4.2 refuses every list typed into the dialog's "Pages" field with an English message and
// prints nothing; the page range and the current page cover what the reports need.
class ReportPrintDialog : public QPrintDialog
{
public:
    using QPrintDialog::QPrintDialog;

    void setVisible(bool visible) override
    {
        // Hidden after the dialog has set up its widgets for showing.
        QPrintDialog::setVisible(visible);
        for (const char *name : {"pagesRadioButton", "pagesLineEdit"}) {
            if (auto *widget = findChild<QWidget *>(QLatin1String(name)))
                widget->hide();
        }
    }

    // On "Tisk" Qt's dialog asks the service about the chosen printer, three requests that
    // would each wait a minute for a service that has hung since the dialog opened. It is asked
    // briefly first; one that does not answer is not asked at all, and the dialog closes.
    void accept() override
    {
        if (handsJobToService(*printer()) && !printServiceAnswers(&m_silence)) {
            m_serviceSilent = true;
            QDialog::accept();
            return;
        }
        QPrintDialog::accept();
    }

    // Whether "Tisk" found the print service silent, and where it was asked and why it failed.
    bool serviceSilent() const { return m_serviceSilent; }
    QString silence() const { return m_silence; }

private:
    bool m_serviceSilent = false;
    QString m_silence;
};

} // namespace

void produceAll(PageProducer &producer)
{
    while (!producer.document().finished() && producer.produceMore()) { }
}

QList<int> pagesToPrint(const QPrinter &printer, int pageCount, int currentPage)
{
    QList<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        if (currentPage >= 0 && currentPage < pageCount)
            pages << currentPage;
        break;
    case QPrinter::PageRange:
        for (int page = 0; page < pageCount; ++page) {
            if (printer.pageRanges().contains(page + 1))
                pages << page;
        }
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        for (int page = 0; page < pageCount; ++page)
            pages << page;
        break;
    }
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

bool printPages(const Document &doc, QPrinter &printer, int currentPage, QString *error,
                const std::function<bool(int printed, int total)> &progress,
                PrintServiceVerdict *verdict, const std::function<bool()> &waiting)
{
    const QList<int> pages = pagesToPrint(printer, doc.pageCount(), currentPage);
    if (pages.isEmpty()) {
        if (error)
            *error = tr("The chosen range contains no page of the report.");
        return false;
    }
    // Once begun, the job goes to the service at its end whatever happens (Qt's abort does not
    // stop that), and a service that has hung since would hold each request for a minute.
    const PrintServiceVerdict ready = verdictBeforePrinting(printer);
    if (ready.outcome != PrintServiceVerdict::Outcome::Accepted) {
        if (verdict)
            *verdict = ready;
        if (error)
            *error = ready.text;
        return false;
    }
    // The printer's own copies are made by its driver; the others are printed here.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QList<int> sequence;
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            sequence += pages;
    } else {
        for (int page : pages)
            sequence += QList<int>(copies, page);
    }

    printer.setFullPage(true);
    printer.setDocName(doc.title);
    printer.setPageLayout(pageLayoutFor(doc.pageSize(sequence.first())));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = tr("Printing on the printer \"%1\" cannot be started.")
                         .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                              : printer.printerName());
        return false;
    }
    for (int i = 0; i < sequence.size(); ++i) {
        const int page = sequence[i];
        if (i > 0) {
            printer.setPageLayout(pageLayoutFor(doc.pageSize(page)));
            if (!printer.newPage())
                break;
        }
        scaleToMillimetres(painter, printer.logicalDpiX(), printer.logicalDpiY());
        paintPage(painter, doc, page);
        if (progress && !progress(i + 1, int(sequence.size()))) {
            printer.abort();
            holdJob(printer);
            painter.end();
            withdrawHeldJob(printer);
            if (error)
                error->clear();
            return false;
        }
    }
    bool ended = false;
    PrintServiceVerdict answer;
    {
        // A slow service would hold the hand-over a minute per request with every window frozen.
        // Events are handled inside libcups' waiting: the pages are painted by then, and the
        // modal progress window (or input held back) keeps anything from printing meanwhile.
        std::optional<ServiceWaitWatch> watch;
        if (waiting && handsJobToService(printer))
            watch.emplace(waiting);
        ended = painter.end();
        if (!watch || !watch->givenUp()) {
            // Read at once: the service's answer to the hand-over is the thread's last status.
            answer = printJobVerdict(printer);
        } else {
            answer.outcome = PrintServiceVerdict::Outcome::Abandoned;
            answer.text = tr("The print service was still taking the job. If it has taken it "
                             "already, the report will be printed; the printer's queue shows "
                             "whether it is there.");
        }
    }
    if (verdict)
        *verdict = answer;
    if (answer.outcome == PrintServiceVerdict::Outcome::Abandoned) {
        if (error)
            error->clear();
        return false;
    }
    if (!ended || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = tr("Printing could not be finished.");
        return false;
    }
    if (answer.outcome == PrintServiceVerdict::Outcome::Refused) {
        if (error)
            *error = answer.text;
        return false;
    }
    return true;
}

std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter &printer, int pageCount, QWidget *parent)
{
    auto dialog = std::make_unique<ReportPrintDialog>(&printer, parent);
    dialog->setObjectName(QStringLiteral("PrintDialog"));
    dialog->setWindowTitle(tr("Print"));
    dialog->setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
                       | QAbstractPrintDialog::PrintCollateCopies
                       | QAbstractPrintDialog::PrintShowPageSize);
    dialog->setMinMax(1, pageCount);
    return dialog;
}

bool printDocument(const Document &doc, QPrinter &printer, QWidget *parent, int currentPage)
{
    if (doc.pageCount() == 0)
        return false;
    if (printer.outputFileName().isEmpty()) {
        if (!printServiceReady())
            return false;
        // Without any printer Qt turns a new QPrinter into a PDF writer with no file name.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            ShowWarning(tr("Print"), tr("No printer is installed."),
                        tr("The report cannot be printed because no printer is installed in "
                           "the system. Install a printer, or save the report as a PDF file."));
            return false;
        }
    }
    int chosen = ModalResult::Cancel;
    std::optional<QString> silence;
    {
        // Qt's dialog asks the service on libcups' own connection (for a printer chosen anew, and
        // again on "Tisk" should the service hang just after it was asked there), and would wait
        // a minute for each answer of a service that has hung: it waits as long as the program.
        std::optional<ServiceWaitWatch> watch;
        if (handsJobToService(printer))
            watch.emplace(waitingAsLongAsAsked());
        chosen = runForm(makePrintDialog(printer, doc.pageCount(), parent),
                         [&silence](QDialog &form, int) {
                             const auto &dialog = static_cast<const ReportPrintDialog &>(form);
                             if (dialog.serviceSilent())
                                 silence = dialog.silence();
                         });
        if (!silence && watch && watch->givenUp())
            silence = QString();
    }
    if (chosen != ModalResult::Ok)
        return false;
    PrintServiceVerdict verdict;
    // The dialog has not made the printer what was chosen without the service's answers.
    if (silence) {
        verdict = serviceSilentVerdict(printer, *silence);
        ShowWarning(tr("Print"), tr("The report could not be printed."), verdict.text,
                    verdict.details);
        return false;
    }
    QString error;
    RunProgress progress(tr("Print"), parent);
    const QString handingOver = tr("The print service is taking the job…");
    if (!printPages(
            doc, printer, currentPage, &error,
            [&](int printed, int total) { return progress.advance(printed, total); }, &verdict,
            [&] { return progress.wait(handingOver); })) {
        if (verdict.outcome == PrintServiceVerdict::Outcome::Abandoned)
            ShowInfoEx(tr("Print"), tr("Printing was stopped."), verdict.text);
        else if (!error.isEmpty())
            ShowWarning(tr("Print"), tr("The report could not be printed."), error,
                        verdict.details);
        return false;
    }
    if (verdict.outcome == PrintServiceVerdict::Outcome::Held)
        ShowInfoEx(tr("Print"), tr("The report has not been printed yet."), verdict.text,
                   verdict.details);
    return true;
}

bool printDocument(const Document &doc, QWidget *parent, int currentPage)
{
    if (doc.pageCount() == 0 || !printServiceReady())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    return printDocument(doc, printer, parent, currentPage);
}

} // namespace report
