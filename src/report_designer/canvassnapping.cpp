#include "canvassnapping.h"

#include <QApplication>
#include <cmath>

namespace report {

namespace {
constexpr double SnapPixels = 5; // an edge this close to another snaps to it
} // namespace

double CanvasSnapper::toStep(double value, double step)
{
    return step > 0 ? std::round(value / step) * step : value;
}

QPointF CanvasSnapper::toGrid(QPointF mm) const
{
    if (!grid.snap)
        return mm;
    return {toStep(mm.x(), grid.stepMm), toStep(mm.y(), grid.stepMm)};
}

bool CanvasSnapper::snapping() const
{
    return grid.snap && !(QApplication::keyboardModifiers() & Qt::AltModifier);
}

void CanvasSnapper::clearGuides()
{
    guidesX.clear();
    guidesY.clear();
}

// Candidate lines of the band to snap to: edges and centres of the objects not being moved, and
// the band's own edges.
void CanvasSnapper::targets(int band, const QList<ObjectRef> &selection, QList<double> &xs,
                            QList<double> &ys) const
{
    xs = {0, geometry.printableWidthMm()};
    ys = {0, geometry.bandHeightMm(band)};
    const QList<CanvasCache::Object> &objects = geometry.cache.bands[band].objects;
    for (int i = 0; i < objects.size(); ++i) {
        if (selection.contains(ObjectRef {band, i}))
            continue;
        const QRectF r = objects[i].rect.normalized();
        xs << r.left() << r.center().x() << r.right();
        ys << r.top() << r.center().y() << r.bottom();
    }
}

// The shift that brings one of `values` onto one of `targets` within the snap distance (the
// closest pair wins); the target reached goes to `guide`. No match: nullopt.
std::optional<double> CanvasSnapper::objectSnap(const QList<double> &values,
                                                const QList<double> &targets, double *guide) const
{
    const double limit = SnapPixels / geometry.pxPerMm();
    std::optional<double> best;
    for (double v : values) {
        for (double t : targets) {
            if (std::abs(t - v) <= limit && (!best || std::abs(t - v) < std::abs(*best))) {
                best = t - v;
                *guide = t;
            }
        }
    }
    return best;
}

QPointF CanvasSnapper::snapMove(int band, const QRectF &rect, const QList<ObjectRef> &selection)
{
    clearGuides();
    if (!snapping())
        return {};
    QList<double> xs, ys;
    targets(band, selection, xs, ys);
    double guide = 0;
    QPointF shift;
    if (const auto dx = objectSnap({rect.left(), rect.center().x(), rect.right()}, xs, &guide)) {
        shift.setX(*dx);
        guidesX.append(guide);
    } else {
        shift.setX(toStep(rect.left(), grid.stepMm) - rect.left());
    }
    if (const auto dy = objectSnap({rect.top(), rect.center().y(), rect.bottom()}, ys, &guide)) {
        shift.setY(*dy);
        guidesY.append(guide);
    } else {
        shift.setY(toStep(rect.top(), grid.stepMm) - rect.top());
    }
    return shift;
}

double CanvasSnapper::snapEdge(int band, double value, bool horizontal,
                               const QList<ObjectRef> &selection)
{
    if (!snapping())
        return value;
    QList<double> xs, ys;
    targets(band, selection, xs, ys);
    double guide = 0;
    if (const auto d = objectSnap({value}, horizontal ? xs : ys, &guide)) {
        (horizontal ? guidesX : guidesY).append(guide);
        return value + *d;
    }
    return toStep(value, grid.stepMm);
}

} // namespace report
