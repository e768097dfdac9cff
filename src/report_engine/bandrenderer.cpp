#include "bandrenderer.h"

#include "barcode.h"
#include "translations.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace report {

namespace {

constexpr double Epsilon = 0.01;
// Smaller print is not readable on a card or a protocol.
constexpr double MinShrinkPt = 6;
const QString Ellipsis = QStringLiteral("…");

} // namespace

BandRenderer::BandRenderer(Document &doc, const ExpressionContext &context)
    : m_doc(doc), m_context(context)
{ }

RenderedBand BandRenderer::render(const CompiledBand &compiledBand)
{
    RenderedBand result;
    result.height = compiledBand.height;
    std::vector<Placement> placements;
    for (const CompiledObject &object : compiledBand.objects) {
        const std::size_t before = result.items.size();
        placeObject(object, result);
        for (std::size_t i = before; i < result.items.size(); ++i) {
            const double growth = result.items[i].kind == Item::Kind::Text
                ? qMax(0.0, result.items[i].rect.height() - object.rect.height())
                : 0.0;
            placements.push_back({object.rect.top(), object.rect.bottom(), growth, object.stretch});
        }
    }
    shiftBelowGrownTexts(result, placements);
    // The cells of a table row reach down to the row's grown height, so their frames meet.
    for (std::size_t i = 0; i < placements.size(); ++i) {
        Item &item = result.items[i];
        if (placements[i].stretch && item.kind != Item::Kind::Line
            && item.rect.bottom() < result.height)
            item.rect.setBottom(result.height);
    }
    return result;
}

// Objects that stood below a text that grew move down with it (and with what moved it), so
// that a long note pushes the rest of its band down instead of running over it. Taken in
// order of their tops, each object asks for the largest push among those before it that end
// above it: a prefix maximum over the bottoms, so n log n in the objects of the band.
void BandRenderer::shiftBelowGrownTexts(RenderedBand &result,
                                        const std::vector<Placement> &placements)
{
    const std::size_t n = placements.size();
    bool anyGrowth = false;
    for (const Placement &p : placements)
        anyGrowth = anyGrowth || p.growth > Epsilon;
    if (!anyGrowth)
        return;
    std::vector<std::size_t> byTop(n);
    std::iota(byTop.begin(), byTop.end(), std::size_t(0));
    std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return placements[a].top < placements[b].top;
    });
    std::vector<double> bottoms(n);
    for (std::size_t i = 0; i < n; ++i)
        bottoms[i] = placements[i].bottom;
    std::sort(bottoms.begin(), bottoms.end());
    // Fenwick tree of prefix maxima over the objects' bottoms, in sorted order.
    std::vector<double> pushBelow(n + 1, 0.0);
    std::vector<double> shift(n, 0.0);
    for (const std::size_t i : byTop) {
        const std::size_t above = std::size_t(
            std::upper_bound(bottoms.cbegin(), bottoms.cend(), placements[i].top + Epsilon)
            - bottoms.cbegin());
        for (std::size_t k = above; k > 0; k &= k - 1)
            shift[i] = qMax(shift[i], pushBelow[k]);
        const double push = shift[i] + placements[i].growth;
        const std::size_t at
            = std::size_t(std::lower_bound(bottoms.cbegin(), bottoms.cend(), placements[i].bottom)
                          - bottoms.cbegin());
        for (std::size_t k = at + 1; k <= n; k += k & (~k + 1))
            pushBelow[k] = qMax(pushBelow[k], push);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (shift[i] <= Epsilon)
            continue;
        Item &item = result.items[i];
        item.rect.translate(0, shift[i]);
        for (TextLine &line : item.lines)
            line.y += shift[i];
        result.height = qMax(result.height, item.rect.bottom());
    }
}

Item BandRenderer::boxItem(Item::Kind kind, const CompiledObject &object, const Style &style)
{
    Item item;
    item.kind = kind;
    item.rect = object.rect;
    item.style = m_doc.styleIndex(style);
    return item;
}

void BandRenderer::placeObject(const CompiledObject &object, RenderedBand &result)
{
    switch (object.kind) {
    case CompiledObject::Kind::Text:
        renderText(object, result);
        break;
    case CompiledObject::Kind::Line: {
        Style s = object.style;
        s.color = object.style.frame.color.isValid() && object.style.color == Qt::black
            ? object.style.frame.color
            : object.style.color;
        result.items.push_back(boxItem(Item::Kind::Line, object, s));
        break;
    }
    case CompiledObject::Kind::Rect:
        result.items.push_back(boxItem(Item::Kind::Rect, object, object.style));
        break;
    case CompiledObject::Kind::Picture: {
        if (object.picture < 0) {
            renderMarker(object, report::tr("‹the picture cannot be loaded›"), result);
            break;
        }
        Item item = boxItem(Item::Kind::Picture, object, object.style);
        item.resource = object.picture;
        if (object.keepAspect) {
            const QImage &image = m_doc.picture(object.picture);
            const QSizeF size
                = QSizeF(image.size()).scaled(object.rect.size(), Qt::KeepAspectRatio);
            item.rect = QRectF(object.rect.topLeft(), size);
        }
        result.items.push_back(std::move(item));
        break;
    }
    case CompiledObject::Kind::CheckBox: {
        Item item = boxItem(Item::Kind::CheckBox, object, object.style);
        item.checked = flagValue(object.text.evaluate(m_context));
        result.items.push_back(std::move(item));
        break;
    }
    case CompiledObject::Kind::Barcode:
        renderBarcode(object, result);
        break;
    }
}

void BandRenderer::renderMarker(const CompiledObject &object, const QString &text,
                                RenderedBand &result)
{
    CompiledObject marker = object;
    marker.kind = CompiledObject::Kind::Text;
    marker.text = TextTemplate::parse(text);
    marker.style.color = Qt::red;
    marker.fit = CompiledObject::Fit::Cut;
    renderText(marker, result);
}

void BandRenderer::renderBarcode(const CompiledObject &object, RenderedBand &result)
{
    const QString data = object.text.evaluate(m_context);
    if (data.trimmed().isEmpty())
        return; // nothing to encode: the place stays empty, as for an empty text
    const std::optional<BarcodeType> type = barcodeTypeFromName(object.barcodeType);
    if (!type) {
        renderMarker(object, report::tr("‹unknown bar code kind \"%1\"›").arg(object.barcodeType),
                     result);
        return;
    }
    QString error;
    std::optional<BarcodeShape> shape
        = makeBarcode(*type, data, object.rect.size(), &error, ReadableModuleMm);
    if (!shape) {
        noteOmittedBarcode(object, data, error);
        return;
    }
    Item item = boxItem(Item::Kind::BarCode, object, object.style);
    item.resource = m_doc.addBarcode(std::move(*shape));
    result.items.push_back(std::move(item));
}

// A value the code cannot hold is a fault of the data, not of the template: the place stays
// empty and the message after the run names what the code belongs to.
void BandRenderer::noteOmittedBarcode(const CompiledObject &object, const QString &data,
                                      const QString &error)
{
    const QString subject = object.subject.evaluate(m_context).trimmed();
    const QString where
        = subject.isEmpty() ? report::tr("on page %1").arg(m_doc.pageCount()) : subject;
    const QString message
        = report::tr("The bar code “%1” %2 was not printed: %3").arg(data, where, error);
    if (!m_doc.omitted.contains(message)) // a band may be rendered more than once
        m_doc.omitted.append(message);
}

void BandRenderer::renderText(const CompiledObject &object, RenderedBand &result)
{
    const QString text = object.text.evaluate(m_context, object.format);
    Item item;
    item.kind = Item::Kind::Text;
    item.rect = object.rect;
    item.hasTotalPages = showsTotalPages(text);
    Style style = object.style;
    if (object.boldWhen.isValid() && flagValue(object.boldWhen.evaluate(m_context).toString()))
        style.font.bold = true;
    const double pad = object.padding;
    const double width = qMax(0.0, object.rect.width() - 2 * pad);
    const TextMeasurer::Font *font = &m_measurer.font(style.font);
    // An empty text takes no line, so a growing one adds nothing to its band.
    QStringList lines
        = text.isEmpty() ? QStringList() : m_measurer.lines(*font, text, width, object.wrap);
    double lineHeight = font->lineHeight();
    const double boxHeight = qMax(0.0, object.rect.height() - 2 * pad);
    auto fits = [&] {
        return lines.size() * lineHeight <= boxHeight + Epsilon
            && (object.wrap || std::all_of(lines.cbegin(), lines.cend(), [&](const QString &l) {
                    return m_measurer.advance(*font, l) <= width + Epsilon;
                }));
    };
    // Below the smallest readable size a shrinking text wraps and grows instead.
    bool grows = object.fit == CompiledObject::Fit::Grow;
    if (object.fit == CompiledObject::Fit::Shrink) {
        // The sizes tried are the text's own less 0.5 pt per step, down to the smallest. A
        // smaller size never fits worse, so the largest that fits is found by bisection over
        // the steps: each step wraps the whole text again.
        const double own = style.font.sizePt;
        const double smallest = qMin(MinShrinkPt, own);
        const int steps = own > smallest ? int(std::ceil((own - smallest) / 0.5 - 1e-9)) : 0;
        auto sizeAt = [&](int step) { return qMax(smallest, own - 0.5 * step); };
        auto fitsAt = [&](int step) {
            style.font.sizePt = sizeAt(step);
            font = &m_measurer.font(style.font);
            lines = text.isEmpty() ? QStringList()
                                   : m_measurer.lines(*font, text, width, object.wrap);
            lineHeight = font->lineHeight();
            return fits();
        };
        if (steps > 0 && !fits() && fitsAt(steps)) {
            int fitting = steps, tooBig = 0;
            while (fitting - tooBig > 1) {
                const int middle = (fitting + tooBig) / 2;
                if (fitsAt(middle))
                    fitting = middle;
                else
                    tooBig = middle;
            }
            if (style.font.sizePt != sizeAt(fitting))
                fitsAt(fitting);
        }
        if (!fits()) {
            grows = true;
            lines = m_measurer.lines(*font, text, width, true);
        }
    }
    if (grows) {
        const double needed = lines.isEmpty() ? 0.0 : lines.size() * lineHeight + 2 * pad;
        if (needed > item.rect.height())
            item.rect.setHeight(needed);
        if (!object.wrap && object.fit == CompiledObject::Fit::Grow) {
            for (QString &line : lines) {
                const QString cut = m_measurer.elided(*font, line, width);
                item.overflow = item.overflow || cut != line;
                line = cut;
            }
        }
    } else if (!fits()) {
        // Cut: as many lines as the box holds, the last one ending in "…", and marked.
        const int room = qMax(1, int(std::floor((boxHeight + Epsilon) / lineHeight)));
        if (lines.size() > room) {
            lines = lines.mid(0, room);
            lines.last() = m_measurer.elided(*font, lines.last() + Ellipsis, width);
        }
        for (QString &line : lines)
            line = m_measurer.elided(*font, line, width);
        item.overflow = true;
    }
    item.style = m_doc.styleIndex(style);

    placeLines(item, lines, m_measurer, *font, pad, object.align);
    result.height = qMax(result.height, item.rect.bottom());
    result.items.push_back(std::move(item));
}

} // namespace report
