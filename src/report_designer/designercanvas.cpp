#include "designercanvas.h"

#include "report_engine/compiledtemplate.h"
#include "report_engine/painter.h"
#include "report_engine/textmeasurer.h"
#include "report_engine/translations.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QUndoStack>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace report {

namespace {

constexpr int RulerSize = 22; // px
constexpr int CaptionHeight = 16; // px of the strip above each band
constexpr int Gap = 16; // px of grey around the paper
constexpr int HandleSize = 7; // px
constexpr int EdgeGrip = 3; // px either side of a band's bottom edge
constexpr double SnapPixels = 5; // an edge this close to another snaps to it
constexpr double MinPercent = 10;
constexpr double MaxPercent = 800;
constexpr double FineStepMm = 0.1;

const QColor SelectionColor(30, 110, 230);
const QColor GuideColor(230, 0, 200);
const QColor BadColor(220, 0, 0);

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

struct NameUse
{
    bool field = false;
    QString source; // field only
    QString name;
};

// The fields and variables an expression that parses reads. A scan of its tokens is enough: the
// parser has already accepted it, so only the operand positions need telling apart ("<" opens a
// reference there and compares elsewhere).
QList<NameUse> namesIn(const QString &text)
{
    QList<NameUse> result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool operand = true;
    const auto skipSpace = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    const auto quoted = [&](QChar quote) {
        QString value;
        ++i;
        while (i < n) {
            const QChar c = text[i++];
            if (c != quote) {
                value += c;
            } else if (i < n && text[i] == quote) {
                value += quote;
                ++i;
            } else {
                break;
            }
        }
        return value;
    };
    const auto name = [&] {
        const qsizetype start = i;
        while (i < n && isNameChar(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char('#'))
            ++i;
        return text.mid(start, i - start);
    };
    const auto fieldAfterDot = [&](const QString &source) {
        skipSpace();
        NameUse use {true, source, {}};
        if (i < n && text[i] == QLatin1Char('"'))
            use.name = quoted(QLatin1Char('"'));
        else
            use.name = name();
        result.append(use);
    };
    while (i < n) {
        skipSpace();
        if (i >= n)
            break;
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            quoted(c);
            operand = false;
        } else if (c.isDigit()) {
            while (i < n && (text[i].isDigit() || text[i] == QLatin1Char('.')))
                ++i;
            operand = false;
        } else if (c == QLatin1Char('<') && operand) {
            ++i;
            skipSpace();
            const qsizetype start = i;
            const QString first = name();
            skipSpace();
            if (i < n && text[i] == QLatin1Char('.')) {
                ++i;
                fieldAfterDot(first);
                skipSpace();
                ++i; // ">"
            } else {
                const qsizetype close = text.indexOf(QLatin1Char('>'), start);
                result.append({false, {}, text.mid(start, close - start).trimmed()});
                i = close < 0 ? n : close + 1;
            }
            operand = false;
        } else if (isNameStart(c)) {
            const QString word = name();
            const QString lower = word.toLower();
            if (lower == QLatin1String("and") || lower == QLatin1String("or")
                || lower == QLatin1String("not")) {
                operand = true;
                continue;
            }
            operand = false;
            if (lower == QLatin1String("true") || lower == QLatin1String("false"))
                continue;
            const qsizetype afterName = i;
            skipSpace();
            if (i < n && text[i] == QLatin1Char('(')) {
                continue; // a function; its arguments follow
            } else if (i < n && text[i] == QLatin1Char('.')) {
                ++i;
                fieldAfterDot(word);
            } else {
                i = afterName;
                result.append({false, {}, word});
            }
        } else {
            operand = c != QLatin1Char(')');
            ++i;
        }
    }
    return result;
}

// The [..] parts of a text, found as TextTemplate finds them.
QStringList expressionParts(const QString &source)
{
    QStringList parts;
    qsizetype i = 0;
    while (i < source.size()) {
        const qsizetype open = source.indexOf(QLatin1Char('['), i);
        if (open < 0)
            break;
        QChar quote;
        qsizetype close = -1;
        for (qsizetype j = open + 1; j < source.size(); ++j) {
            const QChar c = source[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char(']')) {
                close = j;
                break;
            } else if (c == QLatin1Char('[')) {
                break;
            }
        }
        if (close < 0 && !quote.isNull())
            close = source.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            i = open + 1;
            continue;
        }
        const QString body = source.mid(open + 1, close - open - 1);
        if (!body.trimmed().isEmpty())
            parts.append(body);
        i = close + 1;
    }
    return parts;
}

bool isSystemValue(const QString &name)
{
    static const char *const names[] = {"Date", "Time", "Page#", "TotalPages#", "Line#"};
    for (const char *known : names) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString bandTypeTitle(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
        return report::tr("Report title");
    case BandType::PageHeader:
        return report::tr("Page header");
    case BandType::ColumnHeader:
        return report::tr("Column header");
    case BandType::GroupHeader:
        return report::tr("Group header");
    case BandType::MasterData:
        return report::tr("Master data");
    case BandType::DetailHeader:
        return report::tr("Detail header");
    case BandType::DetailData:
        return report::tr("Detail data");
    case BandType::DetailFooter:
        return report::tr("Detail footer");
    case BandType::GroupFooter:
        return report::tr("Group footer");
    case BandType::Child:
        return report::tr("Child");
    case BandType::PageFooter:
        return report::tr("Page footer");
    case BandType::ReportSummary:
        return report::tr("Report summary");
    case BandType::NoData:
        return report::tr("No data");
    case BandType::Unknown:
        break;
    }
    return report::tr("Unknown band");
}

bool isHeaderBand(BandType type)
{
    return type == BandType::PageHeader || type == BandType::ColumnHeader
        || type == BandType::GroupHeader || type == BandType::DetailHeader
        || type == BandType::ReportTitle;
}

double snapToStep(double value, double step)
{
    return step > 0 ? std::round(value / step) * step : value;
}

// A bar code's place shown without its data: stripes of a fixed pattern (a square pattern for
// QR codes).
BarcodeShape placeholderBarcode(QSizeF size, bool square)
{
    BarcodeShape shape;
    shape.size = size;
    if (size.width() <= 0 || size.height() <= 0)
        return shape;
    if (square) {
        const double side = std::min(size.width(), size.height());
        const double cell = side / 7;
        const double x0 = (size.width() - side) / 2, y0 = (size.height() - side) / 2;
        static const char *const rows[]
            = {"XXX.X.X", "X.X..XX", "XXX.X..", "...X.X.", "X.XX..X", ".X..XX.", "XX.X.XX"};
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c)
                if (rows[r][c] == 'X')
                    shape.bars.emplace_back(x0 + c * cell, y0 + r * cell, cell, cell);
        return shape;
    }
    static const int widths[] = {2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 1, 2, 3, 1, 2};
    int total = 0;
    for (int w : widths)
        total += w;
    const double unit = size.width() / (2 * total);
    double x = 0;
    for (int w : widths) {
        shape.bars.emplace_back(x, 0, w * unit, size.height());
        x += (w + (w % 2 ? 1 : 2)) * unit;
        if (x >= size.width())
            break;
    }
    return shape;
}

} // namespace

// A strip beside the viewport that the canvas paints.
class CanvasRuler : public QWidget
{
public:
    CanvasRuler(QWidget *parent, std::function<void(QPainter &)> paint)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

class DesignerCanvas::Private
{
public:
    struct CachedObject
    {
        QString kind;
        QRectF rect; // mm within the band, as the model has it
        int page = -1; // in `doc`: the object drawn alone; -1 = outline only
        QString problem; // why its expression is marked; empty = none
        bool framed = false;
    };

    struct CachedBand
    {
        BandType type = BandType::Unknown;
        QString name;
        QString caption;
        double heightMm = 0;
        bool visible = true;
        QList<CachedObject> objects;
    };

    enum class Drag { None, Press, Move, Resize, Rubber, BandHeight, Insert };

    DesignerCanvas *q;
    DesignModel *model;

    // Compiled from the model once per change, when first needed.
    bool dirty = true;
    QSizeF paperMm {210, 297};
    QMarginsF marginsMm {10, 10, 10, 10};
    QList<CachedBand> bands;
    std::unique_ptr<Document> doc;
    TextMeasurer measurer;

    // Names the expressions may use; unset = only parse errors are marked.
    bool namesKnown = false;
    QSet<QString> fields; // "source\nfield" with the field in lower case
    QSet<QString> variables;

    ZoomMode zoomMode = ZoomMode::Percent;
    double percent = 100;
    Grid grid;

    QList<ObjectRef> selection;
    int currentBand = -1;
    QString insertKind;

    // Pixel geometry of the bands for the current zoom; band tops in page pixels.
    QList<double> captionTops;
    double bandHeightOverride = -1; // mm of the band whose height is being dragged

    // The mouse gesture under way.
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
    // Where a field dragged from the data tree would land; band -1 while none is dragged over.
    int dropBand = -1;
    QRectF dropRectMm;
    QList<double> guidesX; // mm within moveTargetBand (or the resized object's band)
    QList<double> guidesY;

    CanvasRuler *topRuler = nullptr;
    CanvasRuler *leftRuler = nullptr;
    QWidget *corner = nullptr;

    explicit Private(DesignerCanvas *canvas, DesignModel *m) : q(canvas), model(m) { }

    // --- cache -------------------------------------------------------------------------

    void ensure()
    {
        if (!dirty)
            return;
        dirty = false;
        rebuild();
    }

    void rebuild()
    {
        const TemplateSpec fontSpec = compileTemplate(model->xml());
        doc = std::make_unique<Document>();
        for (const QImage &image : fontSpec.pictures)
            doc->addPicture(image);
        const PageSpec *page = fontSpec.pages.isEmpty() ? nullptr : &fontSpec.pages.first();
        if (page) {
            paperMm = page->size;
            marginsMm = page->margins;
        } else {
            const PageSetup setup = model->pageSetup();
            paperMm = setup.size;
            if (setup.landscape && paperMm.width() < paperMm.height())
                paperMm.transpose();
            marginsMm = setup.margins;
        }
        bands.clear();
        int specBand = 0;
        for (int b = 0; b < model->bandCount(); ++b) {
            CachedBand band;
            band.type = model->bandType(b);
            band.name = model->bandName(b);
            band.heightMm = std::max(0.0, model->bandHeight(b));
            const QString visible = model->bandAttribute(b, QStringLiteral("visible")).trimmed();
            band.visible = !(visible == QLatin1String("0") || visible == QLatin1String("false"));
            band.caption = band.name;
            const QString title = bandTypeTitle(band.type);
            if (band.name.compare(bandTypeName(band.type), Qt::CaseInsensitive) != 0)
                band.caption += QStringLiteral(": ") + title;
            else
                band.caption = title;
            const QString dataset = model->bandAttribute(b, QStringLiteral("dataset"));
            if (!dataset.isEmpty())
                band.caption += QStringLiteral(" (%1)").arg(dataset);
            if (!band.visible)
                band.caption += QStringLiteral(" – ") + report::tr("hidden");
            const BandSpec *compiled = nullptr;
            if (band.type != BandType::Unknown && page && specBand < page->bands.size())
                compiled = &page->bands[specBand++];
            for (int i = 0; i < model->objectCount(b); ++i) {
                const ObjectRef ref {b, i};
                CachedObject object;
                object.kind = model->objectKind(ref);
                object.rect = model->objectRect(ref);
                if (compiled && i < compiled->objects.size())
                    build(object, ref, compiled->objects[i]);
                band.objects.append(object);
            }
            bands.append(band);
        }
        layoutBands();
    }

    void build(CachedObject &object, ObjectRef ref, const ObjectSpec &fontSpec)
    {
        Item item;
        item.rect = object.rect;
        Style style = fontSpec.style;
        QString source;
        object.framed = style.frame.any() && style.frame.widthMm > 0;
        switch (fontSpec.kind) {
        case ObjectSpec::Kind::Text:
            source = model->objectText(ref);
            item.kind = Item::Kind::Text;
            placeText(item, fontSpec, style, source);
            break;
        case ObjectSpec::Kind::Line:
            item.kind = Item::Kind::Line;
            object.framed = style.frame.widthMm > 0;
            break;
        case ObjectSpec::Kind::Rect:
            item.kind = Item::Kind::Rect;
            break;
        case ObjectSpec::Kind::Picture:
            if (fontSpec.picture < 0) {
                // A picture not chosen yet is no fault; it only says how to choose one.
                const bool empty = model->objectText(ref).trimmed().isEmpty();
                Style marker = style;
                marker.color = empty ? QColor(Qt::darkGray) : QColor(Qt::red);
                marker.font.sizePt = 7;
                item.kind = Item::Kind::Text;
                placeText(item, fontSpec, marker,
                          empty ? report::tr("no picture: double-click to choose a file")
                                : report::tr("picture cannot be read"));
                style = marker;
                break;
            }
            item.kind = Item::Kind::Picture;
            item.resource = fontSpec.picture;
            if (fontSpec.keepAspect) {
                const QSizeF size = QSizeF(doc->picture(fontSpec.picture).size())
                                        .scaled(object.rect.size(), Qt::KeepAspectRatio);
                item.rect = QRectF(object.rect.topLeft(), size);
            }
            break;
        case ObjectSpec::Kind::CheckBox:
            source = model->objectAttribute(ref, QStringLiteral("value"));
            item.kind = Item::Kind::CheckBox;
            break;
        case ObjectSpec::Kind::Barcode:
            source = model->objectAttribute(ref, QStringLiteral("value"));
            item.kind = Item::Kind::BarCode;
            item.resource = doc->addBarcode(placeholderBarcode(
                object.rect.size(),
                fontSpec.barcodeType.compare(QLatin1String("qr"), Qt::CaseInsensitive) == 0));
            break;
        }
        object.problem = problemOf(source);
        item.style = doc->styleIndex(style);
        Page &page = doc->addPage(paperMm);
        page.items.push_back(std::move(item));
        object.page = doc->pageCount() - 1;
    }

    void placeText(Item &item, const ObjectSpec &fontSpec, const Style &style, const QString &text)
    {
        const TextMeasurer::Font &font = measurer.font(style.font);
        const double width = std::max(0.0, item.rect.width() - 2 * fontSpec.padding);
        const QStringList lines
            = text.isEmpty() ? QStringList() : measurer.lines(font, text, width, fontSpec.wrap);
        // A source longer than its box starts at the top, so its beginning stays readable.
        placeLines(item, lines, measurer, font, fontSpec.padding, fontSpec.align, true);
    }

    // Why the expressions of a text or value would not print their value; empty when fine.
    QString problemOf(const QString &source) const
    {
        for (const QString &part : expressionParts(source)) {
            const Expression expression = Expression::parse(part);
            if (!expression.isValid())
                return expression.error();
            if (!namesKnown)
                continue;
            for (const NameUse &use : namesIn(part)) {
                if (use.field) {
                    if (!fields.contains(use.source + QLatin1Char('\n') + use.name.toLower()))
                        return report::tr("Unknown field %1.\"%2\"").arg(use.source, use.name);
                } else if (!isSystemValue(use.name) && !variables.contains(use.name)) {
                    return report::tr("Unknown variable %1").arg(use.name);
                }
            }
        }
        return {};
    }

    // --- geometry ----------------------------------------------------------------------

    double pxPerMm() const { return percent / 100 * q->logicalDpiX() / 25.4; }

    double bandHeightMm(int band) const
    {
        if (bandHeightOverride >= 0 && drag == Drag::BandHeight && band == pressBand)
            return bandHeightOverride;
        return bands[band].heightMm;
    }

    // Band tops in page pixels (for the zoom and heights of now) and the scroll ranges.
    void layoutBands()
    {
        const double s = pxPerMm();
        captionTops.clear();
        double y = marginsMm.top() * s;
        for (int b = 0; b < bands.size(); ++b) {
            captionTops.append(y);
            y += CaptionHeight + bandHeightMm(b) * s;
        }
        const QSizeF paper = paperPx();
        const QSize view = q->viewport()->size();
        q->horizontalScrollBar()->setRange(
            0, std::max(0, int(std::ceil(paper.width())) + 2 * Gap - view.width()));
        q->verticalScrollBar()->setRange(
            0, std::max(0, int(std::ceil(paper.height())) + 2 * Gap - view.height()));
        q->horizontalScrollBar()->setPageStep(view.width());
        q->verticalScrollBar()->setPageStep(view.height());
        q->horizontalScrollBar()->setSingleStep(20);
        q->verticalScrollBar()->setSingleStep(20);
    }

    QSizeF paperPx() const
    {
        const double s = pxPerMm();
        double bandsBottom = marginsMm.top() * s;
        for (int b = 0; b < bands.size(); ++b)
            bandsBottom += CaptionHeight + bandHeightMm(b) * s;
        return {paperMm.width() * s,
                std::max(paperMm.height() * s, bandsBottom + marginsMm.bottom() * s)};
    }

    // The paper's top-left corner in viewport pixels.
    QPointF paperOrigin() const
    {
        const double free = q->viewport()->width() - paperPx().width() - 2 * Gap;
        return {Gap + std::max(0.0, free / 2) - q->horizontalScrollBar()->value(),
                double(Gap - q->verticalScrollBar()->value())};
    }

    double printableWidthMm() const
    {
        return paperMm.width() - marginsMm.left() - marginsMm.right();
    }

    // The band's top-left corner (its body, below the caption) in viewport pixels.
    QPointF bandOrigin(int band) const
    {
        const QPointF o = paperOrigin();
        return {o.x() + marginsMm.left() * pxPerMm(), o.y() + captionTops[band] + CaptionHeight};
    }

    QRectF bandBodyRect(int band) const
    {
        const double s = pxPerMm();
        return {bandOrigin(band), QSizeF(printableWidthMm() * s, bandHeightMm(band) * s)};
    }

    QRectF captionRect(int band) const
    {
        const QPointF o = bandOrigin(band);
        return {o.x(), o.y() - CaptionHeight, printableWidthMm() * pxPerMm(),
                double(CaptionHeight)};
    }

    QPointF viewFromMm(int band, QPointF mm) const { return bandOrigin(band) + mm * pxPerMm(); }

    QPointF mmFromView(int band, QPointF view) const
    {
        return (view - bandOrigin(band)) / pxPerMm();
    }

    QRectF viewRect(int band, const QRectF &mm) const
    {
        return QRectF(viewFromMm(band, mm.topLeft()), viewFromMm(band, mm.bottomRight()))
            .normalized();
    }

    // The band whose caption or body holds the viewport point's height; -1 none.
    int bandAtY(double y) const
    {
        for (int b = 0; b < bands.size(); ++b) {
            const QRectF body = bandBodyRect(b);
            if (y >= body.top() - CaptionHeight && y < body.bottom())
                return b;
        }
        return -1;
    }

    int bandAt(QPointF pos) const
    {
        const QPointF o = paperOrigin();
        if (pos.x() < o.x() || pos.x() > o.x() + paperPx().width())
            return -1;
        return bandAtY(pos.y());
    }

    // The band whose bottom edge is under the point; -1 none.
    int bandEdgeAt(QPointF pos) const
    {
        const QPointF o = paperOrigin();
        if (pos.x() < o.x() || pos.x() > o.x() + paperPx().width())
            return -1;
        for (int b = int(bands.size()) - 1; b >= 0; --b) {
            if (std::abs(pos.y() - bandBodyRect(b).bottom()) <= EdgeGrip)
                return b;
        }
        return -1;
    }

    QRectF hitRect(ObjectRef ref) const
    {
        return viewRect(ref.band, bands[ref.band].objects[ref.index].rect)
            .adjusted(-EdgeGrip, -EdgeGrip, EdgeGrip, EdgeGrip);
    }

    bool hits(ObjectRef ref, QPointF pos) const
    {
        const CachedObject &object = bands[ref.band].objects[ref.index];
        if (!hitRect(ref).contains(pos))
            return false;
        if (object.kind != QLatin1String("line"))
            return true;
        const QPointF a = viewFromMm(ref.band, object.rect.topLeft());
        const QPointF b = viewFromMm(ref.band, object.rect.bottomRight());
        const QPointF d = b - a;
        const double length2 = QPointF::dotProduct(d, d);
        const double t
            = length2 > 0 ? std::clamp(QPointF::dotProduct(pos - a, d) / length2, 0.0, 1.0) : 0;
        const QPointF nearest = a + t * d;
        return QLineF(nearest, pos).length() <= EdgeGrip + 1;
    }

    ObjectRef objectAt(QPointF pos) const
    {
        const int band = bandAt(pos);
        if (band < 0)
            return {};
        // The last drawn is on top.
        for (int i = int(bands[band].objects.size()) - 1; i >= 0; --i) {
            if (hits({band, i}, pos))
                return {band, i};
        }
        return {};
    }

    // Handles: 0 top-left, then clockwise: 1 top, 2 top-right, 3 right, 4 bottom-right,
    // 5 bottom, 6 bottom-left, 7 left. A line has only its two ends, 0 and 4.
    QList<std::pair<int, QPointF>> handles(ObjectRef ref) const
    {
        const CachedObject &object = bands[ref.band].objects[ref.index];
        const QRectF mm = object.rect;
        if (object.kind == QLatin1String("line"))
            return {{0, viewFromMm(ref.band, mm.topLeft())},
                    {4, viewFromMm(ref.band, mm.bottomRight())}};
        const QRectF r = viewRect(ref.band, mm);
        return {{0, r.topLeft()},     {1, QPointF(r.center().x(), r.top())},
                {2, r.topRight()},    {3, QPointF(r.right(), r.center().y())},
                {4, r.bottomRight()}, {5, QPointF(r.center().x(), r.bottom())},
                {6, r.bottomLeft()},  {7, QPointF(r.left(), r.center().y())}};
    }

    static QRectF handleRect(QPointF centre)
    {
        return {centre.x() - HandleSize / 2.0, centre.y() - HandleSize / 2.0, double(HandleSize),
                double(HandleSize)};
    }

    std::pair<ObjectRef, int> handleAt(QPointF pos) const
    {
        for (const ObjectRef &ref : selection) {
            for (const auto &[index, centre] : handles(ref)) {
                if (handleRect(centre).adjusted(-1, -1, 1, 1).contains(pos))
                    return {ref, index};
            }
        }
        return {{}, -1};
    }

    // --- selection ---------------------------------------------------------------------

    bool exists(ObjectRef ref) const
    {
        return ref.band >= 0 && ref.band < bands.size() && ref.index >= 0
            && ref.index < bands[ref.band].objects.size();
    }

    void select(QList<ObjectRef> refs)
    {
        ensure();
        QList<ObjectRef> valid;
        for (const ObjectRef &ref : refs) {
            if (exists(ref) && !valid.contains(ref))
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

    void setBand(int band)
    {
        if (band < -1 || band >= bands.size())
            band = -1;
        if (band == currentBand)
            return;
        currentBand = band;
        q->viewport()->update();
        emit q->currentBandChanged(band);
    }

    void modelChanged()
    {
        dirty = true;
        ensure();
        // A gesture begun on the old content would act on objects that may have moved.
        if (drag != Drag::None) {
            drag = Drag::None;
            bandHeightOverride = -1;
            guidesX.clear();
            guidesY.clear();
        }
        QList<ObjectRef> kept;
        for (const ObjectRef &ref : std::as_const(selection)) {
            if (exists(ref))
                kept.append(ref);
        }
        if (currentBand >= bands.size())
            setBand(bands.isEmpty() ? -1 : int(bands.size()) - 1);
        if (kept != selection) {
            selection = kept;
            emit q->selectionChanged();
        }
        if (zoomMode != ZoomMode::Percent)
            applyZoom(zoomMode, percent);
        q->viewport()->update();
        updateRulers();
    }

    // --- zoom --------------------------------------------------------------------------

    void applyZoom(ZoomMode mode, double requested)
    {
        ensure();
        zoomMode = mode;
        const double dpmm = q->logicalDpiX() / 25.4;
        const QSize view = q->viewport()->size();
        double next = requested;
        if (mode != ZoomMode::Percent) {
            const double width = (view.width() - 2.0 * Gap) / (paperMm.width() * dpmm);
            next = width * 100;
            if (mode == ZoomMode::FitPage) {
                double contentMm = marginsMm.top() + marginsMm.bottom();
                for (const CachedBand &band : std::as_const(bands))
                    contentMm += band.heightMm;
                contentMm = std::max(contentMm, paperMm.height());
                const double free = view.height() - 2.0 * Gap - bands.size() * CaptionHeight;
                next = std::min(next, std::max(1.0, free) / (contentMm * dpmm) * 100);
            }
        }
        next = std::clamp(next, MinPercent, MaxPercent);
        const bool changed = std::abs(next - percent) > 1e-9;
        percent = next;
        layoutBands();
        q->viewport()->update();
        updateRulers();
        if (changed)
            emit q->zoomChanged(percent);
    }

    // --- snapping ----------------------------------------------------------------------

    // Candidate lines of the band to snap to: edges and centres of the objects not being moved,
    // and the band's own edges.
    void snapTargets(int band, QList<double> &xs, QList<double> &ys) const
    {
        xs = {0, printableWidthMm()};
        ys = {0, bandHeightMm(band)};
        for (int i = 0; i < bands[band].objects.size(); ++i) {
            if (selection.contains(ObjectRef {band, i}))
                continue;
            const QRectF r = bands[band].objects[i].rect.normalized();
            xs << r.left() << r.center().x() << r.right();
            ys << r.top() << r.center().y() << r.bottom();
        }
    }

    // The shift that brings one of `values` onto one of `targets` within the snap distance
    // (the closest pair wins); the target reached goes to `guide`. No match: nullopt.
    std::optional<double> objectSnap(const QList<double> &values, const QList<double> &targets,
                                     double *guide) const
    {
        const double limit = SnapPixels / pxPerMm();
        std::optional<double> best;
        for (double v : values) {
            for (double t : targets) {
                if (std::abs(t - v) <= limit && (!best || std::abs(t - v) < std::abs(*best))) {
                    best = t - v;
                    *guide = t;
                }
            }
        }
        return best;
    }

    bool snapping() const
    {
        return grid.snap && !(QApplication::keyboardModifiers() & Qt::AltModifier);
    }

    // Snaps a rectangle being moved in `band`: to other objects first, else to the grid.
    QPointF snapMove(int band, const QRectF &rect)
    {
        guidesX.clear();
        guidesY.clear();
        if (!snapping())
            return {};
        QList<double> xs, ys;
        snapTargets(band, xs, ys);
        double guide = 0;
        QPointF shift;
        if (const auto dx
            = objectSnap({rect.left(), rect.center().x(), rect.right()}, xs, &guide)) {
            shift.setX(*dx);
            guidesX.append(guide);
        } else {
            shift.setX(snapToStep(rect.left(), grid.stepMm) - rect.left());
        }
        if (const auto dy
            = objectSnap({rect.top(), rect.center().y(), rect.bottom()}, ys, &guide)) {
            shift.setY(*dy);
            guidesY.append(guide);
        } else {
            shift.setY(snapToStep(rect.top(), grid.stepMm) - rect.top());
        }
        return shift;
    }

    double snapEdge(int band, double value, bool horizontal)
    {
        if (!snapping())
            return value;
        QList<double> xs, ys;
        snapTargets(band, xs, ys);
        double guide = 0;
        if (const auto d = objectSnap({value}, horizontal ? xs : ys, &guide)) {
            (horizontal ? guidesX : guidesY).append(guide);
            return value + *d;
        }
        return snapToStep(value, grid.stepMm);
    }

    // --- gestures ----------------------------------------------------------------------

    void startMove()
    {
        drag = Drag::Move;
        startRects.clear();
        for (const ObjectRef &ref : std::as_const(selection))
            startRects.append({ref, bands[ref.band].objects[ref.index].rect});
        moveOffsetMm = {};
        moveTargetBand = pressObject.band;
    }

    bool selectionInOneBand() const
    {
        return std::all_of(selection.cbegin(), selection.cend(),
                           [&](const ObjectRef &ref) { return ref.band == pressObject.band; });
    }

    void updateMove(QPointF pos)
    {
        const QRectF start = bands[pressObject.band].objects[pressObject.index].rect;
        int target = pressObject.band;
        if (selectionInOneBand()) {
            const int under = bandAtY(pos.y());
            if (under >= 0)
                target = under;
        }
        // Where the grabbed object's corner is under the mouse, in the target band's mm.
        const QPointF corner
            = mmFromView(target, viewFromMm(pressObject.band, start.topLeft()) + pos - pressPos);
        QRectF moved(corner, start.size());
        moved.translate(snapMove(target, moved.normalized()));
        moveTargetBand = target;
        moveOffsetMm = moved.topLeft() - start.topLeft();
        q->viewport()->update();
    }

    void finishMove()
    {
        const QList<std::pair<ObjectRef, QRectF>> rects = startRects;
        const QPointF offset = moveOffsetMm;
        const int target = moveTargetBand;
        drag = Drag::None;
        guidesX.clear();
        guidesY.clear();
        if (offset.isNull() && target == pressObject.band) {
            q->viewport()->update();
            return;
        }
        if (target == pressObject.band) {
            QList<std::pair<ObjectRef, QRectF>> moved;
            for (const auto &[ref, rect] : rects)
                moved.append({ref, rect.translated(offset)});
            model->setObjectRects(moved);
            return;
        }
        // To another band: one step however many objects go; the highest index first, so
        // that the indices still to move stay right.
        QList<std::pair<ObjectRef, QRectF>> order = rects;
        std::sort(order.begin(), order.end(),
                  [](const auto &a, const auto &b) { return a.first.index > b.first.index; });
        const bool macro = order.size() > 1;
        if (macro)
            model->undoStack()->beginMacro(report::tr("Move to band"));
        QList<ObjectRef> placed;
        for (const auto &[ref, rect] : order)
            placed.append(model->moveObjectToBand(ref, target, rect.translated(offset)));
        if (macro)
            model->undoStack()->endMacro();
        select(placed);
    }

    QRectF resizedRect(QPointF pos)
    {
        guidesX.clear();
        guidesY.clear();
        const int band = pressObject.band;
        const bool line = bands[band].objects[pressObject.index].kind == QLatin1String("line");
        const QRectF start = startRects.first().second;
        const QPointF delta = (pos - pressPos) / pxPerMm();
        double left = start.left(), top = start.top(), right = start.right(),
               bottom = start.bottom();
        const bool movesLeft = handle == 0 || handle == 6 || handle == 7;
        const bool movesRight = handle == 2 || handle == 3 || handle == 4;
        const bool movesTop = handle == 0 || handle == 1 || handle == 2;
        const bool movesBottom = handle == 4 || handle == 5 || handle == 6;
        if (movesLeft)
            left = snapEdge(band, left + delta.x(), true);
        if (movesRight)
            right = snapEdge(band, right + delta.x(), true);
        if (movesTop)
            top = snapEdge(band, top + delta.y(), false);
        if (movesBottom)
            bottom = snapEdge(band, bottom + delta.y(), false);
        QRectF rect(QPointF(left, top), QPointF(right, bottom));
        return line ? rect : rect.normalized();
    }

    void finishResize(QPointF pos)
    {
        const QRectF rect = resizedRect(pos);
        drag = Drag::None;
        guidesX.clear();
        guidesY.clear();
        if (rect != startRects.first().second)
            model->setObjectRects({{pressObject, rect}});
        q->viewport()->update();
    }

    void updateBandHeight(QPointF pos)
    {
        double height = (pos.y() - bandOrigin(pressBand).y()) / pxPerMm();
        if (snapping())
            height = snapToStep(height, grid.stepMm);
        bandHeightOverride = std::max(0.0, height);
        layoutBands();
        q->viewport()->update();
        updateRulers();
    }

    void finishBandHeight()
    {
        const double height = bandHeightOverride;
        drag = Drag::None;
        bandHeightOverride = -1;
        layoutBands();
        if (height >= 0 && std::abs(height - bands[pressBand].heightMm) > 1e-6)
            model->setBandAttribute(pressBand, QStringLiteral("height"), formatNumber(height));
        q->viewport()->update();
        updateRulers();
    }

    void finishRubber(bool add)
    {
        drag = Drag::None;
        const QRect area = rubber.normalized();
        QList<ObjectRef> picked = add ? selection : QList<ObjectRef>();
        for (int b = 0; b < bands.size(); ++b) {
            for (int i = 0; i < bands[b].objects.size(); ++i) {
                if (hitRect({b, i}).intersects(area) && !picked.contains(ObjectRef {b, i}))
                    picked.append({b, i});
            }
        }
        rubber = {};
        select(picked);
        q->viewport()->update();
    }

    static QSizeF defaultSize(const QString &kind)
    {
        if (kind == QLatin1String("line"))
            return {40, 0};
        if (kind == QLatin1String("rect"))
            return {30, 15};
        if (kind == QLatin1String("picture"))
            return {30, 20};
        if (kind == QLatin1String("checkbox"))
            return {5, 5};
        if (kind == QLatin1String("barcode"))
            return {40, 12};
        return {40, 5};
    }

    QRectF insertRect(QPointF pos) const
    {
        const int band = pressBand;
        QPointF a = mmFromView(band, pressPos);
        QPointF b = mmFromView(band, pos);
        if (grid.snap) {
            a = {snapToStep(a.x(), grid.stepMm), snapToStep(a.y(), grid.stepMm)};
            b = {snapToStep(b.x(), grid.stepMm), snapToStep(b.y(), grid.stepMm)};
        }
        if ((pos - pressPos).manhattanLength() < QApplication::startDragDistance())
            return {a, defaultSize(insertKind)};
        if (insertKind == QLatin1String("line"))
            return {a, b};
        return QRectF(a, b).normalized();
    }

    void finishInsert(QPointF pos)
    {
        drag = Drag::None;
        const QRectF rect = insertRect(pos);
        const QString kind = insertKind;
        QHash<QString, QString> attributes;
        if (kind == QLatin1String("barcode")) {
            attributes.insert(QStringLiteral("type"), QStringLiteral("code128"));
            attributes.insert(QStringLiteral("value"), QStringLiteral("123456"));
        }
        setInsert({});
        const ObjectRef placed = model->addObject(pressBand, kind, rect, attributes);
        select({placed});
        emit q->objectInserted(placed);
    }

    void setInsert(const QString &kind)
    {
        if (kind == insertKind)
            return;
        insertKind = kind;
        q->viewport()->setCursor(kind.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
        emit q->insertKindChanged(kind);
    }

    void cancelGesture()
    {
        drag = Drag::None;
        bandHeightOverride = -1;
        rubber = {};
        guidesX.clear();
        guidesY.clear();
        layoutBands();
        q->viewport()->update();
        updateRulers();
    }

    void setRects(const QList<std::pair<ObjectRef, QRectF>> &rects)
    {
        QList<std::pair<ObjectRef, QRectF>> changed;
        for (const auto &[ref, rect] : rects) {
            if (rect != bands[ref.band].objects[ref.index].rect)
                changed.append({ref, rect});
        }
        if (!changed.isEmpty())
            model->setObjectRects(changed);
    }

    // --- painting ----------------------------------------------------------------------

    void paint(QPainter &painter, const QRect &exposed)
    {
        const double s = pxPerMm();
        painter.fillRect(exposed, QColor(128, 128, 128));
        const QPointF origin = paperOrigin();
        const QRectF paper(origin, paperPx());
        painter.fillRect(paper.translated(3, 3), QColor(90, 90, 90));
        painter.fillRect(paper, Qt::white);
        // The printable area.
        const QRectF printable = paper.adjusted(marginsMm.left() * s, marginsMm.top() * s,
                                                -marginsMm.right() * s, -marginsMm.bottom() * s);
        painter.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
        painter.drawRect(printable);

        for (int b = 0; b < bands.size(); ++b) {
            const QRectF caption = captionRect(b);
            const QRectF body = bandBodyRect(b);
            if (caption.bottom() < exposed.top() - 1 && body.bottom() < exposed.top() - 1)
                continue;
            if (caption.top() > exposed.bottom() + 1)
                break;
            paintBand(painter, b, caption, body);
        }
        paintOverlay(painter);
    }

    void paintBand(QPainter &painter, int b, const QRectF &caption, const QRectF &body)
    {
        const CachedBand &band = bands[b];
        const bool current = b == currentBand;
        painter.fillRect(caption, current ? QColor(180, 205, 240) : QColor(222, 228, 236));
        QFont font = q->font();
        font.setPixelSize(10);
        font.setItalic(!band.visible);
        painter.setFont(font);
        painter.setPen(band.visible ? QColor(40, 40, 40) : QColor(120, 120, 120));
        painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         band.caption);

        painter.save();
        const QRectF clip(QPointF(paperOrigin().x(), body.top()),
                          QSizeF(paperPx().width(), body.height()));
        painter.setClipRect(clip);
        if (grid.visible)
            paintGrid(painter, body);

        const double s = pxPerMm();
        const bool moving = drag == Drag::Move;
        for (int i = 0; i < band.objects.size(); ++i) {
            if (moving && selection.contains(ObjectRef {b, i}))
                continue;
            paintObject(painter, b, band.objects[i], QPointF(), s);
        }
        if (moving) {
            for (const ObjectRef &ref : std::as_const(selection)) {
                if (movedBand(ref) == b)
                    paintObject(painter, b, bands[ref.band].objects[ref.index], moveOffsetMm, s);
            }
        }
        if (b == dropBand) {
            // The band that takes the dragged field, and the place its text will have.
            painter.fillRect(body, QColor(60, 120, 220, 40));
            painter.setPen(QPen(QColor(30, 90, 200), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(viewRect(b, dropRectMm));
        }
        painter.restore();

        painter.setPen(QPen(QColor(150, 160, 175), 1, Qt::DashLine));
        painter.drawLine(QPointF(clip.left(), body.bottom()), QPointF(clip.right(), body.bottom()));
    }

    // The rectangle a text dropped at `pos` over `band` takes: its corner on the grid, never
    // left of or above the band.
    QRectF dropRect(int band, QPointF pos) const
    {
        QPointF at = mmFromView(band, pos);
        if (grid.snap)
            at = {snapToStep(at.x(), grid.stepMm), snapToStep(at.y(), grid.stepMm)};
        at = {std::max(0.0, at.x()), std::max(0.0, at.y())};
        return QRectF(at, defaultSize({}));
    }

    void setDrop(int band, const QRectF &rectMm)
    {
        if (band == dropBand && rectMm == dropRectMm)
            return;
        dropBand = band;
        dropRectMm = rectMm;
        q->viewport()->update();
    }

    // Where an object being moved is shown: the grabbed object's band goes where the mouse is.
    int movedBand(ObjectRef ref) const
    {
        return ref.band == pressObject.band ? moveTargetBand : ref.band;
    }

    void paintGrid(QPainter &painter, const QRectF &body)
    {
        const double s = pxPerMm();
        double step = grid.stepMm;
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

    void paintObject(QPainter &painter, int band, const CachedObject &object, QPointF offsetMm,
                     double s)
    {
        painter.save();
        painter.translate(bandOrigin(band));
        painter.scale(s, s);
        painter.translate(offsetMm);
        const QRectF r = object.rect;
        if (object.page >= 0) {
            const Item &item = doc->page(object.page).items.front();
            if (item.kind == Item::Kind::Text) {
                // Texts that do not fit are cut at their box, as the source is often longer
                // than the value printed.
                painter.save();
                painter.setClipRect(r.normalized(), Qt::IntersectClip);
                paintPage(painter, *doc, object.page);
                painter.restore();
            } else {
                paintPage(painter, *doc, object.page);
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

    void paintOverlay(QPainter &painter)
    {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The selection, where it is or where it is being dragged.
        for (const ObjectRef &ref : std::as_const(selection)) {
            QRectF r = viewRect(ref.band, bands[ref.band].objects[ref.index].rect);
            if (drag == Drag::Move) {
                r = viewRect(movedBand(ref),
                             bands[ref.band].objects[ref.index].rect.translated(moveOffsetMm));
            } else if (drag == Drag::Resize && ref == pressObject) {
                continue;
            }
            painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r.adjusted(-1, -1, 1, 1));
            if (drag != Drag::None && drag != Drag::Press)
                continue;
            for (const auto &[index, centre] : handles(ref)) {
                Q_UNUSED(index);
                painter.setPen(QPen(Qt::white, 1));
                painter.setBrush(SelectionColor);
                painter.drawRect(handleRect(centre));
            }
        }
        if (drag == Drag::Resize) {
            const QRectF r = viewRect(pressObject.band, resizeRect);
            painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            if (bands[pressObject.band].objects[pressObject.index].kind == QLatin1String("line"))
                painter.drawLine(viewFromMm(pressObject.band, resizeRect.topLeft()),
                                 viewFromMm(pressObject.band, resizeRect.bottomRight()));
            else
                painter.drawRect(r);
        }
        // Guides while dragging.
        const int guideBand = drag == Drag::Move ? moveTargetBand : pressObject.band;
        if ((drag == Drag::Move || drag == Drag::Resize) && guideBand >= 0) {
            const QRectF body = bandBodyRect(guideBand);
            painter.setPen(QPen(GuideColor, 1));
            for (double x : std::as_const(guidesX)) {
                const double vx = viewFromMm(guideBand, {x, 0}).x();
                painter.drawLine(QPointF(vx, body.top()), QPointF(vx, body.bottom()));
            }
            for (double y : std::as_const(guidesY)) {
                const double vy = viewFromMm(guideBand, {0, y}).y();
                painter.drawLine(QPointF(paperOrigin().x(), vy),
                                 QPointF(paperOrigin().x() + paperPx().width(), vy));
            }
        }
        if (drag == Drag::Rubber) {
            painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
            painter.setBrush(QColor(30, 110, 230, 40));
            painter.drawRect(rubber.normalized());
        }
        if (drag == Drag::Insert) {
            painter.setPen(QPen(SelectionColor, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(viewRect(pressBand, insertRect(lastPos)));
        }
    }

    void paintTopRuler(QPainter &painter)
    {
        ensure();
        const QRect area = topRuler->rect();
        painter.fillRect(area, QColor(240, 240, 240));
        painter.setPen(QColor(160, 160, 160));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        if (bands.isEmpty() && captionTops.isEmpty())
            return;
        const double s = pxPerMm();
        const double zero = paperOrigin().x() + marginsMm.left() * s;
        paintScale(painter, zero, -marginsMm.left(), paperMm.width() - marginsMm.left(), true);
    }

    void paintLeftRuler(QPainter &painter)
    {
        ensure();
        const QRect area = leftRuler->rect();
        painter.fillRect(area, QColor(240, 240, 240));
        painter.setPen(QColor(160, 160, 160));
        painter.drawLine(area.topRight(), area.bottomRight());
        for (int b = 0; b < bands.size() && b < captionTops.size(); ++b) {
            const QRectF body = bandBodyRect(b);
            if (body.bottom() < 0 || body.top() - CaptionHeight > area.height())
                continue;
            painter.fillRect(QRectF(0, body.top() - CaptionHeight, area.width(), CaptionHeight),
                             b == currentBand ? QColor(180, 205, 240) : QColor(222, 228, 236));
            painter.save();
            painter.setClipRect(QRectF(0, body.top(), area.width(), body.height()));
            paintScale(painter, body.top(), 0, bandHeightMm(b), false);
            painter.restore();
        }
    }

    // Ticks every millimetre where they fit, longer every 5 and numbered every 10 (or less often
    // when zoomed out).
    void paintScale(QPainter &painter, double zeroPx, double fromMm, double toMm, bool horizontal)
    {
        const double s = pxPerMm();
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
                    painter.drawText(QRectF(1, p + 1, RulerSize - 3, 11),
                                     Qt::AlignLeft | Qt::AlignTop, QString::number(mm));
            }
        }
    }

    void updateRulers()
    {
        topRuler->update();
        leftRuler->update();
    }

    void placeRulers()
    {
        const QRect vp = q->viewport()->geometry();
        topRuler->setGeometry(vp.left(), vp.top() - RulerSize, vp.width(), RulerSize);
        leftRuler->setGeometry(vp.left() - RulerSize, vp.top(), RulerSize, vp.height());
        corner->setGeometry(vp.left() - RulerSize, vp.top() - RulerSize, RulerSize, RulerSize);
    }
};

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
    return d->zoomMode;
}

double DesignerCanvas::zoomPercent() const
{
    return d->percent;
}

void DesignerCanvas::setGrid(const Grid &grid)
{
    d->grid = grid;
    if (d->grid.stepMm <= 0)
        d->grid.stepMm = 1;
    viewport()->update();
}

DesignerCanvas::Grid DesignerCanvas::grid() const
{
    return d->grid;
}

void DesignerCanvas::setKnownNames(const QStringList &fields, const QStringList &variables)
{
    QSet<QString> known;
    for (const QString &field : fields) {
        const qsizetype dot = field.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        QString name = field.mid(dot + 1).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"'))
            && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        known.insert(field.left(dot).trimmed() + QLatin1Char('\n') + name.toLower());
    }
    const QSet<QString> knownVariables(variables.cbegin(), variables.cend());
    // The designer tells the names after every change; only new names need the objects
    // checked again.
    if (d->namesKnown && known == d->fields && knownVariables == d->variables)
        return;
    d->namesKnown = true;
    d->fields = known;
    d->variables = knownVariables;
    d->dirty = true;
    d->ensure();
    viewport()->update();
}

QString DesignerCanvas::objectProblem(ObjectRef object) const
{
    d->ensure();
    return d->exists(object) ? d->bands[object.band].objects[object.index].problem : QString();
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
    for (int b = 0; b < d->bands.size(); ++b) {
        if (d->currentBand >= 0 && b != d->currentBand)
            continue;
        for (int i = 0; i < d->bands[b].objects.size(); ++i)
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
    const QRectF anchor
        = d->bands[d->selection.first().band].objects[d->selection.first().index].rect.normalized();
    QList<std::pair<ObjectRef, QRectF>> rects;
    for (const ObjectRef &ref : std::as_const(d->selection)) {
        const QRectF original = d->bands[ref.band].objects[ref.index].rect;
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
        items.append({ref, d->bands[ref.band].objects[ref.index].rect});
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
    if (band < 0 || band >= d->bands.size())
        return {};
    return d->viewFromMm(band, mm).toPoint();
}

QPointF DesignerCanvas::mmFromViewPoint(QPoint point, int *band) const
{
    d->ensure();
    const int at = d->bandAtY(point.y());
    if (band)
        *band = at;
    return at >= 0 ? d->mmFromView(at, point) : QPointF();
}

ObjectRef DesignerCanvas::objectAt(QPoint point) const
{
    d->ensure();
    return d->objectAt(point);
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
    if (d->zoomMode != ZoomMode::Percent)
        d->applyZoom(d->zoomMode, d->percent);
    else
        d->layoutBands();
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    d->ensure();
    if (event->button() != Qt::LeftButton) {
        // A context menu then acts on the object under the mouse.
        if (event->button() == Qt::RightButton && d->drag == Private::Drag::None) {
            const ObjectRef ref = d->objectAt(event->position());
            if (ref.isValid() && !d->selection.contains(ref))
                d->select({ref});
            else if (const int band = d->bandAt(event->position()); band >= 0 && !ref.isValid())
                d->setBand(band);
            event->accept();
            return;
        }
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    d->pressPos = pos.toPoint();
    d->pressModifiers = event->modifiers();
    d->pressObject = {};
    d->handle = -1;
    const int band = d->bandAt(pos);

    if (!d->insertKind.isEmpty()) {
        if (band >= 0) {
            d->pressBand = band;
            d->setBand(band);
            d->drag = Private::Drag::Insert;
            viewport()->update();
        }
        return;
    }
    if (const auto [ref, handle] = d->handleAt(pos); handle >= 0) {
        d->pressObject = ref;
        d->handle = handle;
        d->drag = Private::Drag::Resize;
        d->startRects = {{ref, d->bands[ref.band].objects[ref.index].rect}};
        d->resizeRect = d->startRects.first().second;
        d->setBand(ref.band);
        return;
    }
    if (const int edge = d->bandEdgeAt(pos); edge >= 0 && !d->objectAt(pos).isValid()) {
        d->pressBand = edge;
        d->drag = Private::Drag::BandHeight;
        d->bandHeightOverride = d->bands[edge].heightMm;
        d->setBand(edge);
        return;
    }
    const ObjectRef ref = d->objectAt(pos);
    if (ref.isValid()) {
        d->pressObject = ref;
        if (event->modifiers() & Qt::ShiftModifier) {
            QList<ObjectRef> next = d->selection;
            if (next.contains(ref))
                next.removeAll(ref);
            else
                next.append(ref);
            d->select(next);
            d->setBand(ref.band);
            return;
        }
        if (!d->selection.contains(ref))
            d->select({ref});
        d->setBand(ref.band);
        d->drag = Private::Drag::Press;
        return;
    }
    if (band >= 0)
        d->setBand(band);
    if (!(event->modifiers() & Qt::ShiftModifier))
        d->select({});
    d->drag = Private::Drag::Rubber;
    d->rubber = QRect(d->pressPos, d->pressPos);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    d->ensure();
    const QPointF pos = event->position();
    d->lastPos = pos.toPoint();
    switch (d->drag) {
    case Private::Drag::None: {
        Qt::CursorShape shape = d->insertKind.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor;
        QString tip;
        if (d->insertKind.isEmpty()) {
            if (const auto [ref, handle] = d->handleAt(pos); handle >= 0) {
                shape = handle == 0 || handle == 4 ? Qt::SizeFDiagCursor
                    : handle == 2 || handle == 6   ? Qt::SizeBDiagCursor
                    : handle == 1 || handle == 5   ? Qt::SizeVerCursor
                                                   : Qt::SizeHorCursor;
            } else if (const ObjectRef ref = d->objectAt(pos); ref.isValid()) {
                shape = Qt::SizeAllCursor;
                tip = d->bands[ref.band].objects[ref.index].problem;
            } else if (d->bandEdgeAt(pos) >= 0) {
                shape = Qt::SplitVCursor;
            }
        }
        viewport()->setCursor(shape);
        viewport()->setToolTip(tip);
        break;
    }
    case Private::Drag::Press:
        if ((pos.toPoint() - d->pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            d->startMove();
            d->updateMove(pos);
        }
        break;
    case Private::Drag::Move:
        d->updateMove(pos);
        break;
    case Private::Drag::Resize:
        d->resizeRect = d->resizedRect(pos);
        viewport()->update();
        break;
    case Private::Drag::Rubber:
        d->rubber = QRect(d->pressPos, pos.toPoint());
        viewport()->update();
        break;
    case Private::Drag::BandHeight:
        d->updateBandHeight(pos);
        break;
    case Private::Drag::Insert:
        viewport()->update();
        break;
    }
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
    const QPointF pos = event->position();
    switch (d->drag) {
    case Private::Drag::None:
        break;
    case Private::Drag::Press:
        d->drag = Private::Drag::None;
        // A click on one of several selected objects selects it alone.
        if (d->pressObject.isValid())
            d->select({d->pressObject});
        break;
    case Private::Drag::Move:
        d->updateMove(pos);
        d->finishMove();
        break;
    case Private::Drag::Resize:
        d->finishResize(pos);
        break;
    case Private::Drag::Rubber:
        d->rubber = QRect(d->pressPos, pos.toPoint());
        d->finishRubber(d->pressModifiers & Qt::ShiftModifier);
        break;
    case Private::Drag::BandHeight:
        d->updateBandHeight(pos);
        d->finishBandHeight();
        break;
    case Private::Drag::Insert:
        d->finishInsert(pos);
        break;
    }
    viewport()->update();
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    d->ensure();
    const ObjectRef ref = d->objectAt(event->position());
    if (ref.isValid() && event->button() == Qt::LeftButton) {
        d->select({ref});
        emit editRequested(ref);
        return;
    }
    if (const int band = d->bandAt(event->position()); band >= 0
        && event->button() == Qt::LeftButton && d->captionRect(band).contains(event->position())) {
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
        = mods & (Qt::AltModifier | Qt::ControlModifier) ? FineStepMm : d->grid.stepMm;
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
        if (d->drag != Private::Drag::None)
            d->cancelGesture();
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
    if (d->drag != Private::Drag::None)
        return;
    if (mods & Qt::ShiftModifier) {
        // Shift with an arrow changes the size: right and down grow, left and up shrink.
        QList<std::pair<ObjectRef, QRectF>> rects;
        for (const ObjectRef &ref : std::as_const(d->selection)) {
            QRectF r = d->bands[ref.band].objects[ref.index].rect;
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
    const QPointF origin = d->paperOrigin();
    const double before = d->pxPerMm();
    const QPointF paperMm = (pos - origin) / before;
    d->applyZoom(ZoomMode::Percent, d->percent * std::pow(1.2, steps));
    const QPointF now = d->paperOrigin() + paperMm * d->pxPerMm();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(now.x() - pos.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(now.y() - pos.y()));
    event->accept();
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(ExpressionMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    d->ensure();
    const int band = d->bandAt(event->position());
    if (event->mimeData()->hasFormat(QLatin1String(ExpressionMimeType)) && band >= 0) {
        d->setDrop(band, d->dropRect(band, event->position()));
        event->acceptProposedAction();
    } else {
        d->setDrop(-1, {});
        event->ignore();
    }
}

void DesignerCanvas::dragLeaveEvent(QDragLeaveEvent *event)
{
    d->setDrop(-1, {});
    event->accept();
}

void DesignerCanvas::dropEvent(QDropEvent *event)
{
    d->ensure();
    d->setDrop(-1, {});
    const QMimeData *mime = event->mimeData();
    const int band = d->bandAt(event->position());
    if (!mime->hasFormat(QLatin1String(ExpressionMimeType)) || band < 0) {
        event->ignore();
        return;
    }
    QString expression = QString::fromUtf8(mime->data(QLatin1String(ExpressionMimeType))).trimmed();
    if (!expression.startsWith(QLatin1Char('[')))
        expression = QLatin1Char('[') + expression + QLatin1Char(']');
    const QString caption = mime->hasText() ? mime->text() : QString();
    const bool label = isHeaderBand(d->bands[band].type) && !caption.isEmpty();
    const ObjectRef placed
        = d->model->addObject(band, QStringLiteral("text"), d->dropRect(band, event->position()),
                              {}, label ? caption : expression);
    event->acceptProposedAction();
    d->select({placed});
    emit objectInserted(placed);
}

} // namespace report
