/*
 * Builds what the designer canvas draws for a report template. rebuild compiles the model's XML
 * and replaces the document of pictures, styles and pages. It then lists every model band with its
 * caption, visibility and objects, and fills `order` with band indices sorted by where each band
 * prints. An object whose compiled counterpart sits at the same position and has the same kind is
 * drawn onto a page of its own: text as its raw source, pictures as the image or a hint, bar codes
 * as a placeholder. ensure rebuilds only while the cache is marked dirty; setNames marks it dirty
 * only when the names differ, because problemOf checks each object's expressions against those
 * names.
 */
#include "canvascache.h"

#include "report_engine/painter.h"
#include "report_engine/translations.h"

#include <QImage>
#include <algorithm>

namespace report {

namespace {

// Any type not listed, Unknown included, gets the "Unknown band" title.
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

// Where a band stands on a printed page: the page header first, then the title and the column
// header, the data bands in their own order, the summary, and the page footer last.
int printRank(BandType type)
{
    // Data, child, group and detail bands and NoData all share rank 3, so the stable sort keeps
    // them in the model's order between the headers and the summary.
    switch (type) {
    case BandType::PageHeader:
        return 0;
    case BandType::ReportTitle:
        return 1;
    case BandType::ColumnHeader:
        return 2;
    case BandType::ReportSummary:
        return 4;
    case BandType::PageFooter:
        return 5;
    default:
        return 3;
    }
}

// A bar code's place shown without its data: stripes of a fixed pattern (a square pattern for
// QR codes).
BarcodeShape placeholderBarcode(QSizeF size, bool square)
{
    BarcodeShape shape;
    // The size is kept even when no bars are made, for a zero or negative width or height.
    shape.size = size;
    if (size.width() <= 0 || size.height() <= 0)
        return shape;
    if (square) {
        // The pattern is a 7×7 grid of square cells centred in the box; for a 40×20 box, side 20,
        // a cell is 20/7 and x0 is 10, y0 0.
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
    // The unit is the width divided by twice the sum of the bar widths, so the bars and their gaps
    // end before the right edge; the break below stops the run should they not.
    const double unit = size.width() / (2 * total);
    double x = 0;
    for (int w : widths) {
        shape.bars.emplace_back(x, 0, w * unit, size.height());
        // After a bar of odd width the gap is one unit, after an even width two.
        x += (w + (w % 2 ? 1 : 2)) * unit;
        if (x >= size.width())
            break;
    }
    return shape;
}

} // namespace

bool CanvasCache::ensure()
{
    if (!m_dirty)
        return false;
    // Cleared before rebuilding; the return value tells the caller whether the bands, order and
    // document were just rebuilt.
    m_dirty = false;
    rebuild();
    return true;
}

bool CanvasCache::setNames(const DesignerNames &names)
{
    // The designer tells the names after every change; only new names need the objects checked
    // again.
    if (m_names == names)
        return false;
    m_names = names;
    m_dirty = true;
    return true;
}

bool CanvasCache::exists(ObjectRef ref) const
{
    // Rejects negative indices and any band or object index past the current lists.
    return ref.band >= 0 && ref.band < bands.size() && ref.index >= 0
        && ref.index < bands[ref.band].objects.size();
}

void CanvasCache::rebuild()
{
    const CompiledTemplate compiled = compileTemplate(m_model->xml());
    // The document is replaced as a whole, so picture, style and page indices from an earlier
    // rebuild no longer apply.
    doc = std::make_unique<Document>();
    // Pictures are added in the compiled order, so a compiled object's picture index is used
    // against `doc` as it is.
    for (const QImage &image : compiled.pictures)
        doc->addPicture(image);
    // Paper and margins come from the first compiled page; with none, the page setup is used, and
    // a landscape setup with a portrait-shaped size is swapped, e.g. 210×297 becomes 297×210.
    const CompiledPage *page = compiled.pages.isEmpty() ? nullptr : &compiled.pages.first();
    if (page) {
        paperMm = page->size;
        marginsMm = page->margins;
    } else {
        const PageSetup setup = m_model->pageSetup();
        paperMm = setup.size;
        if (setup.landscape && paperMm.width() < paperMm.height())
            paperMm.transpose();
        marginsMm = setup.margins;
    }
    bands.clear();
    // The compiler leaves out bands of an unknown type; the others come in the model's order.
    int nextCompiledBand = 0;
    for (int b = 0; b < m_model->bandCount(); ++b) {
        Band band;
        band.type = m_model->bandType(b);
        band.name = m_model->bandName(b);
        // A negative height in the model is shown as 0.
        band.heightMm = std::max(0.0, m_model->bandHeight(b));
        const QString visible = m_model->bandAttribute(b, QStringLiteral("visible"));
        // A missing or blank "visible" attribute counts as visible; any other value is decided by
        // flagValue.
        band.visible = visible.trimmed().isEmpty() || flagValue(visible);
        band.caption = band.name;
        const QString title = bandTypeTitle(band.type);
        // A name equal to its type's own name, ignoring case, becomes just the translated title;
        // otherwise the title follows it, e.g. "Orders: Master data (items) – hidden" for a hidden
        // master-data band named Orders on dataset items.
        if (band.name.compare(bandTypeName(band.type), Qt::CaseInsensitive) != 0)
            band.caption += QStringLiteral(": ") + title;
        else
            band.caption = title;
        const QString dataset = m_model->bandAttribute(b, QStringLiteral("dataset"));
        if (!dataset.isEmpty())
            band.caption += QStringLiteral(" (%1)").arg(dataset);
        if (!band.visible)
            band.caption += QStringLiteral(" – ") + report::tr("hidden");
        const CompiledBand *compiledBand = nullptr;
        // Compiled bands are taken in turn only for known types, matching the compiler's skipping
        // of unknown ones.
        if (band.type != BandType::Unknown && page && nextCompiledBand < page->bands.size())
            compiledBand = &page->bands[nextCompiledBand++];
        // The model and the compiler take a band's objects by the same rule (isObjectElement),
        // so the n-th object of one is the n-th of the other; an object of another kind there
        // would be drawn as an outline only.
        for (int i = 0; i < m_model->objectCount(b); ++i) {
            const ObjectRef ref {b, i};
            Object object;
            object.kind = m_model->objectKind(ref);
            object.rect = m_model->objectRect(ref);
            const ObjectKindInfo *info = objectKindInfo(object.kind);
            // An object is drawn only when the compiled band has an object at the same index and
            // of the same kind; an unrecognised kind (no info) is never drawn.
            if (compiledBand && i < compiledBand->objects.size() && info
                && compiledBand->objects[i].kind == info->kind)
                draw(object, ref, compiledBand->objects[i]);
            band.objects.append(object);
        }
        bands.append(band);
    }
    order.clear();
    for (int b = 0; b < bands.size(); ++b)
        order.append(b);
    // The sort is stable, so bands of equal rank keep the model's order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return printRank(bands[a].type) < printRank(bands[b].type);
    });
}

void CanvasCache::draw(Object &object, ObjectRef ref, const CompiledObject &compiledObject)
{
    Item item;
    item.rect = object.rect;
    // A copy, because an unreadable or unchosen picture replaces it with a marker style.
    Style style = compiledObject.style;
    QString source;
    object.framed = style.frame.any() && style.frame.widthMm > 0;
    switch (compiledObject.kind) {
    case CompiledObject::Kind::Text:
        // The canvas shows the model's text as written, expressions included, not their values.
        source = m_model->objectText(ref);
        item.kind = Item::Kind::Text;
        placeText(item, compiledObject, style, source);
        break;
    case CompiledObject::Kind::Line:
        item.kind = Item::Kind::Line;
        // A line is framed by its width alone, whatever sides the frame names.
        object.framed = style.frame.widthMm > 0;
        break;
    case CompiledObject::Kind::Rect:
        item.kind = Item::Kind::Rect;
        break;
    case CompiledObject::Kind::Picture:
        // A negative index means no compiled picture exists; a blank source gets a grey hint, a
        // non-blank one a red note, both at 7 pt.
        if (compiledObject.picture < 0) {
            // A picture not chosen yet is no fault; it only says how to choose one.
            const bool empty = m_model->objectText(ref).trimmed().isEmpty();
            Style marker = style;
            marker.color = empty ? QColor(Qt::darkGray) : QColor(Qt::red);
            marker.font.sizePt = 7;
            item.kind = Item::Kind::Text;
            placeText(item, compiledObject, marker,
                      empty ? report::tr("no picture: double-click to choose a file")
                            : report::tr("picture cannot be read"));
            // Taken over so the item's style index below refers to the marker style.
            style = marker;
            break;
        }
        item.kind = Item::Kind::Picture;
        item.resource = compiledObject.picture;
        if (compiledObject.keepAspect) {
            // The image's pixel size is fitted into the box from its top-left corner, e.g. a
            // 200×100 image in a 50×50 box gives 50×25.
            const QSizeF size = QSizeF(doc->picture(compiledObject.picture).size())
                                    .scaled(object.rect.size(), Qt::KeepAspectRatio);
            item.rect = QRectF(object.rect.topLeft(), size);
        }
        break;
    case CompiledObject::Kind::CheckBox:
        source = m_model->objectAttribute(ref, QStringLiteral("value"));
        item.kind = Item::Kind::CheckBox;
        break;
    case CompiledObject::Kind::Barcode:
        source = m_model->objectAttribute(ref, QStringLiteral("value"));
        item.kind = Item::Kind::BarCode;
        // The square pattern is used when the bar-code type is "qr", ignoring case.
        item.resource = doc->addBarcode(placeholderBarcode(
            object.rect.size(),
            compiledObject.barcodeType.compare(QLatin1String("qr"), Qt::CaseInsensitive) == 0));
        break;
    }
    object.problem = problemOf(source);
    item.style = doc->styleIndex(style);
    // Each drawn object gets a new page of the paper size holding only its item; object.page
    // records that page's index.
    Page &page = doc->addPage(paperMm);
    page.items.push_back(std::move(item));
    object.page = doc->pageCount() - 1;
}

void CanvasCache::placeText(Item &item, const CompiledObject &compiledObject, const Style &style,
                            const QString &text)
{
    const TextMeasurer::Font &font = m_measurer.font(style.font);
    // The padding is taken off both sides, never below zero; empty text yields no lines at all.
    const double width = std::max(0.0, item.rect.width() - 2 * compiledObject.padding);
    const QStringList lines
        = text.isEmpty() ? QStringList() : m_measurer.lines(font, text, width, compiledObject.wrap);
    // A source longer than its box starts at the top, so its beginning stays readable.
    placeLines(item, lines, m_measurer, font, compiledObject.padding, compiledObject.align, true);
}

// Why the expressions of a text or value would not print their value; empty when fine.
QString CanvasCache::problemOf(const QString &source) const
{
    // The first problem found is returned; with names set each part is checked against them,
    // otherwise only whether it parses.
    for (const QString &part : TextTemplate::parts(source)) {
        const QString problem
            = m_names ? m_names->checkExpression(part) : Expression::parse(part).error();
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace report
