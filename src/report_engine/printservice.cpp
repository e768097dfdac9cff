#include "printservice.h"

#include "translations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cups/cups.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// libcups' connection of this thread for CUPS_HTTP_DEFAULT, made when missing; exported by
// libcups but not declared in its public headers.
extern "C" http_t *_cupsConnect(void);

namespace report {

namespace {

// How long the print service may take to take a connection, and then to answer.
const int AnswerTimeoutMs = 3000;
// Qt's CUPS engine takes the job's options for the service (name, value, ...) under this key.
const auto ServiceOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
const QString HoldOption = QStringLiteral("job-hold-until");
const int WaitingStepMs = 100;
const double DefaultWaitSeconds = 60.0;

QString fromService(const char *text)
{
    return text ? QString::fromLocal8Bit(text) : QString();
}

QByteArray queueOf(const QPrinter &printer)
{
    // Qt names an instance "queue/instance"; the service knows the queue.
    return printer.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

// A queue that took the job but whose printer is stopped keeps it until someone resumes it.
PrintServiceVerdict stoppedPrinterVerdict(const QPrinter &printer)
{
    const QString printerName = printer.printerName();
    const QByteArray queue = queueOf(printer);
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return {};
    PrintServiceVerdict verdict;
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    if (state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED) {
        verdict.outcome = PrintServiceVerdict::Outcome::Held;
        verdict.text = tr("The printer “%1” is stopped. The report waits in the print queue and "
                          "will be printed when the printer is started again.")
                           .arg(printerName);
        verdict.details
            = fromService(cupsGetOption("printer-state-message", dest->num_options, dest->options));
        if (verdict.details.isEmpty())
            verdict.details = fromService(
                cupsGetOption("printer-state-reasons", dest->num_options, dest->options));
    }
    cupsFreeDests(1, dest);
    return verdict;
}

// Where libcups asks the service (it has parsed CUPS_SERVER: a socket path, or a host with an
// optional port), as the details of a message name it.
QString serviceAddress()
{
    const char *server = cupsServer();
    return server[0] == '/' ? fromService(server)
                            : QStringLiteral("%1:%2").arg(fromService(server)).arg(ippPort());
}

QString timedOut()
{
    return QStringLiteral("%1: %2").arg(serviceAddress(), fromService(strerror(ETIMEDOUT)));
}

// This user's jobs on `queue` (`which`: CUPS_WHICHJOBS_*), newest last.
struct OwnJob
{
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    int kilobytes = 0;
    QByteArray title;
};
QList<OwnJob> ownJobs(http_t *http, const QByteArray &queue, int which)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, queue.constData(), 1, which);
    QList<OwnJob> found;
    for (int i = 0; i < count; ++i)
        found.append({jobs[i].id, jobs[i].state, jobs[i].size, QByteArray(jobs[i].title)});
    cupsFreeJobs(count, jobs);
    std::sort(found.begin(), found.end(),
              [](const OwnJob &a, const OwnJob &b) { return a.id < b.id; });
    return found;
}

// Asks the service on a connection of its own, waiting at most `timeoutMs` for each answer; then
// `more` may ask further on it.
bool askService(int timeoutMs, QString *details, const std::function<void(http_t *)> &more = {})
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                timeoutMs, nullptr);
    if (!http) {
        const int error = errno;
        if (details)
            *details = QStringLiteral("%1: %2").arg(serviceAddress(), fromService(strerror(error)));
        return false;
    }
    // A hung service still takes connections (the system queues them for it), so only an answer
    // to a request tells; libcups would wait a minute for each one.
    httpSetTimeout(http, timeoutMs / 1000.0, nullptr, nullptr);
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    ipp_t *response = cupsDoRequest(http, request, "/");
    // Any HTTP answer counts, also a refusal or "no default printer".
    const bool answered = response || httpGetStatus(http) >= HTTP_STATUS_CONTINUE;
    ippDelete(response);
    if (answered && more)
        more(http);
    httpClose(http);
    if (!answered && details)
        *details = timedOut();
    return answered;
}

} // namespace

bool handsJobToService(const QPrinter &printer)
{
    // The same conditions under which Qt's CUPS engine submits the finished file.
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()
        && !printer.printerName().isEmpty();
}

bool printServiceAnswers(QString *details, int timeoutMs)
{
    return askService(timeoutMs > 0 ? timeoutMs : AnswerTimeoutMs, details);
}

void usePrintSupportHere()
{
    static bool used = false;
    if (used)
        return;
    used = true;
    const QByteArray server = cupsServer();
    const int port = ippPort();
    const QTemporaryDir empty;
    cupsSetServer(QFile::encodeName(empty.filePath(QStringLiteral("none"))).constData());
    QPrinterInfo::defaultPrinterName();
    cupsSetServer(server.constData());
    ippSetPort(port);
}

namespace {

// Request threads a caller stopped waiting for: they use Qt's print support, which goes with the
// application, so its end waits for them (libcups gives each request up within seconds).
struct Stragglers
{
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

Stragglers &stragglers()
{
    static Stragglers s;
    return s;
}

void waitForStragglers()
{
    Stragglers &s = stragglers();
    std::unique_lock lock(s.mutex);
    s.done.wait_for(lock, std::chrono::seconds(10), [&s] { return s.running == 0; });
}

} // namespace

bool runWithin(std::function<void()> requests, QDeadlineTimer deadline)
{
    static const bool waitedForAtExit = [] {
        qAddPostRoutine(waitForStragglers);
        return true;
    }();
    Q_UNUSED(waitedForAtExit);
    {
        const std::lock_guard lock(stragglers().mutex);
        ++stragglers().running;
    }
    struct Run
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto run = std::make_shared<Run>();
    // libcups keeps the service to ask per thread.
    const QByteArray server = cupsServer();
    const int port = ippPort();
    const http_encryption_t encryption = cupsEncryption();
    std::thread([run, requests = std::move(requests), server, port, encryption]() mutable {
        cupsSetServer(server.constData());
        ippSetPort(port);
        cupsSetEncryption(encryption);
        {
            // Given up here, requests to a hung service end within seconds, not minutes.
            const ServiceWaitWatch watch(waitingAsLongAsAsked());
            requests();
            // What they hold (a printer made here) goes before the application may.
            requests = nullptr;
        }
        {
            const std::lock_guard lock(run->mutex);
            run->finished = true;
        }
        run->done.notify_all();
        Stragglers &s = stragglers();
        {
            const std::lock_guard lock(s.mutex);
            --s.running;
        }
        s.done.notify_all();
    }).detach();
    std::unique_lock lock(run->mutex);
    while (!run->finished && !deadline.hasExpired()) {
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
        run->done.wait_for(lock, std::chrono::milliseconds(WaitingStepMs / 2),
                           [&run] { return run->finished; });
    }
    return run->finished;
}

PrintServiceVerdict verdictFor(int ippStatus, const QString &serviceText,
                               const QString &printerName)
{
    PrintServiceVerdict verdict;
    if (ippStatus <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return verdict;
    verdict.outcome = PrintServiceVerdict::Outcome::Refused;
    verdict.details = serviceText;
    switch (ippStatus) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        verdict.text = tr("The printer “%1” does not accept print jobs. Choose another printer, or "
                          "save the report as a PDF file.")
                           .arg(printerName);
        break;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        verdict.text = tr("The print service does not respond. Print the report again when the "
                          "service is running, or save it as a PDF file.");
        break;
    default:
        verdict.text = tr("The print service did not accept the print job for the printer “%1”.")
                           .arg(printerName);
        break;
    }
    return verdict;
}

PrintServiceVerdict verdictBeforePrinting(const QPrinter &printer, int *newestJob)
{
    if (newestJob)
        *newestJob = -1;
    if (!handsJobToService(printer))
        return {};
    struct Answer
    {
        bool answered = false;
        QString details;
        int newestJob = -1;
    };
    auto answer = std::make_shared<Answer>();
    const QByteArray queue = queueOf(printer);
    const bool asked = runWithin(
        [answer, queue, wanted = newestJob != nullptr] {
            answer->answered = askService(AnswerTimeoutMs, &answer->details, [&](http_t *http) {
                if (!wanted)
                    return;
                const QList<OwnJob> jobs = ownJobs(http, queue, CUPS_WHICHJOBS_ALL);
                if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
                    answer->newestJob = jobs.isEmpty() ? 0 : jobs.last().id;
            });
        },
        QDeadlineTimer(ActionTimeMs));
    if (!asked)
        return serviceSilentVerdict(printer);
    if (!answer->answered)
        return serviceSilentVerdict(printer, answer->details);
    if (newestJob)
        *newestJob = answer->newestJob;
    return {};
}

void holdJob(QPrinter &printer)
{
    if (!handsJobToService(printer))
        return;
    QPrintEngine *engine = printer.printEngine();
    QStringList options = engine->property(ServiceOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (options[i] == HoldOption)
            options.remove(i, 2);
        else
            i += 2;
    }
    options << HoldOption << QStringLiteral("indefinite");
    engine->setProperty(ServiceOptionsKey, options);
}

void withdrawHeldJob(const QPrinter &printer)
{
    if (!handsJobToService(printer))
        return;
    // Qt keeps the job's number to itself: it is this user's newest held job of that title.
    const QByteArray queue = queueOf(printer);
    const QByteArray title = printer.docName().toLocal8Bit();
    int newest = 0;
    for (const OwnJob &job : ownJobs(CUPS_HTTP_DEFAULT, queue, CUPS_WHICHJOBS_ACTIVE)) {
        if (job.state == IPP_JSTATE_HELD && job.title == title)
            newest = job.id;
    }
    if (newest > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), newest, 0);
}

ServiceWaitWatch::ServiceWaitWatch(std::function<bool()> waiting) : m_waiting(std::move(waiting))
{
    if (http_t *http = _cupsConnect())
        httpSetTimeout(
            http, WaitingStepMs / 1000.0,
            [](http_t *, void *watch) {
                return static_cast<ServiceWaitWatch *>(watch)->keepWaiting() ? 1 : 0;
            },
            this);
}

ServiceWaitWatch::~ServiceWaitWatch()
{
    // libcups' own wait, without a callback (it takes no 0 for "none"); a connection libcups
    // has made anew meanwhile has that already.
    if (http_t *http = _cupsConnect())
        httpSetTimeout(http, DefaultWaitSeconds, nullptr, nullptr);
}

bool ServiceWaitWatch::keepWaiting()
{
    if (!m_givenUp && !m_waiting())
        m_givenUp = true;
    return !m_givenUp;
}

std::function<bool()> waitingAsLongAsAsked(std::shared_ptr<const QDeadlineTimer> deadline)
{
    // Called every tenth of a second of one wait; a longer pause means another request.
    struct Clock
    {
        QElapsedTimer waiting;
        QElapsedTimer sinceCalled;
    };
    auto clock = std::make_shared<Clock>();
    return [clock, deadline] {
        if (!clock->sinceCalled.isValid() || clock->sinceCalled.elapsed() > 2 * WaitingStepMs)
            clock->waiting.start();
        clock->sinceCalled.start();
        return clock->waiting.elapsed() + WaitingStepMs < AnswerTimeoutMs
            && (!deadline || deadline->isForever()
                || deadline->remainingTime() > WaitingStepMs / 2);
    };
}

QString serviceSilence()
{
    return timedOut();
}

PrintServiceVerdict serviceSilentVerdict(const QPrinter &printer, const QString &details)
{
    return verdictFor(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
                      details.isEmpty() ? timedOut() : details, printer.printerName());
}

PrintServiceVerdict printJobVerdict(const QPrinter &printer, int newestJobBefore)
{
    if (!handsJobToService(printer))
        return {};
    // libcups keeps the last status per thread; Qt's engine submitted the job on this one.
    int status = cupsLastError();
    const QString text = fromService(cupsLastErrorString());
    if (newestJobBefore >= 0) {
        // Qt keeps the job's number to itself: it is this user's newest job of that title since.
        const QByteArray queue = queueOf(printer);
        const QByteArray title = printer.docName().toLocal8Bit();
        std::optional<OwnJob> job;
        for (const OwnJob &own : ownJobs(CUPS_HTTP_DEFAULT, queue, CUPS_WHICHJOBS_ALL)) {
            if (own.id > newestJobBefore && own.title == title)
                job = own;
        }
        if (job) {
            const bool active = job->state < IPP_JSTATE_CANCELED;
            if ((active && job->kilobytes > 0) || job->state == IPP_JSTATE_COMPLETED) {
                status = IPP_STATUS_OK;
            } else {
                // A job without its report (the hand-over broke) would wait in the queue for
                // good, and print nothing.
                if (active)
                    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job->id, 0);
                PrintServiceVerdict verdict;
                verdict.outcome = PrintServiceVerdict::Outcome::Refused;
                verdict.text = tr("The print service did not take the whole print job for the "
                                  "printer “%1”; the report has not been printed.")
                                   .arg(printer.printerName());
                verdict.details = QStringLiteral("%1-%2: %3")
                                      .arg(fromService(queue.constData()))
                                      .arg(job->id)
                                      .arg(fromService(ippEnumString("job-state", job->state)));
                if (!text.isEmpty() && status > IPP_STATUS_OK_EVENTS_COMPLETE)
                    verdict.details += QLatin1Char('\n') + text;
                return verdict;
            }
        }
    }
    // A connection lost during the hand-over reads as any error: the service's state decides.
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS
        && !printServiceAnswers())
        status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    PrintServiceVerdict verdict = verdictFor(status, text, printer.printerName());
    if (verdict.outcome == PrintServiceVerdict::Outcome::Accepted)
        verdict = stoppedPrinterVerdict(printer);
    return verdict;
}

} // namespace report
