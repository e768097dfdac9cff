#pragma once

#include <QString>
#include <functional>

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

// Whether `printer` hands its job to the print service (rather than writing a file).
bool handsJobToService(const QPrinter &printer);

// Whether the print service (a socket path or host[:port] in CUPS_SERVER) answers a request
// within a few seconds; otherwise `details` says where it was asked and why it failed. A hung
// service takes connections but never answers, and libcups waits a minute for each request.
bool printServiceAnswers(QString *details = nullptr);

// Refused (the service does not answer) when `printer` would hand its job to a print service
// that does not answer now; Accepted otherwise, also for a printer that writes a file. Asked
// before painting: once a job is begun, Qt hands it over at its end whatever happens.
PrintServiceVerdict verdictBeforePrinting(const QPrinter &printer);

// The print service's answer to the job that QPainter::end() on `printer` has just handed over
// on this thread; Accepted for a printer that writes a file (no job went to the service).
PrintServiceVerdict printJobVerdict(const QPrinter &printer);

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
// waits that long, uncalled back, for the service to take a request).
std::function<bool()> waitingAsLongAsAsked();

// Refused for `printer` because the print service does not answer; `details` say where it was
// asked and why it failed (by default: it did not answer in time, as for a watch that gave up).
PrintServiceVerdict serviceSilentVerdict(const QPrinter &printer, const QString &details = {});

// The message for a job the service answered with `ippStatus` (an IPP status code).
PrintServiceVerdict verdictFor(int ippStatus, const QString &serviceText,
                               const QString &printerName);

} // namespace report
