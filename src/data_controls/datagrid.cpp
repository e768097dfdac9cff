#include "datagrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace dc {

namespace {

// Cells drawn as the data grids of desktop databases draw them: the text clipped to its cell,
// one layout per cell. The style's item painting lays out each text several times, which made
// scrolling a large register visibly slower.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const QRect area = option.rect.adjusted(3, 0, -3, 0);
        // A text wider than its cell keeps its beginning in view, whatever its alignment.
        if (!(alignment & Qt::AlignLeft)
            && option.fontMetrics.horizontalAdvance(text) > area.width())
            alignment = Qt::AlignLeft;
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        painter->save();
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, int(alignment) | Qt::TextSingleLine, text);
        painter->restore();
    }
};

} // namespace

QString GridHeader::shownTitle(int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    return option.text;
}

Qt::Alignment GridHeader::shownAlignment(int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    return option.textAlignment;
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    const int room = sectionSize(logicalIndex) - 2 * margin;
    const QFontMetrics metrics = option->fontMetrics;
    if (option->text.isEmpty() || metrics.horizontalAdvance(option->text) <= room)
        return;
    option->text = metrics.elidedText(option->text, Qt::ElideRight, room);
    option->textAlignment = (option->textAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new DataGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new GridCellDelegate(this));
    // The row indicator moves with the cursor; the header repaints its own sections, where the
    // view would lay out and repaint the whole grid, scroll bars included, at every move.
    disconnect(m_model, &QAbstractItemModel::headerDataChanged, this, nullptr);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);

    // The selection keeps its colours when the grid loses the focus.
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);

    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    QHeaderView *titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    titles->setSectionsClickable(false);

    // Fixed, uniform rows: no row is ever measured, whatever the number of rows.
    const int rowHeight = fontMetrics().height() + 4;
    QHeaderView *indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setMinimumSectionSize(rowHeight);
    indicator->setDefaultSectionSize(rowHeight);
    indicator->setHighlightSections(false);
    indicator->setSectionsClickable(false);
    indicator->setFixedWidth(fontMetrics().horizontalAdvance(DataGridModel::browseMarker()) + 10);

    connect(m_model, &DataGridModel::cursorChanged, this, &DataGrid::followCursor);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onCurrentRowChanged(current); });
}

void DataGrid::setDataSource(dataset::DataSource *source)
{
    m_model->setDataSource(source);
}

int DataGrid::addColumn(const GridColumn &column)
{
    const int index = m_model->addColumn(column);
    // Widths are given at 96 DPI, which is what Qt's device-independent pixels are.
    setColumnWidth(index, column.width);
    followCursor();
    return index;
}

void DataGrid::clearColumns()
{
    m_model->clearColumns();
}

GridColumn DataGrid::column(int index) const
{
    GridColumn c = m_model->columns().at(index);
    c.width = columnWidth(index);
    return c;
}

bool DataGrid::refusesMove() const
{
    const dataset::MemTable *t = m_model->table();
    return (t && t->isEditing()) || (m_refuseMove && m_refuseMove());
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() != m_model->cursorRow() && refusesMove()) {
        event->accept();
        emit cursorMoveRefused();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit gridDoubleClicked();
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    if (target.isValid() && target.row() != m_model->cursorRow() && refusesMove()) {
        emit cursorMoveRefused();
        return currentIndex();
    }
    return target;
}

void DataGrid::followCursor()
{
    if (m_model->isChanging())
        return;
    const QScopedValueRollback guard(m_following, true);
    const int row = m_model->cursorRow();
    if (row < 0 || m_model->columns().isEmpty()) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
        return;
    }
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex index = m_model->index(row, column);
    if (index != currentIndex() || !selectionModel()->isRowSelected(row, QModelIndex()))
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DataGrid::onCurrentRowChanged(const QModelIndex &current)
{
    dataset::MemTable *t = m_model->table();
    if (m_following || m_model->isChanging() || !current.isValid() || !t || !t->isActive()
        || current.row() == m_model->cursorRow())
        return;
    if (refusesMove()) {
        // Reached only through paths other than clicks and keys (a drag, for one).
        emit cursorMoveRefused();
        QMetaObject::invokeMethod(this, &DataGrid::followCursor, Qt::QueuedConnection);
        return;
    }
    t->setRecNo(current.row() + 1);
}

} // namespace dc
