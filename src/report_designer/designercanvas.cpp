#include "designercanvas_p.h"

#include "report_engine/painter.h"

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

constexpr double FineStepMm = 0.1;

const QColor SelectionColor(30, 110, 230);
const QColor GuideColor(230, 0, 200);
const QColor BadColor(220, 0, 0);

} // namespace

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
    if (cache.ensure())
        geometry.layoutBands();
}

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
    q->viewport()->setCursor(kind.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
    emit q->insertKindChanged(kind);
}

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

void DesignerCanvas::Private::placeRulers()
{
    const QRect vp = q->viewport()->geometry();
    topRuler->setGeometry(vp.left(), vp.top() - RulerSize, vp.width(), RulerSize);
    leftRuler->setGeometry(vp.left() - RulerSize, vp.top(), RulerSize, vp.height());
    corner->setGeometry(vp.left() - RulerSize, vp.top() - RulerSize, RulerSize, RulerSize);
}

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

    for (int b : std::as_const(cache.order)) {
        const QRectF caption = geometry.captionRect(b);
        const QRectF body = geometry.bandBodyRect(b);
        if (caption.bottom() < exposed.top() - 1 && body.bottom() < exposed.top() - 1)
            continue;
        if (caption.top() > exposed.bottom() + 1)
            break;
        paintBand(painter, b, caption, body);
    }
    paintOverlay(painter);
}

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

    painter.save();
    const QRectF clip(QPointF(geometry.paperOrigin().x(), body.top()),
                      QSizeF(geometry.paperPx().width(), body.height()));
    painter.setClipRect(clip);
    if (snapper.grid.visible)
        paintGrid(painter, body);

    const double s = geometry.pxPerMm();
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

    painter.setPen(QPen(QColor(150, 160, 175), 1, Qt::DashLine));
    painter.drawLine(QPointF(clip.left(), body.bottom()), QPointF(clip.right(), body.bottom()));
}

void DesignerCanvas::Private::paintGrid(QPainter &painter, const QRectF &body)
{
    const double s = geometry.pxPerMm();
    double step = snapper.grid.stepMm;
    if (step <= 0)
        return;
    while (step * s < 6)
        step *= 2;
    QList<QPointF> points;
    for (double y = 0; y * s <= body.height() + 0.01; y += step)
        for (double x = 0; x * s <= body.width() + 0.01; x += step)
            points.append(body.topLeft() + QPointF(x * s, y * s));
    painter.setPen(QPen(QColor(170, 180, 200), 1));
    painter.drawPoints(points.constData(), int(points.size()));
}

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
    const double px = 1 / s;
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

void DesignerCanvas::Private::paintOverlay(QPainter &painter)
{
    using Drag = CanvasGestures::Drag;
    const Drag drag = gestures.drag;
    const ObjectRef pressObject = gestures.pressObject;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The selection, where it is or where it is being dragged.
    for (const ObjectRef &ref : std::as_const(selection)) {
        QRectF r = geometry.viewRect(ref.band, cache.object(ref).rect);
        if (drag == Drag::Move) {
            r = geometry.viewRect(gestures.movedBand(ref),
                                  cache.object(ref).rect.translated(gestures.moveOffsetMm));
        } else if (drag == Drag::Resize && ref == pressObject) {
            continue;
        }
        painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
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

void DesignerCanvas::Private::paintTopRuler(QPainter &painter)
{
    ensure();
    const QRect area = topRuler->rect();
    painter.fillRect(area, QColor(240, 240, 240));
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    if (cache.bands.isEmpty() && geometry.captionTops.isEmpty())
        return;
    const double s = geometry.pxPerMm();
    const double left = cache.marginsMm.left();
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
    for (int b = 0; b < cache.bands.size() && b < geometry.captionTops.size(); ++b) {
        const QRectF body = geometry.bandBodyRect(b);
        if (body.bottom() < 0 || body.top() - CaptionHeight > area.height())
            continue;
        painter.fillRect(QRectF(0, body.top() - CaptionHeight, area.width(), CaptionHeight),
                         b == currentBand ? QColor(180, 205, 240) : QColor(222, 228, 236));
        painter.save();
        painter.setClipRect(QRectF(0, body.top(), area.width(), body.height()));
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
    while (labelEvery * s < 30)
        labelEvery *= 2;
    const int tickEvery = s >= 4 ? 1 : s >= 1 ? 5 : 10;
    QFont font = q->font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QColor(80, 80, 80));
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

DesignerCanvas::DesignerCanvas(DesignModel *model, QWidget *parent)
    : QAbstractScrollArea(parent), d(std::make_unique<Private>(this, model))
{
    setObjectName(QStringLiteral("DesignerCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setViewportMargins(RulerSize, RulerSize, 0, 0);
    d->topRuler = new CanvasRuler(this, [this](QPainter &p) { d->paintTopRuler(p); });
    d->leftRuler = new CanvasRuler(this, [this](QPainter &p) { d->paintLeftRuler(p); });
    d->corner = new QWidget(this);
    d->corner->setAutoFillBackground(true);
    connect(model, &DesignModel::changed, this, [this] { d->modelChanged(); });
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
    if (!d->cache.setNames(names))
        return;
    d->ensure();
    viewport()->update();
}

QString DesignerCanvas::objectProblem(ObjectRef object) const
{
    d->ensure();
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
    if (d->selection.isEmpty() || deltaMm.isNull())
        return;
    d->model->nudgeObjects(d->selection, deltaMm);
}

QPoint DesignerCanvas::viewPointFromMm(int band, QPointF mm) const
{
    d->ensure();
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
            const QList<ObjectRef> gone = d->selection;
            d->select({});
            d->model->removeObjects(gone);
        }
        event->accept();
        return;
    case Qt::Key_Escape:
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
    if (d->gestures.drag != CanvasGestures::Drag::None)
        return;
    if (mods & Qt::ShiftModifier) {
        // Shift with an arrow changes the size: right and down grow, left and up shrink.
        QList<std::pair<ObjectRef, QRectF>> rects;
        for (const ObjectRef &ref : std::as_const(d->selection)) {
            QRectF r = d->cache.object(ref).rect;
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
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->accept();
        return;
    }
    // Keep the point under the mouse where it is.
    const QPointF pos = event->position();
    const QPointF origin = d->geometry.paperOrigin();
    const double before = d->geometry.pxPerMm();
    const QPointF paperMm = (pos - origin) / before;
    d->applyZoom(ZoomMode::Percent, d->geometry.percent * std::pow(1.2, steps));
    const QPointF now = d->geometry.paperOrigin() + paperMm * d->geometry.pxPerMm();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(now.x() - pos.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(now.y() - pos.y()));
    event->accept();
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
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
