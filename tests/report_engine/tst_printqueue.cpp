#include "report_engine/printoutput.h"
#include "report_engine/printservice.h"
#include "report_engine/translations.h"
#include "sampledocs.h"
#include "utilities/dialogseam.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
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

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cups/cups.h>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace report;

namespace {
// When the service hangs.
enum class Hang {
    BeforePrinting,
    InDialog, // the dialog is answered through the seam: Qt's dialog asks nothing more
    InDialogThenTisk // the dialog is shown, and "Tisk" makes Qt's dialog ask the service
};
// Where the print that meets a slow or stopping service starts.
enum class Start {
    Preview, // "Tisk" in the preview: the program makes the printer
    PrinterMade, // on a printer made before, the print dialog to come
    DialogTisk // the print dialog is open when the service slows, and "Tisk" is pressed
};
} // namespace
Q_DECLARE_METATYPE(Hang)
Q_DECLARE_METATYPE(Start)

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

// A print service as the program may meet it, in front of the test's own: it takes connections
// on a TCP port and forwards them to the service's socket, holding each answer back `delayMs`
// (a slow service). From the end of its `answered`-th connection on it forwards nothing more (a
// service that hangs after answering the program's check) until 20 s later, so that a program
// that waits for it ends. Where `drop` says so, it breaks the connection that hands a job over.
class ServiceProxy
{
public:
    enum class Drop {
        Never,
        WhileSending, // once the job's document begins, before the service has it all
        BeforeAnswer // once the service has taken the job, before its answer reaches the program
    };
    struct Behaviour
    {
        int delayMs = 0;
        int answered = -1; // connections answered before it hangs; -1: it never hangs
        Drop drop = Drop::Never;
    };

    ServiceProxy(const QString &socket, const Behaviour &behaviour)
        : m_socket(socket.toLocal8Bit()), m_behaviour(behaviour)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::listen(m_listener, 64) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~ServiceProxy()
    {
        m_finished = true;
        m_thread.join();
        for (const Link &link : m_links)
            closeLink(link);
        ::close(m_listener);
    }
    ServiceProxy(const ServiceProxy &) = delete;
    ServiceProxy &operator=(const ServiceProxy &) = delete;

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    void setDelay(int ms) { m_delayMs = ms; }
    // Whether it broke a hand-over.
    bool dropped() const { return m_dropped; }

private:
    struct Chunk
    {
        std::chrono::steady_clock::time_point due;
        QByteArray bytes;
    };
    struct Link
    {
        int client = -1;
        int service = -1;
        QByteArray toService;
        std::deque<Chunk> toClient;
        bool document = false;
    };

    static void closeLink(const Link &link)
    {
        ::close(link.client);
        if (link.service >= 0)
            ::close(link.service);
    }

    static void sendAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n
                = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    int connectService() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, m_socket.constData(), sizeof address.sun_path);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    bool hung()
    {
        if (m_behaviour.answered < 0 || m_closed < m_behaviour.answered)
            return false;
        if (!m_hungSince)
            m_hungSince = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - *m_hungSince < std::chrono::seconds(20);
    }

    void run()
    {
        char buffer[65536];
        while (!m_finished) {
            std::vector<pollfd> fds {{m_listener, POLLIN, 0}};
            for (const Link &link : m_links) {
                fds.push_back({link.client, POLLIN, 0});
                fds.push_back({link.service, POLLIN, 0});
            }
            ::poll(fds.data(), nfds_t(fds.size()), 10);
            if (fds[0].revents & POLLIN) {
                Link link;
                link.client = ::accept(m_listener, nullptr, nullptr);
                link.service = connectService();
                if (link.client >= 0 && link.service >= 0)
                    m_links.push_back(link);
                else
                    closeLink(link);
            }
            const bool holding = hung();
            const auto now = std::chrono::steady_clock::now();
            std::vector<Link> kept;
            for (std::size_t i = 0; i < m_links.size(); ++i) {
                Link link = m_links[i];
                const pollfd *fromClient = i * 2 + 1 < fds.size() ? &fds[i * 2 + 1] : nullptr;
                const pollfd *fromService = i * 2 + 2 < fds.size() ? &fds[i * 2 + 2] : nullptr;
                bool open = true;
                if (fromClient && fromClient->revents & (POLLIN | POLLHUP)) {
                    const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        ++m_closed;
                        open = false;
                    } else {
                        const QByteArray bytes(buffer, n);
                        if (!link.document && bytes.contains("%PDF-")) {
                            link.document = true;
                            if (m_behaviour.drop == Drop::WhileSending) {
                                link.toService += bytes.left(bytes.indexOf("%PDF-") + 200);
                                sendAll(link.service, link.toService);
                                m_dropped = true;
                                open = false;
                            }
                        }
                        link.toService += bytes;
                    }
                }
                if (open && fromService && fromService->revents & (POLLIN | POLLHUP)) {
                    const ssize_t n = ::recv(link.service, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        open = !link.toClient.empty();
                        ::close(link.service);
                        link.service = -1;
                    } else if (link.document && m_behaviour.drop == Drop::BeforeAnswer
                               && !QByteArray(buffer, n).startsWith("HTTP/1.1 100")) {
                        m_dropped = true;
                        open = false;
                    } else {
                        link.toClient.push_back({now + std::chrono::milliseconds(m_delayMs.load()),
                                                 QByteArray(buffer, n)});
                    }
                }
                if (open && !holding) {
                    if (link.service >= 0)
                        sendAll(link.service, link.toService);
                    link.toService.clear();
                    while (!link.toClient.empty() && link.toClient.front().due <= now) {
                        sendAll(link.client, link.toClient.front().bytes);
                        link.toClient.pop_front();
                    }
                    if (link.service < 0 && link.toClient.empty())
                        open = false;
                }
                if (open)
                    kept.push_back(link);
                else
                    closeLink(link);
            }
            m_links = kept;
        }
    }

    QByteArray m_socket;
    Behaviour m_behaviour;
    std::atomic<int> m_delayMs {m_behaviour.delayMs};
    std::atomic<bool> m_finished {false};
    std::atomic<bool> m_dropped {false};
    int m_listener = -1;
    quint16 m_port = 0;
    int m_closed = 0;
    std::optional<std::chrono::steady_clock::time_point> m_hungSince;
    std::vector<Link> m_links;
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
    QElapsedTimer clock;
    qint64 firstAfterMs = -1; // when the first dialog came, after the answering began
    qint64 messageAfterMs = -1; // when the first message came
    explicit Answering(std::function<void()> onForm = {})
    {
        clock.start();
        setDialogInterceptor([this, onForm](const DialogRequest &request) {
            if (requests.isEmpty())
                firstAfterMs = clock.elapsed();
            if (messageAfterMs < 0 && request.kind == DialogRequest::Kind::Message)
                messageAfterMs = clock.elapsed();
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

// The longest time the program left its windows unattended while it lived: a timer's ticks
// stood still so long.
class Unattended
{
public:
    Unattended()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_since.start();
        m_timer.start(50);
    }
    qint64 longestMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick() { m_longest = std::max(m_longest, m_since.restart()); }
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// The states of the queue's jobs after the job `after`, by job.
QMap<int, int> jobStates(int after = 0)
{
    const QByteArray queue = Queue.toLocal8Bit();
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
    void slowOrStoppingService_data();
    void slowOrStoppingService();
    void brokenHandOver_data();
    void brokenHandOver();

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
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        timerFired = true;
        if (!stop)
            m_service->wake();
    });
    setProgressInterceptor([&](const ProgressRequest &request) {
        if (request.text.startsWith(QStringLiteral("Strana "))) {
            // The timer fires only where the program goes on while the service takes the job.
            if (request.done == request.total) {
                m_service->hang();
                timer.start(300);
            }
            return false;
        }
        waits << request.text;
        return stop && timerFired;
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
    QVERIFY2(timerFired,
             qPrintable(answers.messages().value(0).text + QLatin1Char(' ')
                        + answers.messages().value(0).expandedText));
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
    // Within 5 s of the click, or of "Tisk" where the dialog was shown.
    QVERIFY2(answers->messageAfterMs < 5000, qPrintable(QString::number(answers->messageAfterMs)));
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

void TestPrintQueue::slowOrStoppingService_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("answered");
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString silent = QStringLiteral("Tisková služba neodpovídá.");
    const QString cannot
        = QStringLiteral("Sestavu nelze vytisknout, protože tisková služba systému neodpovídá.");
    QTest::newRow("slow service, Tisk in the preview")
        << 2400 << -1 << Start::Preview << silent << cannot;
    QTest::newRow("slow service, printer made before")
        << 2800 << -1 << Start::PrinterMade << silent << cannot;
    QTest::newRow("service slows while the print dialog is open, Tisk pressed")
        << 2800 << -1 << Start::DialogTisk << NotPrinted << silent;
    QTest::newRow("stops answering after the check, Tisk in the preview")
        << 0 << 1 << Start::Preview << silent << cannot;
    QTest::newRow("stops answering after the check, printer made before")
        << 0 << 1 << Start::PrinterMade << silent << cannot;
}

// A service that answers each request only after seconds, or answers the program's check and
// then nothing: the program keeps its windows alive, and within 5 s of the click (or of the
// dialog's "Tisk") the message says that the service does not answer.
void TestPrintQueue::slowOrStoppingService()
{
    QFETCH(int, delayMs);
    QFETCH(int, answered);
    QFETCH(Start, start);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const Document doc = sampleDocument();
    std::optional<QPrinter> printer;
    if (start != Start::Preview) {
        printer.emplace(QPrinter::HighResolution);
        printer->setPrinterName(Queue);
        QCOMPARE(printer->printerName(), Queue);
    }
    ServiceProxy proxy(
        m_service->socket(),
        {start == Start::DialogTisk ? 0 : delayMs, answered, ServiceProxy::Drop::Never});
    const ServerAddress address(proxy.address());
    std::optional<Answering> answers;
    if (start == Start::DialogTisk) {
        pressTiskWhenShown([&] {
            proxy.setDelay(delayMs);
            answers.emplace();
        });
    } else {
        answers.emplace();
    }
    Unattended unattended;
    const bool printed = printer ? printDocument(doc, *printer) : printDocument(doc);
    const qint64 unattendedMs = unattended.longestMs();
    QVERIFY(!printed);
    QVERIFY(answers);
    const QList<DialogRequest> messages = answers->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(answers->requests.size(), 1);
    QCOMPARE(messages[0].title, title);
    QVERIFY2(messages[0].text.startsWith(text), qPrintable(messages[0].text));
    QVERIFY2(messages[0].expandedText.contains(proxy.address()),
             qPrintable(messages[0].expandedText));
    QVERIFY2(answers->messageAfterMs < 5000, qPrintable(QString::number(answers->messageAfterMs)));
    QVERIFY2(unattendedMs < 5000, qPrintable(QString::number(unattendedMs)));
    QVERIFY(QDir(m_service->outputDir()).entryList(QDir::Files).isEmpty());
}

void TestPrintQueue::brokenHandOver_data()
{
    QTest::addColumn<int>("drop");
    QTest::addColumn<bool>("printed");

    QTest::newRow("broken while the report is sent")
        << int(ServiceProxy::Drop::WhileSending) << false;
    QTest::newRow("broken before the service's answer")
        << int(ServiceProxy::Drop::BeforeAnswer) << true;
}

// The connection breaks while the service takes the job: what the service made of it is said,
// neither nothing for a job that was not printed nor a refusal for one that was.
void TestPrintQueue::brokenHandOver()
{
    QFETCH(int, drop);
    QFETCH(bool, printed);

    const QMap<int, int> before = jobStates();
    const int lastBefore = before.isEmpty() ? 0 : before.lastKey();
    const Document doc = sampleDocument();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(Queue);
    Answering answers;
    bool result = false;
    {
        ServiceProxy proxy(m_service->socket(), {0, -1, ServiceProxy::Drop(drop)});
        const ServerAddress address(proxy.address());
        result = printDocument(doc, printer);
        QVERIFY(proxy.dropped());
    }
    const QList<DialogRequest> messages = answers.messages();
    QDir out(m_service->outputDir());
    if (printed) {
        QVERIFY(result);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
        QTRY_VERIFY2_WITH_TIMEOUT(!out.entryList(QDir::Files).isEmpty(),
                                  qPrintable(m_service->log()), 20000);
    } else {
        QVERIFY(!result);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, NotPrinted);
        QVERIFY2(messages[0].text.startsWith(
                     QStringLiteral("Tisková služba nepřevzala celou tiskovou úlohu pro tiskárnu "
                                    "„Kancelar“, sestava nebyla vytištěna.")),
                 qPrintable(messages[0].text));
        // Nothing of it waits to be printed later, when a reprint has gone out.
        for (const int state : jobStates(lastBefore))
            QVERIFY2(state > IPP_JSTATE_STOPPED, qPrintable(QString::number(state)));
        QVERIFY(out.entryList(QDir::Files).isEmpty());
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
