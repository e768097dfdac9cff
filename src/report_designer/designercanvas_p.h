#pragma once

#include "canvascache.h"
#include "canvasdrop.h"
#include "canvasgeometry.h"
#include "canvasgestures.h"
#include "canvassnapping.h"
#include "designercanvas.h"

#include <QWidget>
#include <functional>

// What the canvas's parts share: the model, the selection, the current band and the insert
// mode, and the parts themselves (cache, geometry, snapping, gestures, drops). Its painting is in
// canvaspainting.cpp, the widget's events and public calls in designercanvas.cpp.
namespace report {

// A strip beside the viewport that the canvas paints.
class CanvasRuler : public QWidget
{
public:
    CanvasRuler(QWidget *parent, std::function<void(QPainter &)> paint);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void(QPainter &)> m_paint;
};

class DesignerCanvas::Private
{
public:
    Private(DesignerCanvas *canvas, DesignModel *model);

    DesignerCanvas *q;
    DesignModel *model;
    CanvasCache cache;
    CanvasGeometry geometry;
    CanvasSnapper snapper;
    CanvasGestures gestures;
    CanvasDrop drop;

    QList<ObjectRef> selection;
    int currentBand = -1;
    QString insertKind;

    CanvasRuler *topRuler = nullptr;
    CanvasRuler *leftRuler = nullptr;
    QWidget *corner = nullptr;

    void ensure(); // the cache and the band geometry up to date with the model
    void select(QList<ObjectRef> refs);
    void setBand(int band);
    void setInsert(const QString &kind);
    void modelChanged();
    void applyZoom(ZoomMode mode, double requested);
    void relayout(); // after a band's height changed on screen
    void setRects(const QList<std::pair<ObjectRef, QRectF>> &rects); // the changed ones, one step
    void updateRulers();
    void placeRulers();

    void paint(QPainter &painter, const QRect &exposed);
    void paintBand(QPainter &painter, int b, const QRectF &caption, const QRectF &body);
    void paintGrid(QPainter &painter, const QRectF &body);
    void paintObject(QPainter &painter, int band, const CanvasCache::Object &object,
                     QPointF offsetMm, double s);
    void paintOverlay(QPainter &painter);
    void paintTopRuler(QPainter &painter);
    void paintLeftRuler(QPainter &painter);
    void paintScale(QPainter &painter, double zeroPx, double fromMm, double toMm, bool horizontal);
};

} // namespace report
