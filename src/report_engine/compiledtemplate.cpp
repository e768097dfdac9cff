/*
 * Compiles a parsed XML template into a CompiledTemplate: pages with size and margins, their bands
 * in document order, and each band's drawable objects with style, kind-specific settings, decoded
 * pictures and parsed expressions. TemplateCompiler walks root, page, band and object in turn and
 * writes everything into one result, where unusable parts are recorded as problems instead of
 * stopping the compile. A band of unknown type is dropped with a problem; an element that is not a
 * known object kind is skipped silently. The attribute readers turn missing or malformed values
 * into defaults and clamp numbers to fixed ranges. Lookup tables map band types and object kinds
 * to their template names.
 */
#include "compiledtemplate.h"

#include "picture.h"
#include "translations.h"

#include <QHash>
#include <optional>

namespace report {

namespace {

// Pairs a band type with its name in the template; the table below drives lookups in both
// directions.
struct BandName
{
    BandType type;
    const char *name;
};

const BandName BandNames[] = {
    {BandType::ReportTitle, "reportTitle"},
    {BandType::PageHeader, "pageHeader"},
    {BandType::ColumnHeader, "columnHeader"},
    {BandType::GroupHeader, "groupHeader"},
    {BandType::MasterData, "masterData"},
    {BandType::DetailHeader, "detailHeader"},
    {BandType::DetailData, "detailData"},
    {BandType::DetailFooter, "detailFooter"},
    {BandType::GroupFooter, "groupFooter"},
    {BandType::Child, "child"},
    {BandType::PageFooter, "pageFooter"},
    {BandType::ReportSummary, "reportSummary"},
    {BandType::NoData, "noData"},
};

// Numbers in templates use a decimal point; a bad one falls back so a typo cannot break a job.
double number(const XmlNode &node, const char *key, double fallback)
{
    // Besides a parse failure, NaN and infinity also fall back, so no non-finite number reaches a
    // size or position.
    bool ok = false;
    const double v = node.attribute(QLatin1String(key)).toDouble(&ok);
    return ok && qIsFinite(v) ? v : fallback;
}

// Sizes are bounded so that a damaged template cannot ask for a kilometre of page.
double length(const XmlNode &node, const char *key, double fallback)
{
    // The fallback is clamped too; negative values stay allowed, so an object may begin left of or
    // above its band.
    return qBound(-2000.0, number(node, key, fallback), 2000.0);
}

// A missing or blank attribute gives the fallback; anything else is decided by flagValue.
bool flag(const XmlNode &node, const char *key, bool fallback)
{
    const QString v = node.attribute(QLatin1String(key));
    return v.trimmed().isEmpty() ? fallback : flagValue(v);
}

// "none" in any case gives an invalid QColor meaning no colour, and an unparseable value gives the
// fallback. style() turns an invalid text or frame colour back into black, so "none" keeps effect
// only for the fill.
QColor color(const XmlNode &node, const char *key, const QColor &fallback)
{
    const QString v = node.attribute(QLatin1String(key)).trimmed();
    if (v.isEmpty())
        return fallback;
    if (v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return {};
    const QColor c = QColor::fromString(v);
    return c.isValid() ? c : fallback;
}

// Exactly one horizontal and one vertical flag are set; values are compared lower-cased, and a
// missing or unknown value gives left and top.
Qt::Alignment alignment(const XmlNode &node)
{
    Qt::Alignment a;
    const QString h = node.attribute(QStringLiteral("align")).toLower();
    if (h == QLatin1String("center"))
        a |= Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        a |= Qt::AlignRight;
    else if (h == QLatin1String("justify"))
        a |= Qt::AlignJustify;
    else
        a |= Qt::AlignLeft;
    const QString v = node.attribute(QStringLiteral("valign")).toLower();
    if (v == QLatin1String("center"))
        a |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom"))
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

// Defaults are Arial 10 pt, black text, no fill and a 0.2 mm black frame; the font size is clamped
// to 1–400 pt.
Style style(const XmlNode &node)
{
    Style s;
    s.font.family = node.attribute(QStringLiteral("font"), QStringLiteral("Arial"));
    s.font.sizePt = qBound(1.0, number(node, "size", 10), 400.0);
    s.font.bold = flag(node, "bold", false);
    s.font.italic = flag(node, "italic", false);
    s.font.underline = flag(node, "underline", false);
    s.font.strikeOut = flag(node, "strikeout", false);
    s.color = color(node, "color", Qt::black);
    if (!s.color.isValid())
        s.color = Qt::black;
    s.fill = color(node, "fill", QColor());
    // Each side is on when its letter occurs anywhere in the value, so "tb" gives top and bottom;
    // "all" gives all four.
    const QString frame = node.attribute(QStringLiteral("frame")).toLower();
    const bool all = frame == QLatin1String("all");
    s.frame.left = all || frame.contains(QLatin1Char('l'));
    s.frame.top = all || frame.contains(QLatin1Char('t'));
    s.frame.right = all || frame.contains(QLatin1Char('r'));
    s.frame.bottom = all || frame.contains(QLatin1Char('b'));
    s.frame.widthMm = qBound(0.0, number(node, "frameWidth", 0.2), 20.0);
    s.frame.color = color(node, "frameColor", Qt::black);
    if (!s.frame.color.isValid())
        s.frame.color = Qt::black;
    return s;
}

// A condition attribute: an expression, optionally in square brackets; none when empty.
Expression conditionExpression(const XmlNode &node, const char *name)
{
    QString condition = node.attribute(QLatin1String(name)).trimmed();
    // Brackets are stripped only as a pair: "[a > 1]" becomes "a > 1", while "[a > 1" is parsed as
    // written.
    if (condition.startsWith(QLatin1Char('[')) && condition.endsWith(QLatin1Char(']')))
        condition = condition.mid(1, condition.size() - 2);
    return condition.isEmpty() ? Expression() : Expression::parse(condition);
}

} // namespace

// Case-insensitive; a name not in the table, including an empty one, gives Unknown.
BandType bandTypeFromName(const QString &name)
{
    for (const BandName &b : BandNames) {
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
            return b.type;
    }
    return BandType::Unknown;
}

// Gives an empty string for Unknown, which is not in the table.
QString bandTypeName(BandType type)
{
    for (const BandName &b : BandNames) {
        if (b.type == type)
            return QLatin1String(b.name);
    }
    return QString();
}

// A band's own name if it has one, otherwise the template name of its type.
QString bandLabel(const CompiledBand &band)
{
    return band.name.isEmpty() ? bandTypeName(band.type) : band.name;
}

const QList<ObjectKindInfo> &objectKinds()
{
    using K = CompiledObject::Kind;
    // A function-local static, built on the first call and shared by every later lookup.
    static const QList<ObjectKindInfo> kinds = {
        {K::Text, "text", "Text", {40, 5}, QT_TR_NOOP("Text")},
        {K::Line, "line", "Line", {40, 0}, QT_TR_NOOP("Line")},
        {K::Rect, "rect", "Rect", {30, 15}, QT_TR_NOOP("Rectangle")},
        {K::Picture, "picture", "Picture", {30, 20}, QT_TR_NOOP("Picture")},
        {K::CheckBox, "checkbox", "CheckBox", {5, 5}, QT_TR_NOOP("Check box")},
        {K::Barcode, "barcode", "Barcode", {40, 12}, QT_TR_NOOP("Bar code")},
    };
    return kinds;
}

const ObjectKindInfo *objectKindInfo(const QString &element)
{
    for (const ObjectKindInfo &info : objectKinds()) {
        if (element == QLatin1String(info.element))
            return &info;
    }
    return nullptr;
}

const ObjectKindInfo &objectKindInfo(CompiledObject::Kind kind)
{
    for (const ObjectKindInfo &info : objectKinds()) {
        if (info.kind == kind)
            return info;
    }
    // A kind not in the list gets the first entry, the text kind.
    return objectKinds().first();
}

bool isObjectElement(const XmlNode &node)
{
    // Only an element whose name is in the object kind table counts as an object.
    return node.type == XmlNode::Type::Element && objectKindInfo(node.name);
}

namespace {

// Compiles one template's elements; what cannot be used becomes a problem.
class TemplateCompiler
{
public:
    // The result is moved out, so compileTemplate builds a fresh compiler for each call.
    CompiledTemplate compile(const XmlNode &root)
    {
        m_compiled.name = root.attribute(QStringLiteral("name"));
        for (const XmlNode *pageNode : root.elements(QStringLiteral("page")))
            m_compiled.pages.append(page(*pageNode));
        if (m_compiled.pages.isEmpty())
            m_compiled.problems.append(report::tr("The template contains no page."));
        return std::move(m_compiled);
    }

private:
    CompiledPage page(const XmlNode &pageNode)
    {
        CompiledPage page;
        double width = length(pageNode, "width", 210);
        double height = length(pageNode, "height", 297);
        // Landscape swaps only a portrait size: 210 × 297 becomes 297 × 210, while a size already
        // wider than tall is kept.
        if (pageNode.attribute(QStringLiteral("orientation")).toLower()
                == QLatin1String("landscape")
            && width < height)
            std::swap(width, height);
        // A page is at least 20 mm each way; margins are only bounded by length().
        page.size = QSizeF(qBound(20.0, width, 2000.0), qBound(20.0, height, 2000.0));
        page.margins = QMarginsF(length(pageNode, "left", 10), length(pageNode, "top", 10),
                                 length(pageNode, "right", 10), length(pageNode, "bottom", 10));
        for (const XmlNode *bandNode : pageNode.elements(QStringLiteral("band"))) {
            if (std::optional<CompiledBand> b = band(*bandNode))
                page.bands.append(std::move(*b));
        }
        return page;
    }

    std::optional<CompiledBand> band(const XmlNode &bandNode)
    {
        CompiledBand band;
        band.type = bandTypeFromName(bandNode.attribute(QStringLiteral("type")));
        band.name = bandNode.attribute(QStringLiteral("name"));
        // The raw type attribute is quoted, so the problem shows what the template actually wrote.
        if (band.type == BandType::Unknown) {
            m_compiled.problems.append(report::tr("The unknown band kind \"%1\" was left out.")
                                           .arg(bandNode.attribute(QStringLiteral("type"))));
            return std::nullopt;
        }
        // A band height cannot be negative, unlike object positions, so its lower bound is zero.
        band.height = qBound(0.0, number(bandNode, "height", 10), 2000.0);
        band.dataset = bandNode.attribute(QStringLiteral("dataset"));
        band.visible = flag(bandNode, "visible", true);
        band.keepTogether = flag(bandNode, "keepTogether", false);
        band.keepWhole = flag(bandNode, "keepWhole", false);
        band.keepWithNext = flag(bandNode, "keepWithNext", false);
        band.newPage = flag(bandNode, "newPage", false);
        band.repeatOnNewPage = flag(bandNode, "repeatOnNewPage", false);
        band.restartPageNumbers = flag(bandNode, "restartPageNumbers", false);
        band.masterField = bandNode.attribute(QStringLiteral("masterField"));
        band.detailField = bandNode.attribute(QStringLiteral("detailField"));
        band.condition = conditionExpression(bandNode, "condition");
        // Every child element is offered; elements that are not objects come back empty and are
        // left out.
        for (const XmlNode *objectNode : bandNode.elements()) {
            if (std::optional<CompiledObject> o = object(*objectNode))
                band.objects.append(std::move(*o));
        }
        return band;
    }

    // Null for an element the engine does not draw: it stays in the XML for whoever knows it.
    std::optional<CompiledObject> object(const XmlNode &objectNode)
    {
        const ObjectKindInfo *info = objectKindInfo(objectNode.name);
        if (!info)
            return std::nullopt;
        using Kind = CompiledObject::Kind;
        CompiledObject object;
        object.kind = info->kind;
        object.name = objectNode.attribute(QStringLiteral("name"));
        object.rect = QRectF(length(objectNode, "left", 0), length(objectNode, "top", 0),
                             length(objectNode, "width", 10), length(objectNode, "height", 5));
        object.style = style(objectNode);
        object.stretch = flag(objectNode, "stretch", false);
        if (object.kind == Kind::Text) {
            readText(objectNode, object);
        } else if (object.kind == Kind::Line) {
            object.style.frame.widthMm = qBound(0.0, number(objectNode, "lineWidth", 0.2), 20.0);
        } else if (object.kind == Kind::Rect) {
            // A rectangle gets a full frame unless the frame attribute is present at all; frame=""
            // gives none.
            if (!objectNode.hasAttribute(QStringLiteral("frame")))
                object.style.frame.left = object.style.frame.top = object.style.frame.right
                    = object.style.frame.bottom = true;
        } else if (object.kind == Kind::Picture) {
            // Pictures keep their aspect ratio unless the template says otherwise.
            object.keepAspect = flag(objectNode, "keepAspect", true);
            // Identical picture data in several objects shares one decoded image through
            // picture().
            object.picture = picture(objectNode.innerText().toLatin1());
        } else if (object.kind == Kind::CheckBox) {
            // Check box and bar code values are text templates, filled in with data later rather
            // than here.
            object.text = TextTemplate::parse(objectNode.attribute(QStringLiteral("value")));
        } else if (object.kind == Kind::Barcode) {
            object.text = TextTemplate::parse(objectNode.attribute(QStringLiteral("value")));
            // The bar code type is kept as written and is not checked at this stage.
            object.barcodeType = objectNode.attribute(QStringLiteral("type"));
            object.subject = TextTemplate::parse(objectNode.attribute(QStringLiteral("subject")));
        }
        return object;
    }

    void readText(const XmlNode &objectNode, CompiledObject &object)
    {
        object.text = TextTemplate::parse(objectNode.innerText());
        object.format = objectNode.attribute(QStringLiteral("format"));
        object.align = alignment(objectNode);
        object.wrap = flag(objectNode, "wrap", true);
        // Any fit other than "shrink" or "cut", including none, means Grow.
        const QString fit = objectNode.attribute(QStringLiteral("fit")).toLower();
        object.fit = fit == QLatin1String("shrink") ? CompiledObject::Fit::Shrink
            : fit == QLatin1String("cut")           ? CompiledObject::Fit::Cut
                                                    : CompiledObject::Fit::Grow;
        // Padding defaults to 0.5 and is clamped to 0–50.
        object.padding = qBound(0.0, number(objectNode, "padding", 0.5), 50.0);
        object.boldWhen = conditionExpression(objectNode, "boldWhen");
        // A parse error in the bold condition is recorded as a problem, and the object is still
        // kept.
        if (!object.boldWhen.error().isEmpty())
            m_compiled.problems.append(
                report::tr("Bold font condition: %1").arg(object.boldWhen.error()));
    }

    // The index of a picture's image, decoded once however many objects show it; -1 when it
    // cannot be decoded.
    int picture(const QByteArray &data)
    {
        // The raw bytes as a Latin-1 string form the cache key, so identical data maps to the same
        // index.
        const QString key = QString::fromLatin1(data);
        if (const auto known = m_pictureByData.constFind(key); known != m_pictureByData.cend())
            return *known;
        QString error;
        const std::optional<QImage> image = decodePicture(data, &error);
        // A failed decode is not cached: the same bad data is decoded and reported again for every
        // object using it.
        if (!image) {
            m_compiled.problems.append(error);
            return -1;
        }
        m_compiled.pictures.append(*image);
        // The index is the image's position in the compiled picture list.
        const int index = int(m_compiled.pictures.size()) - 1;
        m_pictureByData.insert(key, index);
        return index;
    }

    CompiledTemplate m_compiled;
    // Maps picture data to its index in m_compiled.pictures.
    QHash<QString, int> m_pictureByData;
};

} // namespace

CompiledTemplate compileTemplate(const XmlNode &root)
{
    return TemplateCompiler().compile(root);
}

} // namespace report
