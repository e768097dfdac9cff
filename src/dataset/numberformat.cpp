/*
 * Formats and parses numbers using the program's shared NumberFormat, whose separators every
 * function here reads through numberFormat(). A value first becomes a Decimal, a list of
 * significant digits plus a power of ten. For reals this comes from to_chars; for integers every
 * digit is kept. formatGeneral lays those digits out plainly or in E notation, while formatDecimal
 * applies a display pattern with its own rounding and grouping. parseNumber works the other way:
 * it rewrites user input into ASCII with a decimal point before converting it.
 */
#include "numberformat.h"

#include <charconv>
#include <cmath>

namespace dataset {

NumberFormat &numberFormat()
{
    // A function-local static, so every caller shares one instance created on first use. Changing
    // its separators affects all later formatting and parsing.
    static NumberFormat format;
    return format;
}

namespace {

// For 0.0052 the digits are "52" and the exponent is -2, since 0.52 × 10^-2 = 0.0052.
struct Decimal
{
    bool negative = false;
    QByteArray digits; // significant digits, no leading zeros, at least one
    int exponent = 0; // value = 0.d1d2d3... * 10^(exponent)
};

// Decimal digits of a finite value rounded to `precision` significant digits.
Decimal toDecimal(double value, int precision)
{
    Decimal d;
    // signbit alone would also mark -0.0; the comparison keeps a minus sign off zero.
    d.negative = std::signbit(value) && value != 0.0;
    // to_chars ignores the C locale, which Qt sets from the environment (a Czech one would
    // write a comma here).
    char buf[64];
    // precision - 1 digits after the point give exactly `precision` significant digits, e.g.
    // 1234.5 at precision 3 becomes "1.23e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                   std::chars_format::scientific, precision - 1);
    // buf: d.ddddde[+-]xx
    const QByteArray s(buf, res.ptr - buf);
    const int e = s.indexOf('e');
    for (int i = 0; i < e; ++i) {
        if (s[i] != '.')
            d.digits.append(s[i]);
    }
    // to_chars counts its exponent from d.ddd while Decimal counts from 0.ddd, hence the +1:
    // "1.23e+03" gives digits "123" and exponent 4.
    d.exponent = s.mid(e + 1).toInt() + 1;
    while (d.digits.size() > 1 && d.digits.endsWith('0'))
        d.digits.chop(1);
    if (d.digits == "0")
        d.exponent = 1;
    return d;
}

} // namespace

QString formatGeneral(double value, int precision, QChar decimalSeparator)
{
    // A null separator argument means the program-wide one.
    const QChar sep
        = decimalSeparator.isNull() ? numberFormat().decimalSeparator : decimalSeparator;
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");
    const Decimal d = toDecimal(value, precision);
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    const int n = d.digits.size();
    // Scientific when the integer part would need more digits than the precision, or the magnitude
    // is below 0.00001. With precision 15, 1.5e20 has digits "15" and exponent 21, giving
    // "1,5E20".
    if (d.exponent > precision || std::fabs(value) < 0.00001) {
        out += QLatin1Char(d.digits[0]);
        if (n > 1) {
            out += sep;
            out += QString::fromLatin1(d.digits.mid(1));
        }
        out += QLatin1Char('E') + QString::number(d.exponent - 1);
        return out;
    }
    // A pure fraction gets zeros after the separator. Digits "52" with exponent -2 give "0,0052".
    if (d.exponent <= 0) {
        out += QLatin1Char('0') + QString(sep) + QString(-d.exponent, QLatin1Char('0'));
        out += QString::fromLatin1(d.digits);
    } else if (d.exponent >= n) {
        out += QString::fromLatin1(d.digits) + QString(d.exponent - n, QLatin1Char('0'));
    } else {
        out += QString::fromLatin1(d.digits.left(d.exponent)) + sep
            + QString::fromLatin1(d.digits.mid(d.exponent));
    }
    return out;
}

namespace {

// Every digit of an integer: beyond 2^53 a double would lose some.
Decimal integerDecimal(qint64 value)
{
    Decimal d;
    d.negative = value < 0;
    // Negating in unsigned arithmetic handles the minimum qint64, whose magnitude has no positive
    // qint64.
    const quint64 magnitude = d.negative ? 0 - quint64(value) : quint64(value);
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    d.digits = QByteArray(buf, res.ptr - buf);
    // Taken before trailing zeros are stripped, so 1200 keeps exponent 4 with digits "12".
    d.exponent = int(d.digits.size());
    while (d.digits.size() > 1 && d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

QString formatDecimal(Decimal d, const QString &pattern)
{
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Any comma in the integer part switches on grouping by three; where the comma sits is not
    // used.
    const bool grouping = intPart.contains(QLatin1Char(','));
    // For "#,##0.0" this gives minInt 1, minFrac 1 and maxFrac 1.
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));

    QByteArray intDigits;
    QByteArray fracDigits;
    const int n = d.digits.size();
    for (int i = 0; i < d.exponent; ++i)
        intDigits.append(i < n ? d.digits[i] : '0');
    for (int i = d.exponent; i < n; ++i) // a negative exponent starts with its leading zeros
        fracDigits.append(i >= 0 ? d.digits[i] : '0');
    // Rounds half up on the first dropped digit, carrying through integer and fraction digits
    // together. Because the sign is applied separately, this rounds away from zero. Example: "9"
    // and "96" with maxFrac 1 become "99", which carries to "100", splitting into integer "10" and
    // fraction "0".
    if (fracDigits.size() > maxFrac) {
        const bool roundUp = fracDigits[maxFrac] >= '5';
        fracDigits.truncate(maxFrac);
        if (roundUp) {
            QByteArray all = intDigits + fracDigits;
            int i = all.size() - 1;
            while (i >= 0 && all[i] == '9') {
                all[i] = '0';
                --i;
            }
            if (i < 0)
                all.prepend('1');
            else
                all[i] = char(all[i] + 1);
            intDigits = all.left(all.size() - maxFrac);
            fracDigits = all.right(maxFrac);
        }
    }
    // Optional trailing zeros are dropped, then required ones are padded up to minFrac.
    while (fracDigits.size() > minFrac && fracDigits.endsWith('0'))
        fracDigits.chop(1);
    while (fracDigits.size() < minFrac)
        fracDigits.append('0');
    while (intDigits.size() > 1 && intDigits.startsWith('0'))
        intDigits.remove(0, 1);
    // Without a required integer digit the lone zero disappears, so "#.00" formats 0.5 as ",50".
    if (intDigits == "0" && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend('0');

    // A value that rounds to all zeros loses its minus sign, so -0.001 with "0.00" gives "0,00".
    bool isZero = true;
    for (char c : intDigits + fracDigits) {
        if (c != '0')
            isZero = false;
    }

    QString out;
    if (d.negative && !isZero)
        out += QLatin1Char('-');
    const QString ints = QString::fromLatin1(intDigits);
    if (grouping) {
        const QChar sep = numberFormat().thousandSeparator;
        for (int i = 0; i < ints.size(); ++i) {
            // A separator goes before each position where the remaining digit count is a multiple
            // of three: "1234567" becomes "1 234 567".
            if (i > 0 && (ints.size() - i) % 3 == 0)
                out += sep;
            out += ints[i];
        }
    } else {
        out += ints;
    }
    if (!fracDigits.isEmpty())
        out += numberFormat().decimalSeparator + QString::fromLatin1(fracDigits);
    // Covers an empty result, such as 0 under a pattern with no required digits.
    if (out.isEmpty() || out == QLatin1String("-"))
        out = QStringLiteral("0");
    return out;
}

} // namespace

QString formatPattern(double value, const QString &pattern)
{
    // Empty patterns and NaN or infinities fall back to the general format.
    if (pattern.isEmpty() || !std::isfinite(value))
        return formatGeneral(value);
    // Round in decimal on the 15 significant digits the user sees, so 2.675 gives 2,68.
    return formatDecimal(toDecimal(value, 15), pattern);
}

QString formatPattern(qint64 value, const QString &pattern)
{
    if (pattern.isEmpty())
        return QString::number(value);
    // Uses integerDecimal so values beyond 2^53 keep every digit.
    return formatDecimal(integerDecimal(value), pattern);
}

std::optional<double> parseNumber(const QString &text)
{
    // Accepts an optional sign, ASCII digits with at most one program decimal separator, and an
    // optional exponent with digits. Anything else, including thousands separators or trailing
    // text, gives nullopt.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar sep = numberFormat().decimalSeparator;
    QByteArray ascii;
    ascii.reserve(t.size());
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        ascii.append(char(t[i++].unicode()));
    int mantissaDigits = 0;
    bool seenSep = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            ascii.append(char(c.unicode()));
            ++mantissaDigits;
        } else if (c == sep && !seenSep) {
            ascii.append('.');
            seenSep = true;
        } else {
            break;
        }
    }
    // Rejects input with no mantissa digits, such as "-" or ",".
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ascii.append('e');
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ascii.append(char(t[i++].unicode()));
        int expDigits = 0;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++expDigits)
            ascii.append(char(t[i].unicode()));
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    // Overflowing input such as "1e400" yields nullopt rather than infinity.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace dataset
