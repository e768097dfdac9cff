/*
 * Builds the table of property rows that describe the editable attributes of report objects and
 * bands, and decides whether an attribute's value equals its row's default. makeRows gives each
 * row, in PropertyRow's member order, a section, an identifier, a label marked for translation
 * with QT_TR_NOOP, the attribute name, the editor kind, the object kinds or band type names it
 * applies to, a fallback value, optional choices and, for some number rows, a further number.
 * propertyRows builds this list once and hands out the same list afterwards. isDefaultValue finds
 * the first non-band row for an attribute and compares a value with that row's fallback in the way
 * its editor kind calls for.
 */
#include "objectproperties.h"

#include "report_engine/compiledtemplate.h"
#include "report_engine/expression.h"

#include <QColor>

namespace report {

namespace {

// Element names of every kind in objectKinds() order; a row that lists these applies to objects of
// any kind.
QStringList allObjects()
{
    QStringList kinds;
    for (const ObjectKindInfo &info : objectKinds())
        kinds << QLatin1String(info.element);
    return kinds;
}

// The element name of one kind; rows list their kinds by this string, and fallbackFor compares
// against it.
QString kind(CompiledObject::Kind kind)
{
    return QLatin1String(objectKindInfo(kind).element);
}

// Names of the band types numbered from 0 up to, but not including, BandType::Unknown, so every
// band type before Unknown is included and Unknown itself is not.
QStringList allBands()
{
    QStringList names;
    for (int t = 0; t < int(BandType::Unknown); ++t)
        names << bandTypeName(BandType(t));
    return names;
}

// Rows that stop early leave the remaining members at their defaults, so most rows have no choices
// and no further number.
QList<PropertyRow> makeRows()
{
    using S = PropertyRow::Section;
    using E = PropertyRow::Editor;
    using K = CompiledObject::Kind;
    // Kind names are worked out once so that the applies-to lists below can name kinds directly.
    const QString text = kind(K::Text), line = kind(K::Line), rect = kind(K::Rect),
                  picture = kind(K::Picture), checkBox = kind(K::CheckBox),
                  barcode = kind(K::Barcode);
    // Band type names for rows that apply only to some bands, e.g. the group condition only to
    // group headers.
    const QString master = bandTypeName(BandType::MasterData);
    const QString detail = bandTypeName(BandType::DetailData);
    const QString group = bandTypeName(BandType::GroupHeader);
    const QString detailHeader = bandTypeName(BandType::DetailHeader);
    // Choices whose stored value and shown label are the same string, e.g. "0.00" is stored as
    // "0.00" and shown as "0.00"; the first entry "" gives a choice with no value.
    const auto same = [](std::initializer_list<const char *> values) {
        QList<std::pair<QString, QString>> choices;
        for (const char *value : values)
            choices.append({QLatin1String(value), QLatin1String(value)});
        return choices;
    };
    // Text and PictureFile have no attribute name, so isDefaultValue never matches them. Strikeout
    // and Padding use Editor::None but still carry fallbacks that isDefaultValue compares as
    // numbers. Align, VAlign and Fit keep their stored values in English while their labels are
    // marked for translation. The same attribute "name" appears in ObjectName for objects and in
    // BandName for bands; isDefaultValue tells them apart by skipping band rows.
    return {
        {S::Position,
         "ObjectName",
         QT_TR_NOOP("Name"),
         QStringLiteral("name"),
         E::Line,
         allObjects(),
         {}},
        {S::Content, "TextRow", QT_TR_NOOP("Text"), {}, E::Text, {text}, {}},
        {S::Content,
         "Value",
         QT_TR_NOOP("Value"),
         QStringLiteral("value"),
         E::Expression,
         {checkBox, barcode},
         {}},
        {S::Content,
         "BarcodeType",
         QT_TR_NOOP("Bar code type"),
         QStringLiteral("type"),
         E::Choice,
         {barcode},
         QStringLiteral("code128"),
         {{QStringLiteral("code128"), QStringLiteral("Code 128")},
          {QStringLiteral("ean13"), QStringLiteral("EAN-13")},
          {QStringLiteral("qr"), QStringLiteral("QR")}}},
        {S::Content,
         "Format",
         QT_TR_NOOP("Display format"),
         QStringLiteral("format"),
         E::EditableChoice,
         {text},
         {},
         same({"", "0", "0.00", "#,##0.00", "date"})},
        {S::Content, "PictureFile", QT_TR_NOOP("Picture"), {}, E::PictureFile, {picture}, {}},
        {S::Content,
         "KeepAspect",
         QT_TR_NOOP("Keep proportions"),
         QStringLiteral("keepAspect"),
         E::Check,
         {picture},
         QStringLiteral("1")},
        {S::Font,
         "FontFamily",
         QT_TR_NOOP("Font"),
         QStringLiteral("font"),
         E::FontFamily,
         {text},
         QStringLiteral("Arial")},
        {S::Font,
         "FontSize",
         QT_TR_NOOP("Size"),
         QStringLiteral("size"),
         E::Number,
         {text},
         QStringLiteral("10"),
         {},
         400},
        {S::Font,
         "Bold",
         QT_TR_NOOP("Bold"),
         QStringLiteral("bold"),
         E::Check,
         {text},
         QStringLiteral("0")},
        {S::Font,
         "BoldWhen",
         QT_TR_NOOP("Bold when"),
         QStringLiteral("boldWhen"),
         E::Expression,
         {text},
         {}},
        {S::Font,
         "Italic",
         QT_TR_NOOP("Italic"),
         QStringLiteral("italic"),
         E::Check,
         {text},
         QStringLiteral("0")},
        {S::Font,
         "Underline",
         QT_TR_NOOP("Underline"),
         QStringLiteral("underline"),
         E::Check,
         {text},
         QStringLiteral("0")},
        {S::Font,
         "Strikeout",
         QT_TR_NOOP("Strikeout"),
         QStringLiteral("strikeout"),
         E::None,
         {text},
         QStringLiteral("0")},
        {S::Font,
         "Color",
         QT_TR_NOOP("Colour"),
         QStringLiteral("color"),
         E::Colour,
         {text, line, barcode},
         QStringLiteral("#000000")},
        {S::Layout,
         "Align",
         QT_TR_NOOP("Horizontal alignment"),
         QStringLiteral("align"),
         E::Choice,
         {text},
         QStringLiteral("left"),
         {{QStringLiteral("left"), QStringLiteral(QT_TR_NOOP("Left"))},
          {QStringLiteral("center"), QStringLiteral(QT_TR_NOOP("Centre"))},
          {QStringLiteral("right"), QStringLiteral(QT_TR_NOOP("Right"))},
          {QStringLiteral("justify"), QStringLiteral(QT_TR_NOOP("Justify"))}}},
        {S::Layout,
         "VAlign",
         QT_TR_NOOP("Vertical alignment"),
         QStringLiteral("valign"),
         E::Choice,
         {text},
         QStringLiteral("top"),
         {{QStringLiteral("top"), QStringLiteral(QT_TR_NOOP("Top"))},
          {QStringLiteral("center"), QStringLiteral(QT_TR_NOOP("Middle"))},
          {QStringLiteral("bottom"), QStringLiteral(QT_TR_NOOP("Bottom"))}}},
        {S::Layout,
         "Wrap",
         QT_TR_NOOP("Word wrap"),
         QStringLiteral("wrap"),
         E::Check,
         {text},
         QStringLiteral("1")},
        {S::Layout,
         "Fit",
         QT_TR_NOOP("Fit"),
         QStringLiteral("fit"),
         E::Choice,
         {text},
         QStringLiteral("grow"),
         {{QStringLiteral("grow"), QStringLiteral(QT_TR_NOOP("Grow"))},
          {QStringLiteral("shrink"), QStringLiteral(QT_TR_NOOP("Shrink"))},
          {QStringLiteral("cut"), QStringLiteral(QT_TR_NOOP("Cut off"))}}},
        {S::Layout,
         "Padding",
         QT_TR_NOOP("Padding"),
         QStringLiteral("padding"),
         E::None,
         {text},
         QStringLiteral("0.5")},
        {S::Frame,
         "FrameSides",
         QT_TR_NOOP("Frame"),
         QStringLiteral("frame"),
         E::FrameSides,
         {text, rect},
         QStringLiteral("none")},
        {S::Frame,
         "FrameWidth",
         QT_TR_NOOP("Frame width"),
         QStringLiteral("frameWidth"),
         E::Number,
         {text, rect},
         QStringLiteral("0.2"),
         {},
         20},
        {S::Frame,
         "FrameColor",
         QT_TR_NOOP("Frame colour"),
         QStringLiteral("frameColor"),
         E::Colour,
         {text, rect},
         QStringLiteral("#000000")},
        {S::Frame,
         "Fill",
         QT_TR_NOOP("Fill"),
         QStringLiteral("fill"),
         E::Colour,
         {text, rect},
         QStringLiteral("none")},
        {S::Frame,
         "LineWidth",
         QT_TR_NOOP("Line width"),
         QStringLiteral("lineWidth"),
         E::Number,
         {line},
         QStringLiteral("0.2"),
         {},
         20},
        {S::Band, "BandName", QT_TR_NOOP("Name"), QStringLiteral("name"), E::Line, allBands(), {}},
        {S::Band,
         "BandHeight",
         QT_TR_NOOP("Height"),
         QStringLiteral("height"),
         E::Number,
         allBands(),
         QStringLiteral("0"),
         {},
         2000},
        {S::Band,
         "BandDataset",
         QT_TR_NOOP("Data source"),
         QStringLiteral("dataset"),
         E::Choice,
         {master, detail},
         {},
         same({"", "frxDBDataset1", "frxDBDataset2"})},
        {S::Band,
         "MasterField",
         QT_TR_NOOP("Master field"),
         QStringLiteral("masterField"),
         E::EditableChoice,
         {detail},
         {}},
        {S::Band,
         "DetailField",
         QT_TR_NOOP("Detail field"),
         QStringLiteral("detailField"),
         E::EditableChoice,
         {detail},
         {}},
        {S::Band,
         "Condition",
         QT_TR_NOOP("Group condition"),
         QStringLiteral("condition"),
         E::Expression,
         {group},
         {}},
        {S::Band,
         "KeepTogether",
         QT_TR_NOOP("Keep together"),
         QStringLiteral("keepTogether"),
         E::Check,
         {group, master},
         QStringLiteral("0")},
        {S::Band,
         "NewPage",
         QT_TR_NOOP("Start on a new page"),
         QStringLiteral("newPage"),
         E::Check,
         {group, master},
         QStringLiteral("0")},
        {S::Band, "KeepWhole", QT_TR_NOOP("Keep whole"), QStringLiteral("keepWhole"), E::Check,
         allBands(), QStringLiteral("0")},
        {S::Band, "KeepWithNext", QT_TR_NOOP("Keep with next"), QStringLiteral("keepWithNext"),
         E::Check, allBands(), QStringLiteral("0")},
        {S::Band,
         "RestartPageNumbers",
         QT_TR_NOOP("Restart page numbers"),
         QStringLiteral("restartPageNumbers"),
         E::Check,
         {master},
         QStringLiteral("0")},
        {S::Band,
         "RepeatOnNewPage",
         QT_TR_NOOP("Repeat on a new page"),
         QStringLiteral("repeatOnNewPage"),
         E::Check,
         {group, detailHeader},
         QStringLiteral("0")},
        {S::Band, "BandVisible", QT_TR_NOOP("Visible"), QStringLiteral("visible"), E::Check,
         allBands(), QStringLiteral("1")},
    };
}

} // namespace

// A rect without a frame attribute counts as framed on all sides ("all"), while a text's fallback
// stays "none"; every other row returns its own fallback unchanged.
QString PropertyRow::fallbackFor(const QString &objectKind) const
{
    if (attribute == QLatin1String("frame") && objectKind == kind(CompiledObject::Kind::Rect))
        return QStringLiteral("all");
    return fallback;
}

// A function-local static, so the table is built on the first call only; later calls return a
// reference to that same list, which lives until the program ends.
const QList<PropertyRow> &propertyRows()
{
    static const QList<PropertyRow> rows = makeRows();
    return rows;
}

// Only the first non-band row with this attribute decides the result. Band attributes, attributes
// that no row names, and rows with an empty fallback all give false.
bool isDefaultValue(const QString &objectKind, const QString &attribute, const QString &value)
{
    for (const PropertyRow &row : propertyRows()) {
        // Skipping band rows keeps an object's "name" from being checked against the BandName row.
        if (row.isBand() || row.attribute != attribute)
            continue;
        const QString fallback = row.fallbackFor(objectKind);
        // Rows such as Name, Value, Format and BoldWhen have no fallback, so no value of theirs
        // counts as the default.
        if (fallback.isEmpty())
            return false;
        switch (row.editor) {
        case PropertyRow::Editor::Colour:
            // Fill's "none" is not a colour, so it goes on to the case-insensitive text comparison
            // below, where "None" matches it but "#ffffff" does not.
            if (fallback == QLatin1String("none"))
                break;
            // Compares the parsed colours rather than the strings, so "#000000" and "black" both
            // match the fallback "#000000"; text that does not parse gives an invalid colour,
            // which differs from a valid one.
            return QColor::fromString(value) == QColor::fromString(fallback);
        case PropertyRow::Editor::Check:
            // Both strings go through flagValue, so any spellings that it maps to the same flag
            // count as equal.
            return flagValue(value) == flagValue(fallback);
        case PropertyRow::Editor::Number:
        case PropertyRow::Editor::None: {
            // A value that does not parse as a number is never the default. qFuzzyCompare cannot
            // compare against zero, so 1 is added to both sides: "0.0" against the fallback "0"
            // becomes 1 against 1, which is equal, and "0.20" against "0.2" becomes 1.2 against
            // 1.2, which is also equal.
            bool ok = false;
            const double v = value.toDouble(&ok);
            return ok && qFuzzyCompare(1 + v, 1 + fallback.toDouble());
        }
        case PropertyRow::Editor::FrameSides:
            // Frame sides must match exactly, including case.
            return value == fallback;
        // Choice, Line, Expression and the other editor kinds fall through to the case-insensitive
        // comparison, so "Left" matches the fallback "left".
        default:
            break;
        }
        return value.compare(fallback, Qt::CaseInsensitive) == 0;
    }
    // No object row has this attribute.
    return false;
}

} // namespace report
