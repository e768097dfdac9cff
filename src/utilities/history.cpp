/*
 * Loads, saves and reorders the recent-files list, where slot index i is key "Hist<i+1>" of
 * section "Historie" in an IniFile.
 */
#include "history.h"

#include "inifile.h"
#include "textroutines.h"

namespace {

const QString historySection = QStringLiteral("Historie");

QString slotKey(qsizetype index)
{
    // Keys count from 1, so index 0 is "Hist1".
    return QStringLiteral("Hist") + QString::number(index + 1);
}

} // namespace

QString HistorySlotText(const QString &text)
{
    return TrimControl(text).isEmpty() ? HistoryNone : text;
}

void LoadHistory(const QString &iniFileName, std::span<QString> items)
{
    // IniFile reads the whole file when it is made, so a read error throws before any slot is
    // changed.
    const IniFile ini(iniFileName);
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
        items[i] = HistorySlotText(ini.readString(historySection, slotKey(i), HistoryNone));
}

void SaveHistory(const QString &iniFileName, std::span<const QString> items)
{
    IniFile ini(iniFileName);
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
        ini.writeString(historySection, slotKey(i), items[i]);
    // All slots are set in memory first, then the file is written once.
    ini.save();
}

bool AddToHistory(const QString &fileName, std::span<QString> items)
{
    if (items.empty())
        return false;
    const QString wanted = fileName.toLower();
    qsizetype found = qsizetype(items.size()) - 1; // no match: the last slot drops out
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        if (items[i].toLower() == wanted) {
            if (i == 0)
                return false;
            found = i;
            break;
        }
    }
    // Shifts the slots before found down by one, overwriting the match (or the last slot). With a
    // match at index 3, slots 0..2 move to 1..3 and fileName takes slot 0.
    for (qsizetype i = found; i > 0; --i)
        items[i] = items[i - 1];
    items[0] = fileName;
    return true;
}
