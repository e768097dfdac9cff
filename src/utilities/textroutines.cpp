/*
 * Converts and cleans text: repeats a character, splits on bars, extracts an integer from mixed
 * text, parses dashed dates and trims low control characters. Date parsing checks each
 * dash-separated part with datePart, and every failure goes through throwInvalidDate, which puts
 * the whole original text in the ConvertError message.
 */
#include "textroutines.h"

#include "clock.h"

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

[[noreturn]] void throwInvalidDate(const QString &s)
{
    throw ConvertError(QStringLiteral("\"") + s + QStringLiteral("\" není platné datum."));
}

// One part of a dashed date: decimal digits only, within the 16-bit range the date parts take.
quint16 datePart(const QString &part, const QString &whole)
{
    // Digits are checked before conversion, so a sign, a space or an empty part is refused
    // outright.
    if (part.isEmpty() || !std::all_of(part.cbegin(), part.cend(), isAsciiDigit))
        throwInvalidDate(whole);
    bool ok = false;
    const qulonglong value = part.toULongLong(&ok, 10);
    // ok is false when a very long run of digits overflows; "70000" converts but is above 0xFFFF
    // and is refused.
    if (!ok || value > 0xFFFF)
        throwInvalidDate(whole);
    return static_cast<quint16>(value);
}

} // namespace

ConvertError::ConvertError(const QString &message) : std::runtime_error(message.toStdString()) { }

QString RepeatChar(QChar ch, int count)
{
    return count > 0 ? QString(count, ch) : QString();
}

void SplitBar(const QString &text, QStringList &list)
{
    list = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

qint32 DigitsToInt(const QString &s)
{
    // Fast path for the two texts that certainly give 0.
    if (s.isEmpty() || s == QLatin1String("0"))
        return 0;
    QString kept;
    for (const QChar c : s) {
        // A '-' is kept wherever it stands, so "1-2" keeps "1-2", which toInt rejects, giving 0.
        if (c == QLatin1Char('-') || isAsciiDigit(c))
            kept.append(c);
    }
    bool ok = false;
    const int value = kept.toInt(&ok, 10);
    return ok ? value : 0;
}

quint16 CurrentYear()
{
    return static_cast<quint16>(Today().year());
}

QDate DashDateToDate(const QString &s)
{
    // Counts UTF-8 bytes, not characters: "2024-1-1" has 8 bytes and is parsed, while "24-1-1" has
    // 6 and gives 2000-01-01.
    if (s.toUtf8().size() < 8)
        return QDate(2000, 1, 1);
    const QStringList parts = s.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        throwInvalidDate(s);
    const int year = datePart(parts[0], s);
    const int month = datePart(parts[1], s);
    const int day = datePart(parts[2], s);
    const QDate date(year, month, day);
    // isValid rejects impossible days, for example 2023-02-29, and the year bounds add the range
    // limit.
    if (year < 1 || year > 9999 || !date.isValid())
        throwInvalidDate(s);
    return date;
}

QStringView TrimControl(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Codes up to 32 cover the ASCII control characters and the space; every character above 32
    // stops the trim.
    while (begin < end && s[begin].unicode() <= 32)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 32)
        --end;
    return s.sliced(begin, end - begin);
}

QString TrimControl(const QString &s)
{
    return TrimControl(QStringView(s)).toString();
}
