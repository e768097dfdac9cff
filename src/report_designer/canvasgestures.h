#pragma once

#include "designercanvas.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <utility>

class QMouseEvent;

// The canvas's mouse gestures as a state machine: a press on an object, a handle, a band's
// bottom edge or empty paper starts one (select, move, resize, band height, rubber band, or
// placing a new object in insert mode); moves update it and the release ends it as one undo
// step. Escape or a change of the model cancels it.
namespace report {

class CanvasGestures
{
public:
    enum class Drag { None, Press, Move, Resize, Rubber, BandHeight, Insert };

    explicit CanvasGestures(DesignerCanvas::Private &d) : d(d) { }

    void press(QMouseEvent *event); // the left button
    void move(QPointF pos);
    void release(QPointF pos); // the left button
    void hover(QPointF pos); // no gesture: the cursor and tool tip for what is under the mouse
    void cancel();

    QRectF insertRect(QPointF pos) const; // what insert mode would place, in pressBand's mm
    int movedBand(ObjectRef ref) const; // where an object being moved is shown

    Drag drag = Drag::None;
    QPoint pressPos;
    QPoint lastPos; // of the mouse during a gesture
    Qt::KeyboardModifiers pressModifiers;
    ObjectRef pressObject;
    int pressBand = -1;
    int handle = -1;
    QList<std::pair<ObjectRef, QRectF>> startRects;
    QPointF moveOffsetMm; // the selection's move so far
    int moveTargetBand = -1;
    QRectF resizeRect;
    QRect rubber;

private:
    void startMove();
    bool selectionInOneBand() const;
    void updateMove(QPointF pos);
    void finishMove();
    QRectF resizedRect(QPointF pos);
    void finishResize(QPointF pos);
    void updateBandHeight(QPointF pos);
    void finishBandHeight();
    void finishRubber(bool add);
    void finishInsert(QPointF pos);

    DesignerCanvas::Private &d;
};

} // namespace report
