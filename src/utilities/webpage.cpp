/*
 * Hands the URL text to the desktop's default handler and returns the result.
 */
#include "webpage.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenWebPage(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}
