#include "apptestfixture.h"

#include "dataset/memtable.h"
#include "utilities/application.h"
#include "utilities/programversion.h"
#include "utilities/updatecheck.h"
#include "utilities/webbase.h"

#include <QAction>
#include <QDesktopServices>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>

#include "localserver.h"

namespace {

using namespace testserver;

// Lines in the version verdict and in the record listing are separated by CR LF.
const QString crlf = QStringLiteral("\r\n");
// The message expected when the check gets no usable reply: the server cannot be reached, or the
// status is not 200.
const QString updateFailed
    = QStringLiteral("Nepodařilo se získat aktuální verzi. Možná nejste on-line nebo je program je "
                     "blokovaný firewallem. Zkuste to později...");

QSslCertificate certificate()
{
    // The test certificate is read once per call and serves as the only CA the update check
    // trusts.
    return readCertificate(QStringLiteral("tls_localhost.crt"));
}

// A version server on 127.0.0.1 that answers every request with one fixed HTTP reply.
struct VersionServer : LocalServer
{
    // The reply is captured by value, and the handler returns it for every request, whatever its
    // method or path.
    explicit VersionServer(const QByteArray &reply)
        : LocalServer(
            Mode::Tls, [reply](const Request &) { return reply; },
            serverTls(QStringLiteral("tls_localhost")))
    { }
    QString address() const { return url(QStringLiteral("https")).toString(); }
    // Each recorded request is turned into "METHOD target", so a test can compare the whole
    // exchange as a list.
    QList<QByteArray> requestLines() const
    {
        QList<QByteArray> lines;
        for (const Request &r : requests())
            lines.append(r.method + ' ' + r.target);
        return lines;
    }
};

QByteArray httpReply(int status, const QByteArray &body)
{
    return httpResponse(status, body);
}

void useServer(const QString &address)
{
    UpdateCheckSettings settings;
    // The base address replaces the real one, and the test certificate is given as the CA list, so
    // the TLS handshake with the local server can be verified.
    settings.baseAddress = address;
    settings.caCertificates = {certificate()};
    SetUpdateCheckSettings(settings);
}

// Runs the command from the event loop, so an error it raises takes the program's own way to
// the user (the application's handler), as from the menu.
void runFromMenu(QAction *action)
{
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    // sendPostedEvents delivers the queued call at once, so the command has finished by the time
    // the test goes on.
    QCoreApplication::sendPostedEvents(action, QEvent::MetaCall);
}

// Stands in for the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The slot name must match the string "open" passed to setUrlHandler, which calls it by name.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TstInformace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without a TLS backend none of the version-check tests could connect, so the run stops
        // here with a clear reason.
        QVERIFY2(QSslSocket::supportsSsl(), "Qt's TLS backend (OpenSSL plugin) did not load");
        QVERIFY(!certificate().isNull());
        // The verdicts below are written against this version, whatever the build carries.
        SetProgramVersionForTests(QStringLiteral("2026.12.12"));
    }
    // Resetting the settings keeps a later test from reaching a server that has already stopped.
    void cleanup() { SetUpdateCheckSettings(UpdateCheckSettings {}); }

    void webPagesOpenAtTheMakersAddresses_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("help") << "Akce_Napoveda"
                              << "/help/lumeta/index.php";
        QTest::newRow("home page") << "Akce_DomovskaStranka"
                                   << "/lumeta.html";
    }
    void webPagesOpenAtTheMakersAddresses()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        AppFixture app;
        Thlavni *w = app.start();
        UrlCatcher catcher;
        // Only the scheme of the web base address is redirected to the catcher, so the desktop
        // browser is never started.
        const QString scheme = QUrl(WebBaseAddress()).scheme();
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        w->Akce(action)->trigger();
        // The handler is removed before the catcher, a local object, goes out of scope.
        QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first().toString(), WebBaseAddress() + path);
        QVERIFY(app.dialogs.seen.isEmpty());
    }

    // Versions compare as dates: "2026.12.9" is earlier than "2026.12.12" though "9" sorts after
    // "1" as text. A blank body or a reply without "aktual_verze" counts as up to date, and any
    // status other than 200 fails even when the body holds a version.
    void updateCheckVerdict_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString current = QStringLiteral("Vaše verze 2026.12.12 je aktuální.");
        // The verdict for a newer version repeats the server's value with dots, so "2027-01-05" is
        // shown as "2027.01.05".
        const auto newer = [](const char *latest) {
            return QStringLiteral("Aktuální verze programu je 2026.12.12") + crlf
                + QStringLiteral("Na domovské stránce produktu je dostupná verze ")
                + QString::fromUtf8(latest);
        };
        QTest::newRow("newer year")
            << 200 << QByteArray(R"({"aktual_verze":"2027.1.5"})") << newer("2027.1.5");
        QTest::newRow("newer day")
            << 200 << QByteArray(R"({"aktual_verze":"2026.12.13"})") << newer("2026.12.13");
        QTest::newRow("newer, written with dashes")
            << 200 << QByteArray(R"({"aktual_verze":"2027-01-05"})") << newer("2027.01.05");
        QTest::newRow("same") << 200 << QByteArray(R"({"aktual_verze":"2026.12.12"})") << current;
        QTest::newRow("same, leading zeros")
            << 200 << QByteArray(R"({"aktual_verze":"2026.12.012"})") << current;
        // Larger as text, earlier as a date.
        QTest::newRow("older day 9")
            << 200 << QByteArray(R"({"aktual_verze":"2026.12.9"})") << current;
        QTest::newRow("older month 2")
            << 200 << QByteArray(R"({"aktual_verze":"2026.2.1"})") << current;
        QTest::newRow("older year")
            << 200 << QByteArray(R"({"aktual_verze":"2025.6.30"})") << current;
        QTest::newRow("short version counts as 2000")
            << 200 << QByteArray(R"({"aktual_verze":"1.2.3"})") << current;
        QTest::newRow("blank body") << 200 << QByteArray(" \r\n ") << current;
        QTest::newRow("no version member")
            << 200 << QByteArray(R"({"verze":"2030.1.1"})") << current;
        QTest::newRow("not found")
            << 404 << QByteArray(R"({"aktual_verze":"2030.1.1"})") << updateFailed;
        QTest::newRow("server error") << 500 << QByteArray() << updateFailed;
    }
    void updateCheckVerdict()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        VersionServer server(httpReply(status, body));
        QVERIFY(server.isListening());
        useServer(server.address());
        AppFixture app;
        Thlavni *w = app.start();

        runFromMenu(w->Akce("Akce_KontrolaNoveVerze"));

        // Exactly one GET goes to the server, with the product code in its query.
        QCOMPARE(server.requestLines(), QList<QByteArray> {"GET /produkty.php?typ=verze&kod=QV"});
        QCOMPARE(app.dialogs.seen.size(), 1);
        const DialogRequest &shown = app.dialogs.seen.first();
        QCOMPARE(shown.kind, DialogRequest::Kind::Message);
        QCOMPARE(shown.name, QString("ShowMsg"));
        QCOMPARE(shown.text, message);
    }

    void updateCheckWithoutServerFails()
    {
        // The probe binds a free port and closes it at the end of the block, so nothing listens
        // there and the check's connection is refused.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        useServer(QStringLiteral("https://127.0.0.1:") + QString::number(port));
        AppFixture app;
        Thlavni *w = app.start();
        runFromMenu(w->Akce("Akce_KontrolaNoveVerze"));
        // A failed connection gives the same single message as a bad status, and no error dialog.
        QCOMPARE(app.dialogs.texts(), QStringList {QStringLiteral(" | ") + updateFailed});
    }

    // A body that cannot be read as JSON, or a version that is not a valid year.month.day date,
    // raises an error instead of a verdict.
    void malformedVersionReplyIsReportedAndTheProgramGoesOn_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("<html>Chyba</html>")
                                  << "Odpověď serveru s aktuální verzí programu nelze přečíst (";
        QTest::newRow("cut off JSON")
            << QByteArray("{\"aktual_verze\":\"2027.1")
            << "Odpověď serveru s aktuální verzí programu nelze přečíst (";
        QTest::newRow("month 13")
            << QByteArray(R"({"aktual_verze":"2026.13.1"})")
            << "Verze uvedená serverem \"2026.13.1\" není platné datum ve tvaru rok.měsíc.den, "
               "verze nelze porovnat.";
        QTest::newRow("words") << QByteArray(R"({"aktual_verze":"verze 2027"})")
                               << "Verze uvedená serverem \"verze 2027\" není platné datum ve "
                                  "tvaru rok.měsíc.den, verze nelze porovnat.";
    }
    void malformedVersionReplyIsReportedAndTheProgramGoesOn()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        VersionServer server(httpReply(200, body));
        QVERIFY(server.isListening());
        useServer(server.address());
        AppFixture app;
        Thlavni *w = app.start();

        runFromMenu(w->Akce("Akce_KontrolaNoveVerze"));

        // Only the error, through the program's error handler; no verdict follows it.
        QCOMPARE(app.dialogs.seen.size(), 1);
        const DialogRequest &error = app.dialogs.seen.first();
        QCOMPARE(error.kind, DialogRequest::Kind::Error);
        QVERIFY2(error.text.startsWith(message), qPrintable(error.text));

        // The window lives on and the next check works.
        app.dialogs.seen.clear();
        // A new server with a good reply shows that the window keeps working after the error.
        VersionServer good(httpReply(200, R"({"aktual_verze":"2026.12.12"})"));
        useServer(good.address());
        runFromMenu(w->Akce("Akce_KontrolaNoveVerze"));
        QCOMPARE(app.dialogs.texts(),
                 QStringList {QStringLiteral(" | Vaše verze 2026.12.12 je aktuální.")});
    }

    void aboutBoxShowsTheProductAndVersion()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->Akce("Akce_OProgramu")->trigger();
        QCOMPARE(app.dialogs.seen.size(), 1);
        const DialogRequest &about = app.dialogs.seen.first();
        QCOMPARE(about.name, QString("ShowAbout"));
        QCOMPARE(about.caption, QString("O programu"));
        QCOMPARE(about.title, QString("Lumeta"));
        // The about text starts with the version set in initTestCase, followed by a tab.
        QVERIFY2(about.text.startsWith("Verze programu:\t2026.12.12\n"), qPrintable(about.text));
    }

    void statisticsOfANewRegister()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        w->Akce("Akce_Statistika")->trigger();
        QCOMPARE(app.dialogs.seen.size(), 1);
        const DialogRequest &shown = app.dialogs.seen.first();
        QCOMPARE(shown.kind, DialogRequest::Kind::Text);
        QCOMPARE(shown.caption, QString("Statistika"));
        // The file version line is fixed for a new register; the two counts follow the appliances
        // and measurements added.
        QCOMPARE(shown.text,
                 QString("Verze souboru: QV-2026-08-10\r\nPočet spotřebičů: 0\r\nPočet měření: "
                         "0\r\n"));

        app.dialogs.seen.clear();
        app.addAppliance("Vrtačka");
        app.addMeasurement("2026-03-01", 1);
        w->Akce("Akce_Statistika")->trigger();
        QCOMPARE(app.dialogs.seen.first().text,
                 QString("Verze souboru: QV-2026-08-10\r\nPočet spotřebičů: 1\r\nPočet měření: "
                         "1\r\n"));
    }

    void statisticsWithoutAFile()
    {
        AppFixture app;
        Thlavni *w = app.start();
        // The handler is called directly; without an open file it only shows an information
        // message.
        w->Akce_StatistikaExecute();
        QCOMPARE(app.dialogs.seen.size(), 1);
        QCOMPARE(app.dialogs.seen.first().name, QString("ShowInfo"));
        QCOMPARE(app.dialogs.texts(),
                 QStringList {
                     "Statistika | Funkci lze použít pouze, pokud je otevřený soubor databáze."});
    }

    void recordListingShowsTheRowAsHeld()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        dataset::MemTable *t = w->MemSpotrebice;
        t->append();
        t->setValue("Nazev", "Vrtačka");
        // The year and the two decimal values are stored as numbers; the listing below shows the
        // decimals with a decimal comma.
        t->setValue("RokVyroby", 95);
        t->setValue("JmenProud", 2.5);
        t->setValue("DelkaSitPrivodu", 1.25);
        w->ZapsatSpotrebic();
        const int id = t->asInteger("Id");
        QVERIFY(id > 0);
        // Changed in the window and not saved: the listing shows it as it stands.
        t->edit();
        t->setValue("Typ", "Příklepová");

        w->Akce("Akce_VypisZaznamu")->trigger();

        // Every field appears as "name:   value", in table order, empty fields included; the empty
        // last item makes the joined text end with CR LF.
        const QString expected = QStringList {
            "Id:   " + QString::number(id),
            "Nazev:   Vrtačka",
            "Typ:   Příklepová",
            "Vyrobce:   ",
            "KodRFID:   ",
            "CarovyKod:   ",
            "InventarniCislo:   ",
            "VyrobniCislo:   ",
            "Budova:   ",
            "Mistnost:   ",
            "HmotnaOdpoved:   ",
            "RokVyroby:   95",
            "JmenNapeti:   ",
            "JmenProud:   2,5",
            "JmenPrikon:   ",
            "DelkaSitPrivodu:   1,25",
            "SkupPouz:   ",
            "TridaOchrany:   ",
            "TypNepripevSpotreb:   ",
            "Sestava:   ",
            "Poznamka:   ",
            "",
        }.join(crlf);
        QCOMPARE(app.dialogs.seen.size(), 1);
        const DialogRequest &shown = app.dialogs.seen.first();
        QCOMPARE(shown.kind, DialogRequest::Kind::Text);
        QCOMPARE(shown.caption, QString("Výpis záznamu"));
        QCOMPARE(shown.text, expected);
        // Listing the row leaves it in Edit state, so the unsaved change is neither posted nor
        // dropped.
        QCOMPARE(t->state(), dataset::TableState::Edit);
    }

    void recordListingOfAnEmptyRegister()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        w->Akce("Akce_VypisZaznamu")->trigger();
        QCOMPARE(app.dialogs.texts(), QStringList {"Výpis záznamu | Není vybraný záznam."});

        // A row being added is the current row, before it is ever saved.
        app.dialogs.seen.clear();
        // A row that is being added counts as current, so the listing shows it with an empty Id.
        w->MemSpotrebice->append();
        w->MemSpotrebice->setValue("Nazev", "Nový");
        w->Akce("Akce_VypisZaznamu")->trigger();
        QCOMPARE(app.dialogs.seen.size(), 1);
        QVERIFY(app.dialogs.seen.first().text.startsWith("Id:   \r\nNazev:   Nový\r\n"));
    }

    void importIsAnnounced()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        w->Akce("Akce_Import")->trigger();
        QCOMPARE(app.dialogs.texts(), QStringList {"Import záznamů | Funkce se připravuje..."});
        QCOMPARE(app.dialogs.seen.first().name, QString("ShowInfo"));
        // The import command only shows its notice and adds no rows.
        QCOMPARE(w->MemSpotrebice->recordCount(), 0);
    }
};

// The program's own application object, so errors escaping a command reach its handler.
int main(int argc, char *argv[])
{
    // The program's own application object is created before the test object runs, so errors that
    // escape a command reach its handler.
    Application app(argc, argv);
    TstInformace test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_informace.moc"
