/*
 * Returns the build-time LUMETA_WEB_BASE with every trailing slash removed.
 */
#include "webbase.h"

QString WebBaseAddress()
{
    QString base = QStringLiteral(LUMETA_WEB_BASE);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
