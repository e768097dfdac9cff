#pragma once

#include <QString>

class QPrinter;

namespace report {

// What the print service (CUPS) made of a report handed to it: Qt 6.4's print engine hands the
// job over inside QPainter::end() and keeps the answer to itself, so it is read here.
struct PrintServiceVerdict
{
    enum class Outcome {
        Accepted, // the queue took the job
        Refused, // nothing was printed
        Held // the queue took the job, but its printer is stopped
    };
    Outcome outcome = Outcome::Accepted;
    QString text; // why, in Czech; empty when accepted
    QString details; // the print service's own words
};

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

// The message for a job the service answered with `ippStatus` (an IPP status code).
PrintServiceVerdict verdictFor(int ippStatus, const QString &serviceText,
                               const QString &printerName);

} // namespace report
