#include "painter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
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

QStringList wrapParagraph(const QString &paragraph, const QFont &font, const QPaintDevice *device,
                          double width)
{
    QStringList result;
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax(1.0, width));
        QString part = paragraph.mid(line.textStart(), line.textLength());
        while (part.endsWith(QLatin1Char(' ')))
            part.chop(1);
        result.append(part);
    }
    layout.endLayout();
    return result;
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
