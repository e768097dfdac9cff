#include "layout.h"

#include "barcode.h"
#include "painter.h"

#include <dataset/memtable.h>

#include <QFont>
#include <QFontMetricsF>
#include <cmath>

namespace report {

namespace {

// Text is measured in the painter's units (hundredths of a millimetre) with hinting off, so
// every device breaks lines where the layout did.
constexpr double UnitsPerMm = TextUnitsPerMm;
constexpr int MeasuringDpi = 72;

const QImage &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(MeasuringDpi / 0.0254));
        image.setDotsPerMeterY(qRound(MeasuringDpi / 0.0254));
        return image;
    }();
    return device;
}
constexpr double Epsilon = 0.01;
// Smaller print is not readable on a card or a protocol.
constexpr double MinShrinkPt = 6;
const QString Ellipsis = QStringLiteral("…");

struct MeasuredFont
{
    FontSpec fontSpec;
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    // Advances of texts already measured: a column repeats its values (dates, results, units)
    // and one cell is measured up to three times (fit, cut, alignment).
    mutable QHash<QString, double> advances;

    double advance(const QString &text) const
    {
        const auto it = advances.constFind(text);
        if (it != advances.cend())
            return *it;
        // Bounded: unique values (names, serial numbers) must not grow it without end.
        if (advances.size() >= 8192)
            advances.clear();
        const double units = metrics->horizontalAdvance(text);
        advances.insert(text, units);
        return units;
    }
};

class TextMeasurer
{
public:
    const MeasuredFont &font(const FontSpec &fontSpec)
    {
        // A template has a few fonts; comparing them is cheaper than building a key per text.
        if (m_last && m_last->fontSpec == fontSpec)
            return *m_last;
        for (const std::unique_ptr<MeasuredFont> &f : m_fonts) {
            if (f->fontSpec == fontSpec) {
                m_last = f.get();
                return *f;
            }
        }
        auto entry = std::make_unique<MeasuredFont>();
        entry->fontSpec = fontSpec;
        // The font the painter draws with, measured on a device of the same resolution.
        entry->font = textUnitFont(fontSpec, MeasuringDpi);
        entry->metrics = std::make_unique<QFontMetricsF>(entry->font, &measuringDevice());
        m_fonts.push_back(std::move(entry));
        m_last = m_fonts.back().get();
        return *m_last;
    }

    // The lines of `text` within `width` mm (no limit when not wrapping).
    QStringList lines(const MeasuredFont &f, const QString &text, double width, bool wrap)
    {
        QString normalized = text;
        if (normalized.contains(QLatin1Char('\r'))) {
            normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        }
        const double units = width * UnitsPerMm;
        if (!normalized.contains(QLatin1Char('\n')) && (!wrap || f.advance(normalized) <= units))
            return {normalized};
        if (!wrap)
            return normalized.split(QLatin1Char('\n'));
        QStringList result;
        for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
            if (paragraph.isEmpty() || f.advance(paragraph) <= units) {
                result.append(paragraph);
                continue;
            }
            result.append(wrapParagraph(paragraph, f.font, &measuringDevice(), units));
        }
        return result;
    }

    double advance(const MeasuredFont &f, const QString &text) const
    {
        return f.advance(text) / UnitsPerMm;
    }

    QString elided(const MeasuredFont &f, const QString &text, double width) const
    {
        if (f.advance(text) <= width * UnitsPerMm)
            return text;
        QString cut = text;
        while (!cut.isEmpty() && f.metrics->horizontalAdvance(cut + Ellipsis) > width * UnitsPerMm)
            cut.chop(1);
        return cut + Ellipsis;
    }

private:
    std::vector<std::unique_ptr<MeasuredFont>> m_fonts;
    const MeasuredFont *m_last = nullptr;
};

// One band made ready to place: items relative to the band's top, and its height.
struct RenderedBand
{
    std::vector<Item> items;
    double height = 0;
};

} // namespace

class ReportBuilder::Impl : public ExpressionContext
{
public:
    Impl(TemplateSpec compiled, JobData data) : m_spec(std::move(compiled)), m_data(std::move(data))
    {
        m_doc.errors = m_spec.problems;
        m_doc.title = m_data.title.isEmpty() ? m_spec.name : m_data.title;
        if (m_spec.pages.isEmpty()) {
            m_phase = Phase::Done;
            m_doc.setFinished(true);
            return;
        }
        m_page = &m_spec.pages.first();
        for (const QImage &image : std::as_const(m_spec.pictures))
            m_doc.addPicture(image);
        classifyBands();
    }

    // ---- ExpressionContext ----
    bool field(const QString &source, const QString &name, QVariant &value) const override
    {
        const dataset::MemTable *table = m_data.datasets.value(source);
        if (!table || !table->isActive())
            return false;
        const int f = table->fieldIndex(name);
        if (f < 0)
            return false;
        const int row = m_rows.value(source, -1);
        value = row >= 0 && row < table->recordCount() ? table->valueAt(row, f) : QVariant();
        return true;
    }

    bool variable(const QString &name, QVariant &value) const override
    {
        if (const std::optional<SystemValue> system = systemValueFromName(name)) {
            switch (*system) {
            case SystemValue::Page:
                value = qint64(m_doc.pageCount() - m_doc.sectionFirstPage(m_section));
                break;
            case SystemValue::TotalPages:
                value = m_section >= 0 ? sectionTotalPagesPlaceholder(m_section)
                                       : TotalPagesPlaceholder;
                break;
            case SystemValue::Line:
                value = qint64(m_line);
                break;
            case SystemValue::Date:
                value = m_data.printedAt.date();
                break;
            case SystemValue::Time:
                value = m_data.printedAt.time().toString(QStringLiteral("H:mm"));
                break;
            }
            return true;
        }
        const auto it = m_data.variables.constFind(name);
        if (it == m_data.variables.cend())
            return false;
        value = *it;
        return true;
    }

    void forEachAggregateRow(const QString &band,
                             const std::function<void()> &perRow) const override
    {
        const Scope *scope = &m_scope;
        Scope named;
        if (!band.isEmpty()) {
            for (int i = 0; i < m_page->bands.size(); ++i) {
                if (m_page->bands[i].name.compare(band, Qt::CaseInsensitive) == 0) {
                    named = scopeOfBand(i);
                    scope = &named;
                    break;
                }
            }
        }
        if (scope->dataset.isEmpty())
            return;
        auto *self = const_cast<Impl *>(this);
        const int saved = m_rows.value(scope->dataset, -1);
        auto visit = [&](int row) {
            self->m_rows[scope->dataset] = row;
            perRow();
        };
        if (scope->rows) {
            for (int row : *scope->rows)
                visit(row);
        } else {
            for (int row = scope->first; row < scope->last; ++row)
                visit(row);
        }
        self->m_rows[scope->dataset] = saved;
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

    // The rows an aggregate covers: a range of the data source, or listed detail rows.
    struct Scope
    {
        QString dataset;
        int first = 0;
        int last = 0;
        const QList<int> *rows = nullptr;
    };

    struct Group
    {
        int header = -1;
        int footer = -1;
        QString key;
        int firstRow = 0;
    };

    const BandSpec *band(int index) const { return index >= 0 ? &m_page->bands[index] : nullptr; }

    int firstOf(BandType type) const
    {
        for (int i = 0; i < m_page->bands.size(); ++i) {
            if (m_page->bands[i].type == type && m_page->bands[i].visible)
                return i;
        }
        return -1;
    }

    const dataset::MemTable *table(const QString &name) const
    {
        const dataset::MemTable *t = m_data.datasets.value(name);
        return t && t->isActive() ? t : nullptr;
    }

    void classifyBands()
    {
        const QList<BandSpec> &bands = m_page->bands;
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
        const BandSpec *master = band(m_master);
        if (master && master->restartPageNumbers)
            m_section = m_doc.startSection(0);
        m_masterTable = master ? table(master->dataset) : nullptr;
        m_masterRows = m_masterTable ? m_masterTable->recordCount() : 0;
        if (const BandSpec *detail = band(m_detail)) {
            if (const dataset::MemTable *details = table(detail->dataset)) {
                buildDetailIndex(*detail, *details);
            }
        }
        if (master && !master->dataset.isEmpty() && !m_data.datasets.contains(master->dataset))
            m_doc.errors.append(
                QStringLiteral("Zdroj dat \"%1\" není k dispozici.").arg(master->dataset));
    }

    // The detail rows of each master key, in the detail's order, found once per job.
    void buildDetailIndex(const BandSpec &detail, const dataset::MemTable &details)
    {
        m_detailTable = &details;
        m_detailLinked = !detail.masterField.isEmpty() && !detail.detailField.isEmpty();
        if (!m_detailLinked) {
            for (int r = 0; r < details.recordCount(); ++r)
                m_allDetailRows.append(r);
            return;
        }
        const int f = details.fieldIndex(detail.detailField);
        if (f < 0) {
            m_doc.errors.append(QStringLiteral("Pole \"%1\" pro spojení s hlavním záznamem "
                                               "nebylo nalezeno.")
                                    .arg(detail.detailField));
            return;
        }
        for (int r = 0; r < details.recordCount(); ++r)
            m_detailIndex[details.textAt(r, f)].append(r);
    }

    const QList<int> &detailRowsOf(int masterRow) const
    {
        static const QList<int> none;
        if (!m_detailTable)
            return none;
        if (!m_detailLinked)
            return m_allDetailRows;
        const BandSpec *detail = band(m_detail);
        if (!m_masterTable)
            return none;
        const int f = m_masterTable->fieldIndex(detail->masterField);
        if (f < 0)
            return none;
        const auto it = m_detailIndex.constFind(m_masterTable->textAt(masterRow, f));
        return it == m_detailIndex.cend() ? none : *it;
    }

    Scope scopeOfBand(int index) const
    {
        Scope s;
        const BandSpec *b = band(index);
        if (!b)
            return s;
        if (index == m_detail && m_detailTable) {
            s.dataset = b->dataset;
            s.rows = &detailRowsOf(qMax(0, m_rows.value(band(m_master)->dataset, 0)));
        } else if (m_masterTable && m_master >= 0) {
            s.dataset = band(m_master)->dataset;
            s.first = 0;
            s.last = m_masterRows;
        }
        return s;
    }

    Scope allMasterRows() const
    {
        Scope s;
        if (m_masterTable) {
            s.dataset = band(m_master)->dataset;
            s.last = m_masterRows;
        }
        return s;
    }

    double bodyTop() const { return m_page->margins.top(); }
    double bodyBottom() const
    {
        const BandSpec *footer = band(m_pageFooter);
        return m_page->size.height() - m_page->margins.bottom() - (footer ? footer->height : 0);
    }
    bool pageIsFresh() const { return m_y <= m_freshY + Epsilon; }

    void step()
    {
        switch (m_phase) {
        case Phase::Start:
            // The first page's header already shows the first row, as later pages show theirs.
            if (m_masterRows > 0)
                m_rows[band(m_master)->dataset] = 0;
            m_rowsOnPage = m_rows;
            startPage();
            if (m_title >= 0)
                place(m_title);
            if (m_columnHeader >= 0 && m_doc.pageCount() == 1 && m_title >= 0) {
                // The column header follows the title on the first page.
                place(m_columnHeader);
                m_freshY = m_y;
            }
            if (m_masterRows == 0 && m_noData >= 0)
                place(m_noData);
            m_phase = m_masterRows > 0 ? Phase::Rows : Phase::End;
            break;
        case Phase::Rows:
            masterRow(m_row++);
            if (m_row >= m_masterRows) {
                closeGroups(0, m_masterRows);
                m_phase = Phase::End;
            }
            break;
        case Phase::End:
            m_scope = allMasterRows();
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

    void masterRow(int row)
    {
        const QString source = band(m_master)->dataset;
        m_rows[source] = row;
        // Which groups end before this row: the first level whose value changed, and all inner.
        int changed = m_groups.size();
        QStringList keys;
        for (int g = 0; g < m_groups.size(); ++g) {
            const BandSpec *header = band(m_groups[g].header);
            const QVariant v
                = header->condition.isValid() ? header->condition.evaluate(*this) : QVariant();
            keys.append(v.toString());
            if (changed == m_groups.size() && (row == 0 || keys[g] != m_groups[g].key))
                changed = g;
        }
        if (row > 0)
            closeGroups(changed, row);
        for (int g = changed; g < m_groups.size(); ++g) {
            m_groups[g].key = keys[g];
            m_groups[g].firstRow = row;
            // Until its header is placed, a page break does not repeat it: it follows anyway.
            m_openGroups = g;
            m_scope = groupScope(g, row);
            const BandSpec *header = band(m_groups[g].header);
            if (header->newPage && !pageIsFresh())
                newPage();
            if (header->keepTogether)
                keepGroupTogether(g, row);
            else
                keepWithFirstRow(g);
            place(m_groups[g].header);
            m_openGroups = g + 1;
        }
        m_openGroups = m_groups.size();

        const BandSpec *master = band(m_master);
        if (master->newPage && row > 0 && !pageIsFresh()) {
            m_sectionStartsOnNewPage = master->restartPageNumbers;
            newPage();
        } else if (master->restartPageNumbers && pageIsFresh()) {
            m_section = m_doc.startSection(m_currentIndex);
        }
        m_line = row + 1;
        m_scope = allMasterRows();
        const QList<int> &details = detailRowsOf(row);
        if (master->keepTogether)
            keepTogether(measureMaster(row, details));
        place(m_master);

        if (m_detail >= 0 && !details.isEmpty()) {
            const QString detailSource = band(m_detail)->dataset;
            Scope detailScope;
            detailScope.dataset = detailSource;
            detailScope.rows = &details;
            m_scope = detailScope;
            if (m_detailHeader >= 0)
                place(m_detailHeader);
            m_inDetails = true;
            for (int i = 0; i < details.size(); ++i) {
                m_rows[detailSource] = details[i];
                m_line = i + 1;
                place(m_detail);
            }
            m_inDetails = false;
            m_scope = detailScope;
            if (m_detailFooter >= 0)
                place(m_detailFooter);
            m_rows[detailSource] = -1;
        }
    }

    Scope groupScope(int g, int lastRow) const
    {
        Scope s = allMasterRows();
        s.first = m_groups[g].firstRow;
        s.last = lastRow;
        return s;
    }

    // Footers of the groups from the innermost down to `level`, for the rows before `end`.
    void closeGroups(int level, int end)
    {
        const QString source = m_master >= 0 ? band(m_master)->dataset : QString();
        const int saved = m_rows.value(source, -1);
        for (int g = int(m_groups.size()) - 1; g >= level; --g) {
            m_openGroups = g;
            if (m_groups[g].footer < 0)
                continue;
            // A footer reads the group's last row, as it stood when the group ended.
            m_rows[source] = end - 1;
            m_scope = groupScope(g, end);
            place(m_groups[g].footer);
        }
        m_rows[source] = saved;
    }

    double measureMaster(int row, const QList<int> &details)
    {
        double height = render(m_master).height + childHeight(m_master);
        if (m_detail >= 0 && !details.isEmpty()) {
            const QString source = band(m_detail)->dataset;
            if (m_detailHeader >= 0)
                height += render(m_detailHeader).height + childHeight(m_detailHeader);
            for (int r : details) {
                m_rows[source] = r;
                height += render(m_detail).height + childHeight(m_detail);
            }
            if (m_detailFooter >= 0)
                height += render(m_detailFooter).height + childHeight(m_detailFooter);
            m_rows[source] = -1;
        }
        Q_UNUSED(row);
        return height;
    }

    void keepGroupTogether(int g, int firstRow)
    {
        const QString source = band(m_master)->dataset;
        double height = render(m_groups[g].header).height;
        const double limit = bodyBottom() - bodyTop();
        for (int r = firstRow; r < m_masterRows && height <= limit; ++r) {
            m_rows[source] = r;
            const BandSpec *header = band(m_groups[g].header);
            if (r > firstRow && header->condition.isValid()
                && header->condition.evaluate(*this).toString() != m_groups[g].key)
                break;
            height += render(m_master).height;
        }
        m_rows[source] = firstRow;
        keepTogether(height);
    }

    // A group header is never left alone at the foot of a page: it goes with the headers of
    // the inner groups and the group's first row.
    void keepWithFirstRow(int g)
    {
        double height = 0;
        for (int inner = g; inner < m_groups.size(); ++inner)
            height += render(m_groups[inner].header).height;
        keepTogether(height + render(m_master).height);
    }

    // Starts a new page when `height` does not fit here but would on an empty page.
    void keepTogether(double height)
    {
        if (m_y + height > bodyBottom() + Epsilon && !pageIsFresh()
            && height <= bodyBottom() - m_freshY + Epsilon)
            newPage();
    }

    double childHeight(int index)
    {
        const int child = index >= 0 ? m_children.value(index, -1) : -1;
        return child >= 0 ? render(child).height + childHeight(child) : 0;
    }

    // Renders band `index` at the current position, on a new page when it does not fit here.
    void place(int index)
    {
        RenderedBand rendered = render(index);
        if (m_y + rendered.height > bodyBottom() + Epsilon && !pageIsFresh()) {
            newPage();
            rendered = render(index); // page numbers and the like may differ there
        }
        const double available = bodyBottom() - m_y;
        if (rendered.height > available + Epsilon)
            clip(rendered, available);
        put(rendered, m_y);
        m_y += rendered.height;
        m_rowsOnPage = m_rows;
        if (const int child = m_children.value(index, -1); child >= 0)
            place(child);
    }

    // A band taller than a whole page: what does not fit is cut and marked, never dropped
    // silently.
    void clip(RenderedBand &rendered, double available)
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
        m_doc.errors.append(
            QStringLiteral("Pás \"%1\" se nevešel na stránku a byl zkrácen.").arg(m_clippedName));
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
            m_section = m_doc.startSection(m_currentIndex);
            m_sectionStartsOnNewPage = false;
        }
        m_y = bodyTop();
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
            const QHash<QString, int> current = m_rows;
            m_rows = m_rowsOnPage;
            RenderedBand rendered = render(m_pageFooter);
            put(rendered, bodyBottom());
            m_rows = current;
        }
    }

    void newPage()
    {
        finishPage();
        const Scope scope = m_scope;
        startPage();
        m_scope = scope;
    }

    // ---- one band ----
    RenderedBand render(int index)
    {
        const BandSpec &bandSpec = m_page->bands[index];
        m_clippedName = bandSpec.name.isEmpty() ? bandTypeName(bandSpec.type) : bandSpec.name;
        RenderedBand result;
        result.height = bandSpec.height;
        // Where each item's object stood in the template, and by how much a text grew.
        struct Placement
        {
            double top;
            double bottom;
            double growth;
            bool stretch;
        };
        std::vector<Placement> placements;
        for (const ObjectSpec &object : bandSpec.objects) {
            const std::size_t before = result.items.size();
            placeObject(object, result);
            for (std::size_t i = before; i < result.items.size(); ++i) {
                const double growth = result.items[i].kind == Item::Kind::Text
                    ? qMax(0.0, result.items[i].rect.height() - object.rect.height())
                    : 0.0;
                placements.push_back(
                    {object.rect.top(), object.rect.bottom(), growth, object.stretch});
            }
        }
        shiftBelowGrownTexts(result, placements);
        // The cells of a table row reach down to the row's grown height, so their frames meet.
        for (std::size_t i = 0; i < placements.size(); ++i) {
            Item &item = result.items[i];
            if (placements[i].stretch && item.kind != Item::Kind::Line
                && item.rect.bottom() < result.height)
                item.rect.setBottom(result.height);
        }
        return result;
    }

    // Objects that stood below a text that grew move down with it (and with what moved it), so
    // that a long note pushes the rest of its band down instead of running over it.
    template<typename Placement>
    void shiftBelowGrownTexts(RenderedBand &result, const std::vector<Placement> &placements)
    {
        const std::size_t n = placements.size();
        bool anyGrowth = false;
        for (const Placement &p : placements)
            anyGrowth = anyGrowth || p.growth > Epsilon;
        if (!anyGrowth)
            return;
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return placements[a].top < placements[b].top;
        });
        std::vector<double> shift(n, 0.0);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = order[k];
            for (std::size_t m = 0; m < k; ++m) {
                const std::size_t g = order[m];
                if (placements[g].bottom <= placements[i].top + Epsilon)
                    shift[i] = qMax(shift[i], shift[g] + placements[g].growth);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (shift[i] <= Epsilon)
                continue;
            Item &item = result.items[i];
            item.rect.translate(0, shift[i]);
            for (TextLine &line : item.lines)
                line.y += shift[i];
            result.height = qMax(result.height, item.rect.bottom());
        }
    }

    void placeObject(const ObjectSpec &object, RenderedBand &result)
    {
        {
            switch (object.kind) {
            case ObjectSpec::Kind::Text:
                renderText(object, result);
                break;
            case ObjectSpec::Kind::Line: {
                Item item;
                item.kind = Item::Kind::Line;
                item.rect = object.rect;
                Style s = object.style;
                s.color = object.style.frame.color.isValid() && object.style.color == Qt::black
                    ? object.style.frame.color
                    : object.style.color;
                item.style = m_doc.styleIndex(s);
                result.items.push_back(std::move(item));
                break;
            }
            case ObjectSpec::Kind::Rect: {
                Item item;
                item.kind = Item::Kind::Rect;
                item.rect = object.rect;
                item.style = m_doc.styleIndex(object.style);
                result.items.push_back(std::move(item));
                break;
            }
            case ObjectSpec::Kind::Picture: {
                Item item;
                item.kind = Item::Kind::Picture;
                item.rect = object.rect;
                item.style = m_doc.styleIndex(object.style);
                item.resource = object.picture;
                if (object.picture >= 0 && object.keepAspect) {
                    const QImage &image = m_doc.picture(object.picture);
                    QSizeF size
                        = QSizeF(image.size()).scaled(object.rect.size(), Qt::KeepAspectRatio);
                    item.rect = QRectF(object.rect.topLeft(), size);
                }
                if (object.picture < 0) {
                    renderMarker(object, QStringLiteral("‹obrázek nelze načíst›"), result);
                    break;
                }
                result.items.push_back(std::move(item));
                break;
            }
            case ObjectSpec::Kind::CheckBox: {
                Item item;
                item.kind = Item::Kind::CheckBox;
                item.rect = object.rect;
                item.style = m_doc.styleIndex(object.style);
                item.checked = flagValue(object.text.evaluate(*this));
                result.items.push_back(std::move(item));
                break;
            }
            case ObjectSpec::Kind::Barcode:
                renderBarcode(object, result);
                break;
            }
        }
    }

    void renderMarker(const ObjectSpec &object, const QString &text, RenderedBand &result)
    {
        ObjectSpec marker = object;
        marker.kind = ObjectSpec::Kind::Text;
        marker.text = TextTemplate::parse(text);
        marker.style.color = Qt::red;
        marker.fit = ObjectSpec::Fit::Cut;
        renderText(marker, result);
    }

    void renderBarcode(const ObjectSpec &object, RenderedBand &result)
    {
        const QString data = object.text.evaluate(*this);
        if (data.trimmed().isEmpty())
            return; // nothing to encode: the place stays empty, as for an empty text
        const std::optional<BarcodeType> type = barcodeTypeFromName(object.barcodeType);
        if (!type) {
            renderMarker(
                object,
                QStringLiteral("‹neznámý druh čárového kódu \"%1\"›").arg(object.barcodeType),
                result);
            return;
        }
        QString error;
        std::optional<BarcodeShape> shape
            = makeBarcode(*type, data, object.rect.size(), &error, ReadableModuleMm);
        if (!shape) {
            noteOmittedBarcode(object, data, error);
            return;
        }
        Item item;
        item.kind = Item::Kind::BarCode;
        item.rect = object.rect;
        item.style = m_doc.styleIndex(object.style);
        item.resource = m_doc.addBarcode(std::move(*shape));
        result.items.push_back(std::move(item));
    }

    // A value the code cannot hold is a fault of the data, not of the template: the place
    // stays empty and the message after the run names what the code belongs to.
    void noteOmittedBarcode(const ObjectSpec &object, const QString &data, const QString &error)
    {
        const QString subject = object.subject.evaluate(*this).trimmed();
        const QString where
            = subject.isEmpty() ? QStringLiteral("na straně %1").arg(m_doc.pageCount()) : subject;
        const QString message
            = QStringLiteral("Čárový kód „%1“ %2 nebyl vytištěn: %3").arg(data, where, error);
        if (!m_doc.omitted.contains(message)) // a band may be rendered more than once
            m_doc.omitted.append(message);
    }

    void renderText(const ObjectSpec &object, RenderedBand &result)
    {
        const QString text = object.text.evaluate(*this, object.format);
        Item item;
        item.kind = Item::Kind::Text;
        item.rect = object.rect;
        item.hasTotalPages = showsTotalPages(text);
        Style style = object.style;
        if (object.boldWhen.isValid() && flagValue(object.boldWhen.evaluate(*this).toString()))
            style.font.bold = true;
        const double pad = object.padding;
        const double width = qMax(0.0, object.rect.width() - 2 * pad);
        const MeasuredFont *font = &m_measurer.font(style.font);
        // An empty text takes no line, so a growing one adds nothing to its band.
        QStringList lines
            = text.isEmpty() ? QStringList() : m_measurer.lines(*font, text, width, object.wrap);
        double lineHeight = font->metrics->lineSpacing() / UnitsPerMm;
        const double boxHeight = qMax(0.0, object.rect.height() - 2 * pad);
        auto fits = [&] {
            return lines.size() * lineHeight <= boxHeight + Epsilon
                && (object.wrap || std::all_of(lines.cbegin(), lines.cend(), [&](const QString &l) {
                        return m_measurer.advance(*font, l) <= width + Epsilon;
                    }));
        };
        // Below the smallest readable size a shrinking text wraps and grows instead.
        bool grows = object.fit == ObjectSpec::Fit::Grow;
        if (object.fit == ObjectSpec::Fit::Shrink) {
            const double smallest = qMin(MinShrinkPt, style.font.sizePt);
            while (!fits() && style.font.sizePt > smallest) {
                style.font.sizePt = qMax(smallest, style.font.sizePt - 0.5);
                font = &m_measurer.font(style.font);
                lines = text.isEmpty() ? QStringList()
                                       : m_measurer.lines(*font, text, width, object.wrap);
                lineHeight = font->metrics->lineSpacing() / UnitsPerMm;
            }
            if (!fits()) {
                grows = true;
                lines = m_measurer.lines(*font, text, width, true);
            }
        }
        if (grows) {
            const double needed = lines.isEmpty() ? 0.0 : lines.size() * lineHeight + 2 * pad;
            if (needed > item.rect.height())
                item.rect.setHeight(needed);
            if (!object.wrap && object.fit == ObjectSpec::Fit::Grow) {
                for (QString &line : lines) {
                    const QString cut = m_measurer.elided(*font, line, width);
                    item.overflow = item.overflow || cut != line;
                    line = cut;
                }
            }
        } else if (!fits()) {
            // Cut: as many lines as the box holds, the last one ending in "…", and marked.
            const int room = qMax(1, int(std::floor((boxHeight + Epsilon) / lineHeight)));
            if (lines.size() > room) {
                lines = lines.mid(0, room);
                lines.last() = m_measurer.elided(*font, lines.last() + Ellipsis, width);
            }
            for (QString &line : lines)
                line = m_measurer.elided(*font, line, width);
            item.overflow = true;
        }
        item.style = m_doc.styleIndex(style);

        const double ascent = font->metrics->ascent() / UnitsPerMm;
        const double contentHeight = lines.size() * lineHeight;
        double y = item.rect.top() + pad;
        const double inner = item.rect.height() - 2 * pad;
        if (object.align & Qt::AlignVCenter)
            y += (inner - contentHeight) / 2;
        else if (object.align & Qt::AlignBottom)
            y += inner - contentHeight;
        item.lines.reserve(lines.size());
        for (const QString &line : std::as_const(lines)) {
            TextLine placed;
            placed.text = line;
            placed.y = y + ascent;
            placed.x = item.rect.left() + pad;
            if (object.align & (Qt::AlignHCenter | Qt::AlignRight)) {
                const double advance = m_measurer.advance(*font, line);
                placed.x += object.align & Qt::AlignRight ? width - advance : (width - advance) / 2;
            }
            if (!line.isEmpty())
                item.lines.push_back(std::move(placed));
            y += lineHeight;
        }
        result.height = qMax(result.height, item.rect.bottom());
        result.items.push_back(std::move(item));
    }

    TemplateSpec m_spec;
    JobData m_data;
    Document m_doc;
    TextMeasurer m_measurer;
    const PageSpec *m_page = nullptr;
    Page *m_current = nullptr; // the page being filled, as made
    int m_currentIndex = -1;
    Phase m_phase = Phase::Start;
    double m_y = 0;
    double m_freshY = 0;
    int m_row = 0;
    int m_line = 0;
    int m_masterRows = 0;
    int m_openGroups = 0;
    bool m_inDetails = false; // detail rows are being placed: a new page repeats their header
    // Page numbering section of the current page (-1: the whole document counts), and whether
    // the next page starts a new one.
    int m_section = -1;
    bool m_sectionStartsOnNewPage = false;
    QString m_clippedName;

    int m_title = -1, m_pageHeader = -1, m_columnHeader = -1, m_pageFooter = -1, m_summary = -1,
        m_noData = -1, m_master = -1, m_detail = -1, m_detailHeader = -1, m_detailFooter = -1;
    QList<Group> m_groups;
    QList<int> m_children;
    const dataset::MemTable *m_masterTable = nullptr;
    const dataset::MemTable *m_detailTable = nullptr;
    bool m_detailLinked = false;
    QHash<QString, QList<int>> m_detailIndex;
    QList<int> m_allDetailRows;
    QHash<QString, int> m_rows; // current row of each data source
    QHash<QString, int> m_rowsOnPage; // the rows of the last band placed on the page
    Scope m_scope;
};

ReportBuilder::ReportBuilder(TemplateSpec compiled, JobData data)
    : d(std::make_unique<Impl>(std::move(compiled), std::move(data)))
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
