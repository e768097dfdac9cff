/*
 * Returns the time set by SetFixedNow while it is valid, otherwise the system clock; Today takes
 * its date.
 */
#include "clock.h"

namespace {
QDateTime &fixedNow()
{
    static QDateTime value;
    return value;
}
} // namespace

QDateTime CurrentDateTime()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

QDate Today()
{
    return CurrentDateTime().date();
}

void SetFixedNow(const QDateTime &now)
{
    fixedNow() = now;
}
