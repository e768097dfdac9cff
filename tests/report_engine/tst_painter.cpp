/*
 * Tests the report painter and its PDF output. Sample pages are built in millimetres and drawn
 * into white RGB images at a chosen dpi through scaleToMillimetres and paintPage. The tests then
 * sample single pixel colours or measure the bounding box of the dark pixels. PDF tests write
 * files with writePdf and match the text that pdftotext, pdfinfo, pdffonts, qpdf and pdfimages
 * print about them. PdfStamp is also fed bytes directly on a buffer, to see what it leaves behind
 * when it cannot update them. PxPerMm only holds for images drawn at 254 dpi, which is what items,
 * sameTextAtTwoSizes, highlight, overflowClipped and frameSide use.
 */
#include "report_engine/painter.h"
#include "report_engine/pdfoutput.h"
#include "report_engine/pdfstamp.h"
#include "sampledocs.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace report;

namespace {

// 254 dots per inch divided by 25.4 mm per inch gives 10 pixels per mm, so a point at 30.05 mm
// lands on pixel 300 once truncated.
constexpr double PxPerMm = 10; // the pixel tests draw at 254 dpi

// Sorts a pixel into coarse named colours by thresholds, so anti-aliased or scaled pixels still
// match. Anything in between returns "other r,g,b" so a failing check shows the real value. For
// example, the picture's (0,160,0) gives r < 90, g > 100 and b < 90, which is "green".
QString colourName(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 230 && g > 230 && b > 230)
        return QStringLiteral("white");
    if (r < 90 && g < 90 && b < 90)
        return QStringLiteral("black");
    if (r > 200 && g < 90 && b < 90)
        return QStringLiteral("red");
    if (r < 90 && g < 90 && b > 200)
        return QStringLiteral("blue");
    if (r < 90 && g > 100 && b < 90)
        return QStringLiteral("green");
    return QStringLiteral("other %1,%2,%3").arg(r).arg(g).arg(b);
}

// Starts from a default Style and lets the lambda set only the fields a test cares about.
Style styleWith(const std::function<void(Style &)> &change)
{
    Style style;
    change(style);
    return style;
}

// The style is stored in the document's style table and the item keeps only its index from
// doc.styleIndex, so the item is only meaningful with this same document.
Item boxItem(Document &doc, Item::Kind kind, QRectF rect, const Style &style)
{
    Item item;
    item.kind = kind;
    item.rect = rect;
    item.style = doc.styleIndex(style);
    return item;
}

// One 60 x 40 mm page with an item of every kind at a known place.
void fillSamplePage(Document &doc)
{
    // At 254 dpi this 60 x 40 mm page renders as 600 x 400 pixels. The points listed in items_data
    // refer to the places chosen below.
    Page &page = doc.addPage({60, 40});
    page.items.push_back(boxItem(doc, Item::Kind::Rect, {2, 2, 8, 6},
                                 styleWith([](Style &s) { s.fill = Qt::red; })));
    // Blank texts: only their underline and strike-out lines leave ink.
    Style underlined;
    underlined.font.underline = true;
    // The items_data rows at x 15 expect ink just below the baseline at 8 and none 2.5 mm further
    // down.
    page.items.push_back(sample::text(doc, QStringLiteral("      "), 12, 8, 20, underlined));
    Style struck;
    struck.font.strikeOut = true;
    page.items.push_back(sample::text(doc, QStringLiteral("      "), 12, 16, 20, struck));
    // Only the left and bottom sides are set, 1 mm wide. items_data expects ink from 29.5 to 30.5
    // mm, half on each side of the edge, with 31 mm white and a closed corner at (29.6, 10.4).
    page.items.push_back(boxItem(doc, Item::Kind::Rect, {30, 2, 10, 8}, styleWith([](Style &s) {
                                     s.frame.left = s.frame.bottom = true;
                                     s.frame.widthMm = 1;
                                 })));
    // A line of zero height at y 20, 0.6 mm thick and blue, so it is blue at 20.05 mm and white at
    // 20.7 mm.
    page.items.push_back(boxItem(doc, Item::Kind::Line, {2, 20, 23, 0}, styleWith([](Style &s) {
                                     s.color = Qt::blue;
                                     s.frame.widthMm = 0.6;
                                 })));
    // A checked and an unchecked box of equal size. Both must draw their square, and only the
    // first draws the mark.
    Item checked = boxItem(doc, Item::Kind::CheckBox, {30, 14, 6, 6}, {});
    checked.checked = true;
    page.items.push_back(checked);
    page.items.push_back(boxItem(doc, Item::Kind::CheckBox, {38, 14, 6, 6}, {}));
    // Two touching bars and one apart, stretched by the odd factor 20/7.
    Item bars = boxItem(doc, Item::Kind::BarCode, {2, 24, 20, 6}, {});
    // Bars are given in module units in a 7 x 3 box, and the 20 mm item scales each module to 20/7
    // ≈ 2.857 mm. The touching bars cover 2 to 7.71 mm with their seam at 4.86 mm. The wide bar
    // covers 10.57 to 16.29 mm, which explains the rows at 9 (white), 16.2 (black) and 17 (white).
    bars.resource = doc.addBarcode({{{0, 0, 1, 3}, {1, 0, 1, 3}, {3, 0, 2, 3}}, {7, 3}});
    page.items.push_back(bars);
    // A 2 x 2 picture stretched over 6 x 6 mm, so the pixel at (31.8, 29.8), near its far corner,
    // must still be green.
    QImage green(2, 2, QImage::Format_RGB32);
    green.fill(QColor(0, 160, 0));
    Item picture = boxItem(doc, Item::Kind::Picture, {26, 24, 6, 6}, {});
    picture.resource = doc.addPicture(green);
    page.items.push_back(picture);
    // An empty text with overflow set must draw the red marker near its top right. The same item
    // without overflow at y 32 must leave that spot white.
    Item cut = boxItem(doc, Item::Kind::Text, {45, 24, 12, 6}, {});
    cut.overflow = true;
    page.items.push_back(cut);
    page.items.push_back(boxItem(doc, Item::Kind::Text, {45, 32, 12, 6}, {}));
}

// The image size is millimetres × dpi / 25.4, rounded, so 60 mm at 254 dpi gives 600 px. The dots
// per metre are dpi / 0.0254 (254 dpi gives 10000), so logicalDpiX hands the same dpi back to
// scaleToMillimetres. Filling white first matters because paintPage only adds ink.
QImage render(const Document &doc, int page, double dpi)
{
    const QSizeF size = doc.page(page).sizeMm;
    QImage image(qRound(size.width() * dpi / 25.4), qRound(size.height() * dpi / 25.4),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    scaleToMillimetres(painter, image.logicalDpiX(), image.logicalDpiY());
    paintPage(painter, doc, page);
    return image;
}

// The bounding box of the dark pixels, in mm.
QRectF inkBox(const QImage &image, double pxPerMm)
{
    // The box starts inverted. If no pixel is dark, right stays -1 and left stays at the width, so
    // the width comes out negative and the QRectF is invalid. overflowClipped relies on that to
    // detect "no ink".
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Gray below 128 counts as ink, so pale marks such as a highlight do not widen the
            // box.
            if (qGray(line[x]) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The +1 makes a single dark pixel 1 px wide, which is 0.1 mm at 10 px per mm.
    return QRectF(left / pxPerMm, top / pxPerMm, (right + 1 - left) / pxPerMm,
                  (bottom + 1 - top) / pxPerMm);
}

// Returns standard output, or "FAILED: " followed by standard error when the program runs past 60
// s or exits non-zero. An empty result therefore means success with nothing printed.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// As root a folder's mode does not stop writes; the immutable attribute does.
bool setReadOnly(const QString &path, bool readOnly)
{
    // For a normal user, locking keeps only owner read and execute, and unlocking adds owner write
    // back.
    if (geteuid() != 0) {
        const auto mode = QFile::ReadOwner | QFile::ExeOwner;
        return QFile::setPermissions(path, readOnly ? mode : mode | QFile::WriteOwner);
    }
    // For root, chattr +i or -i is used. The call counts as success only when chattr exits with 0
    // and prints nothing.
    return runTool(QStringLiteral("chattr"), {readOnly ? "+i" : "-i", path}).isEmpty();
}

// Three pages: Czech text, the page count in the footers, a landscape page and an A5 page, the
// same picture on two pages.
void fillThreePages(Document &doc)
{
    // The pdf test reads this title back through pdfinfo.
    doc.title = QStringLiteral("Protokol o revizi");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    // One Picture item sharing one picture resource is added to pages 1 and 2.
    // pdf_pictureStoredOnce expects the PDF to hold it as a single image object.
    Item picture;
    picture.kind = Item::Kind::Picture;
    picture.rect = QRectF(150, 10, 40, 20);
    picture.resource = doc.addPicture(logo);

    // pdf_pageSizes expects this page at 595 x 842 pt, page 2 at 842 x 595 pt and page 3 at 420 x
    // 595 pt.
    Page &first = sample::addNumberedPage(doc, 1);
    first.items.push_back(
        sample::text(doc, QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy"), 20, 50, 12));
    first.items.push_back(picture);
    sample::addNumberedPage(doc, 2, {297, 210}).items.push_back(picture);
    sample::addNumberedPage(doc, 3, {148, 210});
    // Marking the document finished lets the footers show the final page count instead of a
    // placeholder.
    doc.setFinished(true);
}

} // namespace

class TestPainter : public QObject
{
    Q_OBJECT

private slots:
    void items_data();
    void items();
    void textSize_data();
    void textSize();
    void sameTextAtTwoSizes();
    void totalPages_data();
    void totalPages();
    void highlight();
    void overflowClipped_data();
    void overflowClipped();
    void frameSide_data();
    void frameSide();

    void pdf_data();
    void pdf();
    void pdf_pageSizes();
    void pdf_unexpectedOutputIsLeftAsWritten();
    void pdf_pictureStoredOnce();
    void pdf_readOnlyFolder();
};

// Each row is a point in mm on the fillSamplePage page and the colour expected there at 254 dpi.
// Points sit just inside or just outside an edge, such as 29.6 and 30.4 around a frame side
// centred on 30 mm.
void TestPainter::items_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("colour");

    QTest::newRow("fill") << 6.0 << 5.0 << "red";
    QTest::newRow("underline below the baseline") << 15.0 << 8.25 << "black";
    QTest::newRow("nothing further below the baseline") << 15.0 << 10.5 << "white";
    QTest::newRow("strike-out above the baseline") << 15.0 << 13.85 << "black";
    QTest::newRow("nothing higher above the struck text") << 15.0 << 12.2 << "white";
    QTest::newRow("frame side on the edge") << 30.05 << 5.0 << "black";
    QTest::newRow("frame side reaches half inside") << 30.4 << 5.0 << "black";
    QTest::newRow("frame side reaches half outside") << 29.6 << 5.0 << "black";
    QTest::newRow("frame side no wider") << 31.0 << 5.0 << "white";
    QTest::newRow("frame bottom") << 35.0 << 10.05 << "black";
    QTest::newRow("frame corner closed") << 29.6 << 10.4 << "black";
    QTest::newRow("no frame on top") << 35.0 << 2.0 << "white";
    QTest::newRow("no frame on the right") << 40.0 << 5.0 << "white";
    QTest::newRow("line in its colour") << 10.0 << 20.05 << "blue";
    QTest::newRow("line no wider") << 10.0 << 20.7 << "white";
    QTest::newRow("check mark") << 32.55 << 18.45 << "black";
    QTest::newRow("check box square") << 30.05 << 17.0 << "black";
    QTest::newRow("no mark when unchecked") << 40.55 << 18.45 << "white";
    QTest::newRow("unchecked box square") << 38.05 << 17.0 << "black";
    QTest::newRow("bar") << 3.0 << 27.0 << "black";
    QTest::newRow("no seam between touching bars") << 4.85 << 27.0 << "black";
    QTest::newRow("gap between bars") << 9.0 << 27.0 << "white";
    QTest::newRow("wide bar scaled") << 16.2 << 27.0 << "black";
    QTest::newRow("bars end with the rectangle") << 17.0 << 27.0 << "white";
    QTest::newRow("picture stretched to its corner") << 31.8 << 29.8 << "green";
    QTest::newRow("overflow marker") << 56.8 << 24.3 << "red";
    QTest::newRow("no marker without overflow") << 56.8 << 32.3 << "white";
}

void TestPainter::items()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, colour);
    Document doc;
    fillSamplePage(doc);
    const QImage image = render(doc, 0, 254);
    // int() truncates, so 8.25 mm becomes pixel row 82.
    QCOMPARE(colourName(image.pixel(int(x * PxPerMm), int(y * PxPerMm))), colour);
}

void TestPainter::textSize_data()
{
    // The same text must land on the same millimetres at screen and printer resolutions.
    QTest::addColumn<double>("dpi");
    QTest::newRow("72 dpi") << 72.0;
    QTest::newRow("96 dpi") << 96.0;
    QTest::newRow("300 dpi") << 300.0;
    QTest::newRow("1200 dpi") << 1200.0;
}

// A 20 pt "HHHH" covers the same millimetres on every device: capital height and width as the
// font's own outlines give them at 20 pt, starting where the layout put the baseline.
void TestPainter::textSize()
{
    QFETCH(double, dpi);
    Document doc;
    doc.addPage({40, 16}).items.push_back(sample::text(doc, QStringLiteral("HHHH"), 5, 12, 20));

    // A 1000 px reference font without hinting gives outlines that scale linearly. emMm converts
    // 20 pt to mm: 20 × 25.4 / 72 ≈ 7.056 mm. Each outline coordinate is divided by 1000 and
    // multiplied by emMm, then offset from the baseline point (5, 12). The outline's y is negative
    // above the baseline.
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(1000);
    big.setHintingPreference(QFont::PreferNoHinting);
    const double emMm = 20 * 25.4 / 72;
    const QRectF outline = QFontMetricsF(big).tightBoundingRect(QStringLiteral("HHHH"));
    const QRectF expected(5 + outline.x() * emMm / 1000, 12 + outline.y() * emMm / 1000,
                          outline.width() * emMm / 1000, outline.height() * emMm / 1000);

    const QRectF ink = inkBox(render(doc, 0, dpi), dpi / 25.4);
    // The tolerance is 1.5 device pixels but never below 0.12 mm. At 72 dpi that is about 0.53 mm;
    // at 1200 dpi it is 0.032 mm, so 0.12 mm applies.
    const double tolerance = std::max(0.12, 1.5 * 25.4 / dpi);
    QVERIFY2(std::abs(ink.top() - expected.top()) < tolerance,
             qPrintable(QStringLiteral("top %1, expected %2").arg(ink.top()).arg(expected.top())));
    // Capital H stands on the baseline, so the bottom of the ink is compared with 12 mm directly.
    QVERIFY2(std::abs(ink.bottom() - 12) < tolerance,
             qPrintable(QStringLiteral("baseline %1").arg(ink.bottom())));
    QVERIFY2(
        std::abs(ink.left() - expected.left()) < tolerance,
        qPrintable(QStringLiteral("left %1, expected %2").arg(ink.left()).arg(expected.left())));
    QVERIFY2(
        std::abs(ink.right() - expected.right()) < tolerance,
        qPrintable(QStringLiteral("right %1, expected %2").arg(ink.right()).arg(expected.right())));
}

// A line's shaped glyphs are kept for the next time the same line is drawn; at another size
// they are another line (a key without the size would draw the 10 pt text at 20 pt).
void TestPainter::sameTextAtTwoSizes()
{
    Document doc;
    Page &page = doc.addPage({60, 40});
    page.items.push_back(sample::text(doc, QStringLiteral("HHHH"), 5, 12, 20));
    page.items.push_back(sample::text(doc, QStringLiteral("HHHH"), 5, 32, 10));
    const QImage image = render(doc, 0, 254);
    // Rows 0 to 199 (0 to 20 mm) hold the 20 pt line with its baseline at 12 mm. The rest hold the
    // 10 pt line at 32 mm. The smaller line must measure half the width to within 0.3 mm.
    const double big = inkBox(image.copy(0, 0, image.width(), 200), PxPerMm).width();
    const double small
        = inkBox(image.copy(0, 200, image.width(), image.height() - 200), PxPerMm).width();
    QVERIFY2(std::abs(small - big / 2) < 0.3,
             qPrintable(QStringLiteral("20 pt %1 mm wide, 10 pt %2 mm").arg(big).arg(small)));
}

void TestPainter::totalPages_data()
{
    // Columns: whether the item asks for the total page count, whether the document is finished,
    // and the text its first line must show.
    QTest::addColumn<bool>("hasTotalPages");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("shown");
    QTest::newRow("finished") << true << true << "Strana 1 z 2";
    QTest::newRow("still laid out") << true << false << "Strana 1 z ?";
    QTest::newRow("an item without the flag")
        << false << true << "Strana 1 z " + TotalPagesPlaceholder;
}

void TestPainter::totalPages()
{
    QFETCH(bool, hasTotalPages);
    QFETCH(bool, finished);
    QFETCH(QString, shown);
    Document doc;
    sample::fillPages(doc, 2);
    doc.setFinished(finished);
    // Copies item 1 of the first page built by sample::fillPages. Its first line carries the
    // placeholder, as the third row shows when the flag is off.
    Item item = doc.page(0).items[1];
    item.hasTotalPages = hasTotalPages;
    QCOMPARE(lineText(doc, item, item.lines[0]), shown);
}

// The find highlight lies behind the found line only, from its ascent to its descent.
void TestPainter::highlight()
{
    Document doc;
    Page &page = doc.addPage({60, 20});
    page.items.push_back(sample::text(doc, QStringLiteral("první"), 5, 8, 10));
    page.items.push_back(sample::text(doc, QStringLiteral("druhý"), 5, 16, 10));
    // 10 pt is about 3.53 mm. The box must start between 2.5 and 3.53 mm above the baseline at 16,
    // end 0.5 to 1 mm below it, and be wider than 5 mm but narrower than 15 mm.
    const QRectF box = textLineRect(doc, page.items[1], page.items[1].lines[0]);
    QVERIFY(box.top() < 16 - 2.5 && box.top() > 16 - 3.53);
    QVERIFY(box.bottom() > 16.5 && box.bottom() < 17);
    QVERIFY(box.width() > 5 && box.width() < 15);

    // 600 x 200 px at 10000 dots per metre (254 dpi) matches the 60 x 20 mm page at PxPerMm.
    QImage image(600, 200, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    QPainter painter(&image);
    scaleToMillimetres(painter, image.logicalDpiX(), image.logicalDpiY());
    PaintOptions options;
    options.highlightItem = 1;
    options.highlightLine = 0;
    paintPage(painter, doc, 0, options);
    painter.end();
    const QPoint inside = (QPointF(box.left() + 0.1, box.bottom() - 0.1) * PxPerMm).toPoint();
    // The point 0.1 mm inside the box's lower-left corner lies in the descent, below the glyphs.
    // The highlight there is a tint that is neither white nor a named colour.
    QVERIFY(colourName(image.pixel(inside)).startsWith("other"));
    // Not past the line's end, and not behind the other line.
    QCOMPARE(colourName(
                 image.pixel((QPointF(box.right() + 0.3, box.bottom() - 0.1) * PxPerMm).toPoint())),
             QStringLiteral("white"));
    // 8.4 mm is just below the first line's baseline at 8, where a highlight on the wrong line
    // would show.
    QCOMPARE(colourName(image.pixel((QPointF(box.left() + 0.1, 8.4) * PxPerMm).toPoint())),
             QStringLiteral("white"));
}

void TestPainter::overflowClipped_data()
{
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<bool>("inkOutside");
    QTest::newRow("overflowing text cut at its rectangle") << true << false;
    QTest::newRow("other text not clipped") << false << true;
}

void TestPainter::overflowClipped()
{
    QFETCH(bool, overflow);
    QFETCH(bool, inkOutside);
    Document doc;
    Page &page = doc.addPage({60, 20});
    // Twelve capitals at 10 pt run past the 4 to 24 mm rectangle, giving ink beyond its right edge
    // unless the text is clipped.
    Item item = sample::text(doc, QStringLiteral("HHHHHHHHHHHH"), 5, 10, 10);
    item.rect = QRectF(4, 5, 20, 7);
    item.overflow = overflow;
    page.items.push_back(item);
    const QImage image = render(doc, 0, 254);
    // The strip starts 0.3 mm past the rectangle's right edge and ends at 54.3 mm, inside the 60
    // mm page.
    const QImage outside = image.copy(int(24.3 * PxPerMm), 0, int(30 * PxPerMm), image.height());
    QCOMPARE(inkBox(outside, PxPerMm).isValid(), inkOutside);
    // Ink must remain left of the edge in both rows, so clipping removes only what lies outside.
    QVERIFY(inkBox(image.copy(0, 0, int(23.7 * PxPerMm), image.height()), PxPerMm).isValid());
}

void TestPainter::frameSide_data()
{
    QTest::addColumn<QString>("side");
    for (const char *side : {"l", "t", "r", "b"})
        QTest::newRow(side) << QString::fromLatin1(side);
}

// A single side of a frame is drawn on its own edge, and only there.
void TestPainter::frameSide()
{
    QFETCH(QString, side);
    Document doc;
    doc.addPage({40, 40}).items.push_back(
        boxItem(doc, Item::Kind::Rect, {10, 10, 20, 20}, styleWith([&](Style &s) {
                    s.frame.left = side == QLatin1String("l");
                    s.frame.top = side == QLatin1String("t");
                    s.frame.right = side == QLatin1String("r");
                    s.frame.bottom = side == QLatin1String("b");
                    s.frame.widthMm = 1;
                })));
    const QImage image = render(doc, 0, 254);
    // The middle of each side of the 10 to 30 mm square. A 1 mm side centred on its edge covers
    // the point, so only the row's own edge may be black.
    const QList<std::pair<QString, QPointF>> edges
        = {{"l", {10, 20}}, {"t", {20, 10}}, {"r", {30, 20}}, {"b", {20, 30}}};
    for (const auto &[edge, point] : edges) {
        const QString colour
            = colourName(image.pixel(int(point.x() * PxPerMm), int(point.y() * PxPerMm)));
        QVERIFY2(colour == (edge == side ? "black" : "white"), qPrintable(edge + ": " + colour));
    }
}

void TestPainter::pdf_data()
{
    // true writes from a sample::Producer while its pages are still being laid out; false writes
    // from a finished Document.
    QTest::addColumn<bool>("produced");
    QTest::newRow("laid-out document") << false;
    QTest::newRow("pages while they are laid out") << true;
}

void TestPainter::pdf()
{
    QFETCH(bool, produced);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("protokol.pdf"));
    QString error;
    // Characters a PDF string escapes, and more than Latin-1.
    setPdfProducer(QStringLiteral("https://výrobce.invalid/(zkouška)\\ĀĨ"));
    // The guard resets the global producer even when a QVERIFY fails and returns early, so the
    // next tests see no producer.
    const auto noProducer = qScopeGuard([] { setPdfProducer({}); });
    if (produced) {
        sample::Producer producer(3);
        QVERIFY2(writePdf(producer, path, QStringLiteral("Testy"), &error), qPrintable(error));
        // Writing must drive the producer to the end and leave its document finished.
        QVERIFY(producer.document().finished());
    } else {
        Document doc;
        fillThreePages(doc);
        QVERIFY2(writePdf(doc, path, QStringLiteral("Testy"), &error), qPrintable(error));
    }

    QString text;
    SAMPLE_RUN_TOOL(text, "pdftotext", "-layout", path, "-");
    // The footers on the first and last pages must show the final total, 3, in both rows.
    for (const char *expected :
         {"Obsah strany 1", "Obsah strany 3", "Strana 1 z 3", "Strana 3 z 3"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
    if (!produced)
        QVERIFY2(text.contains(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")),
                 qPrintable(text));

    QString info;
    SAMPLE_RUN_TOOL(info, "pdfinfo", path);
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Creator:\\s+Testy\\n")), qPrintable(info));
    QVERIFY2(
        info.contains(QStringLiteral("Producer:        https://výrobce.invalid/(zkouška)\\ĀĨ\n")),
        qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("PDF version:\\s+1\\.7\\n")), qPrintable(info));
    // Author must not appear at all. Producer is matched literally, so its escaped characters must
    // survive the round trip.
    QVERIFY2(!info.contains(QStringLiteral("Author:")), qPrintable(info));
    if (!produced)
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+Protokol o revizi\\n")),
                 qPrintable(info));

    QString fonts;
    SAMPLE_RUN_TOOL(fonts, "pdffonts", path);
    // The "yes" column requires the font to be embedded as CID TrueType.
    QVERIFY2(fonts.contains(QRegularExpression("LiberationSans\\s+CID TrueType\\s+\\S+\\s+yes ")),
             qPrintable(fonts));

    QString check;
    // qpdf --check must find the structure valid and report version 1.7, so the header upgrade
    // must not damage the file.
    SAMPLE_RUN_TOOL(check, "qpdf", "--check", path);
    QVERIFY2(check.contains(QStringLiteral("No syntax or stream encoding errors")),
             qPrintable(check));
    QVERIFY2(check.contains(QStringLiteral("PDF Version: 1.7")), qPrintable(check));
}

void TestPainter::pdf_unexpectedOutputIsLeftAsWritten()
{
    // Three outputs the stamp cannot update: text that is not a PDF, a trailer without /Root, and
    // a trailer whose /Root names an object that is not in the file.
    for (const QByteArray &written :
         {QByteArray("no PDF at all"), QByteArray("%PDF-1.4\ntrailer\n<<\n/Size 3\n>>\n"),
          QByteArray("%PDF-1.4\n1 0 obj\n<<\n>>\nendobj\ntrailer\n<<\n/Root 2 0 R\n/Info 1 0 "
                     "R\n>>\nstartxref\n9\n%%EOF\n")}) {
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        PdfStamp stamp(&target);
        // write must accept every byte, even when finish later fails.
        QCOMPARE(stamp.write(written), written.size());
        QVERIFY(!stamp.finish({}, QStringLiteral("https://vyrobce.invalid")));
        QByteArray expected = written;
        // The only change kept is the header version. Index 7 of "%PDF-1.4" is the '4', and it
        // becomes '7'.
        if (expected.startsWith("%PDF-1.4"))
            expected[7] = '7';
        QCOMPARE(target.data(), expected);
    }
}

void TestPainter::pdf_pageSizes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velikosti.pdf"));
    Document doc;
    fillThreePages(doc);
    QVERIFY(writePdf(doc, path, {}));
    QString info;
    // Points are mm × 72 / 25.4: 210 mm gives 595.28, 297 mm gives 841.89 and 148 mm gives 419.53.
    // The regexes accept whole or decimal values.
    SAMPLE_RUN_TOOL(info, "pdfinfo", "-f", "1", "-l", "3", path);
    // Points (mm * 72 / 25.4); Qt writes whole points.
    QVERIFY2(
        info.contains(QRegularExpression("Page\\s+1 size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts")),
        qPrintable(info));
    QVERIFY2(
        info.contains(QRegularExpression("Page\\s+2 size:\\s+842(\\.\\d+)? x 595(\\.\\d+)? pts")),
        qPrintable(info));
    QVERIFY2(
        info.contains(QRegularExpression("Page\\s+3 size:\\s+420(\\.\\d+)? x 595(\\.\\d+)? pts")),
        qPrintable(info));
}

void TestPainter::pdf_pictureStoredOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("obrazky.pdf"));
    Document doc;
    fillThreePages(doc);
    QVERIFY(writePdf(doc, path, {}));
    QString list;
    SAMPLE_RUN_TOOL(list, "pdfimages", "-list", path);
    // Columns: page num type width height color comp bpc enc interp object ID ...
    QStringList objects;
    // mid(2) skips pdfimages' two header lines. Rows with more than 11 columns are image rows, and
    // column 10 holds the object number.
    for (const QString &line : list.split('\n').mid(2)) {
        const QStringList columns = line.simplified().split(' ');
        if (columns.size() > 11)
            objects << columns[10];
    }
    // One row for each placement. Equal object numbers mean both pages point at one stored image.
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[0], objects[1]);
}

void TestPainter::pdf_readOnlyFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zamceno"));
    QVERIFY(QDir().mkpath(folder));
    // If the folder cannot be locked, the test is skipped, because a writable folder would make it
    // pass for the wrong reason.
    if (!setReadOnly(folder, true))
        QSKIP("the folder cannot be made read-only here");
    const QString path = folder + QStringLiteral("/protokol.pdf");
    Document doc;
    fillThreePages(doc);
    QString error;
    const bool written = writePdf(doc, path, {}, &error);
    // Lists files, hidden ones included, before unlocking. The folder is unlocked before any
    // check, so a failed QVERIFY cannot leave a locked folder that QTemporaryDir cannot remove.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    setReadOnly(folder, false);
    QVERIFY(!written);
    QCOMPARE(error,
             QStringLiteral("Soubor \"%1\" nelze zapsat: složka je jen pro čtení. Zvolte jinou "
                            "složku.")
                 .arg(QDir::toNativeSeparators(path)));
    // No partial or temporary file may remain after a failed write.
    QCOMPARE(left, QStringList());
}

// QTEST_MAIN supplies main. The moc include is needed because Q_OBJECT classes are declared in
// this .cpp file.
QTEST_MAIN(TestPainter)
#include "tst_painter.moc"
