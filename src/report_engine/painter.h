#pragma once

#include "document.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QStringView>
#include <functional>

class QPainter;
class QPaintDevice;

// Draws laid-out pages onto any QPainter: the preview widget, a printer, a PDF writer or an image.
// A text line is shaped once per font, device resolution and text, and its glyph runs are drawn
// again wherever the same line appears.
namespace report {

// Text is drawn in a coordinate system of 1/TextUnitsPerMm mm: font engines keep advances in
// 1/64 of their pixel size, which at a font size of a few units would let long lines drift.
inline constexpr double TextUnitsPerMm = 100;

// The font of `fontDescription` for drawing in text units on a device of `dpi` (its logicalDpiY):
// Qt turns point sizes into pixels by the device's DPI, so the size given here undoes that. Hinting
// is off, so every device places the glyphs at the same fractional positions.
QFont textUnitFont(const FontDescription &fontDescription, int dpi);

// The lines of one paragraph (no line breaks in it) broken at blanks, to `width` in the units
// of `advance` (the width of a text in the font, which the caller may cache: the words of a
// column repeat from row to row); blanks at a line's end are dropped. The layout and the designer
// break texts with it alike. Czech typography: no break inside a number group ("739 11", "1
// 250,00"), between a number and its unit ("230 V", "10 %"), between an abbreviation and its number
// ("č. 317", "tř. II") or after a one-letter preposition or conjunction ("v", "a", "K"). A word
// (an e-mail address, an inventory number) goes to the next line whole and is broken between
// its characters only when it is wider than a line of its own; a group held together is broken
// at its blanks only then.
QStringList wrapParagraph(const QString &paragraph,
                          const std::function<double(const QString &text)> &advance, double width);

// The length of the longest prefix of `text` that ends between two graphemes (never inside a
// surrogate pair or before a combining mark) and for which `fits(length)` holds, assuming that
// what fits gets no wider as it gets shorter; 0 when not even the first grapheme fits (the
// first grapheme's length if `atLeastOneGrapheme`). Found by
// galloping from the start and bisection, so measuring costs O(k log k) for a prefix of k.
qsizetype fittingPrefix(QStringView text, const std::function<bool(qsizetype length)> &fits,
                        bool atLeastOneGrapheme = false);

// What the page shows in place of the total-pages placeholder: the count once the document is
// finished, else "?".
QString totalPagesText(const Document &doc);

// The text of a line as drawn (with the total-pages placeholder filled in for such items).
QString lineText(const Document &doc, const Item &item, const TextLine &line);

// The box a text line covers on the page, in mm (from its ascent to its descent).
QRectF textLineRect(const Document &doc, const Item &item, const TextLine &line);

struct PaintOptions
{
    // One text line drawn with a highlight behind it (the preview's find); -1 = none.
    int highlightItem = -1;
    int highlightLine = -1;
};

// Sets the painter's transform so that one unit is one millimetre on a device of the given
// resolution, with (0, 0) at the device's origin.
void scaleToMillimetres(QPainter &painter, double dpiX, double dpiY);

// Draws page `pageIndex` of `doc`. The painter must already be transformed so that one unit is
// one millimetre and (0, 0) is the page's top-left corner (see scaleToMillimetres); any
// translation or zoom on top of that is kept. The page background is not painted. Item kinds:
// - Text and BarCode: the style's fill, then the text lines at their baselines, then the frame;
//   an overflowing text is clipped to its rectangle and gets a small red triangle in its
//   top-right corner;
// - Line: from rect.topLeft() to rect.bottomRight() in the style's colour, as wide as its frame;
// - Rect, Picture, CheckBox: fill, content (the picture stretched into the rectangle, a square
//   with a check mark), frame. Frame lines are centred on the rectangle's edges.
void paintPage(QPainter &painter, const Document &doc, int pageIndex,
               const PaintOptions &options = {});

} // namespace report
