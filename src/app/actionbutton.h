#pragma once

#include <QToolButton>

class QAction;

// A menu item bound to an action: same caption, picture, shortcut text and enabled state, and
// choosing it runs the action. The shortcut itself stays with the action, so it is not
// registered twice.
QAction *BoundMenuItem(const QString &name, QAction *action, QObject *parent);

// A button bound to an action: it shows the action's picture, caption (or a caption of its
// own) and enabled state, and clicking it runs the action.
class ActionButton : public QToolButton
{
    Q_OBJECT
public:
    ActionButton(QAction *action, const QString &ownCaption, QWidget *parent);

    // Keeps the button at the distance from the parent's right edge that it has when the
    // parent is `designWidth` wide, whatever width the parent takes later.
    void anchorRight(int designWidth);

protected:
    void actionEvent(QActionEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_ownCaption;
    int m_rightMargin = -1;
};
