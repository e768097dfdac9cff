#pragma once

#include "bandrenderer.h"
#include "document.h"
#include "textmeasurer.h"

#include <optional>
#include <vector>

// Where a band too tall for the rest of its page may break, and its parts on either side. A
// break is a height that nothing crosses but boxes, vertical lines and texts between two of their
// lines (empty ones count), never leaving one line of a text alone on either side; pictures,
// bar codes and check boxes are never split. A split text or box is closed on both sides of the
// break, so each part has a whole frame of single lines; its fill goes on.
namespace report {

class BandBreaks
{
public:
    struct Break
    {
        double y = 0; // in the band
        double gap = 0; // kept between the break and a split text's lines, on both sides
    };

    // All break points of `band`, found once: n log n in its items and lines.
    BandBreaks(const RenderedBand &band, const Document &doc, TextMeasurer &measurer);

    // The lowest break below `from` whose part (from `from`) is at most `height` tall.
    std::optional<Break> last(const Break &from, double height) const;

    // The part of `band` from `from` (the band's top: a default Break) to `to` (none: the band's
    // end), relative to the part's top.
    static RenderedBand part(const RenderedBand &band, Document &doc, const Break &from,
                             const std::optional<Break> &to);

private:
    std::vector<Break> m_breaks; // ascending
};

} // namespace report
