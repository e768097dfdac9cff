/*
 * Row of four tool buttons that move a data source's table cursor to the first, previous, next or
 * last row. The looks table sets creation order, icons and tooltips, and slot maps each button to
 * its place in m_buttons. updateButtons enables the buttons from the cursor row when the source's
 * data or state changes and after each move; an optional m_beforeAction can cancel a move.
 */
#include "datanavigator.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace dc {

namespace {

struct ButtonLook
{
    DataNavigator::Button button;
    const char *name;
    const char *themeIcon;
    QStyle::StandardPixmap fallback;
    const char *toolTip;
};

// Order here is left-to-right order; a theme icon is used when present, otherwise the style's
// icon.
const ButtonLook looks[] = {
    {DataNavigator::First, "First", "go-first", QStyle::SP_MediaSkipBackward, "První"},
    {DataNavigator::Prior, "Prior", "go-previous", QStyle::SP_ArrowLeft, "Předchozí"},
    {DataNavigator::Next, "Next", "go-next", QStyle::SP_ArrowRight, "Další"},
    {DataNavigator::Last, "Last", "go-last", QStyle::SP_MediaSkipForward, "Poslední"},
};

// Indexes match the order of looks; any value not listed gives 3.
int slot(DataNavigator::Button button)
{
    switch (button) {
    case DataNavigator::First:
        return 0;
    case DataNavigator::Prior:
        return 1;
    case DataNavigator::Next:
        return 2;
    case DataNavigator::Last:
        break;
    }
    return 3;
}

} // namespace

DataNavigator::DataNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ButtonLook &look : looks) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(look.name));
        b->setIcon(
            QIcon::fromTheme(QLatin1String(look.themeIcon), style()->standardIcon(look.fallback)));
        b->setToolTip(QString::fromUtf8(look.toolTip));
        // Moving never takes the focus from the control being edited.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QToolButton::clicked, this, [this, button = look.button] { act(button); });
        layout->addWidget(b);
        m_buttons[slot(look.button)] = b;
    }
    updateButtons();
}

void DataNavigator::setDataSource(dataset::DataSource *source)
{
    if (!dataset::rebindDataSource(m_source, source, this))
        return;
    if (m_source) {
        connect(m_source, &dataset::DataSource::dataChanged, this, &DataNavigator::updateButtons);
        connect(m_source, &dataset::DataSource::stateChanged, this, &DataNavigator::updateButtons);
    }
    updateButtons();
}

void DataNavigator::setVisibleButtons(Buttons buttons)
{
    m_visible = buttons;
    // Hidden buttons are still enabled and disabled by updateButtons.
    for (const ButtonLook &look : looks)
        button(look.button)->setVisible(buttons.testFlag(look.button));
}

QToolButton *DataNavigator::button(Button button) const
{
    return m_buttons[slot(button)];
}

void DataNavigator::act(Button button)
{
    dataset::MemTable *t = m_source ? m_source->dataSet() : nullptr;
    if (!t || !t->isActive())
        return;
    // A false answer cancels the move before the table is touched.
    if (m_beforeAction && !m_beforeAction(button))
        return;
    switch (button) {
    case First:
        t->first();
        break;
    case Prior:
        t->prior();
        break;
    case Next:
        t->next();
        break;
    case Last:
        t->last();
        break;
    }
    // Refreshed at once after the move, as well as on the source's signals.
    updateButtons();
}

void DataNavigator::updateButtons()
{
    const dataset::MemTable *t = m_source ? m_source->dataSet() : nullptr;
    const int rows = t && t->isActive() ? t->displayRowCount() : 0;
    int row = -1;
    // While inserting, the pending row follows the last record; with 6 rows and the cursor at 5,
    // Prior stays on and Next goes off.
    if (rows > 0)
        row = t->state() == dataset::TableState::Insert ? t->recordCount() : t->currentRow();
    // With 3 rows, row 0 disables First and Prior, row 2 disables Next and Last; no rows leaves
    // row -1 and all four disabled.
    const bool canGoBack = row > 0;
    const bool canGoOn = row >= 0 && row < rows - 1;
    button(First)->setEnabled(canGoBack);
    button(Prior)->setEnabled(canGoBack);
    button(Next)->setEnabled(canGoOn);
    button(Last)->setEnabled(canGoOn);
}

} // namespace dc
