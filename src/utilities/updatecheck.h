#pragma once

#include "webbase.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QtGlobal>
#include <stdexcept>

// Where and how the update check connects. The program runs with the defaults; tests point it at
// a local TLS server whose certificate they trust alone.
struct UpdateCheckSettings
{
    QString baseAddress = WebBaseAddress(); // scheme and host, no trailing slash; must be https
    QList<QSslCertificate> caCertificates; // trusted authorities; empty: the system's own
    int connectTimeoutMs = 5000; // name lookup, TCP connect and TLS handshake
    int readTimeoutMs = 5000; // longest silence of the server once connected
};

// The process-wide settings that FetchLatestVersion uses.
UpdateCheckSettings CurrentUpdateCheckSettings();
void SetUpdateCheckSettings(const UpdateCheckSettings &settings);

// A reply body that is not JSON text; the message is the JSON reader's own.
class JsonReadError : public std::runtime_error
{
public:
    explicit JsonReadError(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromUtf8(what()); }
};

// Asks the maker's web server for the newest version of the product `ProductCode`. Returns 200
// and sets `Latest` to the reply's string member "aktual_verze" (empty when it has none), or
// returns 0 with `Latest` empty when the request failed in any way. Throws JsonReadError for a
// non-blank reply that is not JSON. Blocks, taking no user input, until the request ends.
qint32 FetchLatestVersion(const QString &ProductCode, QString &Latest);
