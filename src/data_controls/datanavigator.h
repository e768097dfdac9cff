#pragma once

#include "dataset/datasource.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace dc {

// Buttons that move a data source's cursor to the first, prior, next and last row.
class DataNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First = 0x1, Prior = 0x2, Next = 0x4, Last = 0x8 };
    Q_DECLARE_FLAGS(Buttons, Button)
    Q_FLAG(Buttons)

    // Runs before a button acts; returning false aborts the action silently.
    using BeforeAction = std::function<bool(Button button)>;

    explicit DataNavigator(QWidget *parent = nullptr);

    void setDataSource(dataset::DataSource *source);
    dataset::DataSource *dataSource() const { return m_source; }
    void setVisibleButtons(Buttons buttons);
    Buttons visibleButtons() const { return m_visible; }
    void setBeforeAction(BeforeAction handler) { m_beforeAction = std::move(handler); }
    QToolButton *button(Button button) const;

private:
    void act(Button button);
    void updateButtons();

    QPointer<dataset::DataSource> m_source;
    Buttons m_visible = Buttons(First | Prior | Next | Last);
    BeforeAction m_beforeAction;
    QToolButton *m_buttons[4];
};

} // namespace dc

Q_DECLARE_OPERATORS_FOR_FLAGS(dc::DataNavigator::Buttons)
