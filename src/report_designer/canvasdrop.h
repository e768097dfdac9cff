#pragma once

#include "designercanvas.h"

#include <QPointF>
#include <QRectF>

class QMimeData;

// Drops from the designer's data tree: a field, variable or system value dragged over a band
// shows where its text will go (on the grid, never left of or above the band); dropped, it
// becomes a text object holding the expression, or its caption in a header band.
namespace report {

class CanvasDrop
{
public:
    explicit CanvasDrop(DesignerCanvas::Private &d) : d(d) { }

    static bool carriesExpression(const QMimeData *mime);
    bool hover(const QMimeData *mime, QPointF pos); // false: not taken there
    void leave();
    ObjectRef drop(const QMimeData *mime, QPointF pos); // the new object; invalid: not taken

    int band = -1; // where the dragged field would land; -1 while none is dragged over
    QRectF rectMm;

private:
    QRectF dropRect(int band, QPointF pos) const;
    void show(int band, const QRectF &rectMm);

    DesignerCanvas::Private &d;
};

} // namespace report
