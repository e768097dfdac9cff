#pragma once

#include <QString>
#include <span>

// The recent-files list: slot 1 (index 0) is the most recently opened file, "none" marks an
// empty slot. The routines work on a list of any length; the program's has 20 slots.
inline constexpr int HistorySlotCount = 20;
inline const QString HistoryNone = QStringLiteral("none");

// The slot a read text becomes: "none" when it is blank (only characters of codes 0 to 32),
// otherwise the text unchanged.
QString HistorySlotText(const QString &text);

// Fills every slot from keys "Hist1".."HistN" of section "Historie"; a missing file, section or
// key or a blank value gives "none", and so does a file IniFile refuses to read (a FIFO, a device,
// an oversized file). Throws IniError, leaving the list as it was, when the file exists but cannot
// be read.
void LoadHistory(const QString &iniFileName, std::span<QString> items);

// Writes every slot into section "Historie", keeping the file's other sections and keys.
// Throws IniError when the file cannot be written; the file is then left as it was. A file
// IniFile refuses to read is not written either.
void SaveHistory(const QString &iniFileName, std::span<const QString> items);

// Moves fileName to slot 1 (letter case ignored when looking for it; its spelling replaces the
// stored one unless it already stands in slot 1). True when the list changed.
bool AddToHistory(const QString &fileName, std::span<QString> items);
