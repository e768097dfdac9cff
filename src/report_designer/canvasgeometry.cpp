/*
 * Computes where the canvas's parts stand in viewport pixels. applyZoom() sets the percent and
 * then calls layoutBands(), which stacks each band's caption strip and body in print order into
 * captionTops and sets the scroll ranges. Every mapping reads percent, captionTops and the scroll
 * bar values, so layoutBands() must run again after a zoom, a resize or a change of heights. Hit
 * tests go from band to object to handle, with EdgeGrip pixels of slack.
 */
#include "canvasgeometry.h"

#include <QLineF>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace report {

using namespace canvas;

namespace {
// Limits on the zoom percent; the fit modes are clamped to them too.
constexpr double MinPercent = 10;
constexpr double MaxPercent = 800;
} // namespace

bool CanvasGeometry::applyZoom(DesignerCanvas::ZoomMode mode, double requested)
{
    zoomMode = mode;
    const double dpmm = view->logicalDpiX() / 25.4;
    const QSize size = view->viewport()->size();
    double next = requested;
    if (mode != DesignerCanvas::ZoomMode::Percent) {
        // Fit width: the percent at which the paper fills the viewport less a gap each side. At 96
        // dpi (about 3.78 px/mm), a 210 mm page in an 810 px viewport gives 778 / 793.7 ≈ 0.98, so
        // 98%.
        const double width = (size.width() - 2.0 * Gap) / (cache.paperMm.width() * dpmm);
        next = width * 100;
        if (mode == DesignerCanvas::ZoomMode::FitPage) {
            // Fit page must also fit the height: the margins plus all band heights, at least the
            // paper's height, in the room left after the gaps and one caption per band. The
            // smaller percent wins.
            double contentMm = cache.marginsMm.top() + cache.marginsMm.bottom();
            for (const CanvasCache::Band &band : cache.bands)
                contentMm += band.heightMm;
            contentMm = std::max(contentMm, cache.paperMm.height());
            const double free = size.height() - 2.0 * Gap - cache.bands.size() * CaptionHeight;
            next = std::min(next, std::max(1.0, free) / (contentMm * dpmm) * 100);
        }
    }
    next = std::clamp(next, MinPercent, MaxPercent);
    // A tolerance, so recomputing a fit mode for the same size reports no change.
    const bool changed = std::abs(next - percent) > 1e-9;
    percent = next;
    layoutBands();
    return changed;
}

void CanvasGeometry::layoutBands()
{
    const double s = pxPerMm();
    captionTops = QList<double>(cache.bands.size(), 0);
    double y = cache.marginsMm.top() * s;
    for (int b : cache.order) {
        captionTops[b] = y;
        // Captions take fixed pixels while bodies scale with the zoom.
        y += CaptionHeight + bandHeightMm(b) * s;
    }
    const QSizeF paper = paperPx();
    const QSize size = view->viewport()->size();
    // The range is how far the paper and its gaps overflow the viewport, zero when it fits.
    view->horizontalScrollBar()->setRange(
        0, std::max(0, int(std::ceil(paper.width())) + 2 * Gap - size.width()));
    view->verticalScrollBar()->setRange(
        0, std::max(0, int(std::ceil(paper.height())) + 2 * Gap - size.height()));
    view->horizontalScrollBar()->setPageStep(size.width());
    view->verticalScrollBar()->setPageStep(size.height());
    view->horizontalScrollBar()->setSingleStep(20);
    view->verticalScrollBar()->setSingleStep(20);
}

double CanvasGeometry::pxPerMm() const
{
    // At 100% and 96 dpi one mm is 96 / 25.4 ≈ 3.78 px.
    return percent / 100 * view->logicalDpiX() / 25.4;
}

double CanvasGeometry::bandHeightMm(int band) const
{
    // The dragged band reports the dragged height, so layout and hit tests follow the drag before
    // the model changes.
    return band == heightOverrideBand ? heightOverrideMm : cache.bands[band].heightMm;
}

QSizeF CanvasGeometry::paperPx() const
{
    const double s = pxPerMm();
    double bandsBottom = cache.marginsMm.top() * s;
    for (int b = 0; b < cache.bands.size(); ++b)
        bandsBottom += CaptionHeight + bandHeightMm(b) * s;
    // The paper grows past its own height when the margins and bands need more room.
    return {cache.paperMm.width() * s,
            std::max(cache.paperMm.height() * s, bandsBottom + cache.marginsMm.bottom() * s)};
}

QPointF CanvasGeometry::paperOrigin() const
{
    // A paper narrower than the viewport is centred; a wider one starts at the gap and scrolls.
    const double free = view->viewport()->width() - paperPx().width() - 2 * Gap;
    return {Gap + std::max(0.0, free / 2) - view->horizontalScrollBar()->value(),
            double(Gap - view->verticalScrollBar()->value())};
}

double CanvasGeometry::printableWidthMm() const
{
    return cache.paperMm.width() - cache.marginsMm.left() - cache.marginsMm.right();
}

QPointF CanvasGeometry::bandOrigin(int band) const
{
    const QPointF o = paperOrigin();
    return {o.x() + cache.marginsMm.left() * pxPerMm(), o.y() + captionTops[band] + CaptionHeight};
}

QRectF CanvasGeometry::bandBodyRect(int band) const
{
    const double s = pxPerMm();
    return {bandOrigin(band), QSizeF(printableWidthMm() * s, bandHeightMm(band) * s)};
}

QRectF CanvasGeometry::captionRect(int band) const
{
    const QPointF o = bandOrigin(band);
    return {o.x(), o.y() - CaptionHeight, printableWidthMm() * pxPerMm(), double(CaptionHeight)};
}

QPointF CanvasGeometry::viewFromMm(int band, QPointF mm) const
{
    return bandOrigin(band) + mm * pxPerMm();
}

QPointF CanvasGeometry::mmFromView(int band, QPointF point) const
{
    return (point - bandOrigin(band)) / pxPerMm();
}

QRectF CanvasGeometry::viewRect(int band, const QRectF &mm) const
{
    return QRectF(viewFromMm(band, mm.topLeft()), viewFromMm(band, mm.bottomRight())).normalized();
}

int CanvasGeometry::bandAtY(double y) const
{
    for (int b = 0; b < cache.bands.size(); ++b) {
        const QRectF body = bandBodyRect(b);
        // The caption strip above a body counts as its band's, so a click or drop there finds the
        // band.
        if (y >= body.top() - CaptionHeight && y < body.bottom())
            return b;
    }
    return -1;
}

int CanvasGeometry::bandAt(QPointF pos) const
{
    const QPointF o = paperOrigin();
    // Points beside the paper belong to no band, even at a band's height.
    if (pos.x() < o.x() || pos.x() > o.x() + paperPx().width())
        return -1;
    return bandAtY(pos.y());
}

int CanvasGeometry::bandEdgeAt(QPointF pos) const
{
    const QPointF o = paperOrigin();
    if (pos.x() < o.x() || pos.x() > o.x() + paperPx().width())
        return -1;
    // From the bottom up, so that of two edges within reach the lower one's band is taken.
    for (auto it = cache.order.crbegin(); it != cache.order.crend(); ++it) {
        if (std::abs(pos.y() - bandBodyRect(*it).bottom()) <= EdgeGrip)
            return *it;
    }
    return -1;
}

QRectF CanvasGeometry::hitRect(ObjectRef ref) const
{
    return viewRect(ref.band, cache.object(ref).rect)
        .adjusted(-EdgeGrip, -EdgeGrip, EdgeGrip, EdgeGrip);
}

bool CanvasGeometry::hits(ObjectRef ref, QPointF pos) const
{
    const CanvasCache::Object &object = cache.object(ref);
    if (!hitRect(ref).contains(pos))
        return false;
    if (object.kind != QLatin1String("line"))
        return true;
    // A line is hit only near its segment: the point is projected onto it, t clamped to the ends,
    // and the distance to that nearest point must be at most EdgeGrip + 1. A zero-length line
    // measures from its start.
    const QPointF a = viewFromMm(ref.band, object.rect.topLeft());
    const QPointF b = viewFromMm(ref.band, object.rect.bottomRight());
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t
        = length2 > 0 ? std::clamp(QPointF::dotProduct(pos - a, d) / length2, 0.0, 1.0) : 0;
    const QPointF nearest = a + t * d;
    return QLineF(nearest, pos).length() <= EdgeGrip + 1;
}

ObjectRef CanvasGeometry::objectAt(QPointF pos) const
{
    const int band = bandAt(pos);
    if (band < 0)
        return {};
    // The last drawn is on top.
    for (int i = int(cache.bands[band].objects.size()) - 1; i >= 0; --i) {
        if (hits({band, i}, pos))
            return {band, i};
    }
    return {};
}

QList<std::pair<int, QPointF>> CanvasGeometry::handles(ObjectRef ref) const
{
    const CanvasCache::Object &object = cache.object(ref);
    const QRectF mm = object.rect;
    if (object.kind == QLatin1String("line"))
        return {{0, viewFromMm(ref.band, mm.topLeft())},
                {4, viewFromMm(ref.band, mm.bottomRight())}};
    const QRectF r = viewRect(ref.band, mm);
    return {{0, r.topLeft()},     {1, QPointF(r.center().x(), r.top())},
            {2, r.topRight()},    {3, QPointF(r.right(), r.center().y())},
            {4, r.bottomRight()}, {5, QPointF(r.center().x(), r.bottom())},
            {6, r.bottomLeft()},  {7, QPointF(r.left(), r.center().y())}};
}

QRectF CanvasGeometry::handleRect(QPointF centre)
{
    return {centre.x() - HandleSize / 2.0, centre.y() - HandleSize / 2.0, double(HandleSize),
            double(HandleSize)};
}

std::pair<ObjectRef, int> CanvasGeometry::handleAt(const QList<ObjectRef> &selection,
                                                   QPointF pos) const
{
    for (const ObjectRef &ref : selection) {
        for (const auto &[index, centre] : handles(ref)) {
            // One pixel of slack around each handle; the first selected object with a handle there
            // wins.
            if (handleRect(centre).adjusted(-1, -1, 1, 1).contains(pos))
                return {ref, index};
        }
    }
    return {{}, -1};
}

} // namespace report
