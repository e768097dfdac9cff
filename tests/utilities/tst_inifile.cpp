/*
 * Tests IniFile. It reads a settings file into memory when constructed, answers typed reads from
 * that copy, takes writes into it, and puts them on disk with save(). Comparisons are byte for
 * byte, so a save must change only the lines written. The byte-order mark, line ends, comments,
 * garbage lines and untouched sections stay as they were. New keys go after the last key of their
 * section, and new sections go at the end. A node that is not a regular file, or that is larger
 * than MaxFileSize, is neither read nor replaced, and refusal() gives the reason. An unreadable
 * file and a failed save raise IniError. So does a write whose text could not be read back the
 * same way, and that write leaves nothing behind.
 */
#include "utilities/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A symbolic link to a character device that never ends. As root it points to a device node of
// the test's own, so a save that wrongly replaced the link's target could not harm /dev/zero;
// others cannot replace /dev/zero.
bool linkToEndlessDevice(const QString &link, const QString &directory)
{
    // The node lies inside the temporary directory, so it is removed along with it.
    const QString node = directory + QStringLiteral("/zero-device");
    // A failing mknod does not fail the test; it only switches the link target to /dev/zero.
    const bool ownNode
        = ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    return QFile::link(ownNode ? node : QStringLiteral("/dev/zero"), link);
}

} // namespace

class TstIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void writeBytes(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Returns an empty array when the file cannot be opened, so a missing file compares as empty.
    static QByteArray readBytes(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What stands under the name itself (a symbolic link is not followed), to see that a save
    // left it alone.
    static QString nodeKind(const QString &fileName)
    {
        struct stat st = {};
        // lstat describes the name itself, so a link is reported as a link and its target is never
        // opened.
        if (::lstat(QFile::encodeName(fileName).constData(), &st) != 0)
            return QStringLiteral("missing");
        if (S_ISFIFO(st.st_mode))
            return QStringLiteral("fifo");
        if (S_ISDIR(st.st_mode))
            return QStringLiteral("directory");
        if (S_ISLNK(st.st_mode))
            return QStringLiteral("link to ") + QFileInfo(fileName).symLinkTarget();
        // Anything that is not a FIFO, directory or link is described by its size, which is enough
        // to see that the size did not change.
        return QStringLiteral("file of %1 bytes").arg(st.st_size);
    }

    // A settings file of exactly size bytes whose first key is [Uzivatel] Nazev=Firma.
    static QByteArray paddedSettings(qint64 size)
    {
        // The header has 24 bytes and the padding sits in a ";" comment line. For size 100 that
        // gives 24 + 75 'x' + one newline = 100 bytes, so size must be at least 25.
        QByteArray bytes("[Uzivatel]\nNazev=Firma\n;");
        bytes += QByteArray(size - bytes.size() - 1, 'x');
        bytes += '\n';
        return bytes;
    }

private slots:
    // Each value must come back unchanged from memory and again after save() and a fresh load. The
    // rows cover enclosing quotes, edge spaces, an empty value, "=", comment characters,
    // backslashes and a control byte, each of which a naive writer or reader would change.
    void valuesComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Revize";
        QTest::newRow("commas") << "Elektro Novák, s.r.o., Brno";
        QTest::newRow("inner quotes") << "Firma \"U Lípy\"";
        QTest::newRow("enclosing quotes") << "\"citát\"";
        QTest::newRow("two quotes") << "\"\"";
        QTest::newRow("lone quote") << "\"";
        QTest::newRow("opening quote only") << "\" x";
        QTest::newRow("leading and trailing spaces") << "  Příliš žluťoučký kůň  ";
        QTest::newRow("spaces only") << "   ";
        QTest::newRow("tab at end") << "x\t";
        QTest::newRow("empty") << "";
        QTest::newRow("equals sign") << "a=b=c";
        QTest::newRow("comment characters") << "; # [Historie]";
        QTest::newRow("windows path") << "C:\\Revize\\R&D\\soubor 1.sqlite";
        QTest::newRow("control byte") << QStringLiteral("a\x01");
    }
    void valuesComeBackAsWritten()
    {
        QFETCH(QString, value);
        const QString fileName = path(QStringLiteral("roundtrip.ini"));
        // Each row starts from no file; a failing remove on the first row does not matter.
        QFile::remove(fileName);
        IniFile ini(fileName);
        ini.writeString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev"), value);
        // Before save(), the read is answered from the in-memory copy.
        QCOMPARE(ini.readString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev")), value);
        ini.save();
        const IniFile reread(fileName);
        // A non-empty default shows a value lost on reload, and an empty value must come back
        // empty rather than as the default.
        QCOMPARE(reread.readString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev"),
                                   QStringLiteral("default")),
                 value);
    }

    void readsFileOfAnotherWriter()
    {
        const QString fileName = path(QStringLiteral("foreign.ini"));
        // The file opens with a byte-order mark and a comment line and uses CRLF line ends. Spaces
        // around "=" are dropped on reading, commas need no quotes, and the quotes around Hist2
        // are removed while the spaces inside them are kept.
        const QByteArray original = QByteArrayLiteral("\xEF\xBB\xBF; settings\r\n"
                                                      "[Uzivatel]\r\n"
                                                      "Nazev = Elektro Novák, s.r.o.\r\n"
                                                      "Mesto=Brno, Královo Pole\r\n"
                                                      "\r\n"
                                                      "[Historie]\r\n"
                                                      "Hist1=C:\\Revize\\a, b.sqlite\r\n"
                                                      "Hist2=\"  mezery  \"\r\n");
        writeBytes(fileName, original);

        IniFile ini(fileName);
        QCOMPARE(ini.readString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev")),
                 QStringLiteral("Elektro Novák, s.r.o."));
        QCOMPARE(ini.readString(QStringLiteral("Uzivatel"), QStringLiteral("Mesto")),
                 QStringLiteral("Brno, Královo Pole"));
        QCOMPARE(ini.readString(QStringLiteral("Historie"), QStringLiteral("Hist1")),
                 QStringLiteral("C:\\Revize\\a, b.sqlite"));
        QCOMPARE(ini.readString(QStringLiteral("Historie"), QStringLiteral("Hist2")),
                 QStringLiteral("  mezery  "));

        // The byte-order mark, the line ends and every line not written stay as they were.
        ini.writeString(QStringLiteral("Historie"), QStringLiteral("Hist1"),
                        QStringLiteral("D:\\x"));
        ini.save();
        QByteArray expected = original;
        // Only the written line differs. The unwritten Nazev line keeps its spaces around "=".
        expected.replace("Hist1=C:\\Revize\\a, b.sqlite", "Hist1=D:\\x");
        QCOMPARE(readBytes(fileName), expected);
    }

    void writingOneSectionKeepsTheOthers()
    {
        const QString fileName = path(QStringLiteral("sections.ini"));
        writeBytes(fileName,
                   "[Uzivatel]\nNazev=Firma\n\n[Historie]\nHist1=a\n\n[Formular]\nZleva=10\n");
        IniFile ini(fileName);
        // Hist2 is new. It must go right after Hist1, before the blank line that ends the section,
        // and not at the end of the file.
        ini.writeString(QStringLiteral("Historie"), QStringLiteral("Hist1"), QStringLiteral("b"));
        ini.writeString(QStringLiteral("Historie"), QStringLiteral("Hist2"), QStringLiteral("c"));
        // A section the file lacks is added at the end, after a blank line; the integer is written
        // in decimal.
        ini.writeInteger(QStringLiteral("Nastaveni"), QStringLiteral("VychoziDatum"), 1);
        ini.save();
        QCOMPARE(readBytes(fileName),
                 QByteArray("[Uzivatel]\nNazev=Firma\n\n[Historie]\nHist1=b\nHist2=c\n\n"
                            "[Formular]\nZleva=10\n\n[Nastaveni]\nVychoziDatum=1\n"));
    }

    void namesIgnoreCaseAndBlanks()
    {
        const QString fileName = path(QStringLiteral("case.ini"));
        // Section and key names match whatever their case or blanks. Of two matching keys, only
        // the first is read.
        writeBytes(fileName, "[ historie ]\n  HIST1 = x\nhist1=second\n");
        IniFile ini(fileName);
        QCOMPARE(ini.readString(QStringLiteral("Historie"), QStringLiteral("Hist1")),
                 QStringLiteral("x"));
        ini.writeString(QStringLiteral("Historie"), QStringLiteral("Hist1"), QStringLiteral("y"));
        ini.save();
        // The first key is rewritten with its own spelling but without the blanks around the name
        // and "="; the section header and the duplicate stay.
        QCOMPARE(readBytes(fileName), QByteArray("[ historie ]\nHIST1=y\nhist1=second\n"));
    }

    void repeatedSectionContinues()
    {
        const QString fileName = path(QStringLiteral("repeated.ini"));
        // A second [A] header continues section A, so "z" belongs to A and not to B.
        writeBytes(fileName, "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n");
        const IniFile ini(fileName);
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("z")), QStringLiteral("3"));
        QCOMPARE(ini.readString(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("-")),
                 QStringLiteral("-"));
    }

    void garbageAndBinaryLines()
    {
        const QString fileName = path(QStringLiteral("garbage.ini"));
        // The lines cover binary bytes with no "=", a line with no key, an unclosed "[broken"
        // header that leaves Nastaveni open, an invalid UTF-8 byte, a lone CR ending a line, and a
        // last line with no line end.
        static const char raw[] = "\x00\xff\xfe garbage\x01\n"
                                  "[Nastaveni]\n"
                                  "nonsense line\n"
                                  "=no key\n"
                                  "[broken\n"
                                  "Jazyk=Slo\xffvak\n"
                                  "VychoziDatum=1\r"
                                  "[]\n"
                                  "PosledniSoubor=1";
        // Subtracting one drops the string literal's terminating NUL, while the NUL at the start
        // of the data is kept.
        const QByteArray original(raw, sizeof(raw) - 1);
        writeBytes(fileName, original);
        IniFile ini(fileName);
        QCOMPARE(ini.readInteger(QStringLiteral("Nastaveni"), QStringLiteral("VychoziDatum"), 0),
                 1);
        QCOMPARE(ini.readString(QStringLiteral("Nastaveni"), QStringLiteral("Jazyk")),
                 QStringLiteral("Slo\uFFFDvak"));
        // "[]" opens a nameless section, so this key is no longer under "Nastaveni".
        QCOMPARE(ini.readBool(QStringLiteral("Nastaveni"), QStringLiteral("PosledniSoubor"), true),
                 true);

        ini.writeString(QStringLiteral("Nastaveni"), QStringLiteral("VychoziDatum"),
                        QStringLiteral("0"));
        ini.save();
        // The changed line keeps its own line end, the last line stays without one.
        QByteArray expected = original;
        // All other bytes, including the NUL and the invalid byte, are written back as read;
        // unchanged lines are kept as raw bytes, not re-encoded from the text that was read.
        expected.replace("VychoziDatum=1\r", "VychoziDatum=0\r");
        QCOMPARE(readBytes(fileName), expected);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        // A file that uses one kind of line end throughout; the added key must end with that same
        // kind.
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CRLF") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void lineEnds()
    {
        QFETCH(QByteArray, lineEnd);
        const QString fileName = path(QStringLiteral("ends.ini"));
        writeBytes(fileName, "[A]" + lineEnd + "x=1" + lineEnd);
        IniFile ini(fileName);
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
        ini.writeString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
        ini.save();
        QCOMPARE(readBytes(fileName), "[A]" + lineEnd + "x=1" + lineEnd + "y=2" + lineEnd);
    }

    // Each line keeps the line end it was read with, and a last line without one (even a single
    // character) stays as it was; a changed line keeps its own line end, an added one takes the
    // file's first.
    void mixedLineEndsKeptByteForByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("CR first, LF after, unchanged")
            << QByteArray("x\ry\n[Nastaveni]\nJazyk=Czech\n") << "Nastaveni"
            << "Jazyk"
            << "Czech" << QByteArray("x\ry\n[Nastaveni]\nJazyk=Czech\n");
        QTest::newRow("CR first, LF after, changed")
            << QByteArray("x\ry\n[Nastaveni]\nJazyk=Czech\n") << "Nastaveni"
            << "Jazyk"
            << "Slovak" << QByteArray("x\ry\n[Nastaveni]\nJazyk=Slovak\n");
        QTest::newRow("CR first, key added")
            << QByteArray("x\ry\n[Nastaveni]\nJazyk=Czech\n") << "Nastaveni"
            << "Dalsi"
            << "1" << QByteArray("x\ry\n[Nastaveni]\nJazyk=Czech\nDalsi=1\r");
        QTest::newRow("last line of one character") << QByteArray("[s]\nk=v\n;") << "s"
                                                    << "k"
                                                    << "w" << QByteArray("[s]\nk=w\n;");
        QTest::newRow("changed last line without line end") << QByteArray("[s]\r\nk=v") << "s"
                                                            << "k"
                                                            << "w" << QByteArray("[s]\r\nk=w");
        QTest::newRow("section added after a last line without line end")
            << QByteArray("[s]\nk=v\n;") << "t"
            << "k"
            << "w" << QByteArray("[s]\nk=v\n;\n\n[t]\nk=w\n");
        QTest::newRow("CRLF and LF mixed") << QByteArray("[s]\r\na=1\nb=2\r\n") << "s"
                                           << "a"
                                           << "3" << QByteArray("[s]\r\na=3\nb=2\r\n");
    }
    void mixedLineEndsKeptByteForByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString fileName = path(QStringLiteral("mixed.ini"));
        writeBytes(fileName, before);
        IniFile ini(fileName);
        ini.writeString(section, key, value);
        ini.save();
        QCOMPARE(readBytes(fileName), after);
    }

    void integersAndBooleans_data()
    {
        // Each integer read uses 42 as its default. In the boolean column, 1 or 0 is the expected
        // result and -1 means the default is returned.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("integer");
        QTest::addColumn<int>("boolean"); // -1: the default
        QTest::newRow("one") << QByteArray("1") << 1 << 1;
        QTest::newRow("ten") << QByteArray("10") << 10 << 1;
        QTest::newRow("zero") << QByteArray("0") << 0 << 0;
        QTest::newRow("negative") << QByteArray("-3") << -3 << 0;
        // Blanks around a number are allowed when reading an integer.
        QTest::newRow("blanks around") << QByteArray("  7  ") << 7 << 0;
        // The rows show that readBool is not the integer tested against zero. "-3" and "  7  "
        // read as false, "1.5" reads as true, and "true" reads as false. Only an empty value falls
        // back to the default.
        QTest::newRow("decimal") << QByteArray("1.5") << 42 << 1;
        QTest::newRow("word") << QByteArray("true") << 42 << 0;
        // A number too large for an int gives the default.
        QTest::newRow("too large") << QByteArray("99999999999") << 42 << 0;
        QTest::newRow("empty") << QByteArray("") << 42 << -1;
        // Quotes are removed before the number is parsed.
        QTest::newRow("quoted") << QByteArray("\"1\"") << 1 << 1;
    }
    void integersAndBooleans()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, integer);
        QFETCH(int, boolean);
        const QString fileName = path(QStringLiteral("numbers.ini"));
        writeBytes(fileName, "[Nastaveni]\nkey=" + stored + "\n");
        const IniFile ini(fileName);
        QCOMPARE(ini.readInteger(QStringLiteral("Nastaveni"), QStringLiteral("key"), 42), integer);
        for (const bool defaultValue : {false, true}) {
            // Reading with both defaults tells a stored answer apart from the default.
            const bool expected = boolean < 0 ? defaultValue : boolean == 1;
            QCOMPARE(ini.readBool(QStringLiteral("Nastaveni"), QStringLiteral("key"), defaultValue),
                     expected);
        }
    }

    void missingKeysGiveDefaults()
    {
        // A missing file raises nothing, and every read gives its default.
        const IniFile ini(path(QStringLiteral("does-not-exist.ini")));
        QCOMPARE(ini.readString(QStringLiteral("Nastaveni"), QStringLiteral("Jazyk"),
                                QStringLiteral("Czech")),
                 QStringLiteral("Czech"));
        QCOMPARE(ini.readInteger(QStringLiteral("Formular"), QStringLiteral("Zleva"), 150), 150);
        QCOMPARE(ini.readBool(QStringLiteral("Nastaveni"), QStringLiteral("PosledniSoubor"), true),
                 true);
    }

    void writesIntegersAndBooleans()
    {
        const QString fileName = path(QStringLiteral("typed.ini"));
        QFile::remove(fileName);
        IniFile ini(fileName);
        // The file does not exist, so it is created. Sections appear in order of their first write
        // with a blank line between them, booleans are written as 1 and 0, and lines end with LF.
        ini.writeInteger(QStringLiteral("Formular"), QStringLiteral("Zleva"), -20);
        ini.writeBool(QStringLiteral("Nastaveni"), QStringLiteral("PosledniSoubor"), true);
        ini.writeBool(QStringLiteral("Nastaveni"), QStringLiteral("Jiny"), false);
        ini.save();
        QCOMPARE(readBytes(fileName),
                 QByteArray("[Formular]\nZleva=-20\n\n[Nastaveni]\nPosledniSoubor=1\nJiny=0\n"));
    }

    void unreadableFileRaises()
    {
        // Permissions do not stop root from reading, so the error this test expects could not
        // happen.
        if (::geteuid() == 0)
            QSKIP("root reads a file whatever its permissions");
        const QString fileName = path(QStringLiteral("no-permission.ini"));
        writeBytes(fileName, "[Uzivatel]\nNazev=Firma\n");
        QVERIFY(QFile::setPermissions(fileName, QFileDevice::WriteOwner));
        // Unlike a missing file, an existing file that cannot be read makes the constructor throw.
        QVERIFY_THROWS_EXCEPTION(IniError, IniFile {fileName});
    }

    void leavesWhatIsNoSettingsFileAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        // The expected texts are compared exactly, so any change to the wording of refusal()
        // breaks these rows.
        QTest::newRow("fifo") << "fifo"
                              << "není obyčejným souborem";
        QTest::newRow("directory") << "directory"
                                   << "není obyčejným souborem";
        QTest::newRow("link to a device") << "device"
                                          << "není obyčejným souborem";
        // The limit is exceeded by a single byte.
        QTest::newRow("one byte over 1 MiB") << "large"
                                             << "je větší než 1 MiB";
        QTest::newRow("2 MiB") << "2MiB"
                               << "je větší než 1 MiB";
    }
    // Nothing here may be opened for reading the ordinary way: a FIFO would wait for a writer for
    // ever, a device would never end. A regression hangs this test, and ctest's timeout stops it.
    void leavesWhatIsNoSettingsFileAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        const QString fileName = path(kind + QStringLiteral(".ini"));
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
        else if (kind == "directory")
            QVERIFY(QDir().mkpath(fileName));
        else if (kind == "device")
            QVERIFY(linkToEndlessDevice(fileName, m_dir.path()));
        else if (kind == "large")
            writeBytes(fileName, paddedSettings(IniFile::MaxFileSize + 1));
        else
            writeBytes(fileName, paddedSettings(2 * IniFile::MaxFileSize));
        const QString before = nodeKind(fileName);
        // Only the large files can be read safely, so only their bytes are kept to compare after
        // the save; for the other kinds the comparison is skipped.
        const QByteArray bytes = kind == "large" || kind == "2MiB" ? readBytes(fileName) : "";

        IniFile ini(fileName);
        // Construction does not throw; it records why the file was left alone.
        QCOMPARE(ini.refusal(), refusal);
        QCOMPARE(ini.readString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev"),
                                QStringLiteral("výchozí")),
                 QStringLiteral("výchozí"));
        ini.writeString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev"),
                        QStringLiteral("Nová"));
        // The save returns without error and leaves the node as it was.
        ini.save();
        QCOMPARE(nodeKind(fileName), before);
        if (!bytes.isEmpty())
            QCOMPARE(readBytes(fileName), bytes);
    }

    void readsAFileOfExactly1MiB()
    {
        const QString fileName = path(QStringLiteral("full.ini"));
        writeBytes(fileName, paddedSettings(IniFile::MaxFileSize));
        // The limit is inclusive: a file of exactly MaxFileSize bytes is read and can be saved.
        IniFile ini(fileName);
        QCOMPARE(ini.refusal(), QString());
        QCOMPARE(ini.readString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev")),
                 QStringLiteral("Firma"));
        ini.writeString(QStringLiteral("Uzivatel"), QStringLiteral("Nazev"),
                        QStringLiteral("Nová"));
        ini.save();
        QVERIFY(readBytes(fileName).startsWith("[Uzivatel]\nNazev=Nová\n"));
    }

    void unwritableFileRaises()
    {
        const QString blocker = path(QStringLiteral("plain-file"));
        writeBytes(blocker, "x");
        // A regular file stands where the directory should be, so save() cannot create the file.
        const QString fileName = blocker + QStringLiteral("/Lumeta.ini");
        IniFile ini(fileName);
        ini.writeString(QStringLiteral("Historie"), QStringLiteral("Hist1"), QStringLiteral("a"));
        try {
            ini.save();
            QFAIL("no error");
        } catch (const IniError &error) {
            // The message names both the file and the path that blocks it.
            QCOMPARE(error.message(),
                     QStringLiteral("Soubor \"%1\" nelze vytvořit: složka \"%2\" neexistuje. "
                                    "Zvolte existující složku.")
                         .arg(fileName, blocker));
            QVERIFY(!error.details().isEmpty());
        }
        // The failed save leaves the written value in memory.
        QCOMPARE(ini.readString(QStringLiteral("Historie"), QStringLiteral("Hist1")),
                 QStringLiteral("a"));
    }

    void refusesWhatCannotBeReadBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A line break in a value would add lines of its own. A "]" or an empty section name, and
        // a key with "=", a leading ";", brackets, edge blanks or no text at all, would each read
        // back differently.
        QTest::newRow("line feed in value") << "Uzivatel"
                                            << "Nazev"
                                            << "a\n[Historie]\nHist1=x";
        QTest::newRow("carriage return in value") << "Uzivatel"
                                                  << "Nazev"
                                                  << "a\rb";
        QTest::newRow("bracket in section") << "A]"
                                            << "x"
                                            << "1";
        QTest::newRow("empty section") << ""
                                       << "x"
                                       << "1";
        QTest::newRow("equals in key") << "A"
                                       << "x=y"
                                       << "1";
        QTest::newRow("comment key") << "A"
                                     << ";x"
                                     << "1";
        QTest::newRow("section-like key") << "A"
                                          << "[x]"
                                          << "1";
        QTest::newRow("blank around key") << "A"
                                          << " x"
                                          << "1";
        QTest::newRow("empty key") << "A"
                                   << ""
                                   << "1";
    }
    void refusesWhatCannotBeReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString fileName = path(QStringLiteral("refused.ini"));
        writeBytes(fileName, "[Uzivatel]\nNazev=Firma\n");
        IniFile ini(fileName);
        // The write is refused with IniError before anything changes.
        QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString(section, key, value));
        ini.save();
        // The later save leaves the file byte for byte as before, so the refused write left
        // nothing in memory.
        QCOMPARE(readBytes(fileName), QByteArray("[Uzivatel]\nNazev=Firma\n"));
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
