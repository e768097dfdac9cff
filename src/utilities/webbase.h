#pragma once

#include <QString>

// Scheme and host of the maker's web server, fixed at build time; shared by the update check,
// the on-line help and the home page. No trailing slash.
QString WebBaseAddress();
