#include "layout.h"

#include "bandbreaks.h"
#include "bandrenderer.h"
#include "datacursor.h"
#include "translations.h"

#include <dataset/memtable.h>

// The pagination: walks the master rows (groups, details, children) through the data cursor,
// has the band renderer make each band, and puts the bands on pages: headers and footers of
// pages, groups and details, bands kept together or moved to a new page, bands broken between
// the lines of their texts (bandbreaks.h), a footer or summary taking the last rows along rather
// than standing alone at the top of a page, bands kept with the next one carried to its page; a
// band that cannot break nor fit a page is cut and marked.
namespace report {

namespace {

constexpr double Epsilon = 0.01;

} // namespace

class ReportBuilder::Private
{
public:
    Private(CompiledTemplate compiled, JobData data)
        : m_template(std::move(compiled))
        , m_cursor(std::move(data), m_doc)
        , m_renderer(m_doc, m_cursor)
    {
        m_doc.errors = m_template.problems;
        m_doc.title = m_cursor.job().title.isEmpty() ? m_template.name : m_cursor.job().title;
        if (m_template.pages.isEmpty()) {
            m_phase = Phase::Done;
            m_doc.setFinished(true);
            return;
        }
        m_page = &m_template.pages.first();
        for (const QImage &image : std::as_const(m_template.pictures))
            m_doc.addPicture(image);
        classifyBands();
    }

    // ---- production ----
    bool produceMore()
    {
        if (m_phase == Phase::Done)
            return false;
        const int pages = m_doc.pageCount();
        while (m_phase != Phase::Done && m_doc.pageCount() <= pages + (pages == 0 ? 1 : 0))
            step();
        return m_phase != Phase::Done;
    }

    const Document &document() const { return m_doc; }

    void releasePage(int index)
    {
        // The page being filled is never final.
        if (index >= 0 && index < m_doc.pageCount()
            && (index != m_currentIndex || m_phase == Phase::Done))
            m_doc.releasePage(index);
    }

private:
    enum class Phase { Start, Rows, End, Done };

    // A place on a page: what was placed below it may go on to the next page.
    struct Mark
    {
        int page = -1;
        std::size_t item = 0;
        double y = 0;
        std::vector<int> rowsBefore; // the rows of the band placed before it
        int openGroups = 0; // the groups whose headers stood above it
        bool inDetails = false; // among detail rows, below their header
        int pageRows = 0; // the data rows begun on the page above it
    };

    struct Group
    {
        int header = -1;
        int footer = -1;
        QString key;
        int firstRow = 0;
    };

    const CompiledBand *band(int index) const
    {
        return index >= 0 ? &m_page->bands[index] : nullptr;
    }

    int firstOf(BandType type) const
    {
        for (int i = 0; i < m_page->bands.size(); ++i) {
            if (m_page->bands[i].type == type && m_page->bands[i].visible)
                return i;
        }
        return -1;
    }

    void classifyBands()
    {
        const QList<CompiledBand> &bands = m_page->bands;
        m_title = firstOf(BandType::ReportTitle);
        m_pageHeader = firstOf(BandType::PageHeader);
        m_columnHeader = firstOf(BandType::ColumnHeader);
        m_pageFooter = firstOf(BandType::PageFooter);
        m_summary = firstOf(BandType::ReportSummary);
        m_noData = firstOf(BandType::NoData);
        m_master = firstOf(BandType::MasterData);
        m_detail = firstOf(BandType::DetailData);
        m_detailHeader = firstOf(BandType::DetailHeader);
        m_detailFooter = firstOf(BandType::DetailFooter);
        QList<int> footers;
        for (int i = 0; i < bands.size(); ++i) {
            if (!bands[i].visible)
                continue;
            if (bands[i].type == BandType::GroupHeader) {
                Group g;
                g.header = i;
                m_groups.append(g);
            } else if (bands[i].type == BandType::GroupFooter) {
                footers.append(i);
            }
        }
        // The first footer closes the innermost group.
        for (int i = 0; i < footers.size() && i < m_groups.size(); ++i)
            m_groups[m_groups.size() - 1 - i].footer = footers[i];
        m_children.fill(-1, bands.size());
        // A child follows the band before it, which may be a child itself: chains print whole.
        int owner = -1;
        for (int i = 0; i < bands.size(); ++i) {
            if (!bands[i].visible)
                continue;
            if (bands[i].type == BandType::Child && owner >= 0 && m_children[owner] < 0)
                m_children[owner] = i;
            owner = i;
        }
        if (m_master >= 0 && m_page->bands[m_master].restartPageNumbers)
            m_cursor.setSection(m_doc.startSection(0));
        m_cursor.setPage(*m_page, m_master, m_detail, m_doc.errors);
    }

    double bodyTop() const { return m_page->margins.top(); }
    double bodyBottom() const
    {
        const CompiledBand *footer = band(m_pageFooter);
        return m_page->size.height() - m_page->margins.bottom() - (footer ? footer->height : 0);
    }
    bool pageIsFresh() const { return m_y <= m_freshY + Epsilon; }

    void step()
    {
        switch (m_phase) {
        case Phase::Start:
            // The first page's header already shows the first row, as later pages show theirs.
            if (m_cursor.masterRows() > 0)
                m_cursor.masterRow() = 0;
            m_rowsOnPage = m_cursor.rows();
            startPage();
            if (m_title >= 0)
                place(m_title);
            if (m_columnHeader >= 0 && m_doc.pageCount() == 1 && m_title >= 0) {
                // The column header follows the title on the first page.
                place(m_columnHeader);
                m_freshY = m_y;
            }
            if (m_cursor.masterRows() == 0 && m_noData >= 0)
                place(m_noData);
            m_phase = m_cursor.masterRows() > 0 ? Phase::Rows : Phase::End;
            break;
        case Phase::Rows:
            placeMasterRow(m_row++);
            if (m_row >= m_cursor.masterRows()) {
                closeGroups(0, m_cursor.masterRows());
                m_phase = Phase::End;
            }
            break;
        case Phase::End:
            m_cursor.setScope(m_cursor.allMasterRows());
            if (m_summary >= 0)
                place(m_summary);
            finishPage();
            m_doc.setFinished(true);
            m_phase = Phase::Done;
            break;
        case Phase::Done:
            break;
        }
    }

    void placeMasterRow(int row)
    {
        m_cursor.masterRow() = row;
        // Which groups end before this row: the first level whose value changed, and all inner.
        int changed = m_groups.size();
        QStringList keys;
        for (int g = 0; g < m_groups.size(); ++g) {
            const CompiledBand *header = band(m_groups[g].header);
            const QVariant v
                = header->condition.isValid() ? header->condition.evaluate(m_cursor) : QVariant();
            keys.append(v.toString());
            if (changed == m_groups.size() && (row == 0 || keys[g] != m_groups[g].key))
                changed = g;
        }
        if (row > 0)
            closeGroups(changed, row);
        for (int g = changed; g < m_groups.size(); ++g) {
            m_groups[g].key = keys[g];
            m_groups[g].firstRow = row;
        }
        for (int g = changed; g < m_groups.size(); ++g) {
            // Until its header is placed, a page break does not repeat it: it follows anyway.
            m_openGroups = g;
            m_cursor.setScope(groupScope(g, row));
            if (band(m_groups[g].header)->newPage && !pageIsFresh())
                newPage();
            if (g == changed)
                keepGroupsOpening(changed, row);
            place(m_groups[g].header);
            m_openGroups = g + 1;
        }
        m_openGroups = m_groups.size();

        const CompiledBand *master = band(m_master);
        if (master->newPage && row > 0 && !pageIsFresh()) {
            m_sectionStartsOnNewPage = master->restartPageNumbers;
            newPage();
        } else if (master->restartPageNumbers && pageIsFresh()) {
            m_cursor.setSection(m_doc.startSection(m_currentIndex));
        }
        m_cursor.setLine(row + 1);
        m_cursor.setScope(m_cursor.allMasterRows());
        const QList<int> &details = m_cursor.detailRowsOf(row);
        if (master->keepTogether)
            keepWhole(measureMaster(details), m_openGroups);
        place(m_master);

        if (m_detail >= 0 && !details.isEmpty()) {
            const DataCursor::Scope detailScope = m_cursor.detailScope(details);
            m_cursor.setScope(detailScope);
            if (m_detailHeader >= 0)
                place(m_detailHeader);
            m_inDetails = true;
            for (int i = 0; i < details.size(); ++i) {
                m_cursor.detailRow() = details[i];
                m_cursor.setLine(i + 1);
                place(m_detail);
            }
            m_inDetails = false;
            m_cursor.setScope(detailScope);
            if (m_detailFooter >= 0)
                place(m_detailFooter);
            m_cursor.detailRow() = -1;
        }
    }

    DataCursor::Scope groupScope(int g, int lastRow) const
    {
        return m_cursor.masterRange(m_groups[g].firstRow, lastRow);
    }

    // Footers of the groups from the innermost down to `level`, for the rows before `end`.
    void closeGroups(int level, int end)
    {
        if (m_master < 0 || m_cursor.masterRows() == 0)
            return;
        const int saved = m_cursor.masterRow();
        for (int g = int(m_groups.size()) - 1; g >= level; --g) {
            m_openGroups = g;
            if (m_groups[g].footer < 0)
                continue;
            // A footer reads the group's last row, as it stood when the group ended.
            m_cursor.masterRow() = end - 1;
            m_cursor.setScope(groupScope(g, end));
            place(m_groups[g].footer);
        }
        m_cursor.masterRow() = saved;
    }

    double measureMaster(const QList<int> &details)
    {
        double height = render(m_master).height + childHeight(m_master);
        if (m_detail >= 0 && !details.isEmpty()) {
            if (m_detailHeader >= 0)
                height += render(m_detailHeader).height + childHeight(m_detailHeader);
            for (int r : details) {
                m_cursor.detailRow() = r;
                height += render(m_detail).height + childHeight(m_detail);
            }
            if (m_detailFooter >= 0)
                height += render(m_detailFooter).height + childHeight(m_detailFooter);
            m_cursor.detailRow() = -1;
        }
        return height;
    }

    // The groups from `level` in open at `row`: their headers never stay alone at the foot of a
    // page but go with the first row (and the headers of the outer groups with those of the
    // inner); a group kept together goes to a new page whole when it fits there below what that
    // page repeats, and otherwise starts where it stands.
    void keepGroupsOpening(int level, int row)
    {
        double headers = 0;
        for (int g = level; g < m_groups.size(); ++g)
            headers += render(m_groups[g].header).height;
        for (int g = level; g < m_groups.size(); ++g) {
            if (band(m_groups[g].header)->keepTogether
                && keepWhole(measureGroups(g, row, headers), level))
                return;
        }
        keepLeast(headers + render(m_master).height, level);
    }

    // The height of the group `g` begun at `row` with the headers opened there (`headers`) and
    // those of its inner groups; measured no further than a page holds.
    double measureGroups(int g, int row, double headers)
    {
        const double limit = bodyBottom() - bodyTop();
        double height = headers;
        QStringList keys;
        for (int inner = g; inner < m_groups.size(); ++inner)
            keys.append(m_groups[inner].key);
        for (int r = row; r < m_cursor.masterRows() && height <= limit + Epsilon; ++r) {
            m_cursor.masterRow() = r;
            if (r > row) {
                // The group ends where its key changes; an inner group's header opens anew.
                int changed = -1;
                for (int inner = g; inner < m_groups.size(); ++inner) {
                    const CompiledBand *header = band(m_groups[inner].header);
                    const QString key = header->condition.isValid()
                        ? header->condition.evaluate(m_cursor).toString()
                        : QString();
                    if (changed < 0 && key != keys[inner - g])
                        changed = inner;
                    keys[inner - g] = key;
                }
                if (changed == g)
                    break;
                for (int inner = changed; changed >= 0 && inner < m_groups.size(); ++inner)
                    height += render(m_groups[inner].header).height;
            }
            height += render(m_master).height + childHeight(m_master);
        }
        m_cursor.masterRow() = row;
        return height;
    }

    // What is kept together, `height` tall, starts here when it fits, else on a new page (below
    // the headers of the `openGroups` outer groups repeated there, with the bands kept with the
    // next one) when it fits there and leaves a data row behind. False when it does neither: it
    // starts where it stands, as what it must keep together allows.
    bool keepWhole(double height, int openGroups)
    {
        if (m_y + height <= bodyBottom() + Epsilon || pageIsFresh())
            return true;
        // A first page holding only the title keeps the first rows.
        const bool kept = m_kept.page == m_currentIndex;
        if ((kept ? m_kept.pageRows : m_pageRows) == 0 || !fitsOnNewPage(height, openGroups))
            return false;
        moveOn(openGroups);
        return true;
    }

    // What must start on one page, `height` tall, goes to a new page when it does not fit here
    // but does there; taller than that, it stays where it stands.
    void keepLeast(double height, int openGroups)
    {
        if (m_y + height <= bodyBottom() + Epsilon || pageIsFresh()
            || !fitsOnNewPage(height, openGroups))
            return;
        moveOn(openGroups);
    }

    // Whether `height` fits on a new page with the bands kept with the next one above it (which
    // cannot go there when they stand at the top of this one).
    bool fitsOnNewPage(double height, int openGroups)
    {
        if (m_kept.page != m_currentIndex)
            return height <= bodyBottom() - newPageTop(openGroups, m_inDetails) + Epsilon;
        return carriable(m_kept) && height <= roomBelowKept(openGroups) + Epsilon;
    }

    // The room a new page has below the bands kept with the next one, carried there.
    double roomBelowKept(int openGroups)
    {
        // The headers of groups closed since the kept bands were placed do not repeat above them.
        return bodyBottom() - newPageTop(std::min(m_kept.openGroups, openGroups), m_kept.inDetails)
            - (m_y - m_kept.y);
    }

    void moveOn(int openGroups)
    {
        if (carriable(m_kept)) {
            carryKept();
        } else {
            const int open = m_openGroups;
            m_openGroups = openGroups;
            newPage();
            m_openGroups = open;
        }
    }

    // Where the body of a new page begins: below its header, the column titles and the headers
    // it repeats of the `openGroups` outer groups (and of the detail rows, `inDetails`).
    double newPageTop(int openGroups, bool inDetails)
    {
        double top = bodyTop();
        if (m_pageHeader >= 0)
            top += render(m_pageHeader).height;
        if (m_columnHeader >= 0 && m_phase != Phase::End)
            top += render(m_columnHeader).height;
        for (int g = 0; g < openGroups && m_phase == Phase::Rows; ++g) {
            if (band(m_groups[g].header)->repeatOnNewPage)
                top += render(m_groups[g].header).height;
        }
        if (inDetails && m_detailHeader >= 0 && band(m_detailHeader)->repeatOnNewPage)
            top += render(m_detailHeader).height;
        return top;
    }

    double childHeight(int index)
    {
        const int child = index >= 0 ? m_children.value(index, -1) : -1;
        return child >= 0 ? render(child).height + childHeight(child) : 0;
    }

    // Renders band `index` (of the chain begun by a band of type `chain`) at the current
    // position: breaks it there when it does not fit, or moves it to a new page when it must stay
    // whole or cannot break, or takes the last rows along when it closes them.
    void place(int index, BandType chain = BandType::Unknown)
    {
        const CompiledBand &b = m_page->bands[index];
        const bool chainStart = chain == BandType::Unknown;
        if (chainStart)
            chain = b.type;
        RenderedBand rendered = render(index);
        auto movesOn
            = [&] { return m_y + rendered.height > bodyBottom() + Epsilon && !pageIsFresh(); };
        if (movesOn()
            && (takeBackLastRows(chain, rendered.height)
                || takeBackBrokenEnd(chain, rendered.height)))
            rendered = render(index); // page numbers and the like may differ there
        // A band kept whole that no page holds together with the bands kept with it breaks all
        // the same, under them, as one that may break (alone, taller than a page, it starts one).
        const bool whole = b.keepWhole
            && (!movesOn() || m_kept.page != m_currentIndex
                || rendered.height <= roomBelowKept(m_openGroups) + Epsilon);
        if (movesOn() && carryKeptBands(rendered, whole))
            rendered = render(index);
        if (movesOn()) {
            if (!whole && placeBroken(rendered, b, chainStart, false)) {
                placeChild(index, chain);
                return;
            }
            newPage();
            rendered = render(index);
        }
        if (m_y + rendered.height > bodyBottom() + Epsilon) {
            // Taller than a whole page: even a band kept whole breaks rather than being cut.
            placeBroken(rendered, b, chainStart, true);
        } else {
            begin(b, chainStart);
            putPart(rendered);
        }
        placeChild(index, chain);
    }

    void placeChild(int index, BandType chain)
    {
        if (const int child = m_children.value(index, -1); child >= 0)
            place(child, chain);
    }

    // Puts `band` from the current position on as many pages as it takes, broken where the
    // pages end. Unless `anyway`, only when a part of it fits here (false: nothing placed).
    bool placeBroken(const RenderedBand &band, const CompiledBand &b, bool chainStart, bool anyway)
    {
        const BandBreaks breaks(band, m_doc, m_renderer.measurer());
        BandBreaks::Break from;
        std::optional<BandBreaks::Break> to = breaks.last(from, bodyBottom() - m_y);
        if (!to && !anyway)
            return false;
        begin(b, chainStart);
        while (to) {
            putPart(BandBreaks::part(band, m_doc, from, to));
            newPage();
            from = *to;
            const double rest = band.height - from.y + from.gap;
            to = rest > bodyBottom() - m_y + Epsilon ? breaks.last(from, bodyBottom() - m_y)
                                                     : std::nullopt;
        }
        RenderedBand rest = BandBreaks::part(band, m_doc, from, std::nullopt);
        if (rest.height > bodyBottom() - m_y + Epsilon)
            clip(rest, bodyBottom() - m_y, b);
        m_brokenEnd = here();
        if (from.y <= 0)
            m_brokenEnd.page = -1; // not broken: it stands whole
        putPart(rest);
        m_brokenEndItems = m_current->items.size();
        return true;
    }

    void putPart(RenderedBand &part)
    {
        put(part, m_y);
        m_y += part.height;
        m_rowsOnPage = m_cursor.rows();
    }

    void putPart(RenderedBand &&part) { putPart(part); }

    // Band `b` starts at the current position: the bands kept with the next one are no longer
    // kept once it has started, unless it keeps with the next one too.
    void begin(const CompiledBand &b, bool chainStart)
    {
        if (chainStart)
            markStart(b.type);
        if (chainStart && (b.type == BandType::MasterData || b.type == BandType::DetailData))
            ++m_pageRows;
        if (!b.keepWithNext)
            m_kept.page = -1;
        else if (m_kept.page != m_currentIndex)
            m_kept = here();
    }

    Mark here() const
    {
        return {
            m_currentIndex, m_current->items.size(), m_y, m_rowsOnPage, m_openGroups, m_inDetails,
            m_pageRows};
    }

    // What was placed since `mark` may go to a new page: it is on this page, below its top.
    bool carriable(const Mark &mark) const
    {
        return mark.page == m_currentIndex && mark.y > m_freshY + Epsilon;
    }

    // Where the rows a closing band would take along begin: a data row, or the headers leading
    // into one, with the headers it opens.
    void markStart(BandType type)
    {
        switch (type) {
        case BandType::GroupHeader:
        case BandType::DetailHeader:
        case BandType::MasterData:
        case BandType::DetailData: {
            const bool header = type == BandType::GroupHeader || type == BandType::DetailHeader;
            if (!m_leadingHeader)
                m_lastRows = here();
            m_leadingHeader = header;
            break;
        }
        case BandType::GroupFooter:
        case BandType::DetailFooter:
        case BandType::ReportSummary:
            m_leadingHeader = false;
            break;
        default:
            m_lastRows.page = -1;
            m_leadingHeader = false;
        }
    }

    static bool closes(BandType chain)
    {
        return chain == BandType::GroupFooter || chain == BandType::DetailFooter
            || chain == BandType::ReportSummary;
    }

    // A group's total, a detail footer and the summary (with their chains) never start a page
    // alone: when they do not fit, the last rows placed on this page go to the next with them.
    bool takeBackLastRows(BandType chain, double height)
    {
        if (!closes(chain))
            return false;
        if (!carriable(m_lastRows)
            || m_y - m_lastRows.y + height
                > bodyBottom() - newPageTop(m_lastRows.openGroups, m_lastRows.inDetails) + Epsilon)
            return false;
        carry(m_lastRows, m_lastRows.openGroups);
        return true;
    }

    // When the last rows started on an earlier page, a closing band takes along the end of the
    // band that broke onto this page and was placed last (a long note of the last record): its
    // last lines go to the next page with it, the rest stays.
    bool takeBackBrokenEnd(BandType chain, double height)
    {
        if (!closes(chain) || m_brokenEnd.page != m_currentIndex
            || m_brokenEndItems != m_current->items.size())
            return false;
        const Mark start = m_brokenEnd;
        RenderedBand tail;
        tail.height = m_y - start.y;
        const double left = m_page->margins.left();
        for (auto it = m_current->items.begin() + std::ptrdiff_t(start.item);
             it != m_current->items.end(); ++it) {
            Item item = *it;
            item.rect.translate(-left, -start.y);
            for (TextLine &line : item.lines) {
                line.x -= left;
                line.y -= start.y;
            }
            tail.items.push_back(std::move(item));
        }
        const BandBreaks breaks(tail, m_doc, m_renderer.measurer());
        const std::optional<BandBreaks::Break> last = breaks.last({}, tail.height);
        if (!last
            || tail.height - last->y + last->gap + height
                > bodyBottom() - newPageTop(start.openGroups, start.inDetails) + Epsilon)
            return false;
        m_current->items.erase(m_current->items.begin() + std::ptrdiff_t(start.item),
                               m_current->items.end());
        m_y = start.y;
        putPart(BandBreaks::part(tail, m_doc, {}, last));
        const Phase phase = m_phase;
        const int openGroups = m_openGroups;
        const bool inDetails = m_inDetails;
        m_phase = Phase::Rows;
        m_openGroups = start.openGroups;
        m_inDetails = start.inDetails;
        newPage();
        m_phase = phase;
        m_openGroups = openGroups;
        m_inDetails = inDetails;
        putPart(BandBreaks::part(tail, m_doc, *last, std::nullopt));
        return true;
    }

    // The bands kept with `band` go to a new page with it when no part of it fits below them here
    // but would there (`whole`: all of it); a chain too tall for that stays, and the band goes on
    // as without them.
    bool carryKeptBands(const RenderedBand &band, bool whole)
    {
        if (!carriable(m_kept))
            return false;
        const double room = roomBelowKept(m_openGroups);
        if (whole) {
            if (band.height > room + Epsilon)
                return false;
        } else {
            const BandBreaks breaks(band, m_doc, m_renderer.measurer());
            if (breaks.last({}, bodyBottom() - m_y)
                || (band.height > room + Epsilon && !breaks.last({}, room)))
                return false;
        }
        carryKept();
        return true;
    }

    void carryKept()
    {
        // The headers of groups closed since the kept bands were placed do not repeat above them.
        carry(m_kept, std::min(m_kept.openGroups, m_openGroups));
    }

    // Moves what was placed on this page since `from` to a new page: the column titles and the
    // headers of the `openGroups` outer groups repeat above it, but not those carried along; this
    // page's footer shows the rows left on it.
    void carry(const Mark &from, int openGroups)
    {
        const Mark start = from; // `from` itself moves along
        const int page = m_currentIndex;
        std::vector<Item> &items = m_current->items;
        const auto first = items.begin() + std::ptrdiff_t(start.item);
        std::vector<Item> taken(std::make_move_iterator(first),
                                std::make_move_iterator(items.end()));
        items.erase(first, items.end());
        const std::vector<int> rows = m_cursor.rows();
        const int pageRows = m_pageRows;
        const double moved = m_y - start.y;
        m_rowsOnPage = start.rowsBefore;
        m_y = start.y;
        const Phase phase = m_phase;
        const int openGroupsNow = m_openGroups;
        const bool inDetails = m_inDetails;
        m_phase = Phase::Rows;
        m_openGroups = openGroups;
        m_inDetails = start.inDetails;
        newPage();
        m_phase = phase;
        m_openGroups = openGroupsNow;
        m_inDetails = inDetails;
        const double shift = m_y - start.y;
        const std::size_t base = m_current->items.size();
        for (Mark *mark : {&m_lastRows, &m_kept}) {
            if (mark->page == page && mark->item >= start.item) {
                mark->page = m_currentIndex;
                mark->item = mark->item - start.item + base;
                mark->y += shift;
            }
        }
        for (Item &item : taken) {
            item.rect.translate(0, shift);
            for (TextLine &line : item.lines)
                line.y += shift;
            m_current->items.push_back(std::move(item));
        }
        m_y += moved;
        m_rowsOnPage = rows;
        m_pageRows += pageRows - start.pageRows;
    }

    // A band taller than a whole page: what does not fit is cut and marked, never dropped
    // silently.
    void clip(RenderedBand &rendered, double available, const CompiledBand &b)
    {
        for (Item &item : rendered.items) {
            if (item.rect.bottom() <= available + Epsilon)
                continue;
            if (item.kind == Item::Kind::Text) {
                const double limit = available;
                item.lines.removeIf([limit](const TextLine &l) { return l.y > limit; });
                item.rect.setBottom(qMax(item.rect.top(), available));
                item.overflow = true;
            } else if (item.rect.top() < available) {
                item.rect.setBottom(available);
            }
        }
        std::erase_if(rendered.items, [available](const Item &item) {
            return item.kind != Item::Kind::Text && item.rect.top() >= available - Epsilon;
        });
        rendered.height = qMax(0.0, available);
        m_doc.errors.append(report::tr("The band \"%1\" did not fit on the page and was cut short.")
                                .arg(bandLabel(b)));
    }

    // Moves the band's items onto the page.
    void put(RenderedBand &rendered, double top)
    {
        Page &page = *m_current;
        const double left = m_page->margins.left();
        for (Item &item : rendered.items) {
            item.rect.translate(left, top);
            for (TextLine &line : item.lines) {
                line.x += left;
                line.y += top;
            }
            page.items.push_back(std::move(item));
        }
    }

    void startPage()
    {
        // A complete page waits compactly until it is drawn: a report that shows the page
        // count holds all its pages until the last one is laid out.
        if (m_current)
            m_doc.compactPage(m_currentIndex);
        m_current = &m_doc.addPage(m_page->size);
        m_currentIndex = m_doc.pageCount() - 1;
        if (m_sectionStartsOnNewPage) {
            m_cursor.setSection(m_doc.startSection(m_currentIndex));
            m_sectionStartsOnNewPage = false;
        }
        m_y = bodyTop();
        m_pageRows = 0;
        if (m_pageHeader >= 0)
            placeFixed(m_pageHeader);
        // The column titles head rows: a page that only carries the summary goes without them.
        if (m_columnHeader >= 0 && (m_doc.pageCount() > 1 || m_title < 0) && m_phase != Phase::End)
            placeFixed(m_columnHeader);
        for (int g = 0; g < m_openGroups && m_phase == Phase::Rows; ++g) {
            if (band(m_groups[g].header)->repeatOnNewPage)
                placeFixed(m_groups[g].header);
        }
        if (m_inDetails && m_detailHeader >= 0 && band(m_detailHeader)->repeatOnNewPage)
            placeFixed(m_detailHeader);
        m_freshY = m_y;
    }

    // Headers at the top of a page never move to another page.
    void placeFixed(int index)
    {
        RenderedBand rendered = render(index);
        put(rendered, m_y);
        m_y += rendered.height;
    }

    void finishPage()
    {
        if (!m_current)
            return;
        if (m_pageFooter >= 0) {
            // The footer belongs to the rows on its page, not to the row that opened the next.
            const std::vector<int> current = m_cursor.rows();
            m_cursor.setRows(m_rowsOnPage);
            RenderedBand rendered = render(m_pageFooter);
            put(rendered, bodyBottom());
            m_cursor.setRows(current);
        }
    }

    RenderedBand render(int index) { return m_renderer.render(m_page->bands[index]); }

    void newPage()
    {
        finishPage();
        const DataCursor::Scope scope = m_cursor.scope();
        startPage();
        m_cursor.setScope(scope);
    }

    CompiledTemplate m_template;
    Document m_doc;
    DataCursor m_cursor;
    BandRenderer m_renderer;
    const CompiledPage *m_page = nullptr;
    Page *m_current = nullptr; // the page being filled, as made
    int m_currentIndex = -1;
    Phase m_phase = Phase::Start;
    double m_y = 0;
    double m_freshY = 0;
    int m_row = 0;
    int m_openGroups = 0;
    int m_pageRows = 0; // the data rows begun on the page being filled
    bool m_inDetails = false; // detail rows are being placed: a new page repeats their header
    // Whether the next page starts a new page numbering section.
    bool m_sectionStartsOnNewPage = false;
    // Where the last rows placed begin, taken to the next page with a closing band.
    Mark m_lastRows;
    // Where the bands kept with the next one begin, while the last band placed is one of them.
    Mark m_kept;
    // Where the last part of the band that broke last begins, and the end of the page's items
    // after it.
    Mark m_brokenEnd;
    std::size_t m_brokenEndItems = 0;
    bool m_leadingHeader = false; // the last band placed heads rows still to come

    int m_title = -1, m_pageHeader = -1, m_columnHeader = -1, m_pageFooter = -1, m_summary = -1,
        m_noData = -1, m_master = -1, m_detail = -1, m_detailHeader = -1, m_detailFooter = -1;
    QList<Group> m_groups;
    QList<int> m_children;
    std::vector<int> m_rowsOnPage; // the rows of the last band placed on the page
};

ReportBuilder::ReportBuilder(CompiledTemplate compiled, JobData data)
    : d(std::make_unique<Private>(std::move(compiled), std::move(data)))
{ }

ReportBuilder::~ReportBuilder() = default;

const Document &ReportBuilder::document() const
{
    return d->document();
}

bool ReportBuilder::produceMore()
{
    return d->produceMore();
}

void ReportBuilder::releasePage(int index)
{
    d->releasePage(index);
}

void ReportBuilder::runToEnd()
{
    while (d->produceMore()) { }
}

} // namespace report
