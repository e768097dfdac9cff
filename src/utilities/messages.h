#pragma once

#include "dialogseam.h"

#include <QString>

// Message boxes of the program. Each is modal, centred on the active window and can be closed
// with Escape or its close box. The questions return ModalResult Yes, No or Cancel (Cancel also
// for a question without a Cancel button that was closed), or None when no window could be shown.
void ShowMsg(const QString &text);
void ShowInfo(const QString &title, const QString &text);
void ShowInfoEx(const QString &caption, const QString &title, const QString &text,
                const QString &expanded = {});
void ShowWarning(const QString &caption, const QString &title, const QString &text,
                 const QString &expanded = {});
int AskYesNo(const QString &caption, const QString &title, const QString &text,
             const QString &expanded = {});
int AskYesNoCancel(const QString &caption, const QString &title, const QString &text,
                   const QString &expanded = {});

// Shows request as a task dialog (caption, title, text, expandable details, icon, buttons and
// default button) and returns the modal result; the message boxes above are made of it.
int ShowTaskDialog(const DialogRequest &request);
