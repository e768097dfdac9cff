#pragma once

#include "dialogseam.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>

class QPushButton;
class QWidget;

// The program's main window, or null while it does not exist.
QWidget *mainWindow();

// The window a dialog belongs to and is centred on: the open modal dialog, else the window a
// DialogOwner names, else the active window, else the window of the program that was active
// last, else the main window.
QWidget *activeForm();

// While it lives, dialogs belong to `window` (one a modal dialog asks still belongs to that
// dialog): a question about a window's data asked as the user enters another window belongs to
// the first, so the window manager keeps it above that window. A null or hidden window changes
// nothing.
class DialogOwner
{
public:
    explicit DialogOwner(QWidget *window);
    ~DialogOwner();
    DialogOwner(const DialogOwner &) = delete;
    DialogOwner &operator=(const DialogOwner &) = delete;

private:
    QPointer<QWidget> m_previous;
};

// True for a moment after a dialog of `window` closed, while the window manager may still
// activate another window of the program before `window` is made active again: that is no
// leaving of `window` by the user.
bool returningFromDialog(const QWidget *window);

// Raises and activates `window` as a closing dialog does, with the same guard against the
// window manager activating the main window in the next moment.
void returnToWindow(QWidget *window);

// A window that cannot be resized, with a title bar and a close box only; a valid clientSize
// fixes its inner size.
void setFixedDialogBorder(QDialog &dialog, const QSize &clientSize = {});

// A push button on dialog that closes it with result; the caller places it.
QPushButton *addResultButton(QDialog &dialog, const QString &name, const QString &caption,
                             int result);

// Moves widgets, in this order, to the end of window's tab order, so that the first control of
// the window, not one of its buttons, has the focus when it opens.
void putLastInTabOrder(QWidget *window, const QList<QWidget *> &widgets);

using DialogBuilder = std::function<std::unique_ptr<QDialog>()>;
using DialogTextReader = std::function<QString(QDialog &)>;

// Gives the request to the test interceptor; without one, builds the dialog, runs it modally,
// reads its text and frees it, also when building or running throws. A window closed without a
// choice (Escape, close box) answers Cancel; where no widget can be shown the answer is None.
// The dialog belongs to activeForm() (told to the interceptor as the request's parent), whatever
// parent the builder gave it; once it is gone, that window is active again with its focus back.
DialogAnswer runDialog(const DialogRequest &request, const DialogBuilder &build,
                       const DialogTextReader &readText = {});

// Runs a form the caller has built, modally, through the same seam (a request of kind Other,
// named and captioned after the form, offering OK and Cancel). `readBack` sees the form with its
// result once it is closed, or at once when a test answered without showing it; the form is
// freed before the call returns. Returns the modal result.
int runForm(std::unique_ptr<QDialog> form,
            const std::function<void(QDialog &form, int result)> &readBack);
