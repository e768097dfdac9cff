#include "dialogrun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QWindow>
#include <algorithm>

QWidget *mainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QMainWindow *>(window))
            return window;
    }
    return nullptr;
}

namespace {

QPointer<QWidget> &lastActiveWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QPointer<QWidget> &namedOwner()
{
    static QPointer<QWidget> window;
    return window;
}

// The window a dialog just gave back its activation to, and since when.
struct Return
{
    QPointer<QWidget> window;
    QElapsedTimer since;
};

Return &pendingReturn()
{
    static Return r;
    return r;
}

constexpr qint64 ReturnSettlesMs = 700;

bool stayOnTopWindowShown(const QWidget *except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [except](const QWidget *window) {
        return window != except && window->isVisible()
            && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// While the program is in the background (another program active) a dialog still belongs to
// the window the user left, not to whichever window happens to be the main one. Right after a
// dialog closed, a window manager may activate the main window instead (openbox passes over a
// tool window); the dialog's window is activated again then.
// A click or a key of the user's own ends the guard: a window the user goes to stays active.
class UserInputEndsReturn : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::KeyPress:
            pendingReturn().window = nullptr;
            break;
        case QEvent::Show:
            if (watched->isWidgetType())
                keepModalAboveStayOnTop(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A modal window that does not go through runDialog (the report preview, a file dialog)
    // would open behind the record editor, which stays on top, and block the program out of
    // sight. Set before the window is mapped, so no re-creation is needed.
    static void keepModalAboveStayOnTop(QWidget *widget)
    {
        if (!widget->isWindow() || !widget->isModal()
            || widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
            || !stayOnTopWindowShown(widget))
            return;
        widget->overrideWindowFlags(widget->windowFlags() | Qt::WindowStaysOnTopHint);
        if (QWindow *handle = widget->windowHandle())
            handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
    }
};

void trackActiveWindow()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    app->installEventFilter(new UserInputEndsReturn(app));
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [] {
        QWidget *active = QApplication::activeWindow();
        if (active)
            lastActiveWindow() = active;
        // Only the window manager's fall-back to the main window is undone; a window the
        // program itself activates after the dialog stays active.
        const Return &r = pendingReturn();
        if (active && active == mainWindow() && r.window && r.window != active
            && r.window->isVisible() && !QApplication::activeModalWidget()
            && returningFromDialog(r.window)) {
            r.window->raise();
            r.window->activateWindow();
        }
    });
}
Q_COREAPP_STARTUP_FUNCTION(trackActiveWindow)

} // namespace

bool returningFromDialog(const QWidget *window)
{
    const Return &r = pendingReturn();
    return window && r.window == window && r.since.isValid() && r.since.elapsed() < ReturnSettlesMs;
}

void returnToWindow(QWidget *window)
{
    if (!window)
        return;
    pendingReturn().window = window;
    pendingReturn().since.start();
    window->raise();
    window->activateWindow();
}

QWidget *activeForm()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *owner = namedOwner(); owner && owner->isVisible())
        return owner;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *last = lastActiveWindow(); last && last->isVisible())
        return last;
    return mainWindow();
}

DialogOwner::DialogOwner(QWidget *window) : m_previous(namedOwner())
{
    if (window)
        namedOwner() = window;
}

DialogOwner::~DialogOwner()
{
    namedOwner() = m_previous;
}

void setFixedDialogBorder(QDialog &dialog, const QSize &clientSize)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint);
    if (clientSize.isValid())
        dialog.setFixedSize(clientSize);
}

QPushButton *addResultButton(QDialog &dialog, const QString &name, const QString &caption,
                             int result)
{
    auto *button = new QPushButton(caption, &dialog);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [&dialog, result] { dialog.done(result); });
    return button;
}

namespace {

// A message must not open behind a window that stays on top (the record editor), where it
// would block the program out of sight.
void keepAboveStayOnTopWindows(QDialog &dialog)
{
    if (stayOnTopWindowShown(&dialog))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

// When a dialog closes, the window manager activates a window of its own choosing: after a
// message from the record editor that was the main window, and the next key pressed its
// "Konec" button. The window the dialog belongs to is made active again, with its focus where
// it was; a caller that wants the focus elsewhere sets it after the dialog returns.
class GiveBackActivation
{
public:
    explicit GiveBackActivation(QWidget *window)
        : m_window(window), m_focus(window ? window->focusWidget() : nullptr)
    { }
    ~GiveBackActivation()
    {
        if (!m_window || !m_window->isVisible())
            return;
        if (m_focus && m_focus->window() == m_window && m_focus->isVisible()
            && m_focus->isEnabled())
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
        returnToWindow(m_window);
    }
    GiveBackActivation(const GiveBackActivation &) = delete;
    GiveBackActivation &operator=(const GiveBackActivation &) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

} // namespace

DialogAnswer runDialog(const DialogRequest &request, const DialogBuilder &build,
                       const DialogTextReader &readText)
{
    DialogRequest owned = request;
    owned.parent = activeForm();
    const GiveBackActivation giveBack(owned.parent);
    if (std::optional<DialogAnswer> intercepted = interceptDialog(owned))
        return *intercepted;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {ModalResult::None, {}};

    // Guarded, because the owner window may delete its child dialogs while this one runs.
    QPointer<QDialog> dialog = build().release();
    const auto freeDialog = qScopeGuard([&dialog] { delete dialog.data(); });
    // Owned by that window, the dialog is centred on it and stays in front of it.
    if (dialog->parentWidget() != owned.parent)
        dialog->setParent(owned.parent, dialog->windowFlags());
    keepAboveStayOnTopWindows(*dialog);
    const int code = dialog->exec();
    DialogAnswer answer;
    answer.result = code == QDialog::Rejected ? ModalResult::Cancel : code;
    if (dialog && readText)
        answer.text = readText(*dialog);
    return answer;
}

int runForm(std::unique_ptr<QDialog> form,
            const std::function<void(QDialog &form, int result)> &readBack)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Other;
    request.name = form->objectName();
    request.caption = form->windowTitle();
    request.buttons = {ModalResult::Ok, ModalResult::Cancel};
    const DialogAnswer answer = runDialog(
        request, [&form] { return std::unique_ptr<QDialog>(std::move(form)); },
        [&readBack](QDialog &shown) {
            const int code = shown.result();
            readBack(shown, code == QDialog::Rejected ? ModalResult::Cancel : code);
            return QString();
        });
    // An answer given without showing the form leaves it here, still to be read.
    if (form)
        readBack(*form, answer.result);
    return answer.result;
}

void putLastInTabOrder(QWidget *window, const QList<QWidget *> &widgets)
{
    QWidget *firstKept = nullptr;
    QWidget *lastKept = nullptr;
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        const bool moved = std::any_of(widgets.cbegin(), widgets.cend(), [w](const QWidget *m) {
            return m == w || m->isAncestorOf(w);
        });
        if (!moved && w->window() == window && w->focusPolicy() != Qt::NoFocus) {
            if (!firstKept)
                firstKept = w;
            lastKept = w;
        }
    }
    if (!firstKept)
        return;
    // The chain is a ring: widgets at its start already follow its last widget, so Qt would
    // leave them where they are. They are taken into the middle first.
    for (QWidget *after : {firstKept, lastKept}) {
        for (QWidget *w : widgets) {
            QWidget::setTabOrder(after, w);
            after = w;
        }
    }
}
