#pragma once

#include <QIcon>
#include <QStyle>

// A picture of the desktop icon theme, or Qt's own picture where the theme has none.
QIcon ThemeIcon(const char *themeName, QStyle::StandardPixmap fallback);

// The main window's image list: the pictures of actions, menu items and buttons by index.
QIcon ImageListIcon(int index);
