// The canvas's painting: the paper and its margins, each band's caption, grid and objects (drawn
// as the report draws them, from the cache), the selection with its handles, the gesture under
// way with its guide lines, a drop's target, and the rulers.
#include "designercanvas_p.h"

#include "report_engine/painter.h"

#include <QPainter>
#include <cmath>

namespace report {

using namespace canvas;

namespace {

const QColor SelectionColor(30, 110, 230);
const QColor GuideColor(230, 0, 200);
const QColor BadColor(220, 0, 0);

} // namespace

// Paints back to front: grey background, the paper with a shadow offset 3 px down and right, the
// dotted printable area, the bands, and the overlay last so the selection and guides lie over
// every band.
void DesignerCanvas::Private::paint(QPainter &painter, const QRect &exposed)
{
    const double s = geometry.pxPerMm();
    const QMarginsF &margins = cache.marginsMm;
    painter.fillRect(exposed, QColor(128, 128, 128));
    const QRectF paper(geometry.paperOrigin(), geometry.paperPx());
    painter.fillRect(paper.translated(3, 3), QColor(90, 90, 90));
    painter.fillRect(paper, Qt::white);
    // The printable area.
    const QRectF printable = paper.adjusted(margins.left() * s, margins.top() * s,
                                            -margins.right() * s, -margins.bottom() * s);
    painter.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
    painter.drawRect(printable);

    // The early break relies on cache.order listing the bands from top to bottom. A band wholly
    // above the exposed area is skipped, and the first band whose caption starts below it ends the
    // loop.
    for (int b : std::as_const(cache.order)) {
        const QRectF caption = geometry.captionRect(b);
        const QRectF body = geometry.bandBodyRect(b);
        // The one-pixel slack keeps a band whose edge just touches the exposed area from being
        // skipped.
        if (caption.bottom() < exposed.top() - 1 && body.bottom() < exposed.top() - 1)
            continue;
        if (caption.top() > exposed.bottom() + 1)
            break;
        paintBand(painter, b, caption, body);
    }
    paintOverlay(painter);
}

// Paints the caption strip, tinted when the band is the current one, with italic grey text when
// the band is not visible. Then it paints the body, clipped to the paper's width and the band's
// height, so objects that reach past their band do not draw over a neighbour.
void DesignerCanvas::Private::paintBand(QPainter &painter, int b, const QRectF &caption,
                                        const QRectF &body)
{
    const CanvasCache::Band &band = cache.bands[b];
    const bool current = b == currentBand;
    painter.fillRect(caption, current ? QColor(180, 205, 240) : QColor(222, 228, 236));
    QFont font = q->font();
    font.setPixelSize(10);
    font.setItalic(!band.visible);
    painter.setFont(font);
    painter.setPen(band.visible ? QColor(40, 40, 40) : QColor(120, 120, 120));
    painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, band.caption);

    // The save and restore limit the clip to the body. The caption and the separator below are
    // drawn outside it.
    painter.save();
    const QRectF clip(QPointF(geometry.paperOrigin().x(), body.top()),
                      QSizeF(geometry.paperPx().width(), body.height()));
    painter.setClipRect(clip);
    if (snapper.grid.visible)
        paintGrid(painter, body);

    const double s = geometry.pxPerMm();
    // During a Move, selected objects are left out where they stand. They are drawn again, shifted
    // by moveOffsetMm, in whatever band gestures.movedBand names, so an object dragged into
    // another band appears there, clipped to that band.
    const bool moving = gestures.drag == CanvasGestures::Drag::Move;
    for (int i = 0; i < band.objects.size(); ++i) {
        if (moving && selection.contains(ObjectRef {b, i}))
            continue;
        paintObject(painter, b, band.objects[i], QPointF(), s);
    }
    if (moving) {
        for (const ObjectRef &ref : std::as_const(selection)) {
            if (gestures.movedBand(ref) == b)
                paintObject(painter, b, cache.object(ref), gestures.moveOffsetMm, s);
        }
    }
    if (b == drop.band) {
        // The band that takes the dragged field, and the place its text will have.
        painter.fillRect(body, QColor(60, 120, 220, 40));
        painter.setPen(QPen(QColor(30, 90, 200), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(geometry.viewRect(b, drop.rectMm));
    }
    painter.restore();

    // Drawn after the restore so the clip does not cut the separator, which lies on the body's
    // bottom edge.
    painter.setPen(QPen(QColor(150, 160, 175), 1, Qt::DashLine));
    painter.drawLine(QPointF(clip.left(), body.bottom()), QPointF(clip.right(), body.bottom()));
}

// Draws dots from the body's top-left at every grid step. Nothing is drawn when the step is not
// positive.
void DesignerCanvas::Private::paintGrid(QPainter &painter, const QRectF &body)
{
    const double s = geometry.pxPerMm();
    double step = snapper.grid.stepMm;
    if (step <= 0)
        return;
    // The step doubles until dots are at least 6 px apart. For example, 1 mm at 2 px/mm gives 2
    // px, then 4, then 8, so dots are placed every 4 mm.
    while (step * s < 6)
        step *= 2;
    QList<QPointF> points;
    // The 0.01 px tolerance keeps a row or column that falls exactly on the body's edge despite
    // rounding.
    for (double y = 0; y * s <= body.height() + 0.01; y += step)
        for (double x = 0; x * s <= body.width() + 0.01; x += step)
            points.append(body.topLeft() + QPointF(x * s, y * s));
    painter.setPen(QPen(QColor(170, 180, 200), 1));
    painter.drawPoints(points.constData(), int(points.size()));
}

// The transforms make one painter unit equal one millimetre inside the band, shifted by offsetMm.
// The object's rect and its rendered page can then be used in mm directly. A negative page means
// there is nothing rendered, only an outline.
void DesignerCanvas::Private::paintObject(QPainter &painter, int band,
                                          const CanvasCache::Object &object, QPointF offsetMm,
                                          double s)
{
    painter.save();
    painter.translate(geometry.bandOrigin(band));
    painter.scale(s, s);
    painter.translate(offsetMm);
    const QRectF r = object.rect;
    if (object.page >= 0) {
        const Item &item = cache.doc->page(object.page).items.front();
        // Only the first item of the object's page decides whether its drawing is clipped.
        if (item.kind == Item::Kind::Text) {
            // Texts that do not fit are cut at their box, as the source is often longer than
            // the value printed.
            painter.save();
            painter.setClipRect(r.normalized(), Qt::IntersectClip);
            paintPage(painter, *cache.doc, object.page);
            painter.restore();
        } else {
            paintPage(painter, *cache.doc, object.page);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    // One device pixel expressed in mm under the current scale, so outlines stay 1 px wide at any
    // zoom. For example, at 4 px/mm it is 0.25.
    const double px = 1 / s;
    // A problem outranks framing: the red dashed box replaces the grey one.
    if (!object.problem.isEmpty()) {
        QPen pen(BadColor, 1.5 * px, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.normalized());
    } else if (!object.framed || object.page < 0) {
        // Unframed objects still show where they are.
        painter.setPen(QPen(QColor(175, 175, 175), px, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        if (object.kind == QLatin1String("line"))
            painter.drawLine(r.topLeft(), r.bottomRight());
        else
            painter.drawRect(r.normalized());
    }
    painter.restore();
}

// Draws the selection frames 1 px outside each object and the square handles. Then, depending on
// the gesture, it draws the resize preview, snap guides, rubber band or insert preview.
void DesignerCanvas::Private::paintOverlay(QPainter &painter)
{
    using Drag = CanvasGestures::Drag;
    const Drag drag = gestures.drag;
    const ObjectRef pressObject = gestures.pressObject;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The selection, where it is or where it is being dragged.
    for (const ObjectRef &ref : std::as_const(selection)) {
        QRectF r = geometry.viewRect(ref.band, cache.object(ref).rect);
        // A moved selection is framed at its offset position in the band it is being carried to.
        if (drag == Drag::Move) {
            r = geometry.viewRect(gestures.movedBand(ref),
                                  cache.object(ref).rect.translated(gestures.moveOffsetMm));
        } else if (drag == Drag::Resize && ref == pressObject) {
            // During a Resize, the pressed object's frame is left out, because the resize preview
            // below stands in for it.
            continue;
        }
        painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
        // Handles appear only when no drag or just a press is under way.
        if (drag != Drag::None && drag != Drag::Press)
            continue;
        for (const auto &[index, centre] : geometry.handles(ref)) {
            Q_UNUSED(index);
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(SelectionColor);
            painter.drawRect(CanvasGeometry::handleRect(centre));
        }
    }
    if (drag == Drag::Resize) {
        const QRectF &resized = gestures.resizeRect;
        painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // A line is previewed as its diagonal from top-left to bottom-right, like in paintObject.
        if (cache.object(pressObject).kind == QLatin1String("line"))
            painter.drawLine(geometry.viewFromMm(pressObject.band, resized.topLeft()),
                             geometry.viewFromMm(pressObject.band, resized.bottomRight()));
        else
            painter.drawRect(geometry.viewRect(pressObject.band, resized));
    }
    // Guides while dragging.
    const int guideBand = drag == Drag::Move ? gestures.moveTargetBand : pressObject.band;
    if ((drag == Drag::Move || drag == Drag::Resize) && guideBand >= 0) {
        const QRectF body = geometry.bandBodyRect(guideBand);
        const double paperLeft = geometry.paperOrigin().x();
        painter.setPen(QPen(GuideColor, 1));
        for (double x : std::as_const(snapper.guidesX)) {
            const double vx = geometry.viewFromMm(guideBand, {x, 0}).x();
            painter.drawLine(QPointF(vx, body.top()), QPointF(vx, body.bottom()));
        }
        for (double y : std::as_const(snapper.guidesY)) {
            const double vy = geometry.viewFromMm(guideBand, {0, y}).y();
            painter.drawLine(QPointF(paperLeft, vy),
                             QPointF(paperLeft + geometry.paperPx().width(), vy));
        }
    }
    if (drag == Drag::Rubber) {
        painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
        painter.setBrush(QColor(30, 110, 230, 40));
        painter.drawRect(gestures.rubber.normalized());
    }
    if (drag == Drag::Insert) {
        painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            geometry.viewRect(gestures.pressBand, gestures.insertRect(gestures.lastPos)));
    }
}

// ensure() runs here too because a ruler may repaint before the viewport does.
void DesignerCanvas::Private::paintTopRuler(QPainter &painter)
{
    ensure();
    const QRect area = topRuler->rect();
    painter.fillRect(area, QColor(240, 240, 240));
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    // With no bands and no layout, only the background and border line are drawn.
    if (cache.bands.isEmpty() && geometry.captionTops.isEmpty())
        return;
    const double s = geometry.pxPerMm();
    const double left = cache.marginsMm.left();
    // Zero sits at the left margin, so the scale runs from minus the margin to the paper width
    // less the margin. For example, a 20 mm margin on 210 mm paper gives -20 to 190.
    const double zero = geometry.paperOrigin().x() + left * s;
    paintScale(painter, zero, -left, cache.paperMm.width() - left, true);
}

void DesignerCanvas::Private::paintLeftRuler(QPainter &painter)
{
    ensure();
    const QRect area = leftRuler->rect();
    painter.fillRect(area, QColor(240, 240, 240));
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(area.topRight(), area.bottomRight());
    // The loop stops at the shorter of the two lists, so bandBodyRect is asked only for laid-out
    // bands.
    for (int b = 0; b < cache.bands.size() && b < geometry.captionTops.size(); ++b) {
        const QRectF body = geometry.bandBodyRect(b);
        // Bands wholly outside the ruler's height are skipped.
        if (body.bottom() < 0 || body.top() - CaptionHeight > area.height())
            continue;
        // The caption strip repeats the canvas caption colours, so the current band stands out on
        // the ruler as well.
        painter.fillRect(QRectF(0, body.top() - CaptionHeight, area.width(), CaptionHeight),
                         b == currentBand ? QColor(180, 205, 240) : QColor(222, 228, 236));
        painter.save();
        painter.setClipRect(QRectF(0, body.top(), area.width(), body.height()));
        // Each band has its own scale, starting at 0 at the body's top and clipped to the body.
        paintScale(painter, body.top(), 0, geometry.bandHeightMm(b), false);
        painter.restore();
    }
}

// Ticks every millimetre where they fit, longer every 5 and numbered every 10 (or less often
// when zoomed out).
void DesignerCanvas::Private::paintScale(QPainter &painter, double zeroPx, double fromMm,
                                         double toMm, bool horizontal)
{
    const double s = geometry.pxPerMm();
    int labelEvery = 10;
    // For example, at 2 px/mm, 10 mm is 20 px, below 30, so labels come every 20 mm (40 px).
    while (labelEvery * s < 30)
        labelEvery *= 2;
    // At 4 px/mm or more there is a tick every mm. From 1 up to 4, a tick every 5 mm. Below 1, a
    // tick every 10 mm.
    const int tickEvery = s >= 4 ? 1 : s >= 1 ? 5 : 10;
    QFont font = q->font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QColor(80, 80, 80));
    // Starting at ceil(fromMm) allows negative starts. A negative multiple, such as -20 % 10,
    // still gives 0, so ticks and labels left of zero follow the same pattern.
    for (int mm = int(std::ceil(fromMm)); mm <= toMm; ++mm) {
        if (mm % tickEvery != 0)
            continue;
        const double p = zeroPx + mm * s;
        const int length = mm % labelEvery == 0 ? RulerSize / 2 : mm % 5 == 0 ? 6 : 3;
        if (horizontal)
            painter.drawLine(QPointF(p, RulerSize - length), QPointF(p, RulerSize));
        else
            painter.drawLine(QPointF(RulerSize - length, p), QPointF(RulerSize, p));
        if (mm % labelEvery == 0) {
            if (horizontal)
                painter.drawText(QPointF(p + 2, 10), QString::number(mm));
            else
                painter.drawText(QRectF(1, p + 1, RulerSize - 3, 11), Qt::AlignLeft | Qt::AlignTop,
                                 QString::number(mm));
        }
    }
}

} // namespace report
