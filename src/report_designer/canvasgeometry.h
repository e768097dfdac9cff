#pragma once

#include "canvascache.h"
#include "designercanvas.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <utility>

// The canvas's geometry and zoom: where the paper, the band captions and bodies stand in the
// viewport's pixels for the zoom of now, the mapping between those pixels and a band's
// millimetres, the scroll ranges, and what lies under a point (band, band edge, object, handle).
namespace report {

namespace canvas {
inline constexpr int RulerSize = 22; // px
inline constexpr int CaptionHeight = 16; // px of the strip above each band
inline constexpr int Gap = 16; // px of grey around the paper
inline constexpr int HandleSize = 7; // px
inline constexpr int EdgeGrip = 3; // px either side of a band's bottom edge
} // namespace canvas

class CanvasGeometry
{
public:
    CanvasGeometry(QAbstractScrollArea *view, const CanvasCache &cache) : view(view), cache(cache)
    { }

    // Sets the zoom (a fit mode computes its percent from the viewport); true when the percent
    // shown changed.
    bool applyZoom(DesignerCanvas::ZoomMode mode, double requested);
    // Band tops for the zoom and heights of now, and the scroll ranges.
    void layoutBands();

    double pxPerMm() const;
    double bandHeightMm(int band) const; // the dragged height while a band's edge is dragged
    QSizeF paperPx() const;
    QPointF paperOrigin() const; // the paper's top-left corner in viewport pixels
    double printableWidthMm() const;
    QPointF bandOrigin(int band) const; // the band's body, below its caption
    QRectF bandBodyRect(int band) const;
    QRectF captionRect(int band) const;
    QPointF viewFromMm(int band, QPointF mm) const;
    QPointF mmFromView(int band, QPointF view) const;
    QRectF viewRect(int band, const QRectF &mm) const;

    int bandAtY(double y) const; // the band whose caption or body holds the height; -1 none
    int bandAt(QPointF pos) const;
    int bandEdgeAt(QPointF pos) const; // the band whose bottom edge is under the point
    QRectF hitRect(ObjectRef ref) const;
    bool hits(ObjectRef ref, QPointF pos) const;
    ObjectRef objectAt(QPointF pos) const; // the topmost; invalid when none
    // Handles: 0 top-left, then clockwise: 1 top, 2 top-right, 3 right, 4 bottom-right,
    // 5 bottom, 6 bottom-left, 7 left. A line has only its two ends, 0 and 4.
    QList<std::pair<int, QPointF>> handles(ObjectRef ref) const;
    static QRectF handleRect(QPointF centre);
    std::pair<ObjectRef, int> handleAt(const QList<ObjectRef> &selection, QPointF pos) const;

    QAbstractScrollArea *view;
    const CanvasCache &cache;
    DesignerCanvas::ZoomMode zoomMode = DesignerCanvas::ZoomMode::Percent;
    double percent = 100;
    QList<double> captionTops; // by band index, in page pixels
    // The height (mm) of the band whose bottom edge is being dragged; band -1 while none is.
    int heightOverrideBand = -1;
    double heightOverrideMm = 0;
};

} // namespace report
