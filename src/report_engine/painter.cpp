#include "painter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextLayout>
#include <algorithm>
#include <optional>
#include <vector>

namespace report {

namespace {

int deviceDpi(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    return device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
}

// Everything on a page is drawn in text units (see paintPage): rectangles and widths given in
// mm are scaled by this.
constexpr double U = TextUnitsPerMm;

QRectF inUnits(const QRectF &r)
{
    return QRectF(r.x() * U, r.y() * U, r.width() * U, r.height() * U);
}

// A frame's pen; text of the same colour is drawn with it too (text uses only the pen's colour),
// so that a PDF does not switch pens twice per framed text.
QPen framePen(const QColor &color, double widthMm)
{
    // A single segment has no joins; a whole frame is drawn as one mitred rectangle.
    return QPen(color, widthMm * U, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

void drawFrame(QPainter &painter, const QRectF &r, const FrameStyle &frame)
{
    if (!frame.any() || frame.widthMm <= 0)
        return;
    // Square caps close the corners where two sides meet.
    painter.setPen(framePen(frame.color, frame.widthMm));
    if (frame.left && frame.top && frame.right && frame.bottom) {
        // Mitred corners cover what the square caps of four separate sides do, in one rectangle.
        painter.drawRect(r);
        return;
    }
    QLineF sides[4];
    int count = 0;
    if (frame.left)
        sides[count++] = QLineF(r.topLeft(), r.bottomLeft());
    if (frame.top)
        sides[count++] = QLineF(r.topLeft(), r.topRight());
    if (frame.right)
        sides[count++] = QLineF(r.topRight(), r.bottomRight());
    if (frame.bottom)
        sides[count++] = QLineF(r.bottomLeft(), r.bottomRight());
    painter.drawLines(sides, count);
}

void drawOverflowMarker(QPainter &painter, const QRectF &r)
{
    const double side = std::min(2.0 * U, std::min(r.width(), r.height()) / 2);
    if (side <= 0)
        return;
    QPainterPath triangle;
    triangle.moveTo(r.right() - side, r.top());
    triangle.lineTo(r.right(), r.top());
    triangle.lineTo(r.right(), r.top() + side);
    triangle.closeSubpath();
    painter.fillPath(triangle, Qt::red);
}

void drawCheckBox(QPainter &painter, const QRectF &r, const Style &style, bool checked)
{
    const double side = std::min(r.width(), r.height());
    if (side <= 0)
        return;
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(style.color, std::max(0.1 * U, side * 0.06), Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    painter.drawRect(box);
    if (!checked)
        return;
    painter.setPen(QPen(style.color, side * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF mark[] = {box.topLeft() + QPointF(side * 0.2, side * 0.55),
                            box.topLeft() + QPointF(side * 0.42, side * 0.75),
                            box.topLeft() + QPointF(side * 0.8, side * 0.25)};
    painter.drawPolyline(mark, 3);
}

void drawBarcode(QPainter &painter, const QRectF &r, const BarcodeShape &shape)
{
    if (shape.size.width() <= 0 || shape.size.height() <= 0)
        return;
    const double sx = r.width() / shape.size.width();
    const double sy = r.height() / shape.size.height();
    // Without antialiasing, bars that touch share a device pixel edge instead of leaving a
    // half-covered seam between them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &bar : shape.bars)
        painter.fillRect(
            QRectF(r.x() + bar.x() * sx, r.y() + bar.y() * sy, bar.width() * sx, bar.height() * sy),
            Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
}

// The fonts of a page's styles, made once per style and page rather than once per item.
class FontCache
{
public:
    explicit FontCache(int dpi) : m_dpi(dpi) { }
    const QFont &font(int style) const { return *m_fonts[std::size_t(style)]; }
    const QFont &font(const Document &doc, int style)
    {
        if (std::size_t(style) >= m_fonts.size())
            m_fonts.resize(std::size_t(style) + 1);
        std::optional<QFont> &f = m_fonts[std::size_t(style)];
        if (!f)
            f = textUnitFont(doc.style(style).font, m_dpi);
        return *f;
    }

private:
    int m_dpi;
    std::vector<std::optional<QFont>> m_fonts;
};

// A line's glyphs as shaped once: a column repeats its values (dates, results, units) on page
// after page, and the PDF writer would otherwise shape each of them again.
struct ShapedLine
{
    QList<QGlyphRun> runs;
    double ascent = 0;
};

class ShapedLines
{
public:
    const ShapedLine &shaped(const QFont &font, QPaintDevice *device, const QString &text)
    {
        const Key key {font.key(), device->logicalDpiY(), text};
        auto it = m_lines.find(key);
        if (it != m_lines.end())
            return *it;
        // Bounded: unique values (names, serial numbers) must not grow it without end.
        if (m_lines.size() >= 20000)
            m_lines.clear();
        ShapedLine shaped;
        QTextLayout layout(text, font, device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (line.isValid()) {
            shaped.runs = line.glyphRuns();
            shaped.ascent = line.ascent();
        }
        return *m_lines.insert(key, std::move(shaped));
    }

private:
    struct Key
    {
        QString font;
        int dpi;
        QString text;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.font, key.dpi, key.text);
        }
    };
    QHash<Key, ShapedLine> m_lines;
};

void drawLine(QPainter &painter, FontCache &fonts, int style, QPointF baseline, const QString &text)
{
    const QFont &font = fonts.font(style);
    // Underline and strike-out are drawn with the text by the painter itself.
    if (font.underline() || font.strikeOut() || !painter.device()) {
        painter.drawText(baseline, text);
        return;
    }
    // Kept for the whole program, and never destroyed: its fonts must not outlive the
    // application's font database at exit.
    static auto *lines = new ShapedLines;
    const ShapedLine &shaped = lines->shaped(font, painter.device(), text);
    const QPointF origin(baseline.x(), baseline.y() - shaped.ascent);
    for (const QGlyphRun &run : shaped.runs)
        painter.drawGlyphRun(origin, run);
}

void drawTextLines(QPainter &painter, const Document &doc, const Item &item, int itemIndex,
                   const PaintOptions &options, FontCache &fonts)
{
    if (item.lines.empty())
        return;
    const Style &style = doc.style(item.style);
    if (itemIndex == options.highlightItem && options.highlightLine >= 0
        && options.highlightLine < int(item.lines.size())) {
        painter.fillRect(
            inUnits(textLineRect(doc, item, item.lines[std::size_t(options.highlightLine)])),
            QColor(255, 220, 0));
    }
    painter.setFont(fonts.font(doc, item.style));
    const FrameStyle &frame = style.frame;
    if (frame.any() && frame.widthMm > 0 && frame.color == style.color)
        painter.setPen(framePen(frame.color, frame.widthMm));
    else
        painter.setPen(style.color);
    for (const TextLine &line : item.lines)
        drawLine(painter, fonts, item.style, QPointF(line.x * U, line.y * U),
                 lineText(doc, item, line));
}

} // namespace

QFont textUnitFont(const FontDescription &fontDescription, int dpi)
{
    QFont font(fontDescription.family);
    // A point is 25.4/72 mm; Qt multiplies point sizes by dpi/72 to get device pixels.
    font.setPointSizeF(std::max(0.01, fontDescription.sizePt * 25.4 * TextUnitsPerMm / dpi));
    font.setBold(fontDescription.bold);
    font.setItalic(fontDescription.italic);
    font.setUnderline(fontDescription.underline);
    font.setStrikeOut(fontDescription.strikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether a text may be cut at `at` (0 < at < size) without splitting what is drawn as one
// character: a surrogate pair, a letter and its combining marks, a sequence joined by a ZWJ.
// Local, so that a cut is found without scanning the rest of a long text.
bool isGraphemeBoundary(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    const QChar before = text[at - 1];
    if (c.isLowSurrogate() && before.isHighSurrogate())
        return false;
    char32_t code = c.unicode();
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        code = QChar::surrogateToUcs4(c, text[at + 1]);
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        break;
    }
    return code != 0x200D && before.unicode() != 0x200D;
}

QStringView withoutOpening(QStringView word)
{
    while (!word.isEmpty() && QStringView(u"([„‚“\"'«").contains(word.front()))
        word = word.sliced(1);
    return word;
}

QStringView withoutClosing(QStringView word)
{
    while (!word.isEmpty() && QStringView(u",.;:!?)]“”\"'»").contains(word.back()))
        word.chop(1);
    return word;
}

// Whether a word after a number is its unit, also when a slash goes on to the next value:
// "16 A/250 V", "50 km/h".
bool isUnit(QStringView word)
{
    struct Units
    {
        QSet<QString> names;
        qsizetype longest = 0; // no word longer is looked up
    };
    static const Units units = [] {
        const QStringList list = QStringLiteral("V kV mV A mA kA µA μA W kW MW Wh kWh VA kVA Ω mΩ "
                                                "kΩ MΩ GΩ Hz kHz m mm cm km m² mm² "
                                                "cm² m³ m2 mm2 cm2 m3 s ms µs μs min h g kg t l "
                                                "ml °C ° % ‰ K Kč "
                                                "€ ks bar Pa kPa MPa lx dB N J kJ F "
                                                "µF μF nF pF H mH B kB MB GB")
                                     .split(QLatin1Char(' '));
        Units made {QSet<QString>(list.cbegin(), list.cend())};
        for (const QString &name : list)
            made.longest = std::max(made.longest, name.size());
        return made;
    }();
    word = withoutClosing(word);
    if (const qsizetype slash = word.indexOf(u'/'); slash > 0)
        word.truncate(slash);
    if (word.size() > 1 && word.back() == u'~')
        word.chop(1); // alternating: "230 V~"
    return word.size() <= units.longest && units.names.contains(word.toString());
}

// A label that goes before its number: "IP 44", "ČSN 33 1600", "§ 5"; also before another
// such label, as in "ČSN EN 61557".
bool isNumberLabel(QStringView word)
{
    static const QStringList labels
        = QStringLiteral("§ §§ IP IK ČSN STN EN IEC ISO DIN").split(QLatin1Char(' '));
    word = withoutOpening(word);
    return std::any_of(labels.cbegin(), labels.cend(),
                       [word](const QString &label) { return word == label; });
}

bool isTimes(QStringView word)
{
    return word == u"×";
}

bool isRomanNumeral(QStringView word)
{
    if (word.isEmpty() || word.size() > 6)
        return false;
    return std::all_of(word.begin(), word.end(),
                       [](QChar c) { return QStringView(u"IVXLCDM").contains(c); });
}

// "č.", "tř.", "str.", "odst.": a few letters and a full stop.
bool isAbbreviation(QStringView word)
{
    word = withoutOpening(word);
    if (word.size() < 2 || word.size() > 5 || word.back() != u'.')
        return false;
    word.chop(1);
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

enum class Glue { None, Held, Unit };

// Whether the blanks between two words may not break the line. A capital letter that is the
// unit of the number before it ("230 V a 50 Hz") is no preposition; a small one may well be
// ("2 s víčkem"), and holding "10 s a" together does no harm.
Glue glue(QStringView left, QStringView right, bool leftIsUnit)
{
    const bool afterNumber = left.back().isDigit();
    if (afterNumber && right.front().isDigit())
        return Glue::Held; // "739 11", "1 250,00"
    if (afterNumber && isUnit(right))
        return Glue::Unit; // "230 V", "0,30 Ω", "10 %", "16 A/250 V"
    if ((afterNumber && isTimes(right)) || (isTimes(left) && right.front().isDigit()))
        return Glue::Held; // "3 × 1,5 mm²"
    if (isNumberLabel(left) && (right.front().isDigit() || isNumberLabel(right)))
        return Glue::Held; // "IP 44", "ČSN 33 1600", "§ 5"
    if (isAbbreviation(left) && (right.front().isDigit() || isRomanNumeral(withoutClosing(right))))
        return Glue::Held; // "č. 317", "tř. II"
    const QStringView bare = withoutOpening(left);
    if (bare.size() == 1 && QStringView(u"ksvzouaiKSVZOUAI").contains(bare.front())
        && !(leftIsUnit && bare.front().isUpper()))
        return Glue::Held; // "v Brně", "a (i) tak"
    return Glue::None;
}

// A stretch of the paragraph that is not broken unless it is wider than a line of its own.
struct Piece
{
    qsizetype start;
    qsizetype end;
    double width = -1; // measured when first needed
};

// The paragraph's words, joined into pieces where the typography holds them together; leading
// blanks stay with the first piece. One pass, each pair of words looked at once.
std::vector<Piece> heldPieces(QStringView paragraph)
{
    std::vector<Piece> pieces;
    const qsizetype n = paragraph.size();
    qsizetype at = 0;
    while (at < n && isBlank(paragraph[at]))
        ++at;
    qsizetype pieceStart = 0;
    QStringView previous;
    qsizetype previousEnd = 0;
    bool previousIsUnit = false;
    while (at < n) {
        qsizetype wordEnd = at;
        while (wordEnd < n && !isBlank(paragraph[wordEnd]))
            ++wordEnd;
        const QStringView word = paragraph.sliced(at, wordEnd - at);
        if (!previous.isEmpty()) {
            const Glue g = glue(previous, word, previousIsUnit);
            if (g == Glue::None) {
                pieces.push_back({pieceStart, previousEnd});
                pieceStart = at;
            }
            previousIsUnit = g == Glue::Unit;
        }
        previous = word;
        previousEnd = wordEnd;
        at = wordEnd;
        while (at < n && isBlank(paragraph[at]))
            ++at;
    }
    if (!previous.isEmpty())
        pieces.push_back({pieceStart, previousEnd});
    return pieces;
}

} // namespace

qsizetype fittingPrefix(QStringView text, const std::function<bool(qsizetype length)> &fits,
                        bool atLeastOneGrapheme)
{
    // Ends of the graphemes found so far, found lazily: a cut near the start of a long text
    // looks at no more than twice what it keeps.
    std::vector<qsizetype> ends;
    auto graphemeEnd = [&](std::size_t count) -> qsizetype {
        while (ends.size() < count) {
            qsizetype at = ends.empty() ? 0 : ends.back();
            if (at >= text.size())
                return -1;
            do
                ++at;
            while (at < text.size() && !isGraphemeBoundary(text, at));
            ends.push_back(at);
        }
        return ends[count - 1];
    };
    // Graphemes known to fit, and a count known not to (0: not known yet).
    std::size_t good = 0, bad = 0;
    for (std::size_t probe = 1; bad == 0;) {
        qsizetype end = graphemeEnd(probe);
        if (end < 0) {
            probe = ends.size();
            if (probe <= good) {
                bad = good + 1;
                break;
            }
            end = ends.back();
        }
        if (!fits(end)) {
            bad = probe;
        } else if (end == text.size()) {
            good = probe;
            bad = good + 1;
        } else {
            good = probe;
            probe = 2 * good;
        }
    }
    while (bad - good > 1) {
        const std::size_t middle = good + (bad - good) / 2;
        if (fits(ends[middle - 1]))
            good = middle;
        else
            bad = middle;
    }
    if (good == 0)
        return atLeastOneGrapheme && !text.isEmpty() ? graphemeEnd(1) : 0;
    return ends[good - 1];
}

// Greedy, piece by piece: a piece's width is measured once and a line's width is estimated as
// the sum of its pieces and blanks; where kerning across the blanks makes that wrong, the
// line is measured whole, once when it ends, so every line is measured about once.
QStringList wrapParagraph(const QString &paragraph,
                          const std::function<double(const QString &text)> &advance, double width)
{
    width = qMax(1.0, width);
    auto measure
        = [&](qsizetype from, qsizetype to) { return advance(paragraph.mid(from, to - from)); };
    const double blankWidth = advance(QStringLiteral(" "));
    const QStringView text(paragraph);
    const std::vector<Piece> pieces = heldPieces(text);
    if (pieces.empty())
        return {QString()};

    QStringList lines;
    std::vector<Piece> pending(pieces.rbegin(), pieces.rend()); // the next one at the back
    std::vector<Piece> onLine;
    double lineWidth = 0;
    bool lineMeasured = false; // lineWidth is the whole line's own, not an estimate
    auto endLine = [&] {
        const qsizetype start = onLine.front().start;
        if (!lineMeasured) {
            while (onLine.size() > 1 && measure(start, onLine.back().end) > width) {
                pending.push_back(onLine.back());
                onLine.pop_back();
            }
        }
        lines.append(paragraph.mid(start, onLine.back().end - start));
        onLine.clear();
    };
    while (!pending.empty()) {
        Piece piece = pending.back();
        pending.pop_back();
        if (piece.width < 0)
            piece.width = measure(piece.start, piece.end);
        if (!onLine.empty()) {
            const qsizetype start = onLine.front().start;
            double joined
                = lineWidth + (piece.start - onLine.back().end) * blankWidth + piece.width;
            bool measured = false;
            if (joined > width) {
                joined = measure(start, piece.end);
                measured = true;
            }
            if (joined <= width) {
                onLine.push_back(piece);
                lineWidth = joined;
                lineMeasured = measured;
                continue;
            }
            pending.push_back(piece);
            endLine();
            continue;
        }
        if (piece.width <= width) {
            onLine.push_back(piece);
            lineWidth = piece.width;
            lineMeasured = true;
            continue;
        }
        // Wider than a line of its own: a held group breaks at its blanks, a word anywhere.
        const QStringView content = text.sliced(piece.start, piece.end - piece.start);
        const auto firstNonBlank = std::find_if_not(content.begin(), content.end(), isBlank);
        if (std::find_if(firstNonBlank, content.end(), isBlank) != content.end()) {
            std::vector<Piece> words;
            for (qsizetype at = piece.start; at < piece.end;) {
                while (at < piece.end && isBlank(paragraph[at]))
                    ++at;
                qsizetype end = at;
                while (end < piece.end && !isBlank(paragraph[end]))
                    ++end;
                if (end > at)
                    words.push_back({at, end});
                at = end;
            }
            pending.insert(pending.end(), words.rbegin(), words.rend());
            continue;
        }
        qsizetype at = piece.start;
        for (;;) {
            const qsizetype length = fittingPrefix(
                text.sliced(at, piece.end - at),
                [&](qsizetype n) { return measure(at, at + n) <= width; }, true);
            if (at + length >= piece.end)
                break;
            lines.append(paragraph.mid(at, length));
            at += length;
        }
        onLine.push_back({at, piece.end, measure(at, piece.end)});
        lineWidth = onLine.back().width;
        lineMeasured = true;
    }
    if (!onLine.empty())
        endLine();
    return lines;
}

QString totalPagesText(const Document &doc)
{
    return doc.finished() ? QString::number(doc.pageCount()) : QStringLiteral("?");
}

QString lineText(const Document &doc, const Item &item, const TextLine &line)
{
    if (!item.hasTotalPages)
        return line.text;
    QString text = QString(line.text).replace(TotalPagesPlaceholder, totalPagesText(doc));
    // Section placeholders: "\1TP" + section number + "\1".
    const QString mark = QStringLiteral("\u0001TP");
    for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at)) {
        const qsizetype end = text.indexOf(QChar(1), at + mark.size());
        if (end < 0)
            break;
        bool ok = false;
        const int section = text.mid(at + mark.size(), end - at - mark.size()).toInt(&ok);
        const QString count = ok && doc.finished() ? QString::number(doc.sectionPageCount(section))
                                                   : QStringLiteral("?");
        text.replace(at, end + 1 - at, count);
        at += count.size();
    }
    return text;
}

QRectF textLineRect(const Document &doc, const Item &item, const TextLine &line)
{
    static const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetricsF metrics(textUnitFont(doc.style(item.style).font, device.logicalDpiY()),
                                &device);
    const double ascent = metrics.ascent() / TextUnitsPerMm;
    const double descent = metrics.descent() / TextUnitsPerMm;
    return QRectF(line.x, line.y - ascent,
                  metrics.horizontalAdvance(lineText(doc, item, line)) / TextUnitsPerMm,
                  ascent + descent);
}

void scaleToMillimetres(QPainter &painter, double dpiX, double dpiY)
{
    painter.resetTransform();
    painter.scale(dpiX / 25.4, dpiY / 25.4);
}

void paintPage(QPainter &painter, const Document &doc, int pageIndex, const PaintOptions &options)
{
    if (pageIndex < 0 || pageIndex >= doc.pageCount())
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    // One transform for the whole page: every change of it costs a PDF a graphics-state
    // restore and a full pen and brush again.
    painter.scale(1 / U, 1 / U);
    painter.setBrush(Qt::NoBrush);
    FontCache fonts(deviceDpi(painter));
    const Page &page = doc.page(pageIndex);
    for (int i = 0; i < int(page.items.size()); ++i) {
        const Item &item = page.items[std::size_t(i)];
        const Style &style = doc.style(item.style);
        const QRectF r = inUnits(item.rect);
        if (item.kind == Item::Kind::Line) {
            if (style.frame.widthMm > 0) {
                painter.setPen(framePen(style.color, style.frame.widthMm));
                painter.drawLine(r.topLeft(), r.bottomRight());
            }
            continue;
        }
        if (style.fill.isValid() && style.fill.alpha() > 0)
            painter.fillRect(r, style.fill);
        switch (item.kind) {
        case Item::Kind::Text:
            // The layout cut what did not fit; a line still too wide stays inside its object.
            if (item.overflow) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
            }
            drawTextLines(painter, doc, item, i, options, fonts);
            if (item.overflow)
                painter.restore();
            break;
        case Item::Kind::BarCode:
            if (item.resource >= 0)
                drawBarcode(painter, r, doc.barcode(item.resource));
            drawTextLines(painter, doc, item, i, options, fonts);
            break;
        case Item::Kind::Picture:
            if (item.resource >= 0)
                painter.drawImage(r, doc.picture(item.resource));
            break;
        case Item::Kind::CheckBox:
            drawCheckBox(painter, r, style, item.checked);
            break;
        case Item::Kind::Rect:
        case Item::Kind::Line:
            break;
        }
        drawFrame(painter, r, style.frame);
        if (item.kind == Item::Kind::Text && item.overflow)
            drawOverflowMarker(painter, r);
    }
    painter.restore();
}

} // namespace report
