#pragma once

// A local HTTP(S) server for tests of network code: 127.0.0.1 only, one test long.

#include <QFile>
#include <QHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <memory>

namespace testserver {

struct Request
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
};

// What the server sends back for one request; an empty answer keeps the connection silent.
using Responder = std::function<QByteArray(const Request &)>;

QByteArray httpResponse(int status, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders
        + "Connection: close\r\n\r\n" + body;
}

QByteArray redirectTo(const QUrl &target)
{
    return httpResponse(302, {}, "Location: " + target.toEncoded() + "\r\n");
}

// An HTTP/1.1 server on 127.0.0.1 for the length of one test, over TLS or plain TCP; it records
// every request it reads. With `Mode::AcceptOnly` it takes TCP connections and never says a word.
class LocalServer
{
public:
    enum class Mode { Tls, PlainHttp, AcceptOnly };

    LocalServer(Mode mode, Responder respond, const QSslConfiguration &tls = {})
        : m_respond(std::move(respond))
    {
        if (mode == Mode::Tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(tls);
            m_server = std::move(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        if (mode != Mode::AcceptOnly)
            QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable,
                             m_server.get(), [this] { takeConnections(); });
        m_listening = m_server->listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_listening; }
    QUrl url(const QString &scheme) const
    {
        return QUrl(scheme + QLatin1String("://127.0.0.1:")
                    + QString::number(m_server->serverPort()));
    }
    const QList<Request> &requests() const { return m_requests; }

private:
    void takeConnections()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    }

    void readRequest(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.clear();
        Request request;
        const QList<QByteArray> first = lines.takeFirst().trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (const QByteArray &line : std::as_const(lines)) {
            const qsizetype colon = line.indexOf(':');
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        m_requests.append(request);
        const QByteArray answer = m_respond(request);
        if (answer.isEmpty())
            return;
        // One request per connection: whatever the client sends after it is not read.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->write(answer);
        socket->disconnectFromHost();
    }

    Responder m_respond;
    std::unique_ptr<QTcpServer> m_server; // owns the accepted sockets
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    bool m_listening = false;
};

QSslCertificate readCertificate(const QString &name)
{
    QFile file(QStringLiteral(TEST_CERT_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QSslCertificate();
    return QSslCertificate(&file, QSsl::Pem);
}

QSslConfiguration serverTls(const QString &name)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(readCertificate(name + QLatin1String(".crt")));
    QFile keyFile(QStringLiteral(TEST_CERT_DIR "/") + name + QLatin1String(".key"));
    if (keyFile.open(QIODevice::ReadOnly))
        tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    return tls;
}

} // namespace testserver
