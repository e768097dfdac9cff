/*
 * Checks the decimal-comma number text the dataset layer writes and reads, one data-driven QTest
 * slot per function. Each `_data` slot fills a table of rows, and its paired slot fetches each row
 * and compares one call against the expected text. `formatGeneral` writes a double at up to 15
 * significant digits. `formatPattern` writes a double or a qint64 through a digit pattern.
 * `parseNumber` returns an empty optional for text it rejects.
 */
#include "dataset/numberformat.h"

#include <QTest>
#include <limits>

using namespace dataset;

class TstNumberFormat : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix how `formatGeneral` works. Trailing zeros are dropped, a whole number gets no
    // separator, and the exponent form with "E" takes over only beyond the fixed range: 1e20 gives
    // "1E20", 0.000001 gives "1E-6", while 0.00001 still prints as "0,00001".
    void general_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 2.5 << "2,5";
        QTest::newRow("whole") << 230.0 << "230";
        QTest::newRow("small") << 0.05 << "0,05";
        QTest::newRow("negative") << -12.125 << "-12,125";
        QTest::newRow("zero") << 0.0 << "0";
        // 0.1 + 0.2 is 0.30000000000000004 as a double; the expected "0,3" holds only if the value
        // is cut to 15 significant digits before it is written out.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0,3";
        QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("too large") << 1e20 << "1E20";
        QTest::newRow("tiny") << 0.000001 << "1E-6";
        QTest::newRow("limit of fixed") << 0.00001 << "0,00001";
    }
    void general()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatGeneral(value), text);
    }

    // The patterns use "0" for a digit always written, "#" for a digit written only when needed,
    // "," for grouping and "." for the decimal place. In the output the group mark is a space and
    // the decimal mark a comma, as "#,##0.00" turning 1234567.891 into "1 234 567,89".
    void pattern_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("two places") << 0.5 << "0.00"
                                    << "0,50";
        // 2.675 is held as 2.67499999999999982… in binary, so a plain binary rounding would give
        // "2,67"; the expected "2,68" needs rounding on the decimal digits.
        QTest::newRow("rounds half up") << 2.675 << "0.00"
                                        << "2,68";
        QTest::newRow("three places") << 1.0 << "0.000"
                                      << "1,000";
        // Rounding 9.96 to one place carries into the whole part: 9.96 → 10.0, written "10,0".
        QTest::newRow("one place carry") << 9.96 << "0.0"
                                         << "10,0";
        QTest::newRow("padded year") << 998.0 << "0000"
                                     << "0998";
        QTest::newRow("integer pattern rounds") << 12.5 << "0"
                                                << "13";
        QTest::newRow("negative") << -3.14159 << "0.00"
                                  << "-3,14";
        // -0.001 rounds to 0.00 and the minus sign goes with it: the expected text is "0,00", not
        // "-0,00".
        QTest::newRow("negative rounds to zero") << -0.001 << "0.00"
                                                 << "0,00";
        QTest::newRow("grouping") << 1234567.891 << "#,##0.00"
                                  << "1 234 567,89";
        QTest::newRow("optional decimals") << 1.5 << "0.##"
                                           << "1,5";
        QTest::newRow("small with places") << 0.0004 << "0.000"
                                           << "0,000";
        QTest::newRow("below a tenth") << 0.05 << "0.00"
                                       << "0,05";
        QTest::newRow("below a hundredth") << 0.012 << "0.000"
                                           << "0,012";
        QTest::newRow("small rounds up") << 0.095 << "0.00"
                                         << "0,10";
        QTest::newRow("small rounds to a place") << 0.0049 << "0.00"
                                                 << "0,00";
        QTest::newRow("leakage current") << 0.25 << "0.000"
                                         << "0,250";
    }
    void pattern()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(formatPattern(value, pattern), text);
    }

    // Integers go through the pattern digit for digit, beyond the 53 bits of a double too.
    void integerPattern_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // The largest qint64 keeps all 19 digits and the pattern still adds the three decimal
        // zeros.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "0.000"
                                 << "9223372036854775807,000";
        // The smallest qint64 has no positive counterpart in the type, yet its magnitude comes out
        // whole and grouped in threes.
        QTest::newRow("smallest grouped") << std::numeric_limits<qint64>::min() << "#,##0"
                                          << "-9 223 372 036 854 775 808";
        // 2^53 + 1 is the first integer a double cannot hold; a trip through double would print it
        // as 9007199254740992.
        QTest::newRow("2^53 + 1") << qint64(9007199254740993) << "0"
                                  << "9007199254740993";
        // With only optional digits, zero still gives one "0" and no decimal comma.
        QTest::newRow("zero with optional digits") << qint64(0) << "#.##"
                                                   << "0";
        QTest::newRow("trailing zeros") << qint64(1200) << "0000.0"
                                        << "1200,0";
        QTest::newRow("padded") << qint64(-7) << "000"
                                << "-007";
    }
    // Same comparison as `pattern`, but through the qint64 overload of `formatPattern`.
    void integerPattern()
    {
        QFETCH(qint64, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(formatPattern(value, pattern), text);
    }

    // Accepted text uses the decimal comma, may have blanks around it and may carry an "E"
    // exponent. A point, a second comma, a lone sign, empty text and an exponent beyond the double
    // range ("1E999") give no value.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,5" << true << 12.5;
        QTest::newRow("spaces around") << "  7 " << true << 7.0;
        QTest::newRow("negative") << "-0,25" << true << -0.25;
        QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
        QTest::newRow("point is not the separator") << "12.5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("lone sign") << "-" << false << 0.0;
        QTest::newRow("overflow") << "1E999" << false << 0.0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto v = parseNumber(text);
        QCOMPARE(v.has_value(), ok);
        // A refused parse has no value to compare, so only the accepted rows read `*v`.
        if (ok)
            QCOMPARE(*v, value);
    }
};

QTEST_APPLESS_MAIN(TstNumberFormat)
#include "tst_numberformat.moc"
