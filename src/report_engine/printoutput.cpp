#include "printoutput.h"

#include "painter.h"
#include "pdfoutput.h"
#include "printservice.h"
#include "runprogress.h"
#include "translations.h"
#include "utilities/dialogrun.h"
#include "utilities/messages.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

namespace report {

namespace {

// Making a printer, listing the printers and the print dialog all ask the print service, and
// libcups waits for each answer by itself: a minute for a hung service, seconds for a slow one.
// They are asked off this thread, all by `deadline`; a service that has not answered them by then
// is said, as is a system without any printer. `made` gets a new printer for the system's
// default printer, where asked for.
bool printServiceReady(const QDeadlineTimer &deadline, std::unique_ptr<QPrinter> *made = nullptr)
{
    struct Answer
    {
        bool answered = false;
        QString details;
        bool anyPrinter = false;
        std::unique_ptr<QPrinter> printer;
    };
    usePrintSupportHere();
    auto answer = std::make_shared<Answer>();
    const bool asked = runWithin(
        [answer, makePrinter = made != nullptr] {
            answer->answered = printServiceAnswers(&answer->details);
            if (!answer->answered)
                return;
            if (makePrinter)
                answer->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            answer->anyPrinter = !QPrinterInfo::availablePrinterNames().isEmpty();
        },
        deadline);
    if (!asked || !answer->answered) {
        ShowWarning(tr("Print"), tr("The print service does not respond."),
                    tr("The report cannot be printed because the system's print service does not "
                       "respond. Print it again when the service is running, or save it as a PDF "
                       "file."),
                    asked ? answer->details : serviceSilence());
        return false;
    }
    // Without any printer Qt turns a new QPrinter into a PDF writer with no file name.
    if (!answer->anyPrinter) {
        ShowWarning(tr("Print"), tr("No printer is installed."),
                    tr("The report cannot be printed because no printer is installed in "
                       "the system. Install a printer, or save the report as a PDF file."));
        return false;
    }
    if (made)
        *made = std::move(answer->printer);
    return true;
}

// Qt 6.4.2 refuses every list typed into the dialog's "Pages" field with an English message and
// prints nothing; the page range and the current page cover what the reports need.
class ReportPrintDialog : public QPrintDialog
{
public:
    using QPrintDialog::QPrintDialog;

    // The time the print service's requests of the current action share (its opening, its
    // "Tisk"), as a ServiceWaitWatch on its requests waits.
    void setServiceDeadline(std::shared_ptr<QDeadlineTimer> deadline)
    {
        m_deadline = std::move(deadline);
    }

    void setVisible(bool visible) override
    {
        // Hidden after the dialog has set up its widgets for showing.
        QPrintDialog::setVisible(visible);
        for (const char *name : {"pagesRadioButton", "pagesLineEdit"}) {
            if (auto *widget = findChild<QWidget *>(QLatin1String(name)))
                widget->hide();
        }
        // Opened: what the user does in it next is an action of its own.
        if (visible && m_deadline)
            *m_deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    }

    // On "Tisk" Qt's dialog asks the service about the chosen printer, three requests that
    // would each wait a minute for a service that has hung since the dialog opened. It is asked
    // first, within half of the action's time (the windows painted meanwhile); one that does not
    // answer is not asked at all, and the dialog closes. Qt's requests get the rest.
    void accept() override
    {
        if (handsJobToService(*printer())) {
            if (m_deadline)
                *m_deadline = QDeadlineTimer(ActionTimeMs);
            auto answer = std::make_shared<std::pair<bool, QString>>();
            const bool asked = runWithin(
                [answer] {
                    answer->first = printServiceAnswers(&answer->second, ActionTimeMs / 2);
                },
                QDeadlineTimer(ActionTimeMs / 2));
            if (!asked || !answer->first) {
                m_serviceSilent = true;
                m_silence = asked ? answer->second : QString();
                QDialog::accept();
                return;
            }
        }
        QPrintDialog::accept();
    }

    // Whether "Tisk" found the print service silent, and where it was asked and why it failed.
    bool serviceSilent() const { return m_serviceSilent; }
    QString silence() const { return m_silence; }

private:
    std::shared_ptr<QDeadlineTimer> m_deadline;
    bool m_serviceSilent = false;
    QString m_silence;
};

std::unique_ptr<ReportPrintDialog> makeReportPrintDialog(QPrinter &printer, int pageCount,
                                                         QWidget *parent)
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

// Shows the dialog and prints; `deadline` is the time left of the click that began the print.
bool printWithDialog(const Document &doc, QPrinter &printer, QWidget *parent, int currentPage,
                     const QDeadlineTimer &deadline)
{
    int chosen = ModalResult::Cancel;
    std::optional<QString> silence;
    {
        // Qt's dialog asks the service on libcups' own connection (for a printer chosen anew, and
        // again on "Tisk" should the service hang just after it was asked there), and would wait
        // a minute for each answer of a service that has hung: it waits as long as the program,
        // and while it opens and after "Tisk" no longer than the action's time altogether.
        auto actionDeadline = std::make_shared<QDeadlineTimer>(deadline);
        std::optional<ServiceWaitWatch> watch;
        if (handsJobToService(printer))
            watch.emplace(waitingAsLongAsAsked(actionDeadline));
        std::unique_ptr<ReportPrintDialog> dialog
            = makeReportPrintDialog(printer, doc.pageCount(), parent);
        dialog->setServiceDeadline(actionDeadline);
        chosen = runForm(std::move(dialog), [&silence](QDialog &form, int) {
            const auto &shown = static_cast<const ReportPrintDialog &>(form);
            if (shown.serviceSilent())
                silence = shown.silence();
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
    int newestJob = -1;
    const PrintServiceVerdict ready = verdictBeforePrinting(printer, &newestJob);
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
            answer = printJobVerdict(printer, newestJob);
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
    return makeReportPrintDialog(printer, pageCount, parent);
}

bool printDocument(const Document &doc, QPrinter &printer, QWidget *parent, int currentPage)
{
    if (doc.pageCount() == 0)
        return false;
    const QDeadlineTimer deadline(ActionTimeMs);
    if (printer.outputFileName().isEmpty() && !printServiceReady(deadline))
        return false;
    return printWithDialog(doc, printer, parent, currentPage, deadline);
}

bool printDocument(const Document &doc, QWidget *parent, int currentPage)
{
    if (doc.pageCount() == 0)
        return false;
    const QDeadlineTimer deadline(ActionTimeMs);
    std::unique_ptr<QPrinter> printer;
    if (!printServiceReady(deadline, &printer))
        return false;
    return printWithDialog(doc, *printer, parent, currentPage, deadline);
}

} // namespace report
