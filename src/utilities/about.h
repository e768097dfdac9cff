#pragma once

#include <QString>

// The modal about box "O programu": title, version, author, hot-line, rights and the home-page
// link, which opens in the web browser while the box stays open.
void ShowAbout(const QString &title, const QString &version);
