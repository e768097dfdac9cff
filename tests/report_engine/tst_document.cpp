/*
 * Checks that pages of a Document read back exactly as laid out after compactPage, that a
 * reference from page() stays valid while a bounded number of other compact pages are read, that
 * releasePage and truncate drop a page's items, and that a one-line text keeps its line inside the
 * Item. samplePage builds the expected pages with styles registered in the same document, and
 * addCopy puts a copy of each into it. compareItems then checks the read-back page field by field.
 * Doubles are compared by their bits, so any rounding or normalisation in the compact form fails.
 */
#include <report_engine/document.h>

#include <QTest>
#include <bit>
#include <cmath>
#include <limits>

using namespace report;

namespace {

// Compares bit patterns rather than values, so -0.0 differs from 0.0 and a lost sign of zero is
// caught.
bool same(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

bool same(const QRectF &a, const QRectF &b)
{
    return same(a.x(), b.x()) && same(a.y(), b.y()) && same(a.width(), b.width())
        && same(a.height(), b.height());
}

// Exact comparison, so that a coordinate rounded on the way is caught.
void compareItems(const Page &actual, const Page &expected)
{
    QCOMPARE(actual.sizeMm, expected.sizeMm);
    QCOMPARE(actual.items.size(), expected.items.size());
    for (std::size_t i = 0; i < expected.items.size(); ++i) {
        const Item &a = actual.items[i];
        const Item &e = expected.items[i];
        QCOMPARE(a.kind, e.kind);
        QCOMPARE(a.checked, e.checked);
        QCOMPARE(a.overflow, e.overflow);
        QCOMPARE(a.hasTotalPages, e.hasTotalPages);
        QCOMPARE(a.style, e.style);
        QCOMPARE(a.resource, e.resource);
        // The item index goes into the failure message, since QVERIFY2 would otherwise not say
        // which of the many items differs.
        QVERIFY2(same(a.rect, e.rect), qPrintable(QString::number(i)));
        QCOMPARE(a.lines.size(), e.lines.size());
        for (qsizetype l = 0; l < e.lines.size(); ++l) {
            QCOMPARE(a.lines[l].text, e.lines[l].text);
            QVERIFY(same(a.lines[l].x, e.lines[l].x));
            QVERIFY(same(a.lines[l].y, e.lines[l].y));
        }
    }
}

// Each further line sits a third of a unit lower, a step with no exact binary value; with y0 = 10
// the third line is at 10 + 2 * (1.0 / 3).
Item textItem(int style, const QRectF &rect, const QStringList &lines, double x0, double y0)
{
    Item item;
    item.kind = Item::Kind::Text;
    item.style = style;
    item.rect = rect;
    for (int l = 0; l < lines.size(); ++l)
        item.lines.push_back({lines[l], x0, y0 + l * (1.0 / 3)});
    return item;
}

// A page with every kind of item and awkward values: thirds, negative zero, huge and tiny
// numbers, non-Latin text, a character outside the BMP, an empty line.
Page samplePage(Document &doc, int seed)
{
    Style bold;
    bold.font.bold = true;
    // Items hold only these int indices, so the styles must be registered in the document the page
    // goes into.
    const int plain = doc.styleIndex({});
    const int strong = doc.styleIndex(bold);
    Page page;
    // The seed gives each page its own size and offsets, so a page served in place of another
    // fails the comparison.
    page.sizeMm = QSizeF(210 + seed, 297.125);
    for (int row = 0; row < 60; ++row) {
        // Rows step by 13/3 and shift by a thousandth per seed, so most y values are inexact in
        // binary; row 3 of seed 2 starts at 20 + 13 + 0.002.
        const double y = 20 + row * (13.0 / 3) + seed * 0.001;
        page.items.push_back(textItem(plain, QRectF(10, y, 30.5, 13.0 / 3),
                                      {QStringLiteral("Řádek %1/%2").arg(row).arg(seed)}, 10.5,
                                      y + 3.1));
        // Three lines with diacritics, an emoji outside the BMP and an empty text, with x shifted
        // by a billionth per row.
        page.items.push_back(textItem(strong, QRectF(40.5, y, 80, 13.0 / 3),
                                      {QStringLiteral("Příliš žluťoučký kůň"),
                                       QStringLiteral("úpěl ďábelské ódy \U0001F600"), QString()},
                                      41 + row * 1e-9, y + 3.1));
    }
    // The rect mixes negative zero, a tiny and a huge value and a negative height, and its line
    // starts at the smallest subnormal double and at negative zero.
    Item marked = textItem(plain, QRectF(-0.0, 1e-300, 1e300, -2.5),
                           {QStringLiteral("Strana %1 z %2").arg(seed).arg(TotalPagesPlaceholder)},
                           std::numeric_limits<double>::denorm_min(), -0.0);
    // Each sample page carries this flag on one item, and showsTotalPages is expected true for all
    // of them; overflow is set too so both flags must survive compaction.
    marked.hasTotalPages = true;
    marked.overflow = true;
    page.items.push_back(marked);
    Item line;
    line.kind = Item::Kind::Line;
    line.style = strong;
    // Both points share y, so the rect has zero height.
    line.rect = QRectF(QPointF(10, 280), QPointF(200, 280));
    page.items.push_back(line);
    Item box;
    box.kind = Item::Kind::CheckBox;
    box.checked = true;
    box.rect = QRectF(5, 5, 4, 4);
    page.items.push_back(box);
    Item picture;
    picture.kind = Item::Kind::Picture;
    picture.resource = 300;
    picture.rect = QRectF(150, 10, 40, 20);
    page.items.push_back(picture);
    Item bars = textItem(plain, QRectF(20, 250, 60, 15), {QStringLiteral("12345")}, 30, 264);
    bars.kind = Item::Kind::BarCode;
    // A zero resource must come back as well as the picture's non-zero one.
    bars.resource = 0;
    page.items.push_back(bars);
    page.items.push_back(Item {}); // a text without lines
    return page;
}

void addCopy(Document &doc, const Page &page)
{
    // addPage returns the new page in place, so its items are filled in afterwards through that
    // reference.
    Page &added = doc.addPage(page.sizeMm);
    added.items = page.items;
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void compactPagesReadBackAsLaidOut()
    {
        Document doc;
        std::vector<Page> expected;
        for (int p = 0; p < 5; ++p) {
            expected.push_back(samplePage(doc, p));
            addCopy(doc, expected.back());
        }
        // Pages 0 to 3 are compacted and page 4 stays as made, so page() is checked on both forms.
        for (int p = 0; p < 4; ++p)
            doc.compactPage(p);
        // A positive size shows the pages were really stored in compact form.
        QVERIFY(doc.compactBytes() > 0);
        for (int p = 0; p < 5; ++p) {
            compareItems(doc.page(p), expected[std::size_t(p)]);
            QCOMPARE(doc.pageSize(p), expected[std::size_t(p)].sizeMm);
            QVERIFY(doc.showsTotalPages(p));
        }
        // In any order, and again after the cache has turned over.
        for (int p : {3, 0, 2, 1, 0, 3})
            compareItems(doc.page(p), expected[std::size_t(p)]);
        // Compacting twice changes nothing; an empty page stays empty.
        doc.compactPage(0);
        compareItems(doc.page(0), expected[0]);
        // An empty page added as index 5 and compacted keeps its size, has no items and shows no
        // total pages.
        doc.addPage({100, 50});
        doc.compactPage(5);
        QVERIFY(doc.page(5).items.empty());
        QCOMPARE(doc.pageSize(5), QSizeF(100, 50));
        QVERIFY(!doc.showsTotalPages(5));
    }

    void aPageReadStaysValidWhileAFewOthersAreRead()
    {
        Document doc;
        std::vector<Page> expected;
        // Twice as many compact pages as are kept decoded, so reading around them turns the cache
        // over.
        for (int p = 0; p < 2 * Document::DecodedPagesKept; ++p) {
            expected.push_back(samplePage(doc, p));
            addCopy(doc, expected.back());
            doc.compactPage(p);
        }
        // Read before adding, so last is the index of the uncompacted page about to be added.
        const int last = doc.pageCount();
        expected.push_back(samplePage(doc, last));
        addCopy(doc, expected.back()); // as made: its address holds throughout
        const Page *made = &doc.page(last);

        for (int first = 0; first < last; ++first) {
            const Page &held = doc.page(first);
            // As documented: DecodedPagesKept - 1 other compact pages may be read meanwhile.
            for (int k = 1; k < Document::DecodedPagesKept; ++k) {
                // Taken modulo last, the others always stay among the compact pages; for first =
                // last - 1 and k = 1 it wraps round to page 0.
                const int other = (first + k) % last;
                compareItems(doc.page(other), expected[std::size_t(other)]);
                // Reads of compact pages never move the uncompacted page.
                QCOMPARE(&doc.page(last), made);
            }
            compareItems(held, expected[std::size_t(first)]);
            // The held page is still decoded, so reading it again returns the same object instead
            // of a new decoding.
            QCOMPARE(&doc.page(first), &held); // read again: the same decoded page
        }
        compareItems(*made, expected.back());
    }

    void releasedAndTruncatedPagesAreForgotten()
    {
        Document doc;
        std::vector<Page> expected;
        for (int p = 0; p < 6; ++p) {
            expected.push_back(samplePage(doc, p));
            addCopy(doc, expected.back());
            // Page 5 is left uncompacted, so releasePage is tried on both a compact and a laid-out
            // page.
            if (p < 5)
                doc.compactPage(p);
        }
        QVERIFY(!doc.page(1).items.empty());
        doc.releasePage(1);
        doc.releasePage(5);
        // Released pages keep their place and size but read back with no items, and
        // showsTotalPages turns false for them.
        QVERIFY(doc.page(1).items.empty());
        QVERIFY(doc.page(5).items.empty());
        QCOMPARE(doc.pageSize(1), expected[1].sizeMm);
        QVERIFY(!doc.showsTotalPages(1));
        QCOMPARE(doc.pageCount(), 6);
        compareItems(doc.page(2), expected[2]);

        // Reading page 3 decodes it first, so after truncate the new page 3 must not be served
        // from that decoded copy.
        doc.page(3);
        doc.truncate(3);
        QCOMPARE(doc.pageCount(), 3);
        // Seed 9 gives values unlike any earlier page, so a stale page 3 would fail the
        // comparison.
        const Page fresh = samplePage(doc, 9);
        addCopy(doc, fresh);
        doc.compactPage(3);
        compareItems(doc.page(3), fresh);
        compareItems(doc.page(0), expected[0]);
    }

    void singleLineTextsNeedNoAllocationOfTheirOwn()
    {
        Item item;
        item.lines.push_back({QStringLiteral("jedna"), 1, 2});
        // One line fits without a heap buffer: its data pointer lies inside the Item's own bytes.
        QVERIFY(item.lines.capacity() == 1);
        QVERIFY(static_cast<const void *>(item.lines.data()) >= static_cast<const void *>(&item));
        QVERIFY(static_cast<const void *>(item.lines.data())
                < static_cast<const void *>(&item + 1));
        // The line must survive a move even though it was stored inside the moved-from Item.
        Item moved = std::move(item);
        QCOMPARE(moved.lines.size(), 1);
        QCOMPARE(moved.lines[0].text, QStringLiteral("jedna"));
    }
};

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
