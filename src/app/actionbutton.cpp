/*
 * Binds buttons and menu items to a QAction so they follow its caption, picture and state and run
 * it when used. ActionButton can keep a caption of its own, and anchorRight measures a right
 * margin once, after which a filter on the parent moves the button on each resize.
 */
#include "actionbutton.h"

#include <QAction>
#include <QActionEvent>

ActionButton::ActionButton(QAction *action, const QString &ownCaption, QWidget *parent)
    : QToolButton(parent), m_ownCaption(ownCaption)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setDefaultAction(action);
    if (!m_ownCaption.isEmpty())
        setText(m_ownCaption);
}

void ActionButton::actionEvent(QActionEvent *event)
{
    QToolButton::actionEvent(event);
    // The base class copies the action's caption again on every change of the action.
    if (!m_ownCaption.isEmpty())
        setText(m_ownCaption);
}

void ActionButton::anchorRight(int designWidth)
{
    if (!parentWidget())
        return;
    // Call after the geometry is set: a right edge at 567 in a 580-wide design keeps a margin of
    // 580 - 567 - 1 = 12 pixels.
    m_rightMargin = designWidth - geometry().right() - 1;
    parentWidget()->installEventFilter(this);
}

bool ActionButton::eventFilter(QObject *watched, QEvent *event)
{
    // m_rightMargin stays -1 until anchorRight runs, so resizes before that leave the button where
    // it is.
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_rightMargin >= 0)
        move(parentWidget()->width() - m_rightMargin - width(), y());
    return QToolButton::eventFilter(watched, event);
}

QAction *BoundMenuItem(const QString &name, QAction *action, QObject *parent)
{
    auto *item = new QAction(parent);
    item->setObjectName(name);
    auto sync = [item, action] {
        QString text = action->text();
        if (!action->shortcut().isEmpty())
            text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
        item->setText(text);
        item->setIcon(action->icon());
        item->setEnabled(action->isEnabled());
        item->setVisible(action->isVisible());
    };
    sync();
    QObject::connect(action, &QAction::changed, item, sync);
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}
