/*
 * Tests the recent-file history helpers. AddToHistory moves a name to the front of a fixed-length
 * list. LoadHistory and SaveHistory move the slots between that list and the "Historie" section of
 * a settings file. HistorySlotText turns blank text into the placeholder. Most tests build a full
 * list of HistorySlotCount entries, run one helper and compare the whole list, so any shifted,
 * dropped or duplicated slot shows up. File tests each use their own file name inside one
 * QTemporaryDir, which lives as long as the test object.
 */
#include "utilities/history.h"
#include "utilities/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// A twenty-slot list: the given texts first, "none" after them.
QStringList historyOf(const QStringList &first)
{
    // The list is padded with HistoryNone up to HistorySlotCount and never cut, so
    // historyOf({"A"}) gives "A" followed by HistorySlotCount - 1 placeholders.
    QStringList list = first;
    while (list.size() < HistorySlotCount)
        list.append(HistoryNone);
    return list;
}

// Gives count distinct paths "/data/rN.sqlite" starting at N = from. For example, (1, 20) yields
// r1 to r20: a full list with no placeholder, so a dropped or moved entry is visible.
QStringList numberedPaths(int from, int count)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list.append(QStringLiteral("/data/r%1.sqlite").arg(i));
    return list;
}

} // namespace

class TstHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only builds the name inside the temporary directory; the file is not created.
    QString iniPath(const QString &name) const { return m_dir.filePath(name); }

    // Writes raw bytes so the test controls the file's exact content. A QVERIFY or QCOMPARE
    // failing here returns from this helper only, but Qt still records the failure for the running
    // test.
    static void writeBytes(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    // Each row gives the list before, the name added, the list expected after, and the return
    // value expected. Names match when they differ only in case. The match is taken out of its
    // slot, the slots above it move down one, and the slots below stay where they were.
    void addToHistory_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("changed");

        QTest::newRow("first file") << historyOf({}) << "A" << historyOf({"A"}) << true;
        // The name already sits first in another case, so nothing changes and the stored spelling
        // stays.
        QTest::newRow("already first, other case")
            << historyOf({"/data/a.sqlite", "B"}) << "/DATA/A.sqlite"
            << historyOf({"/data/a.sqlite", "B"}) << false;
        // The match in slot 5 leaves; "1" to "4" move down one, "6" and "7" keep their places, and
        // the new spelling goes first.
        QTest::newRow("fifth slot, mixed case")
            << historyOf({"1", "2", "3", "4", "/data/a.sqlite", "6", "7"}) << "/Data/A.sqlite"
            << historyOf({"/Data/A.sqlite", "1", "2", "3", "4", "6", "7"}) << true;
        // With no match and no free slot, the last entry (r20) falls off the end.
        QTest::newRow("full list drops the oldest")
            << numberedPaths(1, 20) << "/data/new.sqlite"
            << QStringList {"/data/new.sqlite"} + numberedPaths(1, 19) << true;
        // A "none" in the middle shifts like any other entry; the list is not compacted.
        QTest::newRow("placeholders move along")
            << historyOf({"A", "none", "B"}) << "C" << historyOf({"C", "A", "none", "B"}) << true;
        QTest::newRow("last slot moves up")
            << numberedPaths(1, 20) << "/data/r20.sqlite"
            << QStringList {"/data/r20.sqlite"} + numberedPaths(1, 19) << true;
        // The case folding also covers letters outside ASCII, such as Č/č and ř/Ř.
        QTest::newRow("czech letters fold")
            << historyOf({"A", "/data/Čeřovka.sqlite"}) << "/data/čeŘovka.sqlite"
            << historyOf({"/data/čeŘovka.sqlite", "A"}) << true;
        // A placeholder is compared like any other text: "NONE" lands in front while the list
        // length stays HistorySlotCount.
        QTest::newRow("placeholder slots take part")
            << historyOf({"A"}) << "NONE" << historyOf({"NONE", "A"}) << true;
    }
    void addToHistory()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, fileName);
        QFETCH(QStringList, after);
        QFETCH(bool, changed);
        QStringList items = before;
        // The return value reports whether the list changed; the whole list is compared as well.
        QCOMPARE(AddToHistory(fileName, items), changed);
        QCOMPARE(items, after);
    }

    void addToEmptyList()
    {
        QStringList items;
        // With no slots there is nowhere to put the name, so the call reports no change and adds
        // nothing.
        QVERIFY(!AddToHistory(QStringLiteral("A"), items));
        QVERIFY(items.isEmpty());
    }

    void missingFileLoadsPlaceholders()
    {
        // The list starts full of paths so the test can show that a missing file replaces every
        // slot rather than keeping the old ones.
        QStringList items = numberedPaths(1, 20);
        LoadHistory(iniPath(QStringLiteral("missing.ini")), items);
        QCOMPARE(items, historyOf({}));
    }

    void loadsSlotsAsStored()
    {
        const QString fileName = iniPath(QStringLiteral("load.ini"));
        // Hist1 under [Uzivatel] must be ignored. Quotes are removed and the spaces inside them
        // kept. Empty values, blank values and quoted blanks become "none", while "None" keeps its
        // stored spelling. Hist21 lies beyond the slots and is ignored. Hist20 still fills slot 20
        // although it comes after Hist21.
        writeBytes(fileName,
                   "[Uzivatel]\nHist1=not this\n"
                   "[Historie]\n"
                   "Hist1=/data/a.sqlite\n"
                   "Hist2=\"  /data/spaces.sqlite \"\n"
                   "Hist3=\n"
                   "Hist4=   \n"
                   "Hist5=None\n"
                   "Hist6=none\n"
                   "Hist7=\"   \"\n"
                   "Hist21=/data/beyond.sqlite\n"
                   "Hist20=/data/last.sqlite\n");
        QStringList items = numberedPaths(1, 20);
        LoadHistory(fileName, items);
        QStringList expected = historyOf(
            {"/data/a.sqlite", "  /data/spaces.sqlite ", "none", "none", "None", "none", "none"});
        // Slots 8 to 19 have no key, so they become placeholders; only slot 20 is set.
        expected[19] = QStringLiteral("/data/last.sqlite");
        QCOMPARE(items, expected);
    }

    void unreadableFileLeavesList()
    {
        // Permissions do not stop root from reading, so the error this test expects could not
        // happen.
        if (::geteuid() == 0)
            QSKIP("root reads a file whatever its permissions");
        const QString fileName = iniPath(QStringLiteral("no-permission.ini"));
        writeBytes(fileName, "[Historie]\nHist1=/data/a.sqlite\n");
        // Only the owner's write bit remains, so the file cannot be opened for reading.
        QVERIFY(QFile::setPermissions(fileName, QFileDevice::WriteOwner));
        QStringList items = numberedPaths(1, 20);
        QVERIFY_THROWS_EXCEPTION(IniError, LoadHistory(fileName, items));
        // The read error reaches the caller and the list keeps its old contents, so slots are
        // replaced only after a successful read.
        QCOMPARE(items, numberedPaths(1, 20));
    }

    // The start-up has said that such a file is neither read nor replaced; the history keeps to it.
    void fileThatIsNoSettingsFileIsNeitherReadNorWritten()
    {
        const QString fileName = iniPath(QStringLiteral("directory.ini"));
        // A directory stands under the settings-file name.
        QVERIFY(QDir().mkpath(fileName));
        QStringList items = numberedPaths(1, 20);
        // No exception: the list is filled with placeholders, as for a missing file.
        LoadHistory(fileName, items);
        QCOMPARE(items, historyOf({}));
        // Saving returns without an error and must leave the directory in place.
        SaveHistory(fileName, historyOf({"/data/a.sqlite"}));
        QVERIFY(QFileInfo(fileName).isDir());
    }

    void saveWritesEverySlotAndKeepsOtherSections()
    {
        const QString fileName = iniPath(QStringLiteral("save.ini"));
        // The other sections and Hist25, which lies beyond the slot range, must survive the save.
        writeBytes(fileName,
                   "[Uzivatel]\nNazev=Firma, s.r.o.\n\n[Historie]\nHist1=old\n"
                   "Hist25=kept\n\n[Formular]\nZleva=150\n");
        // Backslashes, a "none" in the middle and spaces around a path must all come back
        // unchanged.
        const QStringList items = historyOf({"C:\\Revize\\a.sqlite", "none", " /data/b.sqlite "});
        SaveHistory(fileName, items);

        QStringList reread = historyOf({});
        LoadHistory(fileName, reread);
        QCOMPARE(reread, items);

        const IniFile ini(fileName);
        QCOMPARE(ini.readString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev")),
                 QStringLiteral("Firma, s.r.o."));
        QCOMPARE(ini.readInteger(QStringLiteral("Formular"), QStringLiteral("Zleva"), 0), 150);
        QCOMPARE(ini.readString(QStringLiteral("Historie"), QStringLiteral("Hist25")),
                 QStringLiteral("kept"));
        // The default "missing" would show any slot left unwritten; placeholder slots are stored
        // as the text "none".
        for (int k = 1; k <= HistorySlotCount; ++k) {
            QCOMPARE(ini.readString(QStringLiteral("Historie"), QStringLiteral("Hist%1").arg(k),
                                    QStringLiteral("missing")),
                     items[k - 1]);
        }
    }

    void failedSaveRaisesAndKeepsList()
    {
        // A regular file stands where the settings file's directory should be, so the file cannot
        // be created.
        const QString blocker = iniPath(QStringLiteral("not-a-directory"));
        writeBytes(blocker, "x");
        const QString fileName = blocker + QStringLiteral("/Lumeta.ini");
        const QStringList items = historyOf({"A", "B"});
        QStringList copy = items;
        // The IniError reaches the caller, the list passed in is untouched, and no file appears.
        QVERIFY_THROWS_EXCEPTION(IniError, SaveHistory(fileName, copy));
        QCOMPARE(copy, items);
        QVERIFY(!QFile::exists(fileName));
    }

    // Only spaces and tabs count as blank. Spaces around other text are kept, and a no-break space
    // counts as text.
    void slotText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slot");
        QTest::newRow("empty") << ""
                               << "none";
        QTest::newRow("spaces and tabs") << " \t "
                                         << "none";
        QTest::newRow("spaces kept around a path") << " /a "
                                                   << " /a ";
        QTest::newRow("no-break space is text")
            << QStringLiteral("\u00a0") << QStringLiteral("\u00a0");
    }
    void slotText()
    {
        QFETCH(QString, text);
        QFETCH(QString, slot);
        QCOMPARE(HistorySlotText(text), slot);
    }
};

QTEST_GUILESS_MAIN(TstHistory)
#include "tst_history.moc"
