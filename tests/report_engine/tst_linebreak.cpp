/*
 * Checks three things about the text measurer. It must break lines by the typographic rules the
 * data rows spell out, and it must split a word longer than the line where each line is full. Its
 * elided text, and the size the layout picks for shrinking text, must match slow reference
 * searches exactly. cutStepByStep is the eliding reference: it tries every grapheme end from the
 * longest prefix down. shrinkStepByStep is the shrinking reference: it lowers the font size half a
 * point at a time. shrunkSize runs the real layout on a one-object report built as XML, so the
 * shrink test compares the layout's chosen size with the reference. Each test builds its own
 * TextMeasurer and asks it for fonts at fixed point sizes.
 */
#include <report_engine/compiledtemplate.h>
#include <report_engine/layout.h>
#include <report_engine/painter.h>
#include <report_engine/textmeasurer.h>
#include <report_engine/xmlnode.h>

#include <QTest>
#include <QTextBoundaryFinder>

using namespace report;

namespace {

// Added to the inner width and height before comparing, so a line measured a hair over its box
// still counts as fitting.
constexpr double Epsilon = 0.01; // mm, as the layout allows

// Only the point size is set and every other field keeps FontDescription's defaults, so fonts in
// these tests differ by size alone.
FontDescription fontOf(double sizePt)
{
    FontDescription font;
    font.sizePt = sizePt;
    return font;
}

// The text's grapheme ends, as Qt's own boundary finder sees them.
QList<qsizetype> graphemeEnds(const QString &text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}

// What cutting one character at a time gives: the longest prefix that fits with "…".
QString cutStepByStep(const TextMeasurer::Font &font, const QString &text, double widthMm)
{
    // Converts millimetres into text units so the width can be compared with horizontalAdvance.
    const double units = widthMm * TextUnitsPerMm;
    if (font.metrics->horizontalAdvance(text) <= units)
        return text;
    QList<qsizetype> ends = graphemeEnds(text);
    // Adds the empty prefix as a last resort, so the loop always has a candidate that is just "…".
    ends.prepend(0);
    // Walks from the longest prefix down, so the first that fits is the longest. For "abc" with
    // ends {0,1,2,3} it tries "abc…", "ab…" and "a…", then returns "…" at i == 0 even if that
    // overflows.
    for (qsizetype i = ends.size() - 1; i >= 0; --i) {
        const QString cut = text.left(ends[i]) + QStringLiteral("…");
        if (font.metrics->horizontalAdvance(cut) <= units || i == 0)
            return cut;
    }
    return {};
}

// Lays out one shrinking text object alone in a title band and returns the size it took.
double shrunkSize(const QString &text, double width, double height, double sizePt, bool wrap)
{
    // The page has no margins and the band is exactly as tall as the object, so the text box is
    // width by height mm with 0.5 mm padding. The text is HTML-escaped so characters such as & or
    // < stay text inside the XML.
    const QByteArray xml
        = "<report><page width=\"300\" height=\"3000\" left=\"0\" top=\"0\" right=\"0\" "
          "bottom=\"0\"><band type=\"reportTitle\" height=\""
        + QByteArray::number(height) + "\"><text left=\"0\" top=\"0\" width=\""
        + QByteArray::number(width) + "\" height=\"" + QByteArray::number(height)
        + "\" padding=\"0.5\" size=\"" + QByteArray::number(sizePt) + "\" fit=\"shrink\" wrap=\""
        + (wrap ? "1" : "0") + "\">" + text.toHtmlEscaped().toUtf8()
        + "</text></band></page></report>";
    QString error;
    const std::optional<XmlNode> root = readXml(xml, &error);
    // qFatal stops the whole test run, since a template that does not parse means the test itself
    // is broken.
    if (!root)
        qFatal("%s", qPrintable(error));
    // JobData is empty because the template binds no data. runToEnd lays out everything before the
    // document is read.
    ReportBuilder builder(compileTemplate(*root), JobData {});
    builder.runToEnd();
    const Document &doc = builder.document();
    // The text object is the only item on the first page, so its style's font size is the size the
    // layout settled on.
    return doc.style(doc.page(0).items.front().style).font.sizePt;
}

// The size shrinking half a point at a time settles on, measured as the layout measures.
double shrinkStepByStep(TextMeasurer &measurer, const QString &text, double width, double height,
                        double sizePt, bool wrap)
{
    // Padding of 0.5 mm on each side takes 1 mm off each dimension, so a 60 mm wide object leaves
    // 59 mm for text.
    const double innerWidth = width - 1, innerHeight = height - 1; // padding 0.5
    // The floor is 6 pt, or the starting size if that is already smaller, so a note set at 5 pt is
    // returned at 5 pt at once.
    const double smallest = std::min(6.0, sizePt);
    double size = sizePt;
    for (;;) {
        const TextMeasurer::Font &font = measurer.font(fontOf(size));
        const QStringList lines = measurer.lines(font, text, innerWidth, wrap);
        // With wrap on, the measurer has already broken lines to innerWidth, so only the height is
        // checked. With wrap off, each single line must also fit the width.
        bool fits = lines.size() * font.lineHeight() <= innerHeight + Epsilon;
        for (const QString &line : lines)
            fits = fits && (wrap || measurer.advance(font, line) <= innerWidth + Epsilon);
        // Stops at the first size that fits, or at the floor, and returns the floor even if the
        // text still overflows there.
        if (fits || size <= smallest)
            return size;
        // Sizes are the start minus multiples of 0.5, clamped at the floor. For example 17.3 goes
        // 16.8, 16.3 … 6.3, then 6.0.
        size = std::max(smallest, size - 0.5);
    }
}

} // namespace

// QTest runs each slot once per row that its _data slot adds.
class TstLineBreak : public QObject
{
    Q_OBJECT

private slots:
    void typography_data();
    void typography();
    void overLongWordBreaksWhereTheLineIsFull();
    void cutByBisection_data();
    void cutByBisection();
    void shrinkByBisection_data();
    void shrinkByBisection();
};

void TstLineBreak::typography_data()
{
    QTest::addColumn<QString>("text");
    // The line is as wide as this text, and a little: a third of a blank.
    QTest::addColumn<QString>("widthOf");
    QTest::addColumn<QStringList>("expected");

    // Each row's widthOf ends where the expected first line may reach. Here the line is wide
    // enough for "739", yet the expected first line stops at "12," so that "739 11" stays
    // together.
    QTest::newRow("postcode") << "Adresa: Dlouhá 12, 739 11 Frýdlant"
                              << "Adresa: Dlouhá 12, 739"
                              << QStringList {"Adresa: Dlouhá 12,", "739 11 Frýdlant"};
    QTest::newRow("number group") << "Celkem k úhradě 1 250,00 Kč"
                                  << "Celkem k úhradě 1 250,00"
                                  << QStringList {"Celkem k úhradě", "1 250,00 Kč"};
    QTest::newRow("abbreviation and number")
        << "Protokol o revizi spotřebiče č. 317"
        << "Protokol o revizi spotřebiče č."
        << QStringList {"Protokol o revizi spotřebiče", "č. 317"};
    QTest::newRow("abbreviation and roman numeral")
        << "Spotřebič třídy ochrany tř. II"
        << "Spotřebič třídy ochrany tř." << QStringList {"Spotřebič třídy ochrany", "tř. II"};
    QTest::newRow("page") << "Viz přílohu str. 5."
                          << "Viz přílohu str." << QStringList {"Viz přílohu", "str. 5."};
    QTest::newRow("volts") << "Zkušební napětí 230 V"
                           << "Zkušební napětí 230" << QStringList {"Zkušební napětí", "230 V"};
    QTest::newRow("ohms") << "Izolační odpor 0,30 Ω"
                          << "Izolační odpor 0,30" << QStringList {"Izolační odpor", "0,30 Ω"};
    QTest::newRow("metres") << "Délka přívodu 12,5 m"
                            << "Délka přívodu 12,5" << QStringList {"Délka přívodu", "12,5 m"};
    QTest::newRow("percent") << "Odchylka je 10 %"
                             << "Odchylka je 10" << QStringList {"Odchylka je", "10 %"};
    QTest::newRow("three-letter unit")
        << "Příkon spotřebiče 2,2 kVA"
        << "Příkon spotřebiče 2,2" << QStringList {"Příkon spotřebiče", "2,2 kVA"};
    QTest::newRow("kilowatt-hours")
        << "Spotřeba za rok 1,5 kWh"
        << "Spotřeba za rok 1,5" << QStringList {"Spotřeba za rok", "1,5 kWh"};
    QTest::newRow("minutes") << "Doba zkoušky 5 min."
                             << "Doba zkoušky 5" << QStringList {"Doba zkoušky", "5 min."};
    QTest::newRow("square millimetres")
        << "Průřez vodiče 1,5 mm²"
        << "Průřez vodiče 1,5" << QStringList {"Průřez vodiče", "1,5 mm²"};
    QTest::newRow("alternating volts") << "Napájení 230 V~"
                                       << "Napájení 230" << QStringList {"Napájení", "230 V~"};
    QTest::newRow("square millimetres typed without a superscript")
        << "Průřez vodiče 2,5 mm2"
        << "Průřez vodiče 2,5" << QStringList {"Průřez vodiče", "2,5 mm2"};
    QTest::newRow("number before times")
        << "Kabel CYKY 3 × 1,5 mm²"
        << "Kabel CYKY 3" << QStringList {"Kabel CYKY", "3 × 1,5 mm²"};
    QTest::newRow("times before its number")
        << "Kabel CYKY 3 × 1,5 mm²"
        << "Kabel CYKY 3 ×" << QStringList {"Kabel CYKY", "3 × 1,5 mm²"};
    QTest::newRow("protection rating")
        << "Krytí zásuvky IP 44"
        << "Krytí zásuvky IP" << QStringList {"Krytí zásuvky", "IP 44"};
    QTest::newRow("standard and its number")
        << "Revize podle ČSN 33 1600"
        << "Revize podle ČSN" << QStringList {"Revize podle", "ČSN 33 1600"};
    QTest::newRow("standard's labels together")
        << "Měřeno podle ČSN EN 61557"
        << "Měřeno podle ČSN" << QStringList {"Měřeno podle", "ČSN EN 61557"};
    QTest::newRow("section sign") << "Podle vyhlášky § 5"
                                  << "Podle vyhlášky §" << QStringList {"Podle vyhlášky", "§ 5"};
    QTest::newRow("unit before a slash")
        << "Jmenovité hodnoty 16 A/250 V"
        << "Jmenovité hodnoty 16" << QStringList {"Jmenovité hodnoty", "16 A/250 V"};
    QTest::newRow("unit before a slash, then its number")
        << "Jmenovité hodnoty 16 A/250 V"
        << "Jmenovité hodnoty 16 A/250" << QStringList {"Jmenovité hodnoty", "16 A/250 V"};
    QTest::newRow("longer abbreviation")
        << "Podle zákona odst. 3"
        << "Podle zákona odst." << QStringList {"Podle zákona", "odst. 3"};
    QTest::newRow("preposition at the end of a line")
        << "Kontrola proběhla v dílně"
        << "Kontrola proběhla v" << QStringList {"Kontrola proběhla", "v dílně"};
    QTest::newRow("conjunction") << "Zásuvka a vidlice"
                                 << "Zásuvka a" << QStringList {"Zásuvka", "a vidlice"};
    QTest::newRow("preposition u") << "Zásuvka je u dveří"
                                   << "Zásuvka je u" << QStringList {"Zásuvka je", "u dveří"};
    QTest::newRow("capital preposition") << "Revize. K dispozici"
                                         << "K dispozici" << QStringList {"Revize.", "K dispozici"};
    QTest::newRow("chained one-letter words")
        << "Měřeno i s přívodem"
        << "i s přívodem" << QStringList {"Měřeno", "i s přívodem"};
    // "V" right after a number is kept with it as a unit, so it is the "a" after it that moves to
    // the next line.
    QTest::newRow("a unit is no preposition")
        << "Napětí 230 V a proud 16 A"
        << "Napětí 230 V a" << QStringList {"Napětí 230 V", "a proud 16 A"};
    // A one-letter word after a number still joins the next word, and the number stays with it, so
    // "2 s víčkem" moves together.
    QTest::newRow("a small unit letter is still a preposition")
        << "Zásuvky 2 s víčkem"
        << "Zásuvky 2 s" << QStringList {"Zásuvky", "2 s víčkem"};
    QTest::newRow("two-letter words break") << "Revize do konce"
                                            << "Revize do" << QStringList {"Revize do", "konce"};
    QTest::newRow("e-mail moves whole")
        << "Kontakt: jan.novak@elektro-revize.cz"
        << "jan.novak@elektro-revize.cz" << QStringList {"Kontakt:", "jan.novak@elektro-revize.cz"};
    QTest::newRow("inventory number moves whole")
        << "Štítek REV/KA/B-017"
        << "REV/KA/B-017" << QStringList {"Štítek", "REV/KA/B-017"};
    // The held number is wider than the line, so it is allowed to break at its own blanks rather
    // than overflow.
    QTest::newRow("held group wider than a line breaks at its blanks")
        << "Celkem 1 250 000 000 000 Kč"
        << "1 250 000 000" << QStringList {"Celkem", "1 250 000 000", "000 Kč"};
    QTest::newRow("text that fits") << "Revize v pořádku"
                                    << "Revize v pořádku" << QStringList {"Revize v pořádku"};
    QTest::newRow("ordinary words")
        << "Spotřebič je bezpečný pro další používání"
        << "Spotřebič je bezpečný" << QStringList {"Spotřebič je bezpečný", "pro další používání"};
}

// The layout and the designer break lines through the measurer, and so does this test.
void TstLineBreak::typography()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(QStringList, expected);
    TextMeasurer measurer;
    const TextMeasurer::Font &font = measurer.font(fontOf(10));
    // A third of a blank is less than the blank itself, so widthOf fits but nothing after it does.
    const double width = measurer.advance(font, widthOf) + measurer.advance(font, " ") / 3;
    // Joining with | makes a failure show both breakings as one readable string.
    QCOMPARE(measurer.lines(font, text, width, true).join(u'|'), expected.join(u'|'));
}

// A word wider than the line starts a line of its own and fills each line it needs to the
// last character that fits.
void TstLineBreak::overLongWordBreaksWhereTheLineIsFull()
{
    TextMeasurer measurer;
    const TextMeasurer::Font &font = measurer.font(fontOf(10));
    const QString word = QStringLiteral("https://example.cz/revize/protokoly/2026/03/317");
    // The width holds only the URL's first 25 characters, so the word needs at least two lines,
    // and "Odkaz:" takes a line of its own; hence at least three.
    const double width = measurer.advance(font, "https://example.cz/revize");
    const QStringList lines = measurer.lines(font, "Odkaz: " + word, width, true);
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join('|')));
    QCOMPARE(lines.first(), "Odkaz:");
    // Joining the tail lines back gives the word, so no character is lost and no hyphen is added.
    QCOMPARE(lines.mid(1).join(QString()), word);
    // The last line is skipped because it need not be full. oneMore appends the next line's first
    // character to show that each line took every character that fits.
    for (qsizetype i = 1; i < lines.size() - 1; ++i) {
        QVERIFY(measurer.advance(font, lines[i]) <= width);
        const QString oneMore = lines[i] + lines[i + 1].front();
        QVERIFY2(measurer.advance(font, oneMore) > width, qPrintable(oneMore));
    }
}

void TstLineBreak::cutByBisection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");

    const QString sentence = QStringLiteral("Prodlužovací přívod 3 × 1,5 mm², 25 m, IP44");
    // The widths run from less than one character to most of the sentence; 0.1 mm leaves only "…".
    for (double width : {0.5, 3.0, 10.0, 17.3, 30.0, 55.0, 80.0})
        QTest::addRow("sentence in %.1f mm", width) << sentence << width;
    QTest::newRow("fits whole") << sentence << 200.0;
    QTest::newRow("nothing fits") << sentence << 0.1;
    // Mathematical bold letters and the emoji lie outside the BMP, each two UTF-16 units, so a cut
    // between code units would split a pair.
    const QString surrogates = QStringLiteral("Štítek 𝐀𝐁𝐂𝐃𝐄𝐅𝐆𝐇𝐈𝐉 🔌🔌🔌🔌🔌");
    for (double width : {12.0, 14.5, 17.0, 21.5, 26.0, 30.5})
        QTest::addRow("surrogate pairs in %.1f mm", width) << surrogates << width;
    // Each accented letter is a base letter followed by a combining mark, so one grapheme spans
    // two code points.
    const QString marks = QStringLiteral("Kabe\u0301l\u030C s\u0327 c\u030Ca\u0301rka\u0301mi");
    for (double width : {5.0, 8.0, 11.0, 14.0, 17.0})
        QTest::addRow("combining marks in %.1f mm", width) << marks << width;
    // 19 characters repeated 55 times gives 1045 characters.
    const QString longName = QStringLiteral("Vrtačka příklepová ").repeated(55);
    for (double width : {20.0, 150.0})
        QTest::addRow("1 000 characters in %.0f mm", width) << longName << width;
}

// Cutting by bisection gives what cutting one character at a time gave, and never cuts inside
// a grapheme.
void TstLineBreak::cutByBisection()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    TextMeasurer measurer;
    const TextMeasurer::Font &font = measurer.font(fontOf(10));
    const QString cut = measurer.elided(font, text, width);
    // The reference cuts only at grapheme ends, so exact equality also shows that elided never
    // cuts inside one.
    QCOMPARE(cut, cutStepByStep(font, text, width));
}

void TstLineBreak::shrinkByBisection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("sizePt");
    QTest::addColumn<bool>("wrap");

    const QString note = QStringLiteral(
        "Spotřebič byl podroben revizi v dílně a shledán bezpečným pro další používání; "
        "zkušební napětí 230 V, izolační odpor 0,30 MΩ, unikající proud 0,12 mA.");
    // Starting at 400 pt forces a long descent before the note fits.
    QTest::newRow("400 pt note") << note << 60.0 << 12.0 << 400.0 << true;
    QTest::newRow("400 pt, no wrap") << note << 150.0 << 12.0 << 400.0 << false;
    QTest::newRow("fits at its own size")
        << QStringLiteral("Vyhovuje") << 40.0 << 8.0 << 10.0 << true;
    QTest::newRow("one step down")
        << QStringLiteral("Prodlužovací přívod") << 34.5 << 6.0 << 10.0 << false;
    QTest::newRow("odd size") << note << 80.0 << 20.0 << 17.3 << true;
    QTest::newRow("down to the smallest, grows") << note << 20.0 << 4.0 << 12.0 << true;
    // The own size of 5 pt is under the 6 pt floor, so the expected result stays at 5 pt.
    QTest::newRow("own size below the smallest") << note << 20.0 << 4.0 << 5.0 << true;
    QTest::newRow("name in a cell")
        << QStringLiteral("Ing. Maximilián Dvořáček-Procházka") << 22.0 << 8.0 << 9.0 << true;
    for (double height : {9.0, 15.0, 27.0, 60.0})
        QTest::addRow("note 40 mm wide, %.0f mm high", height)
            << note << 40.0 << height << 30.0 << true;
}

// The largest size on the half-point grid that fits, as stepping down half a point at a time
// found it.
void TstLineBreak::shrinkByBisection()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, sizePt);
    QFETCH(bool, wrap);
    TextMeasurer measurer;
    // The reference measures with its own measurer, while shrunkSize goes through the full layout.
    const double expected = shrinkStepByStep(measurer, text, width, height, sizePt, wrap);
    const double size = shrunkSize(text, width, height, sizePt, wrap);
    // The 1e-9 tolerance only absorbs floating-point noise, so the two sizes must be the same
    // point on the grid.
    QVERIFY2(qAbs(size - expected) < 1e-9,
             qPrintable(QStringLiteral("%1 pt, expected %2 pt").arg(size).arg(expected)));
}

QTEST_MAIN(TstLineBreak)
#include "tst_linebreak.moc"
