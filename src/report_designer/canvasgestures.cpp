/*
 * Drives the canvas's mouse gestures through the drag state. press() picks the gesture in a fixed
 * order: insert mode, then a handle of the selection, then a band edge with no object under it,
 * then an object, and finally empty paper for a rubber band. move() updates only the gesture's
 * fields and the geometry's height override, which painting reads, and release() commits the
 * result to the model. cancel() drops a gesture without writing anything.
 */
#include "canvasgestures.h"

#include "designercanvas_p.h"
#include "report_engine/translations.h"

#include <QApplication>
#include <QMouseEvent>
#include <QUndoStack>
#include <algorithm>

namespace report {

void CanvasGestures::press(QMouseEvent *event)
{
    const QPointF pos = event->position();
    pressPos = pos.toPoint();
    pressModifiers = event->modifiers();
    pressObject = {};
    handle = -1;
    const CanvasGeometry &geometry = d.geometry;
    const int band = geometry.bandAt(pos);

    // In insert mode a press outside every band starts nothing.
    if (!d.insertKind.isEmpty()) {
        if (band >= 0) {
            pressBand = band;
            d.setBand(band);
            drag = Drag::Insert;
            d.q->viewport()->update();
        }
        return;
    }
    // Handles come before objects, so a selected object can be resized even where another object
    // overlaps its handle.
    if (const auto [ref, at] = geometry.handleAt(d.selection, pos); at >= 0) {
        pressObject = ref;
        handle = at;
        drag = Drag::Resize;
        startRects = {{ref, d.cache.object(ref).rect}};
        resizeRect = startRects.first().second;
        d.setBand(ref.band);
        return;
    }
    // An edge is taken only where no object lies under the point, so objects on a band's bottom
    // stay selectable.
    if (const int edge = geometry.bandEdgeAt(pos); edge >= 0 && !geometry.objectAt(pos).isValid()) {
        pressBand = edge;
        drag = Drag::BandHeight;
        d.geometry.heightOverrideBand = edge;
        d.geometry.heightOverrideMm = d.cache.bands[edge].heightMm;
        d.setBand(edge);
        return;
    }
    const ObjectRef ref = geometry.objectAt(pos);
    if (ref.isValid()) {
        pressObject = ref;
        // Shift toggles the object in the selection and starts no drag.
        if (event->modifiers() & Qt::ShiftModifier) {
            QList<ObjectRef> next = d.selection;
            if (next.contains(ref))
                next.removeAll(ref);
            else
                next.append(ref);
            d.select(next);
            d.setBand(ref.band);
            return;
        }
        // An already selected object keeps the whole selection so it can be dragged together; a
        // click without moving narrows it on release.
        if (!d.selection.contains(ref))
            d.select({ref});
        d.setBand(ref.band);
        drag = Drag::Press;
        return;
    }
    if (band >= 0)
        d.setBand(band);
    // With Shift held, the rubber band adds to the selection instead of replacing it.
    if (!(event->modifiers() & Qt::ShiftModifier))
        d.select({});
    drag = Drag::Rubber;
    rubber = QRect(pressPos, pressPos);
}

void CanvasGestures::move(QPointF pos)
{
    lastPos = pos.toPoint();
    switch (drag) {
    case Drag::None:
        hover(pos);
        break;
    case Drag::Press:
        // A move starts only after the mouse travels the platform's drag distance, so a click does
        // not nudge objects.
        if ((pos.toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            startMove();
            updateMove(pos);
        }
        break;
    case Drag::Move:
        updateMove(pos);
        break;
    case Drag::Resize:
        resizeRect = resizedRect(pos);
        d.q->viewport()->update();
        break;
    case Drag::Rubber:
        rubber = QRect(pressPos, pos.toPoint());
        d.q->viewport()->update();
        break;
    case Drag::BandHeight:
        updateBandHeight(pos);
        break;
    case Drag::Insert:
        d.q->viewport()->update();
        break;
    }
}

void CanvasGestures::release(QPointF pos)
{
    switch (drag) {
    case Drag::None:
        break;
    case Drag::Press:
        drag = Drag::None;
        // A click on one of several selected objects selects it alone.
        if (pressObject.isValid())
            d.select({pressObject});
        break;
    case Drag::Move:
        updateMove(pos);
        finishMove();
        break;
    case Drag::Resize:
        finishResize(pos);
        break;
    case Drag::Rubber:
        rubber = QRect(pressPos, pos.toPoint());
        // Uses the modifiers held at the press, not at the release.
        finishRubber(pressModifiers & Qt::ShiftModifier);
        break;
    case Drag::BandHeight:
        updateBandHeight(pos);
        finishBandHeight();
        break;
    case Drag::Insert:
        finishInsert(pos);
        break;
    }
    d.q->viewport()->update();
}

void CanvasGestures::hover(QPointF pos)
{
    // In insert mode the cursor is a cross and no tip shows. Otherwise the order matches press():
    // handle, then object, then band edge.
    Qt::CursorShape shape = d.insertKind.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor;
    QString tip;
    if (d.insertKind.isEmpty()) {
        if (const auto [ref, at] = d.geometry.handleAt(d.selection, pos); at >= 0) {
            shape = at == 0 || at == 4 ? Qt::SizeFDiagCursor
                : at == 2 || at == 6   ? Qt::SizeBDiagCursor
                : at == 1 || at == 5   ? Qt::SizeVerCursor
                                       : Qt::SizeHorCursor;
        } else if (const ObjectRef ref = d.geometry.objectAt(pos); ref.isValid()) {
            shape = Qt::SizeAllCursor;
            // The tip over an object is the reason its expression is marked, empty when there is
            // none.
            tip = d.cache.object(ref).problem;
        } else if (d.geometry.bandEdgeAt(pos) >= 0) {
            shape = Qt::SplitVCursor;
        }
    }
    d.q->viewport()->setCursor(shape);
    d.q->viewport()->setToolTip(tip);
}

void CanvasGestures::cancel()
{
    drag = Drag::None;
    // Dropping the override and laying out again puts a dragged band edge back at the model's
    // height.
    d.geometry.heightOverrideBand = -1;
    rubber = {};
    d.snapper.clearGuides();
    d.relayout();
}

QRectF CanvasGestures::insertRect(QPointF pos) const
{
    const QPointF a = d.snapper.toGrid(d.geometry.mmFromView(pressBand, pressPos));
    const QPointF b = d.snapper.toGrid(d.geometry.mmFromView(pressBand, pos));
    // A click without dragging gives the kind's default size, or the text size for a kind without
    // info. A drag spans the two snapped points.
    if ((pos - pressPos).manhattanLength() < QApplication::startDragDistance()) {
        const ObjectKindInfo *info = objectKindInfo(d.insertKind);
        return {a, (info ? *info : objectKindInfo(CompiledObject::Kind::Text)).defaultSize};
    }
    // A line keeps its direction from press to release, so only other kinds are normalized.
    if (d.insertKind == QLatin1String("line"))
        return {a, b};
    return QRectF(a, b).normalized();
}

int CanvasGestures::movedBand(ObjectRef ref) const
{
    // Only objects in the grabbed object's band are shown in the target band; the others stay
    // where they are.
    return ref.band == pressObject.band ? moveTargetBand : ref.band;
}

void CanvasGestures::startMove()
{
    drag = Drag::Move;
    startRects.clear();
    for (const ObjectRef &ref : std::as_const(d.selection))
        startRects.append({ref, d.cache.object(ref).rect});
    moveOffsetMm = {};
    moveTargetBand = pressObject.band;
}

bool CanvasGestures::selectionInOneBand() const
{
    return std::all_of(d.selection.cbegin(), d.selection.cend(),
                       [&](const ObjectRef &ref) { return ref.band == pressObject.band; });
}

void CanvasGestures::updateMove(QPointF pos)
{
    const CanvasGeometry &geometry = d.geometry;
    const QRectF start = d.cache.object(pressObject).rect;
    int target = pressObject.band;
    // Only a selection lying in one band may change band; otherwise every object stays in its own
    // band.
    if (selectionInOneBand()) {
        const int under = geometry.bandAtY(pos.y());
        if (under >= 0)
            target = under;
    }
    // Where the grabbed object's corner is under the mouse, in the target band's mm.
    const QPointF corner = geometry.mmFromView(
        target, geometry.viewFromMm(pressObject.band, start.topLeft()) + pos - pressPos);
    QRectF moved(corner, start.size());
    // The snap shift moves the whole rectangle. The offset is measured from the grabbed object's
    // start, so every selected object moves by the same amount.
    moved.translate(d.snapper.snapMove(target, moved.normalized(), d.selection));
    moveTargetBand = target;
    moveOffsetMm = moved.topLeft() - start.topLeft();
    d.q->viewport()->update();
}

void CanvasGestures::finishMove()
{
    const QList<std::pair<ObjectRef, QRectF>> rects = startRects;
    const QPointF offset = moveOffsetMm;
    const int target = moveTargetBand;
    drag = Drag::None;
    d.snapper.clearGuides();
    // No offset and the same band: nothing is written to the model.
    if (offset.isNull() && target == pressObject.band) {
        d.q->viewport()->update();
        return;
    }
    // Within one band, a single setObjectRects call moves the whole selection.
    if (target == pressObject.band) {
        QList<std::pair<ObjectRef, QRectF>> moved;
        for (const auto &[ref, rect] : rects)
            moved.append({ref, rect.translated(offset)});
        d.model->setObjectRects(moved);
        return;
    }
    // To another band: one step however many objects go; the highest index first, so that the
    // indices still to move stay right.
    QList<std::pair<ObjectRef, QRectF>> order = rects;
    std::sort(order.begin(), order.end(),
              [](const auto &a, const auto &b) { return a.first.index > b.first.index; });
    const bool macro = order.size() > 1;
    if (macro)
        d.model->undoStack()->beginMacro(report::tr("Move to band"));
    QList<ObjectRef> placed;
    for (const auto &[ref, rect] : order)
        placed.append(d.model->moveObjectToBand(ref, target, rect.translated(offset)));
    if (macro)
        d.model->undoStack()->endMacro();
    // The objects get new indices in the target band, so the selection becomes the refs the model
    // returns.
    d.select(placed);
}

QRectF CanvasGestures::resizedRect(QPointF pos)
{
    d.snapper.clearGuides();
    const int band = pressObject.band;
    const bool line = d.cache.object(pressObject).kind == QLatin1String("line");
    const QRectF start = startRects.first().second;
    // The mouse's travel in mm. Each edge the handle moves gets it and is snapped on its own, x
    // edges horizontally and y edges vertically. Handle 3 moves only the right edge.
    const QPointF delta = (pos - pressPos) / d.geometry.pxPerMm();
    double left = start.left(), top = start.top(), right = start.right(), bottom = start.bottom();
    const bool movesLeft = handle == 0 || handle == 6 || handle == 7;
    const bool movesRight = handle == 2 || handle == 3 || handle == 4;
    const bool movesTop = handle == 0 || handle == 1 || handle == 2;
    const bool movesBottom = handle == 4 || handle == 5 || handle == 6;
    CanvasSnapper &snapper = d.snapper;
    if (movesLeft)
        left = snapper.snapEdge(band, left + delta.x(), true, d.selection);
    if (movesRight)
        right = snapper.snapEdge(band, right + delta.x(), true, d.selection);
    if (movesTop)
        top = snapper.snapEdge(band, top + delta.y(), false, d.selection);
    if (movesBottom)
        bottom = snapper.snapEdge(band, bottom + delta.y(), false, d.selection);
    QRectF rect(QPointF(left, top), QPointF(right, bottom));
    // Other kinds are normalized when an edge is dragged past its opposite; a line is not, so its
    // ends keep their direction.
    return line ? rect : rect.normalized();
}

void CanvasGestures::finishResize(QPointF pos)
{
    const QRectF rect = resizedRect(pos);
    drag = Drag::None;
    d.snapper.clearGuides();
    // An unchanged rectangle writes nothing.
    if (rect != startRects.first().second)
        d.model->setObjectRects({{pressObject, rect}});
    d.q->viewport()->update();
}

void CanvasGestures::updateBandHeight(QPointF pos)
{
    // The distance in mm from the band body's top to the mouse: 95 px at 3.78 px/mm is about 25.1
    // mm. It is put on the grid step while snapping, and it is never below zero.
    double height = (pos.y() - d.geometry.bandOrigin(pressBand).y()) / d.geometry.pxPerMm();
    if (d.snapper.snapping())
        height = CanvasSnapper::toStep(height, d.snapper.grid.stepMm);
    d.geometry.heightOverrideMm = std::max(0.0, height);
    d.relayout();
}

void CanvasGestures::finishBandHeight()
{
    const double height = d.geometry.heightOverrideMm;
    drag = Drag::None;
    d.geometry.heightOverrideBand = -1;
    d.relayout();
    // The override is dropped first. The height is written only if it differs from the model's by
    // more than 1e-6 mm.
    if (std::abs(height - d.cache.bands[pressBand].heightMm) > 1e-6)
        d.model->setBandAttribute(pressBand, QStringLiteral("height"), formatNumber(height));
}

void CanvasGestures::finishRubber(bool add)
{
    drag = Drag::None;
    const QRect area = rubber.normalized();
    QList<ObjectRef> picked = add ? d.selection : QList<ObjectRef>();
    for (int b = 0; b < d.cache.bands.size(); ++b) {
        for (int i = 0; i < d.cache.bands[b].objects.size(); ++i) {
            // Any object whose grab rectangle touches the area is picked, not only those wholly
            // inside. With add, already selected objects are kept once.
            if (d.geometry.hitRect({b, i}).intersects(area) && !picked.contains(ObjectRef {b, i}))
                picked.append({b, i});
        }
    }
    rubber = {};
    d.select(picked);
    d.q->viewport()->update();
}

void CanvasGestures::finishInsert(QPointF pos)
{
    drag = Drag::None;
    const QRectF rect = insertRect(pos);
    const QString kind = d.insertKind;
    QHash<QString, QString> attributes;
    // A new barcode gets a type and a sample value so that it has something to draw.
    if (kind == QLatin1String("barcode")) {
        attributes.insert(QStringLiteral("type"), QStringLiteral("code128"));
        attributes.insert(QStringLiteral("value"), QStringLiteral("123456"));
    }
    // Insert mode ends before the object is added, so the next press selects again.
    d.setInsert({});
    const ObjectRef placed = d.model->addObject(pressBand, kind, rect, attributes);
    d.select({placed});
    emit d.q->objectInserted(placed);
}

} // namespace report
