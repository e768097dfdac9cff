#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A text that should hold a number or a date does not; the message is Czech and names the text.
class ConvertError : public std::runtime_error
{
public:
    explicit ConvertError(const QString &message);
};

// Count copies of ch; a count of 0 or below gives the empty text.
QString RepeatChar(QChar ch, int count);

// Replaces the content of list with the '|'-separated pieces of text, empty pieces included
// (n bars give n + 1 pieces; the empty text gives one empty piece).
void SplitBar(const QString &text, QStringList &list);

// The integer formed by the '-' and ASCII digits of s, in order ("-12 mm" gives -12, "3 500"
// gives 3500); 0 when they form no 32-bit decimal integer. Never throws.
qint32 DigitsToInt(const QString &s);

// The year of today's local date.
quint16 CurrentYear();

// "year-month-day" (for example "2024-03-05" or "2024-3-5") as a date. A text shorter than 8
// UTF-8 bytes gives 2000-01-01; parts after the third are ignored. Throws ConvertError when a
// part is not a decimal number, a part is missing, or the parts form no date of years 1 to 9999.
QDate DashDateToDate(const QString &s);

// s without the characters of codes 0 to 32 at either end (the trimming of the settings file and
// of the history slots; a no-break space or other non-ASCII space is kept).
QString TrimControl(const QString &s);
QStringView TrimControl(QStringView s);
