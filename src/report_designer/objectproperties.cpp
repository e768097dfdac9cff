#include "objectproperties.h"

#include "report_engine/compiledtemplate.h"
#include "report_engine/expression.h"

#include <QColor>

namespace report {

namespace {

QStringList allObjects()
{
    QStringList kinds;
    for (const ObjectKindInfo &info : objectKinds())
        kinds << QLatin1String(info.element);
    return kinds;
}

QString kind(ObjectSpec::Kind kind)
{
    return QLatin1String(objectKindInfo(kind).element);
}

QStringList allBands()
{
    QStringList names;
    for (int t = 0; t < int(BandType::Unknown); ++t)
        names << bandTypeName(BandType(t));
    return names;
}

QList<PropertyRow> makeRows()
{
    using S = PropertyRow::Section;
    using E = PropertyRow::Editor;
    using K = ObjectSpec::Kind;
    const QString text = kind(K::Text), line = kind(K::Line), rect = kind(K::Rect),
                  picture = kind(K::Picture), checkBox = kind(K::CheckBox),
                  barcode = kind(K::Barcode);
    const QString master = bandTypeName(BandType::MasterData);
    const QString detail = bandTypeName(BandType::DetailData);
    const QString group = bandTypeName(BandType::GroupHeader);
    const QString detailHeader = bandTypeName(BandType::DetailHeader);
    const auto same = [](std::initializer_list<const char *> values) {
        QList<std::pair<QString, QString>> choices;
        for (const char *value : values)
            choices.append({QLatin1String(value), QLatin1String(value)});
        return choices;
    };
    return {
        {S::Position, "ObjectName", "Name", QStringLiteral("name"), E::Line, allObjects(), {}},
        {S::Content, "TextRow", "Text", {}, E::Text, {text}, {}},
        {S::Content,
         "Value",
         "Value",
         QStringLiteral("value"),
         E::Expression,
         {checkBox, barcode},
         {}},
        {S::Content,
         "BarcodeType",
         "Bar code type",
         QStringLiteral("type"),
         E::Choice,
         {barcode},
         QStringLiteral("code128"),
         {{QStringLiteral("code128"), QStringLiteral("Code 128")},
          {QStringLiteral("ean13"), QStringLiteral("EAN-13")},
          {QStringLiteral("qr"), QStringLiteral("QR")}}},
        {S::Content,
         "Format",
         "Display format",
         QStringLiteral("format"),
         E::EditableChoice,
         {text},
         {},
         same({"", "0", "0.00", "#,##0.00", "date"})},
        {S::Content, "PictureFile", "Picture", {}, E::PictureFile, {picture}, {}},
        {S::Content,
         "KeepAspect",
         "Keep proportions",
         QStringLiteral("keepAspect"),
         E::Check,
         {picture},
         QStringLiteral("1")},
        {S::Font,
         "FontFamily",
         "Font",
         QStringLiteral("font"),
         E::FontFamily,
         {text},
         QStringLiteral("Arial")},
        {S::Font,
         "FontSize",
         "Size",
         QStringLiteral("size"),
         E::Number,
         {text},
         QStringLiteral("10"),
         {},
         400},
        {S::Font, "Bold", "Bold", QStringLiteral("bold"), E::Check, {text}, QStringLiteral("0")},
        {S::Font,
         "Italic",
         "Italic",
         QStringLiteral("italic"),
         E::Check,
         {text},
         QStringLiteral("0")},
        {S::Font,
         "Underline",
         "Underline",
         QStringLiteral("underline"),
         E::Check,
         {text},
         QStringLiteral("0")},
        {S::Font,
         "Strikeout",
         "Strikeout",
         QStringLiteral("strikeout"),
         E::None,
         {text},
         QStringLiteral("0")},
        {S::Font,
         "Color",
         "Colour",
         QStringLiteral("color"),
         E::Colour,
         {text, line, barcode},
         QStringLiteral("#000000")},
        {S::Layout,
         "Align",
         "Horizontal alignment",
         QStringLiteral("align"),
         E::Choice,
         {text},
         QStringLiteral("left"),
         {{QStringLiteral("left"), QStringLiteral("Left")},
          {QStringLiteral("center"), QStringLiteral("Centre")},
          {QStringLiteral("right"), QStringLiteral("Right")},
          {QStringLiteral("justify"), QStringLiteral("Justify")}}},
        {S::Layout,
         "VAlign",
         "Vertical alignment",
         QStringLiteral("valign"),
         E::Choice,
         {text},
         QStringLiteral("top"),
         {{QStringLiteral("top"), QStringLiteral("Top")},
          {QStringLiteral("center"), QStringLiteral("Middle")},
          {QStringLiteral("bottom"), QStringLiteral("Bottom")}}},
        {S::Layout,
         "Wrap",
         "Word wrap",
         QStringLiteral("wrap"),
         E::Check,
         {text},
         QStringLiteral("1")},
        {S::Layout,
         "Fit",
         "Fit",
         QStringLiteral("fit"),
         E::Choice,
         {text},
         QStringLiteral("grow"),
         {{QStringLiteral("grow"), QStringLiteral("Grow")},
          {QStringLiteral("shrink"), QStringLiteral("Shrink")},
          {QStringLiteral("cut"), QStringLiteral("Cut off")}}},
        {S::Layout,
         "Padding",
         "Padding",
         QStringLiteral("padding"),
         E::None,
         {text},
         QStringLiteral("0.5")},
        {S::Frame,
         "FrameSides",
         "Frame",
         QStringLiteral("frame"),
         E::FrameSides,
         {text, rect},
         QStringLiteral("none")},
        {S::Frame,
         "FrameWidth",
         "Frame width",
         QStringLiteral("frameWidth"),
         E::Number,
         {text, rect},
         QStringLiteral("0.2"),
         {},
         20},
        {S::Frame,
         "FrameColor",
         "Frame colour",
         QStringLiteral("frameColor"),
         E::Colour,
         {text, rect},
         QStringLiteral("#000000")},
        {S::Frame,
         "Fill",
         "Fill",
         QStringLiteral("fill"),
         E::Colour,
         {text, rect},
         QStringLiteral("none")},
        {S::Frame,
         "LineWidth",
         "Line width",
         QStringLiteral("lineWidth"),
         E::Number,
         {line},
         QStringLiteral("0.2"),
         {},
         20},
        {S::Band, "BandName", "Name", QStringLiteral("name"), E::Line, allBands(), {}},
        {S::Band,
         "BandHeight",
         "Height",
         QStringLiteral("height"),
         E::Number,
         allBands(),
         QStringLiteral("0"),
         {},
         2000},
        {S::Band,
         "BandDataset",
         "Data source",
         QStringLiteral("dataset"),
         E::Choice,
         {master, detail},
         {},
         same({"", "frxDBDataset1", "frxDBDataset2"})},
        {S::Band,
         "MasterField",
         "Master field",
         QStringLiteral("masterField"),
         E::EditableChoice,
         {detail},
         {}},
        {S::Band,
         "DetailField",
         "Detail field",
         QStringLiteral("detailField"),
         E::EditableChoice,
         {detail},
         {}},
        {S::Band,
         "Condition",
         "Group condition",
         QStringLiteral("condition"),
         E::Expression,
         {group},
         {}},
        {S::Band,
         "KeepTogether",
         "Keep together",
         QStringLiteral("keepTogether"),
         E::Check,
         {group, master},
         QStringLiteral("0")},
        {S::Band,
         "NewPage",
         "Start on a new page",
         QStringLiteral("newPage"),
         E::Check,
         {group, master},
         QStringLiteral("0")},
        {S::Band,
         "RepeatOnNewPage",
         "Repeat on a new page",
         QStringLiteral("repeatOnNewPage"),
         E::Check,
         {group, detailHeader},
         QStringLiteral("0")},
        {S::Band, "BandVisible", "Visible", QStringLiteral("visible"), E::Check, allBands(),
         QStringLiteral("1")},
    };
}

} // namespace

QString PropertyRow::fallbackFor(const QString &objectKind) const
{
    if (attribute == QLatin1String("frame") && objectKind == kind(ObjectSpec::Kind::Rect))
        return QStringLiteral("all");
    return fallback;
}

const QList<PropertyRow> &propertyRows()
{
    static const QList<PropertyRow> rows = makeRows();
    return rows;
}

bool isDefaultValue(const QString &objectKind, const QString &attribute, const QString &value)
{
    for (const PropertyRow &row : propertyRows()) {
        if (row.isBand() || row.attribute != attribute)
            continue;
        const QString fallback = row.fallbackFor(objectKind);
        if (fallback.isEmpty())
            return false;
        switch (row.editor) {
        case PropertyRow::Editor::Colour:
            if (fallback == QLatin1String("none"))
                break;
            return QColor::fromString(value) == QColor::fromString(fallback);
        case PropertyRow::Editor::Check:
            return flagValue(value) == flagValue(fallback);
        case PropertyRow::Editor::Number:
        case PropertyRow::Editor::None: {
            bool ok = false;
            const double v = value.toDouble(&ok);
            return ok && qFuzzyCompare(1 + v, 1 + fallback.toDouble());
        }
        case PropertyRow::Editor::FrameSides:
            return value == fallback;
        default:
            break;
        }
        return value.compare(fallback, Qt::CaseInsensitive) == 0;
    }
    return false;
}

} // namespace report
