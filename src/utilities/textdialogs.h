#pragma once

#include <QString>
#include <QtGlobal>

// Asks for one line of text in a 280 x 140 window centred on the active window. True, with value =
// the edited text (possibly empty), when closed with OK or Enter; otherwise false and value = "".
// numbersOnly refuses typed characters other than digits; the preset text is shown unchanged.
bool InputDialog(const QString &caption, const QString &prompt, const QString &defaultText,
                 bool numbersOnly, QString &value);

// Shows text in a memo filling a window of width x height, centred on the active window, until the
// user closes it. An empty caption shows the application's title. scrollBars: 0 both, 1
// horizontal, 2 none, 3 vertical, each always shown; 4 both, 5 horizontal, 6 vertical, each only
// when needed; any other code none. fixedFont shows Courier New 10 pt. Edits are discarded.
void ShowTextEx(const QString &caption, const QString &text, int width, int height, bool wordWrap,
                quint8 scrollBars, bool fixedFont, bool readOnly);

// ShowTextEx in 450 x 250, word-wrapped and read-only; scroll adds an always-shown vertical bar.
void ShowText(const QString &caption, const QString &text, bool scroll);
