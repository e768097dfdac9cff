#pragma once

#include <QToolButton>

class QAction;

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
