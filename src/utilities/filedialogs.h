#pragma once

#include <QString>

class QWidget;

// The program's file dialogs; they return the chosen path, or "" when the user cancels. A null
// parent centres the dialog on the active window. filter is a name filter such as
// "Databáze (*.sqlite)"; several are separated by ";;".
QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &directory,
                       const QString &filter);

// A name typed without an extension gets the one of the chosen filter entry, or defaultSuffix
// when the entry has none. With confirmOverwrite the dialog asks before an existing file is
// chosen; without it the caller deals with an existing file itself. selectedFilter, when given,
// receives the chosen entry of filter as it is written there.
QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &directory,
                       const QString &fileName, const QString &filter, const QString &defaultSuffix,
                       bool confirmOverwrite = true, QString *selectedFilter = nullptr);
