#include "updatecheck.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// A version reply is a few dozen bytes; anything far larger is not one and must not fill memory.
constexpr qsizetype maxReplyBytes = 1024 * 1024;
constexpr int maxRedirects = 16;

UpdateCheckSettings &settingsInstance()
{
    static UpdateCheckSettings settings;
    return settings;
}

struct HttpResult
{
    qint32 status = 0; // 0: the request failed
    QByteArray body;
};

QNetworkRequest makeRequest(const QUrl &url, const UpdateCheckSettings &settings)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    // Redirects are followed, but never from HTTPS to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!settings.caCertificates.isEmpty())
        tls.setCaCertificates(settings.caCertificates);
    request.setSslConfiguration(tls);
    return request;
}

// Runs one GET over HTTPS to its end; the client is gone when this returns.
HttpResult getOverTls(const QUrl &url, const UpdateCheckSettings &settings)
{
    HttpResult result;
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return result;

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(makeRequest(url, settings));
    QByteArray body;
    bool abandoned = false;
    QTimer silence;
    QEventLoop loop;
    silence.setSingleShot(true);

    const auto abandon = [&] {
        abandoned = true;
        reply->abort();
    };
    // One timer: the connect time-out until the server is reached (again after a redirect, which
    // may lead elsewhere), then the read time-out, restarted by every sign of life.
    const auto connecting = [&] { silence.start(settings.connectTimeoutMs); };
    const auto receiving = [&] { silence.start(settings.readTimeoutMs); };
    QObject::connect(&silence, &QTimer::timeout, &loop, abandon);
    QObject::connect(reply, &QNetworkReply::redirected, &loop, connecting);
    QObject::connect(reply, &QNetworkReply::encrypted, &loop, receiving);
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, receiving);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, receiving);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > maxReplyBytes)
            abandon();
        else
            receiving();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connecting();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (abandoned || reply->error() != QNetworkReply::NoError)
        return result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    body += reply->readAll();
    if (status != 200 || body.size() > maxReplyBytes)
        return result;
    result.status = status;
    result.body = body;
    return result;
}

bool isBlank(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Qt's reader takes only an object or an array at the top. Wrapped in brackets any JSON value can
// stand there, and exactly one element means the text was one value.
QJsonValue parseJsonText(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(error.errorString());
    const QJsonArray wrapped = document.array();
    if (wrapped.size() != 1) {
        error.error
            = wrapped.isEmpty() ? QJsonParseError::IllegalValue : QJsonParseError::GarbageAtEnd;
        throw JsonReadError(error.errorString());
    }
    return wrapped.first();
}

} // namespace

UpdateCheckSettings CurrentUpdateCheckSettings()
{
    return settingsInstance();
}

void SetUpdateCheckSettings(const UpdateCheckSettings &settings)
{
    settingsInstance() = settings;
}

qint32 FetchLatestVersion(const QString &ProductCode, QString &Latest)
{
    Latest.clear();
    const UpdateCheckSettings settings = settingsInstance();
    // The product code is appended as it is: the server knows its codes verbatim.
    const QUrl url(settings.baseAddress + QLatin1String("/produkty.php?typ=verze&kod=")
                   + ProductCode);
    const HttpResult reply = getOverTls(url, settings);
    if (reply.status == 0 || isBlank(reply.body))
        return reply.status;

    const QJsonValue value = parseJsonText(reply.body);
    if (value.isObject()) {
        const QJsonValue member = value.toObject().value(QLatin1String("aktual_verze"));
        if (member.isString())
            Latest = member.toString();
    }
    return reply.status;
}
