#pragma once

#include "canvasgeometry.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// The canvas's snapping and guide lines: an edge or centre being dragged goes onto another
// object's edge or centre, or the band's edge, when it comes within a few pixels (and the guide
// line that shows it is kept for painting); otherwise onto the grid. Alt held while dragging
// places freely.
namespace report {

class CanvasSnapper
{
public:
    explicit CanvasSnapper(const CanvasGeometry &geometry) : geometry(geometry) { }

    static double toStep(double value, double step);
    QPointF toGrid(QPointF mm) const; // when the grid snaps, whatever the keys held

    // The shift that snaps a rectangle being moved in `band` (the selection does not attract).
    QPointF snapMove(int band, const QRectF &rect, const QList<ObjectRef> &selection);
    // An edge being dragged in `band`: x when `horizontal`, else y.
    double snapEdge(int band, double value, bool horizontal, const QList<ObjectRef> &selection);
    bool snapping() const;
    void clearGuides();

    const CanvasGeometry &geometry;
    DesignerCanvas::Grid grid;
    QList<double> guidesX; // mm within the band being dragged in
    QList<double> guidesY;

private:
    void targets(int band, const QList<ObjectRef> &selection, QList<double> &xs,
                 QList<double> &ys) const;
    std::optional<double> objectSnap(const QList<double> &values, const QList<double> &targets,
                                     double *guide) const;
};

} // namespace report
