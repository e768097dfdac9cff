/*
 * Tests the update check against local servers started from the testserver helpers. Each test
 * starts a LocalServer whose lambda turns a recorded Request into raw response bytes, points the
 * check at it through useServer, and then calls fetch. It then checks the returned code, the
 * version string and the requests the server logged. The settings are process-wide: useServer
 * overwrites them and cleanup restores the defaults after every test function, so no test inherits
 * another's server, certificate or time-outs. initTestCase loads the localhost certificate once
 * into m_tls, which most servers reuse.
 */
#include "utilities/updatecheck.h"

#include <QFile>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <memory>

#include "localserver.h"

namespace {

using namespace testserver;

// Returns the value of the first header whose name matches ignoring case, since HTTP header names
// are case-insensitive, or an empty array if none matches.
QByteArray headerValue(const Request &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// The smallest reply body the check accepts as carrying a version.
const QByteArray versionBody = R"({"aktual_verze":"2026.8.17"})";
// Requests meant to succeed get the shipped time-outs, so a busy machine cannot fail them.
constexpr int ampleTimeoutMs = 5000;
// The time-out a test sets when it expects that time-out to end the request.
constexpr int shortTimeoutMs = 300;
// Long enough that only the other time-out can end the request before the test's watchdog.
constexpr int neverMs = 60 * 60 * 1000;

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void defaultsAreTheShippedServer();
    void sendsOneGetWithTheProductCode();
    void reply_data();
    void reply();
    void bodyThatIsNotJson_data();
    void bodyThatIsNotJson();
    void redirectOverHttpsIsFollowed_data();
    void redirectOverHttpsIsFollowed();
    void redirectToPlainHttpIsNotFollowed();
    void tooManyRedirectsFail();
    void serverSilentAfterConnectTimesOut();
    void handshakeThatNeverEndsTimesOut();
    void refusedConnectionFails();
    void oversizedReplyFails();
    void certificateRejected_data();
    void certificateRejected();
    void plainHttpAddressIsNotUsed();

private:
    // Points the update check at `base` and trusts only `trusted`.
    void useServer(const QUrl &base, const QString &trusted = QStringLiteral("tls_localhost"),
                   int connectTimeoutMs = ampleTimeoutMs, int readTimeoutMs = ampleTimeoutMs);
    // Runs the check with a stale `Latest`, so a result that leaves it set shows.
    qint32 fetch(QString &latest);

    // Server-side TLS setup for the localhost certificate, built once in initTestCase and passed
    // to each TLS server except the one that presents another certificate.
    QSslConfiguration m_tls;
};

void TestUpdateCheck::initTestCase()
{
    // Without a TLS backend no HTTPS server could start, so the whole run stops here with a clear
    // reason.
    QVERIFY2(QSslSocket::supportsSsl(), "Qt's TLS backend (OpenSSL plugin) did not load");
    m_tls = serverTls(QStringLiteral("tls_localhost"));
    QVERIFY(!m_tls.localCertificate().isNull());
    QVERIFY(!m_tls.privateKey().isNull());
}

void TestUpdateCheck::cleanup()
{
    // QtTest calls this after every test function. Default-constructed settings restore the
    // shipped address, the empty CA list and 5000 ms time-outs.
    SetUpdateCheckSettings(UpdateCheckSettings {});
}

void TestUpdateCheck::useServer(const QUrl &base, const QString &trusted, int connectTimeoutMs,
                                int readTimeoutMs)
{
    UpdateCheckSettings settings;
    settings.baseAddress = base.toString();
    // The named certificate file, with ".crt" appended, becomes the only CA list, so a server
    // certificate must chain to it.
    settings.caCertificates = {readCertificate(trusted + QLatin1String(".crt"))};
    settings.connectTimeoutMs = connectTimeoutMs;
    settings.readTimeoutMs = readTimeoutMs;
    SetUpdateCheckSettings(settings);
}

qint32 TestUpdateCheck::fetch(QString &latest)
{
    // Presetting a non-empty value lets the failure rows, which expect an empty string, prove that
    // FetchLatestVersion clears the output.
    latest = QStringLiteral("stale");
    return FetchLatestVersion(QStringLiteral("QV"), latest);
}

void TestUpdateCheck::defaultsAreTheShippedServer()
{
    const UpdateCheckSettings settings = CurrentUpdateCheckSettings();
    // Runs with the defaults that cleanup restores: the public base address, no extra CAs and 5000
    // ms for both time-outs.
    QCOMPARE(settings.baseAddress, WebBaseAddress());
    QVERIFY(settings.caCertificates.isEmpty());
    QCOMPARE(settings.connectTimeoutMs, 5000);
    QCOMPARE(settings.readTimeoutMs, 5000);
}

void TestUpdateCheck::sendsOneGetWithTheProductCode()
{
    LocalServer server(
        LocalServer::Mode::Tls, [](const Request &) { return httpResponse(200, versionBody); },
        m_tls);
    QVERIFY(server.isListening());
    useServer(server.url(QStringLiteral("https")));

    QString latest;
    QCOMPARE(fetch(latest), 200);
    QCOMPARE(latest, QStringLiteral("2026.8.17"));
    // Exactly one request is logged, so a successful check sends no retry or preflight.
    QCOMPARE(server.requests().size(), 1);
    const Request &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    // The product code passed by fetch appears as the kod query value.
    QCOMPARE(request.target, QByteArray("/produkty.php?typ=verze&kod=QV"));
    QCOMPARE(headerValue(request, "User-Agent"), QByteArray("Mozilla/5.0"));
}

void TestUpdateCheck::reply_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("latest");

    QTest::newRow("version") << 200 << versionBody << 200 << "2026.8.17";
    // The string is returned exactly as sent, spaces included, and unrelated members of any type
    // are skipped.
    QTest::newRow("version kept untrimmed, other members ignored")
        << 200 << QByteArray(R"({"a":1,"aktual_verze":" 2026.8.17 ","b":[{}]})") << 200
        << " 2026.8.17 ";
    QTest::newRow("whitespace around the object")
        << 200 << QByteArray(" \r\n" + versionBody + "\r\n") << 200 << "2026.8.17";
    // A UTF-8 byte-order mark before the JSON is accepted.
    QTest::newRow("byte-order mark")
        << 200 << QByteArray("\xEF\xBB\xBF" + versionBody) << 200 << "2026.8.17";
    // Blank bodies count as success with no version: the code stays 200 and the output is emptied,
    // with no exception.
    QTest::newRow("empty body") << 200 << QByteArray() << 200 << "";
    QTest::newRow("spaces and line ends") << 200 << QByteArray("  \r\n \n\t ") << 200 << "";
    QTest::newRow("control characters only") << 200 << QByteArray("\x01\x1f \x7f", 3) << 200 << "";
    // Valid JSON that is not an object also gives 200 with an empty version.
    QTest::newRow("array holding the object")
        << 200 << QByteArray("[" + versionBody + "]") << 200 << "";
    QTest::newRow("top-level string") << 200 << QByteArray(R"("2026.8.17")") << 200 << "";
    QTest::newRow("top-level number") << 200 << QByteArray("42") << 200 << "";
    QTest::newRow("top-level null") << 200 << QByteArray("null") << 200 << "";
    QTest::newRow("member missing") << 200 << QByteArray(R"({"verze":"2026.8.17"})") << 200 << "";
    // The member name is matched case-sensitively.
    QTest::newRow("member of other letter case")
        << 200 << QByteArray(R"({"Aktual_verze":"2026.8.17"})") << 200 << "";
    // Only a string value counts, so a number, Boolean, null, array or object gives an empty
    // version.
    QTest::newRow("member is a number")
        << 200 << QByteArray(R"({"aktual_verze":2026.817})") << 200 << "";
    QTest::newRow("member is a Boolean")
        << 200 << QByteArray(R"({"aktual_verze":true})") << 200 << "";
    QTest::newRow("member is null") << 200 << QByteArray(R"({"aktual_verze":null})") << 200 << "";
    QTest::newRow("member is an array")
        << 200 << QByteArray(R"({"aktual_verze":["2026.8.17"]})") << 200 << "";
    QTest::newRow("member is an object")
        << 200 << QByteArray(R"({"aktual_verze":{"v":"2026.8.17"}})") << 200 << "";
    // Any status other than 200 (even 201) returns 0 and clears the output, whatever the body
    // holds.
    QTest::newRow("404 with a version") << 404 << versionBody << 0 << "";
    QTest::newRow("500 with a version") << 500 << versionBody << 0 << "";
    QTest::newRow("500 with no JSON") << 500 << QByteArray("<html>") << 0 << "";
    QTest::newRow("201 with a version") << 201 << versionBody << 0 << "";
}

void TestUpdateCheck::reply()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    QFETCH(QString, latest);

    LocalServer server(
        LocalServer::Mode::Tls, [&](const Request &) { return httpResponse(status, body); }, m_tls);
    QVERIFY(server.isListening());
    useServer(server.url(QStringLiteral("https")));

    QString got;
    QCOMPARE(fetch(got), result);
    QCOMPARE(got, latest);
}

void TestUpdateCheck::bodyThatIsNotJson_data()
{
    QTest::addColumn<QByteArray>("body");

    // Unlike the blank and non-object rows of reply, each of these bodies fails to parse. That
    // raises JsonReadError with a message, after the output has already been emptied.
    QTest::newRow("text") << QByteArray("verze 2026.8.17");
    QTest::newRow("unterminated object") << QByteArray(R"({"aktual_verze":"2026.8.17")");
    QTest::newRow("garbage after the object") << QByteArray(versionBody + " x");
    QTest::newRow("two values") << QByteArray("1,2");
    // A control byte before the object breaks parsing, while a body of control bytes alone counts
    // as blank.
    QTest::newRow("control character before the object") << QByteArray("\x01" + versionBody);
    QTest::newRow("invalid UTF-8 in the version")
        << QByteArray("{\"aktual_verze\":\"2026.8.\xff\"}");
    QTest::newRow("invalid UTF-8 alone") << QByteArray("\xc3\x28");
}

void TestUpdateCheck::bodyThatIsNotJson()
{
    QFETCH(QByteArray, body);

    LocalServer server(
        LocalServer::Mode::Tls, [&](const Request &) { return httpResponse(200, body); }, m_tls);
    QVERIFY(server.isListening());
    useServer(server.url(QStringLiteral("https")));

    QString latest;
    bool thrown = false;
    try {
        fetch(latest);
    } catch (const JsonReadError &error) {
        thrown = true;
        QVERIFY(!error.message().isEmpty());
    }
    QVERIFY(thrown);
    QVERIFY(latest.isEmpty());
}

void TestUpdateCheck::redirectOverHttpsIsFollowed_data()
{
    QTest::addColumn<bool>("otherServer");

    QTest::newRow("same server") << false;
    QTest::newRow("another server") << true;
}

void TestUpdateCheck::redirectOverHttpsIsFollowed()
{
    QFETCH(bool, otherServer);

    LocalServer target(
        LocalServer::Mode::Tls, [](const Request &) { return httpResponse(200, versionBody); },
        m_tls);
    QVERIFY(target.isListening());
    // The server's port is not known until it listens, so the lambda captures base by reference.
    // base is filled in after the server starts and before any request can arrive.
    QUrl base;
    LocalServer server(
        LocalServer::Mode::Tls,
        [&](const Request &request) {
            // Every target except /novy is redirected to /novy on this server or on the other one,
            // and /novy itself is answered, so the chain ends after one hop.
            if (request.target != "/novy")
                return redirectTo((otherServer ? target.url(QStringLiteral("https")) : base)
                                      .resolved(QUrl(QStringLiteral("/novy"))));
            return httpResponse(200, versionBody);
        },
        m_tls);
    QVERIFY(server.isListening());
    base = server.url(QStringLiteral("https"));
    useServer(base);

    QString latest;
    QCOMPARE(fetch(latest), 200);
    QCOMPARE(latest, QStringLiteral("2026.8.17"));
    const QList<Request> &followed = otherServer ? target.requests() : server.requests();
    QCOMPARE(followed.last().target, QByteArray("/novy"));
    // The User-Agent header is sent again on the redirected request.
    QCOMPARE(headerValue(followed.last(), "User-Agent"), QByteArray("Mozilla/5.0"));
}

void TestUpdateCheck::redirectToPlainHttpIsNotFollowed()
{
    LocalServer plain(LocalServer::Mode::PlainHttp,
                      [](const Request &) { return httpResponse(200, versionBody); });
    QVERIFY(plain.isListening());
    LocalServer server(
        LocalServer::Mode::Tls,
        [&](const Request &) {
            return redirectTo(plain.url(QStringLiteral("http")).resolved(QUrl("/novy")));
        },
        m_tls);
    QVERIFY(server.isListening());
    useServer(server.url(QStringLiteral("https")));

    QString latest;
    // A redirect from HTTPS to plain HTTP ends the check with 0, and the plain server never
    // receives a request.
    QCOMPARE(fetch(latest), 0);
    QVERIFY(latest.isEmpty());
    QVERIFY(plain.requests().isEmpty());
}

void TestUpdateCheck::tooManyRedirectsFail()
{
    QUrl base;
    LocalServer server(
        LocalServer::Mode::Tls,
        [&](const Request &request) {
            // The hop number is read after the last '='. On the first request the target ends
            // "kod=QV", and "QV".toInt() is 0, so the server redirects to "/dal?n=1". Each later
            // hop adds one.
            const int hop = request.target.mid(request.target.lastIndexOf('=') + 1).toInt();
            return redirectTo(base.resolved(QUrl("/dal?n=" + QString::number(hop + 1))));
        },
        m_tls);
    QVERIFY(server.isListening());
    base = server.url(QStringLiteral("https"));
    useServer(base);

    QString latest;
    QCOMPARE(fetch(latest), 0);
    QVERIFY(latest.isEmpty());
    // The first request and the 16 redirects that the limit allows; Qt may send one twice.
    QSet<QByteArray> targets;
    for (const Request &request : server.requests())
        targets.insert(request.target);
    QCOMPARE(targets.size(), 17);
    // Requests follow each other in order, so finding /dal?n=16 among 17 distinct targets means
    // the sixteenth redirect was followed and /dal?n=17 was never asked for.
    QVERIFY(targets.contains("/dal?n=16"));
}

void TestUpdateCheck::serverSilentAfterConnectTimesOut()
{
    LocalServer server(
        LocalServer::Mode::Tls, [](const Request &) { return QByteArray(); }, m_tls);
    QVERIFY(server.isListening());
    useServer(server.url(QStringLiteral("https")), QStringLiteral("tls_localhost"), neverMs,
              shortTimeoutMs);

    QString latest;
    QCOMPARE(fetch(latest), 0);
    QVERIFY(latest.isEmpty());
    QCOMPARE(server.requests().size(), 1);
}

void TestUpdateCheck::handshakeThatNeverEndsTimesOut()
{
    // AcceptOnly with no handler accepts TCP but never completes TLS. The short time-out is set as
    // the connect time-out, so it must also cover the handshake.
    LocalServer server(LocalServer::Mode::AcceptOnly, {});
    QVERIFY(server.isListening());
    useServer(server.url(QStringLiteral("https")), QStringLiteral("tls_localhost"), shortTimeoutMs,
              neverMs);

    QString latest;
    QCOMPARE(fetch(latest), 0);
    QVERIFY(latest.isEmpty());
}

void TestUpdateCheck::refusedConnectionFails()
{
    QUrl base;
    {
        // The probe takes a free local port and closes when this block ends, leaving a port that
        // nothing listens on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        base = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort()));
    }
    useServer(base);

    QString latest;
    QCOMPARE(fetch(latest), 0);
    QVERIFY(latest.isEmpty());
}

void TestUpdateCheck::oversizedReplyFails()
{
    // The body is valid JSON of more than 4 MiB with a version at the end. Getting 0 shows that
    // the reply's size alone makes it fail.
    const QByteArray body
        = R"({"x":")" + QByteArray(4 * 1024 * 1024, 'a') + R"(","aktual_verze":"1"})";
    LocalServer server(
        LocalServer::Mode::Tls, [&](const Request &) { return httpResponse(200, body); }, m_tls);
    QVERIFY(server.isListening());
    useServer(server.url(QStringLiteral("https")));

    QString latest;
    QCOMPARE(fetch(latest), 0);
    QVERIFY(latest.isEmpty());
}

void TestUpdateCheck::certificateRejected_data()
{
    QTest::addColumn<QString>("trusted");

    QTest::newRow("issuer not trusted") << QStringLiteral("tls_localhost");
    QTest::newRow("trusted, issued for another host") << QStringLiteral("tls_other");
}

void TestUpdateCheck::certificateRejected()
{
    QFETCH(QString, trusted);

    LocalServer server(
        LocalServer::Mode::Tls, [](const Request &) { return httpResponse(200, versionBody); },
        serverTls(QStringLiteral("tls_other")));
    QVERIFY(server.isListening());
    useServer(server.url(QStringLiteral("https")), trusted);

    QString latest;
    QCOMPARE(fetch(latest), 0);
    QVERIFY(latest.isEmpty());
    // The TLS handshake fails, so no request reaches the handler.
    QVERIFY(server.requests().isEmpty());
}

void TestUpdateCheck::plainHttpAddressIsNotUsed()
{
    LocalServer plain(LocalServer::Mode::PlainHttp,
                      [](const Request &) { return httpResponse(200, versionBody); });
    QVERIFY(plain.isListening());
    // An http base address is refused outright: nothing is sent and the result is 0.
    useServer(plain.url(QStringLiteral("http")));

    QString latest;
    QCOMPARE(fetch(latest), 0);
    QVERIFY(latest.isEmpty());
    QVERIFY(plain.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
