#pragma once

#include <QDate>
#include <QDateTime>

// "Today" for the whole program; tests fix it so dates in windows and files are predictable.
QDate Today();
QDateTime CurrentDateTime();
void SetFixedNow(const QDateTime &now); // an invalid value returns to the system clock
