/*
 * Measures and places report text. Fonts are measured on a 1×1 image at 72 dpi, so the results do
 * not depend on any screen or printer. font() keeps one Font entry per description, with a
 * shortcut for the entry used last, and each Font caches the advances of whole texts. lines()
 * normalises line breaks and wraps paragraphs wider than the box, elided() cuts a text to a width,
 * and placeLines turns the lines into positioned TextLines inside an item's box.
 */
#include "textmeasurer.h"

#include "painter.h"

#include <QImage>

namespace report {

namespace {

// Text is measured in the painter's units (hundredths of a millimetre) with hinting off, so
// every device breaks lines where the layout did.
constexpr double UnitsPerMm = TextUnitsPerMm;
// The same resolution goes to the measuring image and to textUnitFont, so the font is sized for
// the device it is measured on.
constexpr int MeasuringDpi = 72;
const QString Ellipsis = QStringLiteral("…");

const QImage &measuringDevice()
{
    // A function-local static is built once, on first use, and lives as long as the program, which
    // it must, since every Font's metrics are made on this device.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 72 / 0.0254 is about 2834.6 dots per metre, rounded to 2835.
        image.setDotsPerMeterX(qRound(MeasuringDpi / 0.0254));
        image.setDotsPerMeterY(qRound(MeasuringDpi / 0.0254));
        return image;
    }();
    return device;
}

} // namespace

double TextMeasurer::Font::advanceUnits(const QString &text) const
{
    const auto it = advances.constFind(text);
    if (it != advances.cend())
        return *it;
    // Bounded: unique values (names, serial numbers) must not grow it without end.
    if (advances.size() >= 8192)
        advances.clear();
    const double units = metrics->horizontalAdvance(text);
    advances.insert(text, units);
    return units;
}

double TextMeasurer::Font::lineHeight() const
{
    // Metrics come in text units; dividing by the units per millimetre gives millimetres, so at
    // the 100 units per mm noted above a line spacing of 450 units is 4.5 mm.
    return metrics->lineSpacing() / UnitsPerMm;
}

double TextMeasurer::Font::ascent() const
{
    return metrics->ascent() / UnitsPerMm;
}

double TextMeasurer::Font::widestCharacter() const
{
    return metrics->maxWidth() / UnitsPerMm;
}

TextMeasurer::TextMeasurer() = default;
TextMeasurer::~TextMeasurer() = default;

const TextMeasurer::Font &TextMeasurer::font(const FontDescription &fontDescription)
{
    // A template has a few fonts; comparing them is cheaper than building a key per text.
    if (m_last && m_last->fontDescription == fontDescription)
        return *m_last;
    // Entries live on the heap behind unique_ptr, so a reference returned earlier stays valid when
    // a later call grows the vector.
    for (const std::unique_ptr<Font> &f : m_fonts) {
        if (f->fontDescription == fontDescription) {
            m_last = f.get();
            return *f;
        }
    }
    auto entry = std::make_unique<Font>();
    entry->fontDescription = fontDescription;
    // The font the painter draws with, measured on a device of the same resolution.
    entry->font = textUnitFont(fontDescription, MeasuringDpi);
    entry->metrics = std::make_unique<QFontMetricsF>(entry->font, &measuringDevice());
    m_fonts.push_back(std::move(entry));
    m_last = m_fonts.back().get();
    return *m_last;
}

QStringList TextMeasurer::lines(const Font &f, const QString &text, double width, bool wrap) const
{
    QString normalized = text;
    // "\r\n" is replaced first: replacing lone '\r' first would turn "a\r\nb" into "a\n\nb", with
    // an extra empty line.
    if (normalized.contains(QLatin1Char('\r'))) {
        normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    const double units = width * UnitsPerMm;
    // A single line that fits, or any single line when not wrapping, comes back unchanged after at
    // most one measurement.
    if (!normalized.contains(QLatin1Char('\n')) && (!wrap || f.advanceUnits(normalized) <= units))
        return {normalized};
    // Without wrapping, lines break only at the text's own breaks and their widths are never
    // checked.
    if (!wrap)
        return normalized.split(QLatin1Char('\n'));
    QStringList result;
    for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
        // Empty paragraphs stay as empty lines, so a blank line still takes its height when
        // placed.
        if (paragraph.isEmpty() || f.advanceUnits(paragraph) <= units) {
            result.append(paragraph);
            continue;
        }
        // wrapParagraph measures its pieces through the font's cache.
        result.append(wrapParagraph(
            paragraph, [&f](const QString &piece) { return f.advanceUnits(piece); }, units));
    }
    return result;
}

double TextMeasurer::advance(const Font &f, const QString &text) const
{
    return f.advanceUnits(text) / UnitsPerMm;
}

QString TextMeasurer::elided(const Font &f, const QString &text, double width) const
{
    const double units = width * UnitsPerMm;
    if (f.advanceUnits(text) <= units)
        return text;
    // Prefixes are measured past the cache: they are seen once.
    const qsizetype length = fittingPrefix(text, [&](qsizetype n) {
        return f.metrics->horizontalAdvance(text.left(n) + Ellipsis) <= units;
    });
    return text.left(length) + Ellipsis;
}

void placeLines(Item &item, const QStringList &lines, const TextMeasurer &measurer,
                const TextMeasurer::Font &font, double padding, Qt::Alignment align,
                bool topWhenTaller)
{
    // Clamped so that padding wider than the box cannot give a negative width for alignment.
    const double width = qMax(0.0, item.rect.width() - 2 * padding);
    const double lineHeight = font.lineHeight();
    const double ascent = font.ascent();
    // Negative when the lines overflow: a 10 mm box with 1 mm padding and three 4 mm lines gives
    // 10 − 2 − 12 = −4, so centring starts 2 mm above the padded top, and topWhenTaller clamps
    // that to 0.
    double free = item.rect.height() - 2 * padding - lines.size() * lineHeight;
    if (topWhenTaller)
        free = qMax(0.0, free);
    double y = item.rect.top() + padding;
    if (align & Qt::AlignVCenter)
        y += free / 2;
    else if (align & Qt::AlignBottom)
        y += free;
    item.lines.reserve(lines.size());
    for (const QString &line : lines) {
        TextLine placed;
        placed.text = line;
        // `y` is the top of the line; the text is drawn on its baseline, one ascent lower.
        placed.y = y + ascent;
        placed.x = item.rect.left() + padding;
        if (align & (Qt::AlignHCenter | Qt::AlignRight)) {
            const double advance = measurer.advance(font, line);
            // With a width of 50 mm and an advance of 20 mm, right alignment shifts the line by 30
            // mm and centring by 15 mm; a line wider than the box gets a negative shift.
            placed.x += align & Qt::AlignRight ? width - advance : (width - advance) / 2;
        }
        if (!line.isEmpty())
            item.lines.push_back(std::move(placed));
        y += lineHeight;
    }
}

} // namespace report
