#include "bandbreaks.h"

#include <QtMath>

#include <algorithm>

namespace report {

namespace {

constexpr double Epsilon = 0.01;
// A split text keeps its padding from the break, up to this much (a note's own is 0.5 mm).
constexpr double MaxGap = 2;

bool splitsAnywhere(const Item &item)
{
    // A box keeps its frame closed on both parts; a vertical line is just shortened.
    return item.kind == Item::Kind::Rect
        || (item.kind == Item::Kind::Line && item.rect.width() == 0 && item.rect.height() >= 0);
}

} // namespace

BandBreaks::BandBreaks(const RenderedBand &band, const Document &doc, TextMeasurer &measurer)
{
    struct Candidate
    {
        double y;
        bool betweenLines; // a text allows a break here, though it crosses it
        double gap;
    };
    std::vector<Candidate> candidates;
    std::vector<double> starts, ends; // the open spans no break may cross (but at its points)
    double contentTop = band.height, contentBottom = 0;
    auto forbid = [&](double from, double to) {
        if (to - from > 2 * Epsilon) {
            starts.push_back(from);
            ends.push_back(to);
        }
    };
    for (const Item &item : band.items) {
        const QRectF r = item.rect.normalized();
        contentTop = qMin(contentTop, r.top());
        contentBottom = qMax(contentBottom, r.bottom());
        candidates.push_back({r.top(), false, 0});
        candidates.push_back({r.bottom(), false, 0});
        if (item.kind == Item::Kind::Text) {
            if (item.lines.isEmpty())
                continue;
            const TextMeasurer::Font &font = measurer.font(doc.style(item.style).font);
            const double ascent = font.ascent();
            const double lineHeight = font.lineHeight();
            const double firstTop = item.lines.front().y - ascent;
            const double lastBottom = item.lines.back().y - ascent + lineHeight;
            // The lines stand a line height apart; an empty line has no item line but is a line
            // all the same, so a run of them breaks like any others. So do the empty lines before
            // the first line and after the last of a box that holds just its lines and equal
            // padding, as a grown text does (not the free room of a taller box).
            qsizetype before = qFloor((firstTop - r.top() + Epsilon) / lineHeight);
            qsizetype after = qFloor((r.bottom() - lastBottom + Epsilon) / lineHeight);
            if (qAbs((firstTop - r.top() - before * lineHeight)
                     - (r.bottom() - lastBottom - after * lineHeight))
                > Epsilon)
                before = after = 0;
            const double top = firstTop - before * lineHeight;
            // Nor between the frame and the first line: a part would hold an empty box.
            forbid(qMin(r.top(), top), lastBottom);
            const double gap = qBound(0.0, top - r.top(), MaxGap);
            // Two lines at least on either side. Below the last line the text no longer stands in
            // the way: a break there is one where nothing else crosses.
            const qsizetype n
                = before + qRound64((item.lines.back().y - item.lines.front().y) / lineHeight) + 1;
            for (qsizetype k = 2; k + 2 <= n + after; ++k)
                candidates.push_back({top + k * lineHeight, k < n, gap});
        } else if (!splitsAnywhere(item)) {
            forbid(r.top(), r.bottom());
        }
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.y < b.y; });
    for (std::size_t i = 0; i < candidates.size();) {
        // Candidates a hair apart are one point: count the texts that allow a break there.
        const double y = candidates[i].y;
        int allowing = 0;
        double gap = 0;
        for (; i < candidates.size() && candidates[i].y <= y + Epsilon; ++i) {
            allowing += candidates[i].betweenLines ? 1 : 0;
            gap = qMax(gap, candidates[i].betweenLines ? candidates[i].gap : 0.0);
        }
        // Something must stay above and go on below.
        if (y <= contentTop + Epsilon || y >= contentBottom - Epsilon)
            continue;
        // Spans crossing y: begun before it, not ended by it (none is shorter than 2 Epsilon).
        const auto begun = std::lower_bound(starts.cbegin(), starts.cend(), y - Epsilon);
        const auto ended = std::upper_bound(ends.cbegin(), ends.cend(), y + Epsilon);
        const auto crossing = (begun - starts.cbegin()) - (ended - ends.cbegin());
        if (crossing == allowing)
            m_breaks.push_back({y, gap});
    }
}

std::optional<BandBreaks::Break> BandBreaks::last(const Break &from, double height) const
{
    const double limit = from.y - from.gap + height;
    auto it = std::upper_bound(m_breaks.cbegin(), m_breaks.cend(), limit + Epsilon,
                               [](double y, const Break &b) { return y < b.y; });
    while (it != m_breaks.cbegin()) {
        --it;
        if (it->y <= from.y + Epsilon)
            break;
        if (it->y + it->gap <= limit + Epsilon)
            return *it;
    }
    return std::nullopt;
}

RenderedBand BandBreaks::part(const RenderedBand &band, Document &doc, const Break &from,
                              const std::optional<Break> &to)
{
    RenderedBand result;
    const double offset = from.gap - from.y;
    const bool hasTop = from.y > Epsilon;
    result.height = (to ? to->y + to->gap : band.height) + offset;
    for (const Item &item : band.items) {
        const QRectF r = item.rect.normalized();
        // A flat item right at a break (a row's bottom line) ends the part above it.
        if (hasTop && r.bottom() <= from.y + Epsilon)
            continue;
        if (to && r.top() >= to->y - Epsilon && r.bottom() > to->y + Epsilon)
            continue;
        Item copy = item;
        const bool splitTop = hasTop && r.top() < from.y - Epsilon;
        const bool splitBottom = to && r.bottom() > to->y + Epsilon;
        if (copy.kind == Item::Kind::Text && (splitTop || splitBottom)) {
            // Lines above a break have their baselines above it, those below below it.
            copy.lines.removeIf([&](const TextLine &line) {
                return (splitTop && line.y < from.y) || (splitBottom && line.y > to->y);
            });
        }
        copy.rect.translate(0, offset);
        for (TextLine &line : copy.lines)
            line.y += offset;
        if (splitTop)
            copy.rect.setTop(0);
        if (splitBottom)
            copy.rect.setBottom(result.height);
        if ((splitTop || splitBottom)
            && (copy.kind == Item::Kind::Text || copy.kind == Item::Kind::Rect)) {
            Style style = doc.style(copy.style);
            FrameStyle &frame = style.frame;
            // A box with sides is closed at the break; a lone top or bottom line stays on its part.
            const bool sides = frame.left || frame.right;
            if (splitTop)
                frame.top = sides;
            if (splitBottom)
                frame.bottom = sides;
            copy.style = doc.styleIndex(style);
        }
        result.items.push_back(std::move(copy));
    }
    return result;
}

} // namespace report
