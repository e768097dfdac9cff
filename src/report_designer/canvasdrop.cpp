/*
 * Turns a drag from the data tree into a text object. hover() maps the point to a band and records
 * the band and snapped rectangle that the canvas paints as a preview. leave() clears that preview,
 * and drop() clears it too before adding the object through the model.
 */
#include "canvasdrop.h"

#include "designercanvas_p.h"

#include <QMimeData>
#include <algorithm>

namespace report {

namespace {

// The bands in which a dropped field that has a caption becomes that caption rather than its
// expression.
bool isHeaderBand(BandType type)
{
    return type == BandType::PageHeader || type == BandType::ColumnHeader
        || type == BandType::GroupHeader || type == BandType::DetailHeader
        || type == BandType::ReportTitle;
}

} // namespace

bool CanvasDrop::carriesExpression(const QMimeData *mime)
{
    return mime->hasFormat(QLatin1String(ExpressionMimeType));
}

bool CanvasDrop::hover(const QMimeData *mime, QPointF pos)
{
    const int at = d.geometry.bandAt(pos);
    if (!carriesExpression(mime) || at < 0) {
        leave();
        return false;
    }
    show(at, dropRect(at, pos));
    return true;
}

void CanvasDrop::leave()
{
    show(-1, {});
}

ObjectRef CanvasDrop::drop(const QMimeData *mime, QPointF pos)
{
    leave();
    const int at = d.geometry.bandAt(pos);
    if (!carriesExpression(mime) || at < 0)
        return {};
    // An expression not starting with '[' is wrapped, e.g. Customer.Name becomes [Customer.Name];
    // one already bracketed is kept as it is.
    QString expression = QString::fromUtf8(mime->data(QLatin1String(ExpressionMimeType))).trimmed();
    if (!expression.startsWith(QLatin1Char('[')))
        expression = QLatin1Char('[') + expression + QLatin1Char(']');
    const QString caption = mime->hasText() ? mime->text() : QString();
    const bool label = isHeaderBand(d.cache.bands[at].type) && !caption.isEmpty();
    return d.model->addObject(at, QStringLiteral("text"), dropRect(at, pos), {},
                              label ? caption : expression);
}

QRectF CanvasDrop::dropRect(int at, QPointF pos) const
{
    QPointF corner = d.snapper.toGrid(d.geometry.mmFromView(at, pos));
    // Clamped at zero so the object never starts left of or above its band, even when dropped on
    // the caption strip.
    corner = {std::max(0.0, corner.x()), std::max(0.0, corner.y())};
    return QRectF(corner, objectKindInfo(CompiledObject::Kind::Text).defaultSize);
}

void CanvasDrop::show(int at, const QRectF &rect)
{
    // Nothing changed, so no repaint, since hover() runs on every drag move.
    if (at == band && rect == rectMm)
        return;
    band = at;
    rectMm = rect;
    d.q->viewport()->update();
}

} // namespace report
