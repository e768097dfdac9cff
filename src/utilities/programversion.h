#pragma once

#include <QString>

// The program's file version as major.minor.release ("2026.8.17"), without leading zeros; ""
// when the build embedded none.
QString GetProgramVersion();

// Tests pin the version their expectations are written against; an empty text returns to the
// version the build embedded.
void SetProgramVersionForTests(const QString &version);
