#pragma once

#include <QIcon>

// The main window's image list: the pictures of actions, menu items and buttons by index.
QIcon ImageListIcon(int index);
