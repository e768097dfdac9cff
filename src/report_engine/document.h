#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A laid-out report: pages of simple drawing items in millimetres, independent of any device.
// The layout fills it once; the painter draws it onto the preview, a printer or a PDF the same
// way, so every output breaks lines and pages at the same places.
namespace report {

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double sizePt = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontSpec &) const = default;
};

// Which sides of an object's rectangle carry a line, and how it looks.
struct FrameSpec
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double widthMm = 0.2;
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const FrameSpec &) const = default;
};

// The look shared by many items, stored once per document.
struct Style
{
    FontSpec font;
    QColor color = Qt::black; // text, line or check-mark colour
    QColor fill; // invalid = no fill
    FrameSpec frame;
    bool operator==(const Style &) const = default;
};

// One line of a text, placed by the layout: its baseline starts at (x, y) in page millimetres.
struct TextLine
{
    QString text;
    double x = 0;
    double y = 0;
};

struct Item
{
    enum class Kind : quint8 { Text, Line, Rect, Picture, CheckBox, BarCode };
    Kind kind = Kind::Text;
    bool checked = false; // check box
    // Text: a part was cut because the object could not grow (drawn with a red corner marker).
    bool overflow = false;
    // Text: holds the total-pages placeholder, replaced when the page is drawn.
    bool hasTotalPages = false;
    int style = 0; // index into Document::styles
    int resource = -1; // Picture: Document::pictures; BarCode: Document::barcodes
    QRectF rect; // mm on the page; Line: from topLeft to bottomRight
    std::vector<TextLine> lines; // Text
};

// The modules of a bar code as filled rectangles in the item's own millimetres; its text, when
// shown, is a text object of its own.
struct BarcodeShape
{
    std::vector<QRectF> bars;
    QSizeF size; // mm the bars were made for
};

struct Page
{
    QSizeF sizeMm {210, 297};
    std::vector<Item> items;
};

// The placeholder for the page count in laid-out text, known only after the last page.
inline const QString TotalPagesPlaceholder = QStringLiteral("\u0001TP\u0001");

class Document
{
public:
    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int index) const { return *m_pages.at(std::size_t(index)); }
    Page &addPage(QSizeF sizeMm)
    {
        m_pages.push_back(std::make_unique<Page>());
        m_pages.back()->sizeMm = sizeMm;
        return *m_pages.back();
    }
    // Drops the pages after `count` (a band moved to the next page is laid out again there).
    void truncate(int count) { m_pages.resize(std::size_t(count)); }
    // Frees the items of a page nobody will draw again (written to a file): the page stays, empty,
    // so that page numbers and the count do not change.
    void releasePage(int index) { std::vector<Item>().swap(m_pages.at(std::size_t(index))->items); }

    int styleIndex(const Style &style);
    const Style &style(int index) const { return m_styles.at(index); }

    int addPicture(const QImage &image) // one image per template picture, stored once
    {
        m_pictures.append(image);
        return int(m_pictures.size()) - 1;
    }
    const QImage &picture(int index) const { return m_pictures.at(index); }

    int addBarcode(BarcodeShape shape)
    {
        m_barcodes.push_back(std::move(shape));
        return int(m_barcodes.size()) - 1;
    }
    const BarcodeShape &barcode(int index) const { return m_barcodes.at(std::size_t(index)); }

    // Set once the last page is laid out; until then pages show the placeholder as "?".
    bool finished() const { return m_finished; }
    void setFinished(bool finished) { m_finished = finished; }

    QString title;
    QStringList errors; // problems found while laying out (one message after the run)

private:
    std::vector<std::unique_ptr<Page>> m_pages;
    QList<Style> m_styles;
    QList<QImage> m_pictures;
    std::vector<BarcodeShape> m_barcodes;
    bool m_finished = false;
};

// Lays out a report page by page, so that a preview can show the first page while the rest is
// still being made.
class PageProducer
{
public:
    virtual ~PageProducer() = default;
    virtual const Document &document() const = 0;
    // Lays out at least one more page (or finishes the document); false once it is finished.
    virtual bool produceMore() = 0;
    // Told that page `index` is final and will never be read again (it was written out), so it
    // may free the page's contents. Does nothing by default.
    virtual void releasePage(int index) { Q_UNUSED(index); }
};

} // namespace report
