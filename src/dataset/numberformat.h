#pragma once

#include <QString>
#include <optional>

namespace dataset {

// The program-wide number format: every number a window shows or parses follows it.
// SQL literals and JSON numbers use a decimal point and do not go through here.
struct NumberFormat
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char(' ');
};

NumberFormat &numberFormat();

// General format: at most `precision` significant digits, no trailing zeros, no thousands
// separator; scientific ("1E-6", "1,5E20") only for very small or very large magnitudes.
QString formatGeneral(double value, int precision = 15, QChar decimalSeparator = QChar());

// Display pattern: "0" required digit, "#" optional digit, "." decimal separator, "," thousands
// grouping (e.g. "0.00", "0.000", "0000", "#,##0.0"). Rounds half away from zero.
QString formatPattern(double value, const QString &pattern);
// The same for an integer, every digit kept (a double holds only 53 bits).
QString formatPattern(qint64 value, const QString &pattern);

// Parses user input in the program's format (decimal comma; spaces around are ignored).
std::optional<double> parseNumber(const QString &text);

} // namespace dataset
