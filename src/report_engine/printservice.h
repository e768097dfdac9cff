#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;

namespace report {

// What the print service (CUPS) made of a report handed to it: Qt 6.4's print engine hands the
// job over inside QPainter::end() and keeps the answer to itself, so it is read here.
struct PrintServiceVerdict
{
    enum class Outcome {
        Accepted, // the queue took the job
        Refused, // nothing was printed
        Held, // the queue took the job, but its printer is stopped
        Abandoned // the user stopped waiting while the service was taking the job
    };
    Outcome outcome = Outcome::Accepted;
    QString text; // why, in Czech; empty when accepted
    QString details; // the print service's own words
};

// How long one print action may wait for the print service altogether: from a click to the print
// dialog, or from the dialog's "Tisk" to the job handed over. Each request of libcups (of Qt's
// print support too) would otherwise wait for its answer by itself, a minute for a hung service.
inline constexpr int ActionTimeMs = 4000;

// Whether `printer` hands its job to the print service (rather than writing a file).
bool handsJobToService(const QPrinter &printer);

// Whether the print service (a socket path or host[:port] in CUPS_SERVER) answers a request
// within `timeoutMs` (by default a few seconds); otherwise `details` says where it was asked and
// why it failed. A hung service takes connections but never answers, and libcups waits a minute
// for each request.
bool printServiceAnswers(QString *details = nullptr, int timeoutMs = 0);

// Qt's print support gives libcups its password prompt (a dialog) on the thread that uses it
// first; jobs are handed over on this one. It is first used here, against no print service at
// all, so that nothing waits for an answer; later calls do nothing.
void usePrintSupportHere();

// Runs `requests` on a thread of their own, against the print service this thread asks, and waits
// for them until `deadline`, keeping the windows painted meanwhile (input waits). Returns whether
// they finished; ones that did not go on by themselves (libcups cannot be interrupted) and must
// own everything they touch.
bool runWithin(std::function<void()> requests, QDeadlineTimer deadline);

// Refused (the service does not answer) when `printer` would hand its job to a print service
// that does not answer now; Accepted otherwise, also for a printer that writes a file. Asked
// before painting (once a job is begun, Qt hands it over at its end whatever happens), off this
// thread within the time of an action; `newestJob` gets this user's newest job on the printer's
// queue then (0 for none, -1 when not known), to tell the job handed over from the ones before.
PrintServiceVerdict verdictBeforePrinting(const QPrinter &printer, int *newestJob = nullptr);

// The print service's answer to the job that QPainter::end() on `printer` has just handed over
// on this thread; Accepted for a printer that writes a file (no job went to the service). libcups
// may report a hand-over whose connection broke as a success, or as a failure although the
// service took the job: where the newest job before it is known, the job's own state decides.
PrintServiceVerdict printJobVerdict(const QPrinter &printer, int newestJobBefore = -1);

// Qt's abort() does not stop a job for the print service: whatever was painted is handed over
// when the painter ends. Called on a stopped job before its painter ends, holdJob makes the
// service keep it instead of printing it; withdrawHeldJob, after the end, cancels it.
void holdJob(QPrinter &printer);
void withdrawHeldJob(const QPrinter &printer);

// While it lives, a print service slow to answer this thread's requests on libcups' own
// connection (the one Qt's engine hands a job over on) does not hold the thread: every tenth of a
// second of waiting calls `waiting`, which keeps the windows alive; once it returns false, the
// waiting is given up and the request fails. Without it libcups waits a minute per request.
class ServiceWaitWatch
{
public:
    explicit ServiceWaitWatch(std::function<bool()> waiting);
    ~ServiceWaitWatch();
    ServiceWaitWatch(const ServiceWaitWatch &) = delete;
    ServiceWaitWatch &operator=(const ServiceWaitWatch &) = delete;

    bool givenUp() const { return m_givenUp; }

private:
    bool keepWaiting();
    std::function<bool()> m_waiting;
    bool m_givenUp = false;
};

// The waiting for a ServiceWaitWatch that waits for each answer as long as printServiceAnswers
// does: a request the service has not answered within a few seconds is given up, and with it,
// while the watch lives, every later one as soon as libcups lets it (about a second each: it
// waits that long, uncalled back, for the service to take a request). Where `deadline` is given,
// no request waits beyond it: the requests of one action share its time.
std::function<bool()> waitingAsLongAsAsked(std::shared_ptr<const QDeadlineTimer> deadline = {});

// Where the print service was asked and that it did not answer in time, as a message's details.
QString serviceSilence();

// Refused for `printer` because the print service does not answer; `details` say where it was
// asked and why it failed (by default: it did not answer in time, as for a watch that gave up).
PrintServiceVerdict serviceSilentVerdict(const QPrinter &printer, const QString &details = {});

// The message for a job the service answered with `ippStatus` (an IPP status code).
PrintServiceVerdict verdictFor(int ippStatus, const QString &serviceText,
                               const QString &printerName);

} // namespace report
