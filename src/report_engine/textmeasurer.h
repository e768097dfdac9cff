#pragma once

#include "document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The one text measurer of the engine and the one placement of lines in a box. Texts are
// measured in the painter's text units with hinting off, so every device, and the designer's
// canvas, breaks them into the same lines as the layout did.
namespace report {

class TextMeasurer
{
public:
    struct Font
    {
        FontDescription fontDescription;
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        // Advances of texts already measured: a column repeats its values (dates, results,
        // units) and one cell is measured up to three times (fit, cut, alignment).
        mutable QHash<QString, double> advances;

        double advanceUnits(const QString &text) const;
        double lineHeight() const; // mm
        double ascent() const; // mm
        double widestCharacter() const; // mm: no character of the font is wider
    };

    TextMeasurer();
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer &) = delete;
    TextMeasurer &operator=(const TextMeasurer &) = delete;

    const Font &font(const FontDescription &fontDescription);

    // The lines of `text` within `width` mm (no limit when not wrapping).
    QStringList lines(const Font &f, const QString &text, double width, bool wrap) const;
    double advance(const Font &f, const QString &text) const; // mm
    // `text` cut to `width` mm, ending in "…" where it was cut (between graphemes; the cut is
    // found by bisection, so a long text costs O(k log k) for the k characters kept).
    QString elided(const Font &f, const QString &text, double width) const;

private:
    std::vector<std::unique_ptr<Font>> m_fonts;
    const Font *m_last = nullptr;
};

// Places `lines` of `font` in `item.rect` within `padding` mm, aligned as `align` says, and adds
// them to `item.lines` (an empty line takes its height but adds nothing). Lines taller than the
// box are centred or bottom-aligned past its top, unless `topWhenTaller` keeps them at the top.
void placeLines(Item &item, const QStringList &lines, const TextMeasurer &measurer,
                const TextMeasurer::Font &font, double padding, Qt::Alignment align,
                bool topWhenTaller = false);

} // namespace report
