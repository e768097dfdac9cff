#pragma once

#include "compiledtemplate.h"
#include "document.h"
#include "expression.h"
#include "textmeasurer.h"

#include <vector>

// The band renderer: turns one band of the template into drawing items for the values the
// expressions read now. It places and measures each object (texts broken into lines, grown,
// shrunk or cut to their box; pictures, check boxes, bar codes), grows the cells of a row
// together and the boxes around what grew, moves what stood below them down, and stretches
// cells to the grown band. A page header or footer never grows: its place is kept on every page, so
// its texts are cut to their boxes instead. A wrapping text narrower than its font's widest
// character is cut to its first line and named in the run's messages. Items are relative to the
// band's top-left corner; where the band goes is the pagination's business.
namespace report {

// One band made ready to place: items relative to the band's top, and its height.
struct RenderedBand
{
    std::vector<Item> items;
    double height = 0;
};

class BandRenderer
{
public:
    // Styles, pictures and bar codes go into `doc`; expressions are evaluated in `context`.
    BandRenderer(Document &doc, const ExpressionContext &context);

    RenderedBand render(const CompiledBand &band);
    // The fonts the bands were measured with, so that what places the bands measures alike.
    TextMeasurer &measurer() { return m_measurer; }

private:
    // Where an item's object stood in the template (normalised), by how much a text grew, and
    // what the item may do when its row or its contents grow.
    struct Placement
    {
        QRectF rect;
        double growth;
        Qt::Alignment align; // a text's lines keep their place within a taller box
        bool stretch;
        bool box; // a rect, or an empty framed or filled text: grows with what stands in it
    };

    void shiftBelowGrownTexts(RenderedBand &result, const std::vector<Placement> &placements);
    Item boxItem(Item::Kind kind, const CompiledObject &object, const Style &style);
    void placeObject(const CompiledObject &object, RenderedBand &result);
    void renderMarker(const CompiledObject &object, const QString &text, RenderedBand &result);
    void renderBarcode(const CompiledObject &object, RenderedBand &result);
    void noteOmittedBarcode(const CompiledObject &object, const QString &data,
                            const QString &error);
    void renderText(const CompiledObject &object, RenderedBand &result);
    void noteNarrowText(const CompiledObject &object);

    Document &m_doc;
    const ExpressionContext &m_context;
    TextMeasurer m_measurer;
    const CompiledBand *m_band = nullptr; // the band being rendered
};

} // namespace report
