#pragma once

#include <QString>

// The program's file version as major.minor.release ("2026.8.17"), without leading zeros; ""
// when the build embedded none.
QString GetProgramVersion();
