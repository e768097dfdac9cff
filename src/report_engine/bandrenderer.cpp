#include "bandrenderer.h"

#include "barcode.h"
#include "translations.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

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

namespace {

// A vertical line is given this much width on either side, so that it lies below (or above)
// the object whose edge it draws.
constexpr double LineReach = 0.05;

// The rank of each value among distinct values, values within Epsilon of their neighbour taken
// as one: objects whose edges differ by a rounding error stand in one row or column.
std::vector<std::size_t> clusterRanks(const std::vector<double> &values)
{
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<std::size_t> ranks(values.size());
    std::size_t rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && values[order[k]] - values[order[k - 1]] > Epsilon)
            ++rank;
        ranks[order[k]] = rank;
    }
    return ranks;
}

// Maxima over ranges of slots that are raised over ranges (log n each): how far what ended
// above each stretch of the band's width was pushed down, or how far what stands in a box was.
class MaxTree
{
public:
    explicit MaxTree(std::size_t slotCount)
        : m_slots(qMax(slotCount, std::size_t(1)))
        , m_raised(4 * m_slots, 0.0)
        , m_best(4 * m_slots, 0.0)
    { }

    void raise(std::size_t from, std::size_t to, double value)
    {
        raise(1, 0, m_slots, from, to, value);
    }
    double max(std::size_t from, std::size_t to) const { return max(1, 0, m_slots, from, to); }

private:
    void raise(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, std::size_t to,
               double value)
    {
        if (to <= lo || hi <= from)
            return;
        if (from <= lo && hi <= to) {
            m_raised[node] = qMax(m_raised[node], value);
            m_best[node] = qMax(m_best[node], value);
            return;
        }
        const std::size_t mid = (lo + hi) / 2;
        raise(2 * node, lo, mid, from, to, value);
        raise(2 * node + 1, mid, hi, from, to, value);
        m_best[node] = qMax(m_raised[node], qMax(m_best[2 * node], m_best[2 * node + 1]));
    }
    double max(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from,
               std::size_t to) const
    {
        if (to <= lo || hi <= from)
            return 0.0;
        if (from <= lo && hi <= to)
            return m_best[node];
        const std::size_t mid = (lo + hi) / 2;
        return qMax(m_raised[node],
                    qMax(max(2 * node, lo, mid, from, to), max(2 * node + 1, mid, hi, from, to)));
    }

    std::size_t m_slots;
    std::vector<double> m_raised; // raised over the whole range of the node
    std::vector<double> m_best; // the maximum within the node's range
};

// Lengthens an item downwards to `bottom`; a text's lines keep their vertical alignment in the
// taller box (placeLines puts a centred text half of the free height lower, a bottom one all).
void extendDown(Item &item, double bottom, Qt::Alignment align)
{
    const bool upwards = item.rect.height() < 0; // a line drawn from its lower end
    const double delta = bottom - (upwards ? item.rect.top() : item.rect.bottom());
    if (delta <= 0)
        return;
    if (upwards)
        item.rect.setTop(bottom);
    else
        item.rect.setBottom(bottom);
    const double share = align & Qt::AlignVCenter ? 0.5 : align & Qt::AlignBottom ? 1.0 : 0.0;
    for (TextLine &line : item.lines)
        line.y += share * delta;
}

} // namespace

RenderedBand BandRenderer::render(const CompiledBand &compiledBand)
{
    m_band = &compiledBand;
    RenderedBand result;
    result.height = compiledBand.height;
    std::vector<Placement> placements;
    for (const CompiledObject &object : compiledBand.objects) {
        const std::size_t before = result.items.size();
        placeObject(object, result);
        for (std::size_t i = before; i < result.items.size(); ++i) {
            const Item &item = result.items[i];
            const bool text = item.kind == Item::Kind::Text;
            const double growth = text ? qMax(0.0, item.rect.height() - object.rect.height()) : 0.0;
            const bool box = item.kind == Item::Kind::Rect
                || (text && item.lines.empty()
                    && (object.style.frame.any() || object.style.fill.isValid()));
            placements.push_back(
                {object.rect.normalized(), growth, object.align, object.stretch, box});
        }
    }
    shiftBelowGrownTexts(result, placements);
    // Cells with stretch reach down to the band's grown height, so their frames meet.
    for (std::size_t i = 0; i < placements.size(); ++i) {
        Item &item = result.items[i];
        if (placements[i].stretch && item.kind != Item::Kind::Line)
            extendDown(item, result.height, placements[i].align);
    }
    return result;
}

// A text that grew takes its row and its box along, and what stands below moves down:
// - the cells of one row (objects of the same top and bottom) take the height of the tallest
//   and move as one, so their frames stay single lines and two columns stay level;
// - a box (see Placement) grows as far as what stands in it (bottom within the box, middle
//   within its width) grew or was pushed;
// - an object moves down by the largest push among those it lies below (ending at or above its
//   top and overlapping it in width): their own push plus their growth. Objects beside a grown
//   text stay, so a table beside a growing signature block does not split.
// Rows are found by sorting their edges; taken in order of their tops, each row asks a tree of
// maxima over the band's width for the push above it, and rows are entered in the tree in order
// of their bottoms: n log n in the objects of the band.
void BandRenderer::shiftBelowGrownTexts(RenderedBand &result,
                                        const std::vector<Placement> &placements)
{
    const std::size_t n = placements.size();
    if (std::none_of(placements.cbegin(), placements.cend(),
                     [](const Placement &p) { return p.growth > Epsilon; }))
        return;

    std::vector<double> edges(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        edges[2 * i] = placements[i].rect.top();
        edges[2 * i + 1] = placements[i].rect.bottom();
    }
    const std::vector<std::size_t> yRank = clusterRanks(edges);
    // Slots across the band's width; an object covers the slots between its left and right edge.
    for (std::size_t i = 0; i < n; ++i) {
        const QRectF &r = placements[i].rect;
        const bool thin = r.width() < Epsilon;
        edges[2 * i] = thin ? r.center().x() - LineReach : r.left();
        edges[2 * i + 1] = thin ? r.center().x() + LineReach : r.right();
    }
    const std::vector<std::size_t> xRank = clusterRanks(edges);
    const std::size_t slotCount = n == 0 ? 1 : *std::max_element(xRank.cbegin(), xRank.cend());

    // Units that move and grow as one: the cells of a row, every other object alone. A text of
    // no height stays alone: several at one place stack, each below the one before it.
    auto alone = [&](std::size_t i) {
        return yRank[2 * i] == yRank[2 * i + 1] && result.items[i].kind == Item::Kind::Text;
    };
    struct Unit
    {
        std::size_t first; // into `members`
        std::size_t last;
        std::size_t topRank;
        std::size_t bottomRank;
        std::size_t earliest; // the first member in the band's order
        bool alone;
        double growth = 0;
        double shift = 0;
        bool placed = false;
        bool due = false; // reached in bottom order before it was placed
    };
    std::vector<std::size_t> members(n);
    std::iota(members.begin(), members.end(), std::size_t(0));
    std::sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
        return std::tuple(yRank[2 * a], yRank[2 * a + 1], alone(a), a)
            < std::tuple(yRank[2 * b], yRank[2 * b + 1], alone(b), b);
    });
    std::vector<Unit> units;
    std::vector<std::size_t> unitOf(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = members[k];
        const std::size_t top = yRank[2 * i], bottom = yRank[2 * i + 1];
        if (units.empty() || alone(i) || units.back().alone || units.back().topRank != top
            || units.back().bottomRank != bottom)
            units.push_back({k, k, top, bottom, i, alone(i)});
        Unit &unit = units.back();
        unit.last = k + 1;
        unit.earliest = qMin(unit.earliest, i);
        unit.growth = qMax(unit.growth, placements[i].growth);
        unitOf[i] = units.size() - 1;
    }

    // Middles of the objects across the width, for finding what stands in a box.
    std::vector<std::pair<double, std::size_t>> middles(n);
    for (std::size_t i = 0; i < n; ++i)
        middles[i] = {placements[i].rect.center().x(), i};
    std::sort(middles.begin(), middles.end());
    std::vector<std::size_t> middleSlot(n);
    for (std::size_t k = 0; k < n; ++k)
        middleSlot[middles[k].second] = k;

    MaxTree pushAbove(slotCount);
    MaxTree pushWithin(n);
    // A unit is entered once it is placed and everything above its bottom has been placed: its
    // boxes grow with what they hold, and it pushes what lies below it.
    auto enter = [&](Unit &unit) {
        for (std::size_t k = unit.first; k < unit.last; ++k) {
            const std::size_t i = members[k];
            if (!placements[i].box)
                continue;
            const QRectF &r = placements[i].rect;
            const auto from = std::lower_bound(middles.cbegin(), middles.cend(),
                                               std::pair(r.left() - Epsilon, std::size_t(0)));
            const auto to = std::upper_bound(middles.cbegin(), middles.cend(),
                                             std::pair(r.right() + Epsilon, n));
            const double held = pushWithin.max(std::size_t(from - middles.cbegin()),
                                               std::size_t(to - middles.cbegin()));
            unit.growth = qMax(unit.growth, held - unit.shift);
        }
        const double push = unit.shift + unit.growth;
        for (std::size_t k = unit.first; k < unit.last; ++k) {
            const std::size_t i = members[k];
            pushAbove.raise(xRank[2 * i], xRank[2 * i + 1], push);
            pushWithin.raise(middleSlot[i], middleSlot[i] + 1, push);
        }
    };
    std::vector<std::size_t> byTop(units.size());
    std::iota(byTop.begin(), byTop.end(), std::size_t(0));
    std::sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(units[a].topRank, units[a].earliest)
            < std::pair(units[b].topRank, units[b].earliest);
    });
    // Of units ending together, the one starting lower is inside the other: entered first.
    std::vector<std::size_t> byBottom = byTop;
    std::stable_sort(byBottom.begin(), byBottom.end(), [&](std::size_t a, std::size_t b) {
        return units[a].bottomRank != units[b].bottomRank
            ? units[a].bottomRank < units[b].bottomRank
            : units[a].topRank > units[b].topRank;
    });
    std::size_t entered = 0;
    for (const std::size_t u : byTop) {
        Unit &unit = units[u];
        for (; entered < byBottom.size() && units[byBottom[entered]].bottomRank <= unit.topRank;
             ++entered) {
            Unit &above = units[byBottom[entered]];
            if (above.placed)
                enter(above);
            else
                above.due = true;
        }
        for (std::size_t k = unit.first; k < unit.last; ++k) {
            const std::size_t i = members[k];
            unit.shift = qMax(unit.shift, pushAbove.max(xRank[2 * i], xRank[2 * i + 1]));
        }
        unit.placed = true;
        if (unit.due)
            enter(unit);
    }
    for (; entered < byBottom.size(); ++entered) {
        if (!units[byBottom[entered]].due)
            enter(units[byBottom[entered]]);
    }

    for (std::size_t i = 0; i < n; ++i) {
        const Unit &unit = units[unitOf[i]];
        Item &item = result.items[i];
        const Placement &p = placements[i];
        const bool grows = item.kind == Item::Kind::Text || item.kind == Item::Kind::Rect
            || (item.kind == Item::Kind::Line && p.rect.width() < Epsilon);
        if (unit.shift <= Epsilon && (!grows || unit.growth <= Epsilon))
            continue;
        item.rect.translate(0, unit.shift);
        for (TextLine &line : item.lines)
            line.y += unit.shift;
        if (grows)
            extendDown(item, p.rect.bottom() + unit.shift + unit.growth, p.align);
        result.height = qMax(result.height, qMax(item.rect.top(), item.rect.bottom()));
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

// A fault of the template: the text is marked on the page, and the message after the run names
// its band and where it stands there, as it names a band that had to be cut.
void BandRenderer::noteNarrowText(const CompiledObject &object)
{
    const QString where = object.name.isEmpty()
        ? report::tr("at %1 × %2 mm")
              .arg(formatValue(object.rect.left(), {}), formatValue(object.rect.top(), {}))
        : QStringLiteral("\"%1\"").arg(object.name);
    const QString message
        = report::tr("The text %1 in the band \"%2\" is narrower than the widest character of its "
                     "font and was cut short.")
              .arg(where, bandLabel(*m_band));
    if (!m_doc.errors.contains(message)) // a band may be rendered more than once
        m_doc.errors.append(message);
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
    // The pagination keeps a page header's and footer's place on every page: they cannot take
    // more, or a long name would push every page's rows off the paper.
    const bool mayGrow
        = m_band->type != BandType::PageFooter && m_band->type != BandType::PageHeader;
    // Below the smallest readable size a shrinking text wraps and grows instead.
    bool grows = object.fit == CompiledObject::Fit::Grow && mayGrow;
    bool wrapped = object.wrap;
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
            grows = mayGrow;
            wrapped = true;
            lines = m_measurer.lines(*font, text, width, true);
        }
    }
    // Narrower than the widest character of its font, a text that wraps would take a line for
    // every character or two (hundreds of pages for a note): it keeps what fits on its first
    // line. No sound template has a wrapping text that narrow.
    if (wrapped && lines.size() > 1 && width < font->widestCharacter()) {
        const auto firstEnd = std::find_if(text.cbegin(), text.cend(), [](QChar c) {
            return c == QLatin1Char('\n') || c == QLatin1Char('\r');
        });
        lines = {m_measurer.elided(*font, text.left(firstEnd - text.cbegin()) + Ellipsis, width)};
        item.overflow = true;
        noteNarrowText(object);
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
