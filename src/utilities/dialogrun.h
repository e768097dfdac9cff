#pragma once

#include "dialogseam.h"

#include <QDialog>
#include <QSize>
#include <functional>
#include <memory>

class QPushButton;
class QWidget;

// The program's main window, or null while it does not exist.
QWidget *mainWindow();

// The window a message belongs to and is centred on: the open modal dialog, else the active
// window, else the main window.
QWidget *activeForm();

// A window that cannot be resized, with a title bar and a close box only; a valid clientSize
// fixes its inner size.
void setFixedDialogBorder(QDialog &dialog, const QSize &clientSize = {});

// A push button on dialog that closes it with result; the caller places it.
QPushButton *addResultButton(QDialog &dialog, const QString &name, const QString &caption,
                             int result);

using DialogBuilder = std::function<std::unique_ptr<QDialog>()>;
using DialogTextReader = std::function<QString(QDialog &)>;

// Gives the request to the test interceptor; without one, builds the dialog, runs it modally,
// reads its text and frees it, also when building or running throws. A window closed without a
// choice (Escape, close box) answers Cancel; where no widget can be shown the answer is None.
DialogAnswer runDialog(const DialogRequest &request, const DialogBuilder &build,
                       const DialogTextReader &readText = {});
