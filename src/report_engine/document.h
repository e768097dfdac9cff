#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <array>
#include <memory>
#include <vector>

// A laid-out report: pages of simple drawing items in millimetres, independent of any device.
// The layout fills it once; the painter draws it onto the preview, a printer or a PDF the same
// way, so every output breaks lines and pages at the same places.
namespace report {

struct FontDescription
{
    QString family = QStringLiteral("Arial");
    double sizePt = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontDescription &) const = default;
};

// Which sides of an object's rectangle carry a line, and how it looks.
struct FrameStyle
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double widthMm = 0.2;
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const FrameStyle &) const = default;
};

// The look shared by many items, stored once per document.
struct Style
{
    FontDescription font;
    QColor color = Qt::black; // text, line or check-mark colour
    QColor fill; // invalid = no fill
    FrameStyle frame;
    bool operator==(const Style &) const = default;
};

// One line of a text, placed by the layout: its baseline starts at (x, y) in page millimetres.
struct TextLine
{
    QString text;
    double x = 0;
    double y = 0;
};

// The lines of a text: one line, by far the most common, is kept inside the item.
using TextLines = QVarLengthArray<TextLine, 1>;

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
    TextLines lines; // Text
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
// The placeholder for the page count of one numbering section (see Document::startSection).
QString sectionTotalPagesPlaceholder(int section);
// Whether a laid-out text holds a page-count placeholder of either kind.
bool showsTotalPages(const QString &text);

// Pages are kept in one of two forms: as made (addPage), editable, or compact (compactPage), a
// few bytes an item, for a finished page that waits to be drawn. A compact page is decoded when
// it is read. The document is not thread-safe, not even for reading.
class Document
{
public:
    int pageCount() const { return int(m_pages.size()); }
    // The page as laid out. A page still as made stays at its address until it is compacted,
    // released or truncated. A compact page is decoded into a small cache of the pages read last:
    // its reference stays valid while at most DecodedPagesKept - 1 other compact pages are read
    // after it, and until the page is released or truncated. Readers therefore take one page
    // at a time and read it again rather than keep it.
    const Page &page(int index) const;
    static constexpr int DecodedPagesKept = 4;
    // Size of page `index` without decoding it.
    QSizeF pageSize(int index) const;
    // Whether page `index` shows the total-pages placeholder, without decoding it.
    bool showsTotalPages(int index) const;

    // A new page at the end, as made: its items are filled in place.
    Page &addPage(QSizeF sizeMm);
    // Stores page `index` compactly (the layout does so once a page is complete); the page read
    // back equals the page as it was. References to it end.
    void compactPage(int index);
    // Drops the pages after `count` (a band moved to the next page is laid out again there).
    void truncate(int count);
    // Frees the items of a page nobody will draw again (written to a file): the page stays, empty,
    // so that page numbers and the count do not change.
    void releasePage(int index);
    // Bytes the compact pages take.
    qint64 compactBytes() const;

    // Page numbering restarts at page `firstPage` (a report of one document per master row);
    // returns the new section's number. Sections run up to the next one's first page.
    int startSection(int firstPage);
    int sectionFirstPage(int section) const;
    // Pages of the section so far; final once the document is finished.
    int sectionPageCount(int section) const;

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
    QStringList errors; // faults of the template found while laying out (marked on the page)
    // Data values left off the pages because they cannot be drawn (a bar code that cannot hold
    // its value), each naming what it belongs to; said after the run, never printed.
    QStringList omitted;

private:
    struct StoredPage
    {
        QSizeF sizeMm;
        std::unique_ptr<Page> made; // as made; null when compact or released
        QByteArray packed; // compact form; empty when as made or released
        bool showsTotalPages = false; // of the compact form
    };
    struct DecodedPage
    {
        int index = -1;
        quint64 lastRead = 0;
        Page page;
    };
    void forgetDecoded(int index) const;

    std::vector<StoredPage> m_pages;
    mutable std::array<DecodedPage, DecodedPagesKept> m_decoded;
    mutable quint64 m_reads = 0;
    QList<Style> m_styles;
    QList<QImage> m_pictures;
    std::vector<BarcodeShape> m_barcodes;
    std::vector<int> m_sectionStarts; // first page of each section, ascending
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
