/*
 * A scroll-area widget for the report designer canvas. Private owns the cache built from the
 * model, the geometry laid out from it, the snapper, gestures, drop handling, selection, current
 * band and insert kind. Every entry point calls ensure() first so lookups see a current cache and
 * layout. Mouse input goes to gestures, drags to drop, and painting to Private::paint. Edits go to
 * the model, and the model's changed signal returns through modelChanged. The rulers are child
 * widgets in the viewport margins that paint through callbacks into Private.
 */
#include "designercanvas_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace report {

using namespace canvas;

namespace {

// The arrow-key step when Alt or Ctrl is held, whatever the grid step.
constexpr double FineStepMm = 0.1;

} // namespace

// Paints only through the stored callback. WA_OpaquePaintEvent fits because both ruler painters
// fill their whole area first.
CanvasRuler::CanvasRuler(QWidget *parent, std::function<void(QPainter &)> paint)
    : QWidget(parent), m_paint(std::move(paint))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_paint(painter);
}

// Each helper takes a reference to the canvas, the cache, the geometry or this Private. They hold
// no content of their own.
DesignerCanvas::Private::Private(DesignerCanvas *canvas, DesignModel *m)
    : q(canvas)
    , model(m)
    , cache(m)
    , geometry(canvas, cache)
    , snapper(geometry)
    , gestures(*this)
    , drop(*this)
{ }

void DesignerCanvas::Private::ensure()
{
    // Bands are laid out again only when cache.ensure() returns true.
    if (cache.ensure())
        geometry.layoutBands();
}

// Unknown and duplicate refs are dropped with order kept, so the first valid ref's band becomes
// current. The band is set even when the selection itself does not change. The signal fires only
// on a real change, and an empty list clears the selection without changing the band.
void DesignerCanvas::Private::select(QList<ObjectRef> refs)
{
    ensure();
    QList<ObjectRef> valid;
    for (const ObjectRef &ref : refs) {
        if (cache.exists(ref) && !valid.contains(ref))
            valid.append(ref);
    }
    if (!valid.isEmpty())
        setBand(valid.first().band);
    if (valid == selection)
        return;
    selection = valid;
    q->viewport()->update();
    emit q->selectionChanged();
}

void DesignerCanvas::Private::setBand(int band)
{
    // Out-of-range values mean no band. For example, 5 with three bands becomes -1.
    if (band < -1 || band >= cache.bands.size())
        band = -1;
    if (band == currentBand)
        return;
    currentBand = band;
    q->viewport()->update();
    emit q->currentBandChanged(band);
}

void DesignerCanvas::Private::setInsert(const QString &kind)
{
    if (kind == insertKind)
        return;
    insertKind = kind;
    // An empty kind ends insert mode and restores the arrow cursor.
    q->viewport()->setCursor(kind.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
    emit q->insertKindChanged(kind);
}

// The order matters. The cache is invalidated, any gesture is dropped along with its height
// override and guides, and the cache is rebuilt. Then refs that no longer exist are pruned, the
// current band is clamped to the last band, and a fit zoom is recomputed, since the paper or band
// sizes may have changed.
void DesignerCanvas::Private::modelChanged()
{
    cache.invalidate();
    // A gesture begun on the old content would act on objects that may have moved.
    if (gestures.drag != CanvasGestures::Drag::None) {
        gestures.drag = CanvasGestures::Drag::None;
        geometry.heightOverrideBand = -1;
        snapper.clearGuides();
    }
    ensure();
    QList<ObjectRef> kept;
    for (const ObjectRef &ref : std::as_const(selection)) {
        if (cache.exists(ref))
            kept.append(ref);
    }
    if (currentBand >= cache.bands.size())
        setBand(cache.bands.isEmpty() ? -1 : int(cache.bands.size()) - 1);
    // selectionChanged fires only when pruning removed something. The repaint comes at the end
    // regardless.
    if (kept != selection) {
        selection = kept;
        emit q->selectionChanged();
    }
    if (geometry.zoomMode != ZoomMode::Percent)
        applyZoom(geometry.zoomMode, geometry.percent);
    q->viewport()->update();
    updateRulers();
}

void DesignerCanvas::Private::applyZoom(ZoomMode mode, double requested)
{
    ensure();
    // The viewport and rulers repaint even when the zoom is unchanged. zoomChanged fires only when
    // the geometry reports a change.
    const bool changed = geometry.applyZoom(mode, requested);
    q->viewport()->update();
    updateRulers();
    if (changed)
        emit q->zoomChanged(geometry.percent);
}

void DesignerCanvas::Private::relayout()
{
    geometry.layoutBands();
    q->viewport()->update();
    updateRulers();
}

// Only rects that differ from the cache reach the model, and none at all when nothing moved. For
// example, aligning objects that are already aligned does not touch the model.
void DesignerCanvas::Private::setRects(const QList<std::pair<ObjectRef, QRectF>> &rects)
{
    QList<std::pair<ObjectRef, QRectF>> changed;
    for (const auto &[ref, rect] : rects) {
        if (rect != cache.object(ref).rect)
            changed.append({ref, rect});
    }
    if (!changed.isEmpty())
        model->setObjectRects(changed);
}

void DesignerCanvas::Private::updateRulers()
{
    topRuler->update();
    leftRuler->update();
}

// Fills the RulerSize margins set in the constructor: the top ruler above the viewport, the left
// ruler beside it, and the corner square where they meet.
void DesignerCanvas::Private::placeRulers()
{
    const QRect vp = q->viewport()->geometry();
    topRuler->setGeometry(vp.left(), vp.top() - RulerSize, vp.width(), RulerSize);
    leftRuler->setGeometry(vp.left() - RulerSize, vp.top(), RulerSize, vp.height());
    corner->setGeometry(vp.left() - RulerSize, vp.top() - RulerSize, RulerSize, RulerSize);
}

DesignerCanvas::DesignerCanvas(DesignModel *model, QWidget *parent)
    : QAbstractScrollArea(parent), d(std::make_unique<Private>(this, model))
{
    setObjectName(QStringLiteral("DesignerCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking lets moves without a button pressed reach the gestures.
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setViewportMargins(RulerSize, RulerSize, 0, 0);
    d->topRuler = new CanvasRuler(this, [this](QPainter &p) { d->paintTopRuler(p); });
    d->leftRuler = new CanvasRuler(this, [this](QPainter &p) { d->paintLeftRuler(p); });
    d->corner = new QWidget(this);
    d->corner->setAutoFillBackground(true);
    connect(model, &DesignModel::changed, this, [this] { d->modelChanged(); });
    // The rulers follow the scroll position, so they repaint on every scrollbar change.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { d->updateRulers(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { d->updateRulers(); });
    d->ensure();
}

DesignerCanvas::~DesignerCanvas() = default;

void DesignerCanvas::setZoom(ZoomMode mode, double percent)
{
    d->applyZoom(mode, percent);
}

DesignerCanvas::ZoomMode DesignerCanvas::zoomMode() const
{
    return d->geometry.zoomMode;
}

double DesignerCanvas::zoomPercent() const
{
    return d->geometry.percent;
}

void DesignerCanvas::setGrid(const Grid &grid)
{
    d->snapper.grid = grid;
    // A non-positive step becomes 1 mm, so grids set here always have a usable step.
    if (d->snapper.grid.stepMm <= 0)
        d->snapper.grid.stepMm = 1;
    viewport()->update();
}

DesignerCanvas::Grid DesignerCanvas::grid() const
{
    return d->snapper.grid;
}

void DesignerCanvas::setNames(const DesignerNames &names)
{
    // Nothing is repainted unless the cache reports that the names changed.
    if (!d->cache.setNames(names))
        return;
    d->ensure();
    viewport()->update();
}

QString DesignerCanvas::objectProblem(ObjectRef object) const
{
    d->ensure();
    // Returns an empty string for an object that does not exist.
    return d->cache.exists(object) ? d->cache.object(object).problem : QString();
}

QList<ObjectRef> DesignerCanvas::selection() const
{
    return d->selection;
}

void DesignerCanvas::setSelection(const QList<ObjectRef> &objects)
{
    d->select(objects);
}

// With a current band, only its objects are selected; with none (-1), every band's objects are.
// The band is saved and restored because select makes the first object's band current. For
// example, -1 would otherwise become 0.
void DesignerCanvas::selectAll()
{
    d->ensure();
    QList<ObjectRef> all;
    for (int b = 0; b < d->cache.bands.size(); ++b) {
        if (d->currentBand >= 0 && b != d->currentBand)
            continue;
        for (int i = 0; i < d->cache.bands[b].objects.size(); ++i)
            all.append({b, i});
    }
    const int band = d->currentBand;
    d->select(all);
    d->setBand(band);
}

int DesignerCanvas::currentBand() const
{
    return d->currentBand;
}

void DesignerCanvas::setCurrentBand(int band)
{
    d->ensure();
    d->setBand(band);
}

void DesignerCanvas::setInsertKind(const QString &kind)
{
    d->setInsert(kind);
}

QString DesignerCanvas::insertKind() const
{
    return d->insertKind;
}

// The first selected object is the anchor, and the others shift on one axis to meet it. Normalised
// rects compare the visible edges, while the stored rect is translated as it is, keeping its
// direction. For example, an anchor left of 10 and an object left of 25 give a shift of -15.
// Coordinates are band-relative, so objects in different bands align by their position within each
// band.
void DesignerCanvas::alignSelection(Align align)
{
    d->ensure();
    if (d->selection.size() < 2)
        return;
    const QRectF anchor = d->cache.object(d->selection.first()).rect.normalized();
    QList<std::pair<ObjectRef, QRectF>> rects;
    for (const ObjectRef &ref : std::as_const(d->selection)) {
        const QRectF original = d->cache.object(ref).rect;
        const QRectF r = original.normalized();
        QPointF shift;
        switch (align) {
        case Align::Left:
            shift.setX(anchor.left() - r.left());
            break;
        case Align::HCenter:
            shift.setX(anchor.center().x() - r.center().x());
            break;
        case Align::Right:
            shift.setX(anchor.right() - r.right());
            break;
        case Align::Top:
            shift.setY(anchor.top() - r.top());
            break;
        case Align::VCenter:
            shift.setY(anchor.center().y() - r.center().y());
            break;
        case Align::Bottom:
            shift.setY(anchor.bottom() - r.bottom());
            break;
        }
        rects.append({ref, original.translated(shift)});
    }
    d->setRects(rects);
}

// Sorts by leading edge. The first and last objects stay put, and the space left over is shared
// out equally between neighbours. For example, widths of 10 at 0, 15 and 50 give a gap of
// (60-0-30)/2 = 15, placing them at 0, 25 and 50. Overlapping objects give a negative gap.
void DesignerCanvas::distributeSelection(Qt::Orientation orientation)
{
    d->ensure();
    if (d->selection.size() < 3)
        return;
    const bool horizontal = orientation == Qt::Horizontal;
    QList<std::pair<ObjectRef, QRectF>> items;
    for (const ObjectRef &ref : std::as_const(d->selection))
        items.append({ref, d->cache.object(ref).rect});
    const auto start = [horizontal](const QRectF &r) {
        return horizontal ? r.normalized().left() : r.normalized().top();
    };
    const auto extent = [horizontal](const QRectF &r) {
        return horizontal ? r.normalized().width() : r.normalized().height();
    };
    // The stable sort keeps selection order for objects that start at the same place.
    std::stable_sort(items.begin(), items.end(), [&](const auto &a, const auto &b) {
        return start(a.second) < start(b.second);
    });
    const double first = start(items.first().second);
    const double last = start(items.last().second) + extent(items.last().second);
    double total = 0;
    for (const auto &item : std::as_const(items))
        total += extent(item.second);
    const double gap = (last - first - total) / (items.size() - 1);
    double position = first;
    QList<std::pair<ObjectRef, QRectF>> rects;
    for (const auto &[ref, rect] : std::as_const(items)) {
        const double shift = position - start(rect);
        rects.append({ref, rect.translated(horizontal ? QPointF(shift, 0) : QPointF(0, shift))});
        position += extent(rect) + gap;
    }
    d->setRects(rects);
}

void DesignerCanvas::nudgeSelection(QPointF deltaMm)
{
    d->ensure();
    // The model is not called for an empty selection or a zero delta.
    if (d->selection.isEmpty() || deltaMm.isNull())
        return;
    d->model->nudgeObjects(d->selection, deltaMm);
}

QPoint DesignerCanvas::viewPointFromMm(int band, QPointF mm) const
{
    d->ensure();
    // Returns QPoint() for a band that does not exist.
    if (band < 0 || band >= d->cache.bands.size())
        return {};
    return d->geometry.viewFromMm(band, mm).toPoint();
}

QPointF DesignerCanvas::mmFromViewPoint(QPoint point, int *band) const
{
    d->ensure();
    const int at = d->geometry.bandAtY(point.y());
    if (band)
        *band = at;
    // When the point is in no band, *band gets -1 and a zero point is returned. The band pointer
    // may be null.
    return at >= 0 ? d->geometry.mmFromView(at, point) : QPointF();
}

ObjectRef DesignerCanvas::objectAt(QPoint point) const
{
    d->ensure();
    return d->geometry.objectAt(point);
}

bool DesignerCanvas::event(QEvent *event)
{
    // Escape ends what is under way here first; only then does it reach the window (and close
    // the designer).
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && (d->gestures.drag != CanvasGestures::Drag::None || !d->insertKind.isEmpty()
            || !d->selection.isEmpty())) {
        // Accepting the override makes Escape arrive as a key press in keyPressEvent. When nothing
        // is under way, it goes on to the window's shortcuts.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void DesignerCanvas::paintEvent(QPaintEvent *event)
{
    d->ensure();
    QPainter painter(viewport());
    d->paint(painter, event->rect());
}

void DesignerCanvas::resizeEvent(QResizeEvent *event)
{
    // The base class updates the viewport first, so the rulers are placed against its new
    // geometry. Fit modes recompute the zoom for the new size, while percent mode only lays out
    // again.
    QAbstractScrollArea::resizeEvent(event);
    d->placeRulers();
    if (d->geometry.zoomMode != ZoomMode::Percent)
        d->applyZoom(d->geometry.zoomMode, d->geometry.percent);
    else
        d->geometry.layoutBands();
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    d->ensure();
    if (event->button() != Qt::LeftButton) {
        // A context menu then acts on the object under the mouse.
        if (event->button() == Qt::RightButton && d->gestures.drag == CanvasGestures::Drag::None) {
            const ObjectRef ref = d->geometry.objectAt(event->position());
            if (ref.isValid() && !d->selection.contains(ref))
                d->select({ref});
            else if (const int band = d->geometry.bandAt(event->position());
                     band >= 0 && !ref.isValid())
                d->setBand(band);
            event->accept();
            return;
        }
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    d->gestures.press(event);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    d->ensure();
    d->gestures.move(event->position());
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    d->ensure();
    // Right releases are accepted, matching the press handling above.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    d->gestures.release(event->position());
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    d->ensure();
    // Double-clicking an object selects it and asks for it to be edited. Double-clicking a band's
    // caption clears the selection, makes the band current and asks for the band to be edited.
    const ObjectRef ref = d->geometry.objectAt(event->position());
    if (ref.isValid() && event->button() == Qt::LeftButton) {
        d->select({ref});
        emit editRequested(ref);
        return;
    }
    if (const int band = d->geometry.bandAt(event->position()); band >= 0
        && event->button() == Qt::LeftButton
        && d->geometry.captionRect(band).contains(event->position())) {
        d->select({});
        d->setBand(band);
        emit bandEditRequested(band);
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    d->ensure();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Arrows move by the grid step, or by FineStepMm with Alt or Ctrl.
    const double step
        = mods & (Qt::AltModifier | Qt::ControlModifier) ? FineStepMm : d->snapper.grid.stepMm;
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = {-step, 0};
        break;
    case Qt::Key_Right:
        delta = {step, 0};
        break;
    case Qt::Key_Up:
        delta = {0, -step};
        break;
    case Qt::Key_Down:
        delta = {0, step};
        break;
    case Qt::Key_Delete:
        if (!d->selection.isEmpty()) {
            // The selection is copied before it is cleared, because select replaces it.
            const QList<ObjectRef> gone = d->selection;
            d->select({});
            d->model->removeObjects(gone);
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape undoes one thing at a time: a gesture first, then insert mode, then the
        // selection.
        if (d->gestures.drag != CanvasGestures::Drag::None)
            d->gestures.cancel();
        else if (!d->insertKind.isEmpty())
            d->setInsert({});
        else
            d->select({});
        event->accept();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (d->selection.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event); // the arrows scroll
        return;
    }
    event->accept();
    // Arrows are taken but do nothing while a gesture is under way.
    if (d->gestures.drag != CanvasGestures::Drag::None)
        return;
    if (mods & Qt::ShiftModifier) {
        // Shift with an arrow changes the size: right and down grow, left and up shrink.
        QList<std::pair<ObjectRef, QRectF>> rects;
        for (const ObjectRef &ref : std::as_const(d->selection)) {
            QRectF r = d->cache.object(ref).rect;
            // Sizes stop at zero. For example, a width of 2 shrunk by a 5 mm step becomes 0.
            r.setWidth(std::max(0.0, r.width() + delta.x()));
            r.setHeight(std::max(0.0, r.height() + delta.y()));
            rects.append({ref, r});
        }
        d->setRects(rects);
        return;
    }
    nudgeSelection(delta);
}

void DesignerCanvas::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A wheel notch is 120 units. Smaller deltas give no steps and are swallowed, not scrolled.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->accept();
        return;
    }
    // Keep the point under the mouse where it is.
    const QPointF pos = event->position();
    const QPointF origin = d->geometry.paperOrigin();
    const double before = d->geometry.pxPerMm();
    // The millimetre position under the mouse is taken before zooming. After zooming, the
    // scrollbars move by the distance it drifted. Each notch multiplies by 1.2, so two notches
    // from 100% give 144%.
    const QPointF paperMm = (pos - origin) / before;
    d->applyZoom(ZoomMode::Percent, d->geometry.percent * std::pow(1.2, steps));
    const QPointF now = d->geometry.paperOrigin() + paperMm * d->geometry.pxPerMm();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(now.x() - pos.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(now.y() - pos.y()));
    event->accept();
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying an expression are accepted. hover then decides each position, and leave
    // clears the target.
    if (CanvasDrop::carriesExpression(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    d->ensure();
    if (d->drop.hover(event->mimeData(), event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dragLeaveEvent(QDragLeaveEvent *event)
{
    d->drop.leave();
    event->accept();
}

void DesignerCanvas::dropEvent(QDropEvent *event)
{
    d->ensure();
    // A placed object is selected and announced. An invalid ref means the drop found no place and
    // is ignored.
    const ObjectRef placed = d->drop.drop(event->mimeData(), event->position());
    if (!placed.isValid()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    d->select({placed});
    emit objectInserted(placed);
}

} // namespace report
