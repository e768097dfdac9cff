#pragma once

#include <QString>

class QWidget;

// The program's file dialogs; they return the chosen path, or "" when the user cancels. A null
// parent centres the dialog on the active window. filter is a name filter such as
// "Databáze (*.sqlite)"; several are separated by ";;".
QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &directory,
                       const QString &filter);

// defaultSuffix is added to a name typed without one. With confirmOverwrite the dialog asks
// before an existing file is chosen; without it the caller deals with an existing file itself.
QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &directory,
                       const QString &fileName, const QString &filter, const QString &defaultSuffix,
                       bool confirmOverwrite = true);
