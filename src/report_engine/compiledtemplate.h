#pragma once

#include "document.h"
#include "expression.h"
#include "xmlnode.h"

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// What the layout needs of a template, read from its XML once per job. Unknown elements and
// attributes are passed over here (and kept in the XML).
namespace report {

enum class BandType {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    DetailHeader,
    DetailData,
    DetailFooter,
    GroupFooter,
    Child,
    PageFooter,
    ReportSummary,
    NoData,
    Unknown
};

BandType bandTypeFromName(const QString &name);
QString bandTypeName(BandType type);

struct CompiledObject
{
    enum class Kind { Text, Line, Rect, Picture, CheckBox, Barcode };
    enum class Fit { Grow, Shrink, Cut };
    Kind kind = Kind::Text;
    QRectF rect; // mm within the band
    Style style;
    TextTemplate text; // Text: the content; CheckBox and Barcode: the value
    Expression boldWhen; // Text: drawn bold while this gives true (a value out of its limit)
    TextTemplate subject; // Barcode: what the code belongs to, named when it cannot be printed
    QString format;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = true;
    Fit fit = Fit::Grow;
    double padding = 0.5; // mm between the frame and the text
    int picture = -1; // Picture: index into CompiledTemplate::pictures
    bool keepAspect = true;
    bool stretch = false; // reaches down to the bottom of its band as the band grows
    QString barcodeType;
    QString name;
};

// The kinds of object a band may hold, one row each, read by the compiler, the designer's model
// and its canvas: the element's name in the XML, the prefix of the names the designer gives new
// objects, the size (mm) a new object takes when placed with a click, and the kind's title.
struct ObjectKindInfo
{
    CompiledObject::Kind kind;
    const char *element;
    const char *namePrefix;
    QSizeF defaultSize;
    const char *title; // English, shown through report::tr
};
const QList<ObjectKindInfo> &objectKinds();
// The row of an element's name; null for an element the engine does not draw (kept in the XML).
const ObjectKindInfo *objectKindInfo(const QString &element);
const ObjectKindInfo &objectKindInfo(CompiledObject::Kind kind);
// Whether an element is one of a band's objects: the compiler and the designer count alike.
bool isObjectElement(const XmlNode &node);

struct CompiledBand
{
    BandType type = BandType::Unknown;
    QString name;
    double height = 0; // mm
    QString dataset; // data bands: "frxDBDataset1" / "frxDBDataset2"
    bool visible = true;
    bool keepTogether = false;
    // Never broken between the lines of its texts: moves to the next page whole (a table row, a
    // verdict with its signatures), unless it is taller than a page.
    bool keepWhole = false;
    // Never left at the foot of a page without (the first part of) the band placed after it: a
    // heading with its first row, a record with its note.
    bool keepWithNext = false;
    bool newPage = false; // start on a new page (not before the first)
    bool repeatOnNewPage = false; // group header printed again at the top of a new page
    // Master data: a row that starts a new page restarts Page# and TotalPages# (one document per
    // row, e.g. one protocol per appliance).
    bool restartPageNumbers = false;
    Expression condition; // group header: rows with the same value form a group
    QString masterField; // detail: its rows are those whose detailField equals the master's
    QString detailField;
    QList<CompiledObject> objects;
};

// How the messages after a run name a band: by its name, or by its type when it has none.
QString bandLabel(const CompiledBand &band);

struct CompiledPage
{
    QSizeF size {210, 297};
    QMarginsF margins {10, 10, 10, 10};
    QList<CompiledBand> bands;
};

struct CompiledTemplate
{
    QString name;
    QList<CompiledPage> pages;
    QList<QImage> pictures;
    QStringList problems; // what could not be used (shown once after the run)
};

// Reads the template's XML; never fails: what it cannot use becomes a problem in the list.
CompiledTemplate compileTemplate(const XmlNode &root);

} // namespace report
