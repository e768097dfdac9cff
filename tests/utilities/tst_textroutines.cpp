/*
 * Data-driven QtTest cases for the text helpers. Each `_data` slot builds a table of named rows,
 * and QtTest then runs the slot of the same name once per row, fetching the columns by name with
 * QFETCH. The tests cover character repetition, splitting on bars, digit extraction, reading the
 * year from a clock that can be pinned, parsing dashed dates (accepted, defaulted and rejected
 * inputs), and trimming. Only the clock test changes shared state, and it sets that state back
 * before it ends.
 */
#include "utilities/clock.h"
#include "utilities/textroutines.h"

#include <QTest>

class TstTextRoutines : public QObject
{
    Q_OBJECT
private slots:
    void repeatChar_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        // A count of zero or below yields an empty string rather than failing.
        QTest::newRow("zero") << QChar(u'x') << 0 << QString();
        QTest::newRow("negative") << QChar(u'x') << -3 << QString();
        QTest::newRow("seven spaces") << QChar(u' ') << 7 << QStringLiteral("       ");
        // A non-ASCII letter that fits in one QChar repeats like any other, one code unit per
        // copy.
        QTest::newRow("czech letter") << QChar(u'č') << 2 << QStringLiteral("čč");
    }
    void repeatChar()
    {
        QFETCH(QChar, ch);
        QFETCH(int, count);
        QFETCH(QString, result);
        QCOMPARE(RepeatChar(ch, count), result);
    }

    void splitBar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Empty input gives a list holding one empty piece, not an empty list, so the piece count
        // is always the bar count plus one.
        QTest::newRow("empty") << QString() << QStringList {QString()};
        QTest::newRow("two captions")
            << QStringLiteral("Poř.|Název")
            << QStringList {QStringLiteral("Poř."), QStringLiteral("Název")};
        // A lone bar gives two empty pieces, and a doubled or trailing bar keeps its empty piece
        // in place.
        QTest::newRow("lone bar") << QStringLiteral("|") << QStringList {QString(), QString()};
        QTest::newRow("empty middle")
            << QStringLiteral("a||b")
            << QStringList {QStringLiteral("a"), QString(), QStringLiteral("b")};
        QTest::newRow("trailing bar")
            << QStringLiteral("40|") << QStringList {QStringLiteral("40"), QString()};
    }
    void splitBar()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        // The list starts with stale entries, so a passing row shows that SplitBar replaces the
        // list's contents instead of appending to them.
        QStringList list {QStringLiteral("old"), QStringLiteral("content")};
        SplitBar(text, list);
        QCOMPARE(list, pieces);
    }

    void digitsToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "35" << 35;
        QTest::newRow("unit after") << "35px" << 35;
        QTest::newRow("negative with unit") << "-12 mm" << -12;
        // Non-digits are skipped and the digits that remain are joined, so "3 500" yields 3, 5, 0,
        // 0 and reads as 3500.
        QTest::newRow("thousands space") << "3 500" << 3500;
        // A minus that is not the single leading sign makes the result 0, as the next three rows
        // also show.
        QTest::newRow("inner minus") << "1-2" << 0;
        QTest::newRow("double minus") << "--5" << 0;
        QTest::newRow("trailing minus") << "5-" << 0;
        QTest::newRow("lone minus") << "-" << 0;
        QTest::newRow("letters only") << "abc" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("empty") << "" << 0;
        // Values outside int give 0 instead of wrapping: eleven digits, or one past the largest
        // int.
        QTest::newRow("eleven digits") << "12345678901" << 0;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, so
        // negating it would not give an int constant.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("one past largest") << "2147483648" << 0;
        QTest::newRow("leading zeros") << "0042" << 42;
        QTest::newRow("plus dropped") << "+7" << 7;
        // A comma is skipped like any other non-digit, so "1,5" joins to 15 and is not read as a
        // fraction.
        QTest::newRow("decimal comma joins") << "1,5" << 15;
        // Only ASCII digits count, so the non-ASCII digit is dropped and 5 remains.
        QTest::newRow("non-ascii digits ignored") << QStringLiteral("٣5") << 5;
        QTest::newRow("czech text around") << QStringLiteral("šířka 120 bodů") << 120;
    }
    void digitsToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(DigitsToInt(text), value);
    }

    void currentYearFollowsClock()
    {
        // Pins the clock one minute before the year ends and checks that the year comes from the
        // pinned time.
        SetFixedNow(QDateTime(QDate(2031, 12, 31), QTime(23, 59)));
        QCOMPARE(CurrentYear(), quint16(2031));
        // Setting a null QDateTime at the end keeps the pinned time out of later tests.
        SetFixedNow(QDateTime());
    }

    void dashDateToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("padded") << "2024-03-05" << QDate(2024, 3, 5);
        // The length test counts UTF-8 bytes. "2024-3-5" has eight and is parsed, while "24-3-5"
        // (six), "" and "2024-3-" (seven) all return the default date instead of failing.
        QTest::newRow("eight bytes") << "2024-3-5" << QDate(2024, 3, 5);
        QTest::newRow("six bytes") << "24-3-5" << QDate(2000, 1, 1);
        QTest::newRow("empty") << "" << QDate(2000, 1, 1);
        // Only the first three dash-separated parts are read, and any further parts are ignored.
        QTest::newRow("fourth part ignored") << "2024-03-05-17" << QDate(2024, 3, 5);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("first year") << "0001-01-01" << QDate(1, 1, 1);
        QTest::newRow("last year") << "9999-12-31" << QDate(9999, 12, 31);
        QTest::newRow("short by bytes") << "2024-3-" << QDate(2000, 1, 1);
    }
    void dashDateToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(DashDateToDate(text), date);
    }

    void dashDateToDateRejects_data()
    {
        QTest::addColumn<QString>("text");
        // Each row has at least eight bytes, so it reaches parsing and must throw: the date must
        // exist in the calendar, the year must lie in 1–9999, and each part must be plain digits
        // with no sign or blank.
        QTest::newRow("month 13") << "2024-13-01";
        QTest::newRow("30 february") << "2024-02-30";
        QTest::newRow("29 february of common year") << "2023-02-29";
        QTest::newRow("year 0") << "0000-01-01";
        QTest::newRow("year 10000") << "10000-01-01";
        QTest::newRow("letters in part") << "2024-0x-05";
        QTest::newRow("empty part") << "2024--05-01";
        QTest::newRow("empty day") << "2024-03-";
        QTest::newRow("blank in part") << "2024-03-05 ";
        QTest::newRow("plus sign") << "2024-+3-05";
        QTest::newRow("dots, one part") << "2024.03.05";
        QTest::newRow("no dashes") << "20240305";
        QTest::newRow("two parts") << "2024-0305";
        // A part that overflows 16 bits is rejected rather than truncated into a valid month.
        QTest::newRow("part over 16 bits") << "2024-65537-01";
        QTest::newRow("huge part") << "2024-99999999999999999999-01";
        // Six characters but eight UTF-8 bytes, so it passes the length test and is rejected,
        // unlike the six-byte row that returns the default date.
        QTest::newRow("czech letters, 8 bytes") << QStringLiteral("čč-3-5");
    }
    void dashDateToDateRejects()
    {
        QFETCH(QString, text);
        try {
            DashDateToDate(text);
            // Only reached when no exception was thrown.
            QFAIL("no conversion error");
        } catch (const ConvertError &error) {
            // The message is the input in double quotes followed by a fixed Czech sentence. what()
            // holds UTF-8 bytes, so it is decoded before the comparison.
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("\"") + text + QStringLiteral("\" není platné datum."));
        }
    }

    void trimControl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces and tabs") << " \t a b \t"
                                         << "a b";
        // ASCII control characters at either end are trimmed along with spaces and tabs, and inner
        // blanks are kept.
        QTest::newRow("control bytes") << QStringLiteral("\x01x\x1f") << "x";
        QTest::newRow("only blanks") << " \t "
                                     << "";
        // A no-break space is not trimmed, unlike the ASCII blanks and control characters above.
        QTest::newRow("no-break space kept")
            << QStringLiteral("\u00a0x") << QStringLiteral("\u00a0x");
    }
    void trimControl()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimControl(text), trimmed);
    }
};

QTEST_GUILESS_MAIN(TstTextRoutines)
#include "tst_textroutines.moc"
