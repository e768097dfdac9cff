#include "report_engine/printoutput.h"
#include "report_engine/printservice.h"
#include "report_engine/translations.h"
#include "sampledocs.h"
#include "utilities/dialogseam.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <csignal>
#include <cups/cups.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace report;

namespace {
// When the service hangs.
enum class Hang {
    BeforePrinting,
    InDialog, // the dialog is answered through the seam: Qt's dialog asks nothing more
    InDialogThenTisk // the dialog is shown, and "Tisk" makes Qt's dialog ask the service
};
} // namespace
Q_DECLARE_METATYPE(Hang)

namespace {

const QString Queue = QStringLiteral("Kancelar");
const QString NotPrinted = QStringLiteral("Sestavu se nepodařilo vytisknout.");

// A print service of the test's own: cupsd with its configuration, spool and sockets in a
// temporary folder, and one queue whose backend writes each job to a file. The program reaches
// it through CUPS_SERVER, so the machine's own service (if any) is never touched.
class PrintService
{
public:
    explicit PrintService(const QString &root) : m_root(root) { }
    ~PrintService() { stop(); }
    PrintService(const PrintService &) = delete;
    PrintService &operator=(const PrintService &) = delete;

    static QString daemon()
    {
        return QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    QString socket() const { return m_root + QStringLiteral("/cups.sock"); }
    QString outputDir() const { return m_root + QStringLiteral("/out"); }
    // Its address over TCP, as CUPS_SERVER would name it.
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // A hung service: the system still takes connections for it, but nothing answers them.
    void hang() { signal(SIGSTOP); }
    void wake() { signal(SIGCONT); }

    bool writeConfiguration()
    {
        for (const char *dir :
             {"spool", "cache", "state", "tmp", "log", "out", "bin/backend", "bin/daemon"}) {
            if (!QDir().mkpath(m_root + QLatin1Char('/') + QLatin1String(dir)))
                return false;
        }
        // Jobs are written by the backend, which runs as the service's user.
        QFile::setPermissions(outputDir(), QFileDevice::Permissions(0x7777));
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        const bool written
            = write(QStringLiteral("cupsd.conf"),
                    QStringLiteral("Listen %1\nListen 127.0.0.1:%2\nLogLevel info\nBrowsing No\n"
                                   "WebInterface No\n<Location />\n  Order allow,deny\n"
                                   "  Allow all\n</Location>\n"
                                   // Anyone may administer it: the tests stop and start queues.
                                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                   "  </Limit>\n</Policy>\n")
                        .arg(socket())
                        .arg(m_port))
            && write(QStringLiteral("cups-files.conf"),
                     QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\n"
                                    "CacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                                    "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                    "PageLog %1/log/page_log\n%2")
                         .arg(m_root, userLines()))
            && write(QStringLiteral("bin/backend/tofile"),
                     QStringLiteral("#!/bin/sh\n"
                                    "[ $# -eq 0 ] && { echo 'direct tofile \"Unknown\" \"File\"'; "
                                    "exit 0; }\n"
                                    "out=\"${DEVICE_URI#tofile:}/job-$1.pdf\"\n"
                                    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; "
                                    "else cat > \"$out\"; fi\n"));
        QFile::setPermissions(m_root + QStringLiteral("/bin/backend/tofile"),
                              QFileDevice::Permissions(0x7555) | QFileDevice::WriteOwner);
        // The service starts every backend through its helper in its own binary folder.
        return written
            && QFile::link(QStringLiteral("/usr/lib/cups/daemon/cups-exec"),
                           m_root + QStringLiteral("/bin/daemon/cups-exec"));
    }

    bool start()
    {
        m_process.start(daemon(),
                        {QStringLiteral("-f"), QStringLiteral("-c"),
                         m_root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                         m_root + QStringLiteral("/cups-files.conf")});
        if (!m_process.waitForStarted())
            return false;
        for (int i = 0; i < 100; ++i) {
            if (printServiceAnswers())
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    void stop()
    {
        if (!running())
            return;
        wake();
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Runs one of the service's administration commands against this service.
    bool admin(const QString &command, const QStringList &arguments)
    {
        QProcess process;
        process.start(QStandardPaths::findExecutable(
                          command, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}),
                      arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    QString log() const
    {
        QFile file(m_root + QStringLiteral("/log/error_log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(3000))
                                              : QString();
    }

private:
    void signal(int number)
    {
        if (running())
            ::kill(pid_t(m_process.processId()), number);
    }

    bool write(const QString &name, const QString &text) const
    {
        QFile file(m_root + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    }

    // Run by another user than root, the service and its backends run as that user.
    static QString userLines()
    {
        if (geteuid() == 0)
            return {};
        const QString user = qEnvironmentVariable("USER");
        return QStringLiteral("User %1\n").arg(user);
    }

    QString m_root;
    quint16 m_port = 0;
    QProcess m_process;
};

// Wakes a hung service after `seconds` (a minute) whatever happens, so that a print that waits
// for it ends (and fails its test) instead of holding the test program until it is killed.
class WakeLater
{
public:
    explicit WakeLater(PrintService &service, int seconds = 60)
        : m_thread([this, &service, seconds] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds),
                                 [this] { return m_finished; }))
                service.wake();
        })
    { }
    ~WakeLater()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    WakeLater(const WakeLater &) = delete;
    WakeLater &operator=(const WakeLater &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// Points libcups of this thread at another address of the service, and back at CUPS_SERVER.
struct ServerAddress
{
    explicit ServerAddress(const QString &address)
    {
        if (!address.isEmpty())
            cupsSetServer(address.toLocal8Bit().constData());
    }
    ~ServerAddress() { cupsSetServer(nullptr); }
    ServerAddress(const ServerAddress &) = delete;
    ServerAddress &operator=(const ServerAddress &) = delete;
};

// Answers every dialog with OK (after `onDialog` ran for a form) and records what was asked.
struct Answering
{
    QList<DialogRequest> requests;
    explicit Answering(std::function<void()> onForm = {})
    {
        setDialogInterceptor([this, onForm](const DialogRequest &request) {
            requests.append(request);
            if (request.kind == DialogRequest::Kind::Other && onForm)
                onForm();
            return DialogAnswer {ModalResult::Ok, {}};
        });
    }
    ~Answering() { setDialogInterceptor({}); }
    Answering(const Answering &) = delete;
    Answering &operator=(const Answering &) = delete;

    QList<DialogRequest> messages() const
    {
        QList<DialogRequest> found;
        for (const DialogRequest &r : requests) {
            if (r.kind == DialogRequest::Kind::Message)
                found.append(r);
        }
        return found;
    }
};

// Shows the print dialog as it is (not answered through the seam) and, once it is open, runs
// `whileOpen` and presses "Tisk", as the user does.
void pressTiskWhenShown(const std::function<void()> &whileOpen)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, whileOpen] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QStringLiteral("PrintDialog"))
            return;
        timer->stop();
        timer->deleteLater();
        whileOpen();
        QPointer<QDialog> guard(dialog);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        for (QAbstractButton *button : buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
        }
        // Without its button the test fails, but does not hang.
        if (guard && guard->isVisible())
            guard->reject();
    });
    timer->start(5);
}

// The folder of the test's print service; CUPS_SERVER names its socket for the whole run.
QTemporaryDir &serviceRoot()
{
    static QTemporaryDir dir;
    return dir;
}

Document sampleDocument()
{
    Document doc;
    sample::fillPages(doc, 2);
    doc.setFinished(true);
    return doc;
}

} // namespace

// The messages, without a print service.
class TestPrintMessages : public QObject
{
    Q_OBJECT

private slots:
    void serviceDownBeforePrinting();
    void verdicts_data();
    void verdicts();
};

// Needs no service at all: its socket does not exist.
void TestPrintMessages::serviceDownBeforePrinting()
{
    const Document doc = sampleDocument();
    Answering answers;
    QPrinter printer;
    QVERIFY(!printDocument(doc, printer));
    QCOMPARE(answers.requests.size(), 1);
    const DialogRequest &message = answers.requests[0];
    QCOMPARE(message.kind, DialogRequest::Kind::Message);
    QCOMPARE(message.caption, QStringLiteral("Tisk"));
    QCOMPARE(message.title, QStringLiteral("Tisková služba neodpovídá."));
    QVERIFY2(message.expandedText.contains(serviceRoot().filePath(QStringLiteral("cups.sock"))),
             qPrintable(message.expandedText));
}

void TestPrintMessages::verdicts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text");

    const int accepted = int(PrintServiceVerdict::Outcome::Accepted);
    const int refused = int(PrintServiceVerdict::Outcome::Refused);
    QTest::newRow("successful-ok") << 0x0000 << accepted << "";
    QTest::newRow("successful-ok-ignored-or-substituted-attributes") << 0x0001 << accepted << "";
    QTest::newRow("server-error-not-accepting-jobs")
        << 0x0506 << refused << "Tiskárna „Kancelar“ nepřijímá tiskové úlohy.";
    QTest::newRow("server-error-service-unavailable")
        << 0x0502 << refused << "Tisková služba neodpovídá.";
    QTest::newRow("client-error-forbidden")
        << 0x0401 << refused << "Tisková služba tiskovou úlohu pro tiskárnu „Kancelar“ nepřijala.";
}

void TestPrintMessages::verdicts()
{
    QFETCH(int, status);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    const PrintServiceVerdict verdict = verdictFor(status, QStringLiteral("service says"), Queue);
    QCOMPARE(int(verdict.outcome), outcome);
    QCOMPARE(verdict.text.left(text.size()), text);
    if (outcome != int(PrintServiceVerdict::Outcome::Accepted))
        QCOMPARE(verdict.details, QStringLiteral("service says"));
}

// Printing through a print service of the test's own.
class TestPrintQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void printedThroughQueue();
    void notPrinted_data();
    void notPrinted();
    void heldOnStoppedPrinter();
    void noPrinterInstalled();
    void stoppedWhilePrinting();
    void slowHandOver_data();
    void slowHandOver();
    void hungService_data();
    void hungService();
    void requestsWaitAsLongAsAsked();

private:
    std::unique_ptr<PrintService> m_service;
};

void TestPrintQueue::initTestCase()
{
    if (PrintService::daemon().isEmpty())
        QSKIP("cupsd is not installed (Debian package cups-daemon)");
    for (const char *tool : {"lpadmin", "cupsaccept", "cupsreject", "cupsenable", "cupsdisable"}) {
        if (QStandardPaths::findExecutable(
                QLatin1String(tool), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                .isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian package cups-client)")
                                 .arg(QLatin1String(tool))));
    }
    if (!QFile::exists(QStringLiteral("/usr/lib/cups/daemon/cups-exec")))
        QSKIP("the print service's helper cups-exec is missing (Debian package cups-daemon)");
    m_service = std::make_unique<PrintService>(serviceRoot().path());
    QVERIFY(m_service->writeConfiguration());
}

// Every test starts with the service running afresh and one queue ready, its output empty.
void TestPrintQueue::init()
{
    m_service->stop();
    QDir out(m_service->outputDir());
    for (const QString &file : out.entryList(QDir::Files))
        out.remove(file);
    QVERIFY2(m_service->start(), qPrintable(m_service->log()));
    QVERIFY2(
        m_service->admin(QStringLiteral("lpadmin"),
                         {QStringLiteral("-p"), Queue, QStringLiteral("-E"), QStringLiteral("-v"),
                          QStringLiteral("tofile:") + m_service->outputDir()}),
        qPrintable(m_service->log()));
    QVERIFY(m_service->admin(QStringLiteral("cupsaccept"), {Queue}));
    QVERIFY(m_service->admin(QStringLiteral("cupsenable"), {Queue}));
}

void TestPrintQueue::cleanupTestCase()
{
    m_service.reset();
}

void TestPrintQueue::printedThroughQueue()
{
    const Document doc = sampleDocument();
    Answering answers;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(Queue);
    QCOMPARE(printer.printerName(), Queue);
    QVERIFY(printDocument(doc, printer));
    QCOMPARE(answers.requests.size(), 1);
    QCOMPARE(answers.requests[0].name, QStringLiteral("PrintDialog"));

    QDir out(m_service->outputDir());
    QTRY_VERIFY2_WITH_TIMEOUT(!out.entryList(QDir::Files).isEmpty(), qPrintable(m_service->log()),
                              20000);
    const QString job = out.filePath(out.entryList(QDir::Files).first());
    QString text;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(job).size() > 0, 5000);
    SAMPLE_RUN_TOOL(text, "pdftotext", job, "-");
    QVERIFY2(text.contains(QStringLiteral("Obsah strany 1"))
                 && text.contains(QStringLiteral("Obsah strany 2")),
             qPrintable(text));
}

void TestPrintQueue::notPrinted_data()
{
    QTest::addColumn<bool>("stopServiceInDialog");
    QTest::addColumn<QString>("text");

    QTest::newRow("queue refuses jobs") << false << "Tiskárna „Kancelar“ nepřijímá tiskové úlohy.";
    QTest::newRow("service stopped while the print dialog is open")
        << true << "Tisková služba neodpovídá.";
}

void TestPrintQueue::notPrinted()
{
    QFETCH(bool, stopServiceInDialog);
    QFETCH(QString, text);
    if (!stopServiceInDialog)
        QVERIFY(m_service->admin(QStringLiteral("cupsreject"), {Queue}));

    const Document doc = sampleDocument();
    Answering answers([&] {
        if (stopServiceInDialog)
            m_service->stop();
    });
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(Queue);
    QVERIFY(!printDocument(doc, printer));
    const QList<DialogRequest> messages = answers.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, QStringLiteral("Tisk"));
    QCOMPARE(messages[0].title, NotPrinted);
    QVERIFY2(messages[0].text.startsWith(text), qPrintable(messages[0].text));
    QVERIFY2(!messages[0].expandedText.isEmpty(), "the print service's own words are missing");
    QVERIFY(QDir(m_service->outputDir()).entryList(QDir::Files).isEmpty());
}

void TestPrintQueue::heldOnStoppedPrinter()
{
    QVERIFY(m_service->admin(QStringLiteral("cupsdisable"), {Queue}));
    const Document doc = sampleDocument();
    Answering answers;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(Queue);
    QVERIFY(printDocument(doc, printer));
    const QList<DialogRequest> messages = answers.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Sestava zatím nebyla vytištěna."));
    QVERIFY2(messages[0].text.startsWith(QStringLiteral("Tiskárna „Kancelar“ je zastavena.")),
             qPrintable(messages[0].text));

    // Once the printer runs again, the report comes out.
    QVERIFY(m_service->admin(QStringLiteral("cupsenable"), {Queue}));
    QDir out(m_service->outputDir());
    QTRY_VERIFY2_WITH_TIMEOUT(!out.entryList(QDir::Files).isEmpty(), qPrintable(m_service->log()),
                              20000);
}

void TestPrintQueue::noPrinterInstalled()
{
    QVERIFY(m_service->admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Queue}));
    const Document doc = sampleDocument();
    Answering answers;
    QPrinter printer;
    QVERIFY(!printDocument(doc, printer));
    QCOMPARE(answers.requests.size(), 1);
    QCOMPARE(answers.requests[0].title, QStringLiteral("Není nainstalována žádná tiskárna."));
}

// "Zrušit" after the first page: nothing reaches the printer (Qt's abort alone lets the pages
// painted so far go to the service).
void TestPrintQueue::stoppedWhilePrinting()
{
    const QByteArray queue = Queue.toLocal8Bit();
    // The queue's jobs after the first `after`, by state.
    const auto jobStates = [&queue](int after = 0) {
        cups_job_t *jobs = nullptr;
        const int count
            = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
        QMap<int, int> states;
        for (int i = 0; i < count; ++i) {
            if (jobs[i].id > after)
                states.insert(jobs[i].id, jobs[i].state);
        }
        cupsFreeJobs(count, jobs);
        return states;
    };
    const QMap<int, int> before = jobStates();
    const int lastBefore = before.isEmpty() ? 0 : before.lastKey();

    const Document doc = sampleDocument();
    setProgressInterceptor([](const ProgressRequest &request) { return request.done == 1; });
    Answering answers;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(Queue);
    const bool printed = printDocument(doc, printer);
    setProgressInterceptor({});
    QVERIFY(!printed);
    QVERIFY(answers.messages().isEmpty());
    // The service got the first page, kept it held and cancelled it: it never ran.
    QCOMPARE(jobStates(lastBefore).values(), QList<int> {IPP_JSTATE_CANCELED});
    QVERIFY(QDir(m_service->outputDir()).entryList(QDir::Files).isEmpty());
}

void TestPrintQueue::slowHandOver_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("the service takes the job at last") << false;
    QTest::newRow("Zrušit while the service takes the job") << true;
}

// The service hangs once the last page is painted, as the job is handed over: the program goes
// on meanwhile (a timer fires, the progress window is told), and "Zrušit" stops the waiting.
void TestPrintQueue::slowHandOver()
{
    QFETCH(bool, stop);
    const Document doc = sampleDocument();
    bool timerFired = false;
    QStringList waits;
    setProgressInterceptor([&](const ProgressRequest &request) {
        if (request.text.startsWith(QStringLiteral("Strana "))) {
            if (request.done == request.total)
                m_service->hang();
            return false;
        }
        waits << request.text;
        return stop && timerFired;
    });
    // Nothing before the hand-over lets a timer fire: the print dialog is answered at once.
    QTimer::singleShot(300, [&] {
        timerFired = true;
        if (!stop)
            m_service->wake();
    });
    Answering answers;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(Queue);
    bool printed = false;
    {
        const WakeLater wake(*m_service);
        printed = printDocument(doc, printer);
    }
    setProgressInterceptor({});
    m_service->wake();
    QVERIFY(timerFired);
    QVERIFY(!waits.isEmpty());
    QCOMPARE(waits.first(), QStringLiteral("Tisková služba přebírá úlohu…"));
    const QList<DialogRequest> messages = answers.messages();
    if (stop) {
        QVERIFY(!printed);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QStringLiteral("Tisk byl zastaven."));
        QVERIFY2(
            messages[0].text.startsWith(QStringLiteral("Tisková služba úlohu ještě přebírala.")),
            qPrintable(messages[0].text));
    } else {
        QVERIFY(printed);
        QVERIFY(messages.isEmpty());
        QDir out(m_service->outputDir());
        QTRY_VERIFY2_WITH_TIMEOUT(!out.entryList(QDir::Files).isEmpty(),
                                  qPrintable(m_service->log()), 20000);
    }
}

void TestPrintQueue::hungService_data()
{
    QTest::addColumn<bool>("overTcp");
    QTest::addColumn<Hang>("hang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString silent = QStringLiteral("Tisková služba neodpovídá.");
    const QString cannot
        = QStringLiteral("Sestavu nelze vytisknout, protože tisková služba systému neodpovídá.");
    for (const bool overTcp : {false, true}) {
        const char *address = overTcp ? "host and port" : "socket";
        QTest::addRow("%s, hung before printing", address)
            << overTcp << Hang::BeforePrinting << silent << cannot;
        QTest::addRow("%s, hung while the print dialog is open", address)
            << overTcp << Hang::InDialog << NotPrinted << silent;
        QTest::addRow("%s, hung while the print dialog is open, Tisk pressed", address)
            << overTcp << Hang::InDialogThenTisk << NotPrinted << silent;
    }
}

// A hung service is told within seconds (libcups alone waits a minute for each of its many
// requests, Qt's print dialog three times on "Tisk"), through a socket path and through
// host:port alike. The service wakes after 10 s: a print that waited for it so long goes out.
void TestPrintQueue::hungService()
{
    QFETCH(bool, overTcp);
    QFETCH(Hang, hang);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const ServerAddress address(overTcp ? m_service->hostAndPort() : QString());
    const Document doc = sampleDocument();
    // The shown dialog passes the seam unanswered; what follows it is answered.
    std::optional<Answering> answers;
    if (hang == Hang::InDialogThenTisk) {
        pressTiskWhenShown([&] {
            m_service->hang();
            answers.emplace();
        });
    } else {
        answers.emplace([&] {
            if (hang == Hang::InDialog)
                m_service->hang();
        });
    }
    bool printed = true;
    {
        const WakeLater wake(*m_service, 10);
        if (hang != Hang::BeforePrinting) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(Queue);
            QCOMPARE(printer.printerName(), Queue);
            printed = printDocument(doc, printer);
        } else {
            m_service->hang();
            printed = printDocument(doc);
        }
    }
    m_service->wake();
    QVERIFY(!printed);
    QVERIFY(answers);
    const QList<DialogRequest> messages = answers->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, QStringLiteral("Tisk"));
    QCOMPARE(messages[0].title, title);
    QVERIFY2(messages[0].text.startsWith(text), qPrintable(messages[0].text));
    // Where the service was asked.
    const QString where = overTcp ? m_service->hostAndPort() : m_service->socket();
    QVERIFY2(messages[0].expandedText.contains(where), qPrintable(messages[0].expandedText));
    QVERIFY(QDir(m_service->outputDir()).entryList(QDir::Files).isEmpty());
}

// Requests on libcups' own connection (the print dialog's) to a service that hangs: the first
// is given up after a few seconds, later ones sooner. The service wakes after 10 s: a request
// that waited for it so long is answered.
void TestPrintQueue::requestsWaitAsLongAsAsked()
{
    const QByteArray queue = Queue.toLocal8Bit();
    const ServiceWaitWatch watch(waitingAsLongAsAsked());
    // A service that answers is waited for.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    QVERIFY(dest);
    cupsFreeDests(1, dest);
    QVERIFY(!watch.givenUp());

    for (int request = 0; request < 2; ++request) {
        m_service->hang();
        {
            const WakeLater wake(*m_service, 10);
            dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
        }
        m_service->wake();
        QVERIFY2(!dest, qPrintable(QStringLiteral("request %1 was answered").arg(request)));
        QVERIFY(watch.givenUp());
    }
}

int main(int argc, char *argv[])
{
    // Before the first call into libcups, which reads it once.
    qputenv("CUPS_SERVER", serviceRoot().filePath(QStringLiteral("cups.sock")).toLocal8Bit());
    QApplication app(argc, argv);
    // The messages are checked as a Czech user reads them.
    if (!loadTranslations(QDir::cleanPath(
            QStringLiteral(TEST_DATA_DIR "/../../../resources/Lokalizace/Czech.xml"))))
        return 1;
    TestPrintMessages messages;
    TestPrintQueue queue;
    const int failedMessages = QTest::qExec(&messages, argc, argv);
    return failedMessages + QTest::qExec(&queue, argc, argv);
}

#include "tst_printqueue.moc"
