#include "readonlypath.h"

#include "utilities/safefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// What a file's mode was each time the program narrowed or set it (see fchmod below).
QList<mode_t> &modesBeforeChmod()
{
    static QList<mode_t> modes;
    return modes;
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Points the system's temporary folder (where writes in place keep their bytes) elsewhere for
// one test; child processes inherit it.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const QString &path) : m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFolder() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

// A folder "slozka" holding "cil.txt" ("starý") and "jiny.txt" ("jiný"), with a temporary folder
// "tmp" of its own beside it; in place, the folder refuses new files.
struct WritersFolder
{
    explicit WritersFolder(bool inPlace)
    {
        made = QDir(dir.path()).mkdir("slozka") && QDir(dir.path()).mkdir("tmp");
        writeFile(target, "starý");
        writeFile(folder + "/jiny.txt", "jiný");
        if (inPlace)
            locked = std::make_unique<ReadOnlyPath>(folder);
    }

    QTemporaryDir dir;
    const QString folder = dir.filePath("slozka");
    const QString target = folder + "/cil.txt";
    const TemporaryFolder temporaries {dir.filePath("tmp")};
    bool made = false;
    std::unique_ptr<ReadOnlyPath> locked;
};

// Sets the process's umask for one test.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) { }
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// The in-place child's file size limit; the old file must fit under it, so that putting its
// bytes back is not refused as well.
constexpr rlim_t FileSizeLimit = 4096;
QByteArray oldBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}
const QByteArray OldBytes = oldBytes(3000);

// What a child writer prints: whether it wrote in place, whether it succeeded, and the message.
int printOutcome(const SafeFileWriter &file, bool inPlace, bool ok, const QByteArray &more = {})
{
    const QByteArray text = QByteArray(inPlace ? "in place" : "beside") + '\n'
        + (ok ? "ok" : "failed") + '\n' + (ok ? QByteArray() : file.error().message().toUtf8())
        + '\n' + more;
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    return 0;
}

// The child: under a small file size limit (SIGXFSZ ignored, as the program does) from open()
// on, or from commit() on (the bytes are all written then, so only the copy in place meets it),
// writes `size` bytes into `path` in pieces of `piece` and commits.
int writeLimited(const QString &path, qint64 size, qint64 piece, bool limitAtCommit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const auto limit = [] {
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = FileSizeLimit;
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    if (!limitAtCommit && !limit())
        return 2;
    SafeFileWriter file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    const bool inPlace = file.writesInPlace();
    for (qint64 done = 0; ok && done < size; done += piece)
        file.write(QByteArray(int(std::min(piece, size - done)), 'N'));
    if (limitAtCommit && !limit())
        return 2;
    ok = ok && file.commit();
    return printOutcome(file, inPlace, ok);
}

// Set in a child writer that is to stop, holding the file, just before it cuts it to its new
// length (see ftruncate below); with a name, it first opens that file, reads it and closes it,
// as the program reads a file it writes.
bool holdBeforeTheCut = false;
QByteArray readBeforeTheHold;

// The child: writes `bytes` into `path`; with `hold` ("hold", or "hold-read" to read the file
// first), it says "holding" when it is about to cut the file and goes on once a line comes in.
int writeHolding(const QString &path, const QByteArray &bytes, const QByteArray &hold)
{
    holdBeforeTheCut = hold.startsWith("hold");
    if (hold == "hold-read")
        readBeforeTheHold = QFile::encodeName(path);
    SafeFileWriter file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    const bool inPlace = file.writesInPlace();
    ok = ok && file.write(bytes) == bytes.size() && file.commit();
    return printOutcome(file, inPlace, ok);
}

// The child: writes `size` bytes into `path`, says where they wait (the temporary's name) and
// waits for a line: "go" commits, anything else drops the write. Killed meanwhile, it leaves the
// temporary behind.
int writeWaiting(const QString &path, qint64 size)
{
    SafeFileWriter file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    const bool inPlace = file.writesInPlace();
    for (qint64 done = 0; ok && done < size; done += 65536)
        ok = file.write(QByteArray(int(std::min<qint64>(65536, size - done)), 'K')) >= 0;
    const QByteArray name = QFile::encodeName(file.temporaryFileName()) + '\n';
    std::fwrite(name.constData(), 1, size_t(name.size()), stdout);
    std::fflush(stdout);
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin) || qstrcmp(line, "go\n") != 0)
        return 1;
    ok = ok && file.commit();
    return printOutcome(file, inPlace, ok);
}

// The child: writes `path` `times` times over, each time with the number of the write, and
// stops at the first failure.
int writeRepeatedly(const QString &path, int times)
{
    for (int i = 0; i < times; ++i) {
        try {
            writeFileSafely(path, QByteArray::number(i));
        } catch (const FileError &e) {
            const QByteArray text = "failed at " + QByteArray::number(i) + ": "
                + e.message().toUtf8() + " (" + e.details().toUtf8() + ")\n";
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            return 1;
        }
    }
    std::fputs("ok\n", stdout);
    return 0;
}

// The process's peak resident memory so far, in kB.
qint64 peakMemoryKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The child: writes 16 bytes into `path` and prints its peak memory before and after.
int writeMeasured(const QString &path)
{
    const qint64 before = peakMemoryKb();
    SafeFileWriter file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    const bool inPlace = file.writesInPlace();
    ok = ok && file.write(QByteArray(16, 'N')) == 16 && file.commit();
    return printOutcome(file, inPlace, ok,
                        QByteArray::number(before) + '\n' + QByteArray::number(peakMemoryKb())
                            + '\n');
}

struct ChildOutcome
{
    bool inPlace = false;
    bool ok = false;
    QString message;
    QStringList more;
};

ChildOutcome outcomeOf(QProcess &child)
{
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    if (lines.size() < 3)
        return {};
    return {lines[0] == "in place", lines[1] == "ok", lines[2], lines.mid(3)};
}

} // namespace

// Stands in for the C library's ftruncate in this test program, so a child writer can be stopped
// holding the file, with the new bytes copied and the cut still to come.
extern "C" int ftruncate(int fd, off_t length) noexcept
{
    if (std::exchange(holdBeforeTheCut, false)) {
        if (!readBeforeTheHold.isEmpty()) {
            const int reader = ::open(readBeforeTheHold.constData(), O_RDONLY | O_CLOEXEC);
            char bytes[64];
            if (reader < 0 || ::read(reader, bytes, sizeof bytes) < 0 || ::close(reader) != 0)
                return -1;
        }
        std::fputs("holding\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return -1;
    }
    return int(::syscall(SYS_ftruncate, fd, length));
}

// Stands in for the C library's fchmod in this test program, so a test sees the mode a new file
// had before it was set: a mode narrowed only after creation was open to others until then.
extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    struct stat st = {};
    if (::fstat(fd, &st) == 0)
        modesBeforeChmod().append(st.st_mode & 07777);
    return int(::syscall(SYS_fchmod, fd, mode));
}

class TstSafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    // The one mapping from a failed write to what the user reads; the system's words are the
    // details. A full disk and a file size limit read alike.
    void mapping_data()
    {
        using Cause = FileError::Cause;
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("target"); // in a folder holding "soubor.txt" and "slozka"
        QTest::addColumn<QString>("message"); // %1 the file, %2 its folder, %3 the temporary folder
        const QString full = "Na disku není dost místa pro soubor \"%1\". Uvolněte místo na "
                             "disku nebo zvolte jiný disk.";
        QTest::newRow("no space") << Cause::Writing << ENOSPC << "novy.txt" << full;
        QTest::newRow("file too large") << Cause::Writing << EFBIG << "novy.txt" << full;
        QTest::newRow("quota") << Cause::Writing << EDQUOT << "novy.txt" << full;
        // In place the bytes wait in the system's temporary folder: that one is full, not
        // necessarily the target's disk.
        const QString temporaryFull = "Soubor \"%1\" nelze zapsat: dočasná složka \"%3\" je plná. "
                                      "Uvolněte místo na jejím disku a zkuste to znovu.";
        QTest::newRow("temporary folder full")
            << Cause::TemporaryFolder << ENOSPC << "soubor.txt" << temporaryFull;
        QTest::newRow("temporary folder, file too large")
            << Cause::TemporaryFolder << EFBIG << "soubor.txt" << temporaryFull;
        QTest::newRow("temporary folder, other")
            << Cause::TemporaryFolder << EIO << "soubor.txt"
            << "Při zápisu souboru \"%1\" došlo k chybě. Zkuste to znovu, nebo zvolte jiné místo.";
        QTest::newRow("folder in place of the file")
            << Cause::Writing << EISDIR << "slozka"
            << "\"%1\" je složka, ne soubor. Zvolte jiný název souboru.";
        QTest::newRow("missing folder")
            << Cause::Opening << ENOENT << "chybi/novy.txt"
            << "Soubor \"%1\" nelze vytvořit: složka \"%2\" neexistuje. Zvolte existující složku.";
        QTest::newRow("read-only file system")
            << Cause::Opening << EROFS << "novy.txt"
            << "Soubor \"%1\" nelze zapsat: složka je jen pro čtení. Zvolte jinou složku.";
        QTest::newRow("other") << Cause::Writing << EIO << "soubor.txt"
                               << "Při zápisu souboru \"%1\" došlo k chybě. Zkuste to znovu, nebo "
                                  "zvolte jiné místo.";
        QTest::newRow("another program writes the file")
            << Cause::Busy << EAGAIN << "soubor.txt"
            << "Soubor \"%1\" právě zapisuje jiný program. Zkuste to znovu, až skončí, nebo "
               "zvolte jiný název souboru.";
        // Not "the folder is read-only" with the system's "No such file or directory".
        QTest::newRow("replaced or moved meanwhile")
            << Cause::Replaced << ENOENT << "novy.txt"
            << "Soubor \"%1\" mezitím nahradil nebo přesunul jiný program, nic se do něj "
               "nezapsalo. Zkuste to znovu.";
    }
    void mapping()
    {
        QFETCH(FileError::Cause, cause);
        QFETCH(int, systemError);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeFile(dir.filePath("soubor.txt"), "obsah");
        QVERIFY(QDir(dir.path()).mkdir("slozka"));
        const QString path = dir.filePath(target);
        const FileError error = FileError::writing(path, systemError, QString(), cause);
        message.replace("%3", QDir::toNativeSeparators(QDir::tempPath()));
        QCOMPARE(error.message(),
                 message.contains("%2")
                     ? message.arg(QDir::toNativeSeparators(path),
                                   QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
                     : message.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(error.details(), qt_error_string(systemError));
    }

    // A file is replaced whole: its mode stays, a link to it stays a link, and bytes may be
    // added until the commit (as a post-processing step adds to a PDF).
    void replacesKeepingModeAndLink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("cil.txt");
        const QString link = dir.filePath("odkaz.txt");
        writeFile(target, "starý");
        QVERIFY(QFile::setPermissions(
            target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(QFile::link(target, link));

        SafeFileWriter file(link);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("nový"), qint64(QByteArray("nový").size()));
        QCOMPARE(file.size(), qint64(QByteArray("nový").size()));
        QCOMPARE(readFile(target), QByteArray("starý"));
        QCOMPARE(readFile(file.temporaryFileName()), QByteArray("nový"));
        QCOMPARE(file.write(" obsah"), 6);
        QVERIFY(file.commit());

        QCOMPARE(readFile(target), QByteArray("nový obsah"));
        QVERIFY(QFileInfo(link).isSymLink());
        const QFileDevice::Permissions modeBits
            = QFileDevice::Permissions(0x7077); // owner, group, others
        QCOMPARE(QFileInfo(target).permissions() & modeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QCOMPARE(entries(dir.path()), (QStringList {"cil.txt", "odkaz.txt"}));
    }

    // Cancelled or dropped uncommitted: the old file stays and no temporary is left.
    void uncommittedLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("cil.txt");
        writeFile(target, "starý");
        {
            SafeFileWriter dropped(target);
            QVERIFY(dropped.open(QIODevice::WriteOnly));
            QCOMPARE(dropped.write("rozepsaný"), qint64(QByteArray("rozepsaný").size()));
        }
        SafeFileWriter cancelled(target);
        QVERIFY(cancelled.open(QIODevice::WriteOnly));
        cancelled.write("zrušený");
        cancelled.cancel();
        QVERIFY(!cancelled.commit());
        QCOMPARE(readFile(target), QByteArray("starý"));
        QCOMPARE(entries(dir.path()), QStringList {"cil.txt"});
    }

    // However long the chain of links, the file at its end is replaced (or made) and every
    // link stays a link.
    void linkChain_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("relativeLinks");
        QTest::newRow("existing file") << true << false;
        QTest::newRow("existing file, relative links") << true << true;
        QTest::newRow("file not made yet") << false << false;
    }
    void linkChain()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, relativeLinks);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("data"));
        const QString target = dir.filePath("data/cil.txt");
        const QString link2 = dir.filePath("odkaz2.txt");
        const QString link1 = dir.filePath("odkaz1.txt");
        if (fileExists)
            writeFile(target, "starý");
        QVERIFY(QFile::link(relativeLinks ? "data/cil.txt" : target, link2));
        QVERIFY(QFile::link(relativeLinks ? "odkaz2.txt" : link2, link1));

        writeFileSafely(link1, "nový");

        QCOMPARE(readFile(target), QByteArray("nový"));
        QVERIFY(QFileInfo(link1).isSymLink());
        QVERIFY(QFileInfo(link2).isSymLink());
        QCOMPARE(entries(dir.path()), (QStringList {"data", "odkaz1.txt", "odkaz2.txt"}));
        QCOMPARE(entries(dir.filePath("data")), QStringList {"cil.txt"});
    }

    // The temporary of a private file is private from its first moment: another user could
    // otherwise open it before the commit and read the new contents.
    void temporaryNeverWiderThanTheFile_data()
    {
        QTest::addColumn<int>("mode"); // of the old file; 0 for a new file
        QTest::addColumn<int>("finalMode");
        QTest::newRow("private") << 0600 << 0600;
        QTest::newRow("group may read") << 0640 << 0640;
        QTest::newRow("everyone may read") << 0644 << 0644;
        QTest::newRow("new file") << 0 << 0644; // 0666 less the umask
    }
    void temporaryNeverWiderThanTheFile()
    {
        QFETCH(int, mode);
        QFETCH(int, finalMode);
        const Umask mask(022);
        QTemporaryDir dir;
        const QString target = dir.filePath("tajne.ini");
        if (mode != 0) {
            writeFile(target, "starý");
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
        }

        modesBeforeChmod().clear();
        SafeFileWriter file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(!file.writesInPlace());
        const QList<mode_t> modes = modesBeforeChmod() << modeOf(file.temporaryFileName());
        for (const mode_t seen : modes)
            QVERIFY2((seen & ~mode_t(finalMode)) == 0, qPrintable(QString::number(seen, 8)));
        QCOMPARE(file.write("nový"), qint64(QByteArray("nový").size()));
        QVERIFY(file.commit());
        QCOMPARE(int(modeOf(target)), finalMode);
    }

    // The temporary's name is short and its own, so a target whose name is near the system's
    // limit of 255 bytes can be written too.
    void longTargetName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("250 bytes") << QString(246, QLatin1Char('a')) + ".txt";
        // 2 bytes per letter in UTF-8
        QTest::newRow("254 bytes, Czech") << QString(125, QChar(0x0159)) + ".txt";
    }
    void longTargetName()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString target = dir.filePath(name);
        writeFile(target, "starý");
        SafeFileWriter file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The folder is writable: a safe replace, not the in-place fallback.
        QVERIFY(!file.writesInPlace());
        QCOMPARE(file.write("nový"), qint64(QByteArray("nový").size()));
        QVERIFY(file.commit());
        QCOMPARE(readFile(target), QByteArray("nový"));
        QCOMPARE(entries(dir.path()), QStringList {name});
    }

    // The name leads elsewhere at commit: the commit fails and says what happened, whatever is
    // there now stays, and no temporary is left (an unchecked rename would report the file
    // saved). Beside the target another file there is simply replaced, as ever.
    void changedTargetBeforeCommit_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("change"); // "folder", "file", "moved" or "relinked"
        QTest::addColumn<QString>("message");
        const QString folder = "\"%1\" je složka, ne soubor. Zvolte jiný název souboru.";
        const QString replaced = "Soubor \"%1\" mezitím nahradil nebo přesunul jiný program, nic "
                                 "se do něj nezapsalo. Zkuste to znovu.";
        QTest::newRow("beside the target, a folder") << false << "folder" << folder;
        QTest::newRow("in place, a folder") << true << "folder" << folder;
        QTest::newRow("in place, another file") << true << "file" << replaced;
        QTest::newRow("in place, moved away") << true << "moved" << replaced;
        QTest::newRow("in place, the link pointed elsewhere") << true << "relinked" << replaced;
    }
    void changedTargetBeforeCommit()
    {
        QFETCH(bool, inPlace);
        QFETCH(QString, change);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString folder = dir.filePath("slozka");
        QVERIFY(QDir(dir.path()).mkdir("slozka"));
        const QString target = folder + "/cil.txt";
        writeFile(target, "starý");
        // The name chosen: the file itself, or a link to it beside the folder.
        const QString link = dir.filePath("odkaz");
        const QString other = folder + "/jiny.txt";
        const QString name = change == "relinked" ? link : target;
        if (change == "relinked") {
            writeFile(other, "jiný");
            QVERIFY(QFile::link(target, link));
        }
        auto locked = inPlace ? std::make_unique<ReadOnlyPath>(folder) : nullptr;
        if (locked && !locked->ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");

        SafeFileWriter file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.writesInPlace(), inPlace);
        QCOMPARE(file.write("nový"), qint64(QByteArray("nový").size()));
        // Another program, allowed to write the folder, changes it; it is read-only again at
        // the commit, as this writer found it.
        locked.reset();
        if (change == "folder") {
            QVERIFY(QFile::remove(target));
            QVERIFY(QDir(folder).mkdir("cil.txt"));
        } else if (change == "file") {
            writeFile(folder + "/cizi.txt", "cizí");
            QVERIFY(QFile::remove(target));
            QVERIFY(QFile::rename(folder + "/cizi.txt", target));
        } else if (change == "moved") {
            QVERIFY(QFile::rename(target, dir.filePath("presunuty.txt")));
        } else {
            QVERIFY(QFile::remove(link));
            QVERIFY(QFile::link(other, link));
        }
        if (inPlace)
            locked = std::make_unique<ReadOnlyPath>(folder);
        QVERIFY(!file.commit());
        locked.reset();

        QCOMPARE(file.error().message(), message.arg(QDir::toNativeSeparators(name)));
        if (change == "folder") {
            QVERIFY(QFileInfo(target).isDir());
            QCOMPARE(entries(folder), QStringList {"cil.txt"});
        } else if (change == "file") {
            QCOMPARE(readFile(target), QByteArray("cizí"));
            QCOMPARE(entries(folder), QStringList {"cil.txt"});
        } else if (change == "moved") {
            QCOMPARE(readFile(dir.filePath("presunuty.txt")), QByteArray("starý"));
            QCOMPARE(entries(folder), QStringList());
        } else {
            QCOMPARE(readFile(target), QByteArray("starý"));
            QCOMPARE(readFile(link), QByteArray("jiný"));
            QCOMPARE(entries(folder), (QStringList {"cil.txt", "jiny.txt"}));
        }
    }

    // A writable file in a folder that refuses new files is written in place: the file ends as
    // long as its new contents, keeps its mode and stays the one file there; dropped uncommitted,
    // it holds its old bytes again. Until the commit the bytes wait in a private file in the
    // system's temporary folder, and the target is untouched; none is left there afterwards.
    void inPlace_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("commit");
        QTest::newRow("old longer") << QByteArray(5000, 'o') << QByteArray("nový") << true;
        QTest::newRow("old shorter") << QByteArray("starý") << QByteArray(5000, 'n') << true;
        QTest::newRow("old empty") << QByteArray() << QByteArray("nový") << true;
        QTest::newRow("new empty") << QByteArray("starý") << QByteArray() << true;
        QTest::newRow("cancelled, new longer")
            << QByteArray("starý") << QByteArray(5000, 'n') << false;
        QTest::newRow("cancelled, new shorter")
            << QByteArray(5000, 'o') << QByteArray("nový") << false;
    }
    void inPlace()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, written);
        QFETCH(bool, commit);
        QTemporaryDir dir;
        const QString folder = dir.filePath("jen_cteni");
        QVERIFY(QDir(dir.path()).mkdir("jen_cteni"));
        const QString target = folder + "/Lumeta.ini";
        writeFile(target, old);
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        QVERIFY(QDir(dir.path()).mkdir("tmp"));
        const TemporaryFolder temporaries(dir.filePath("tmp"));
        ReadOnlyPath locked(folder);
        if (!locked.ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");

        {
            SafeFileWriter file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.writesInPlace());
            QCOMPARE(file.write(written), qint64(written.size()));
            QCOMPARE(QFileInfo(file.temporaryFileName()).absolutePath(), dir.filePath("tmp"));
            QCOMPARE(int(modeOf(file.temporaryFileName())), 0600);
            QCOMPARE(readFile(file.temporaryFileName()), written);
            QCOMPARE(readFile(target), old);
            if (commit)
                QVERIFY(file.commit());
        }

        QCOMPARE(readFile(target), commit ? written : old);
        QCOMPARE(int(modeOf(target)), 0640);
        QCOMPARE(entries(folder), QStringList {"Lumeta.ini"});
        QCOMPARE(entries(dir.filePath("tmp")), QStringList());
    }

    // In place on a full disk (a file size limit, as the test cannot fill a disk): the write
    // fails and the old bytes are there, byte for byte. Full from the start, the new bytes cannot
    // even be kept aside in the temporary folder, and the message names that folder; full only
    // at the commit, the copy over the old file fails half way, the old bytes are put back and
    // the message says the disk is full. An old file over the limit cannot be kept aside at the
    // commit: the temporary folder is full before the target is touched.
    void inPlaceOnAFullDisk_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("piece");
        QTest::addColumn<QString>("fullFrom"); // "open" or "commit"
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<QString>("full"); // "temporary folder" or "disk"
        QTest::newRow("one write")
            << qint64(10000) << qint64(10000) << "open" << 3000 << "temporary folder";
        QTest::newRow("many writes")
            << qint64(10000) << qint64(100) << "open" << 3000 << "temporary folder";
        QTest::newRow("ends exactly at the limit")
            << qint64(FileSizeLimit + 1) << qint64(1) << "open" << 3000 << "temporary folder";
        QTest::newRow("full at the commit")
            << qint64(10000) << qint64(100) << "commit" << 3000 << "disk";
        QTest::newRow("full at the commit, ends exactly at the limit")
            << qint64(FileSizeLimit + 1) << qint64(1000) << "commit" << 3000 << "disk";
        QTest::newRow("full at the commit, the old bytes cannot be kept aside")
            << qint64(10000) << qint64(100) << "commit" << 6000 << "temporary folder";
    }
    void inPlaceOnAFullDisk()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, piece);
        QFETCH(QString, fullFrom);
        QFETCH(int, oldSize);
        QFETCH(QString, full);
        QTemporaryDir dir;
        const QString folder = dir.filePath("jen_cteni");
        QVERIFY(QDir(dir.path()).mkdir("jen_cteni"));
        const QString target = folder + "/spotrebice.txt";
        writeFile(target, oldBytes(oldSize));
        QVERIFY(QDir(dir.path()).mkdir("tmp"));
        const TemporaryFolder temporaries(dir.filePath("tmp"));
        ReadOnlyPath locked(folder);
        if (!locked.ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");

        QProcess child;
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--write-limited", target, QString::number(size), QString::number(piece), fullFrom});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const ChildOutcome outcome = outcomeOf(child);
        QVERIFY(outcome.inPlace);
        QVERIFY(!outcome.ok);
        const QString shown = QDir::toNativeSeparators(target);
        QCOMPARE(outcome.message,
                 full == "disk"
                     ? QString("Na disku není dost místa pro soubor \"%1\". Uvolněte místo na "
                               "disku nebo zvolte jiný disk.")
                           .arg(shown)
                     : QString("Soubor \"%1\" nelze zapsat: dočasná složka \"%2\" je plná. "
                               "Uvolněte místo na jejím disku a zkuste to znovu.")
                           .arg(shown, QDir::toNativeSeparators(dir.filePath("tmp"))));
        QCOMPARE(readFile(target), oldBytes(oldSize));
        QCOMPARE(entries(folder), QStringList {"spotrebice.txt"});
        QCOMPARE(entries(dir.filePath("tmp")), QStringList());
    }

    // Two writers of one file in place (two copies of the program saving its settings): while
    // the first one writes the file, the second waits for it, or gives up after a while saying
    // that another program writes the file; either way the file holds one writer's bytes, whole.
    // The first one stops, holding the file, after its bytes are in and before the cut, where a
    // second writer not kept out would leave its bytes with the first one's tail behind them.
    // The lock stays while the first one reads the file it holds (a lock of the process, unlike
    // one of the open file, would go with the first descriptor of the file closed).
    void oneWriterAtATime_data()
    {
        QTest::addColumn<bool>("firstFinishes"); // within the second's wait
        QTest::addColumn<bool>("firstReads"); // opens, reads and closes the file while it holds it
        QTest::newRow("the second waits for the first") << true << false;
        QTest::newRow("the first holds on, the second gives up") << false << false;
        QTest::newRow("the first reads the file it holds, the second still waits") << true << true;
    }
    void oneWriterAtATime()
    {
        QFETCH(bool, firstFinishes);
        QFETCH(bool, firstReads);
        QTemporaryDir dir;
        const QString folder = dir.filePath("jen_cteni");
        QVERIFY(QDir(dir.path()).mkdir("jen_cteni"));
        const QString target = folder + "/Lumeta.ini";
        writeFile(target, OldBytes);
        ReadOnlyPath locked(folder);
        if (!locked.ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");
        const QByteArray firstBytes(100, 'A');
        const QByteArray secondBytes(42, 'B');

        QProcess first;
        first.start(QCoreApplication::applicationFilePath(),
                    {"--write", target, QString::fromLatin1(firstBytes),
                     firstReads ? "hold-read" : "hold"});
        QVERIFY(first.waitForReadyRead(30000));
        QCOMPARE(first.readLine(), QByteArray("holding\n"));
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(),
                     {"--write", target, QString::fromLatin1(secondBytes), "go"});
        if (firstFinishes) {
            QVERIFY(second.waitForStarted());
            QVERIFY2(!second.waitForFinished(500), second.readAllStandardOutput().constData());
            first.write("go\n");
        } else {
            QVERIFY(second.waitForFinished(30000));
            first.write("go\n");
        }
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(30000));

        const ChildOutcome one = outcomeOf(first);
        const ChildOutcome two = outcomeOf(second);
        QVERIFY(one.inPlace && two.inPlace);
        QVERIFY2(one.ok, qPrintable(one.message));
        if (firstFinishes) {
            QVERIFY2(two.ok, qPrintable(two.message));
            QCOMPARE(readFile(target), secondBytes);
        } else {
            QVERIFY(!two.ok);
            QCOMPARE(two.message,
                     QString("Soubor \"%1\" právě zapisuje jiný program. Zkuste to znovu, až "
                             "skončí, nebo zvolte jiný název souboru.")
                         .arg(QDir::toNativeSeparators(target)));
            QCOMPARE(readFile(target), firstBytes);
        }
        QCOMPARE(entries(folder), QStringList {"Lumeta.ini"});
    }

    // The old bytes wait on disk, not in memory: 16 bytes written in place over a 300 MB file
    // raise the writer's peak memory by no more than a few MB, as the bytes moved do. The old
    // file has no blocks on disk (sparse), so the test costs no disk space.
    void bigOldFileStaysOutOfMemory()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("jen_cteni");
        QVERIFY(QDir(dir.path()).mkdir("jen_cteni"));
        const QString target = folder + "/export.txt";
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QVERIFY(old.resize(qint64(300) << 20));
        }
        ReadOnlyPath locked(folder);
        if (!locked.ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--write-measured", target});
        QVERIFY(child.waitForFinished(60000));
        const ChildOutcome outcome = outcomeOf(child);
        QVERIFY(outcome.inPlace);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(outcome.more.size() >= 2);
        const qint64 before = outcome.more[0].toLongLong();
        const qint64 after = outcome.more[1].toLongLong();
        QVERIFY(before > 0);
        qInfo("peak memory %lld kB before, %lld kB after the write", before, after);
        QVERIFY2(after - before < 4096, qPrintable(QString::number(after - before) + " kB more"));
        QCOMPARE(readFile(target), QByteArray(16, 'N'));
    }

    // Where the old bytes cannot be kept (the system's temporary folder is gone), nothing is
    // written: refused at the open, or at the commit before the first byte of the target.
    void nowhereToKeepTheBytes_data()
    {
        QTest::addColumn<bool>("atCommit");
        QTest::newRow("at the open") << false;
        QTest::newRow("at the commit") << true;
    }
    void nowhereToKeepTheBytes()
    {
        QFETCH(bool, atCommit);
        QTemporaryDir dir;
        const QString folder = dir.filePath("jen_cteni");
        QVERIFY(QDir(dir.path()).mkdir("jen_cteni"));
        const QString target = folder + "/Lumeta.ini";
        writeFile(target, OldBytes);
        ReadOnlyPath locked(folder);
        if (!locked.ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");
        auto missing = std::make_unique<TemporaryFolder>(dir.filePath("chybi"));
        if (atCommit)
            missing.reset();

        SafeFileWriter file(target);
        bool ok = file.open(QIODevice::WriteOnly);
        QCOMPARE(ok, atCommit);
        if (atCommit) {
            QVERIFY(file.writesInPlace());
            QCOMPARE(file.write("nový"), qint64(QByteArray("nový").size()));
            missing = std::make_unique<TemporaryFolder>(dir.filePath("chybi"));
            QVERIFY(!file.commit());
        }

        QCOMPARE(file.error().message(),
                 QString("Soubor \"%1\" nelze zapsat: složka je jen pro čtení. Zvolte jinou "
                         "složku.")
                     .arg(QDir::toNativeSeparators(target)));
        QCOMPARE(readFile(target), OldBytes);
    }

    // A writer killed before its commit leaves its temporary, with all the bytes it wrote, beside
    // the target or, in place, in the system's temporary folder. The next writer into that folder
    // (in place, the next one using the temporary folder, whatever file it writes) removes it.
    void killedWritersTemporaryIsRemoved_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("next"); // the next writer's file
        QTest::newRow("beside the target, the same file") << false << "cil.txt";
        QTest::newRow("beside the target, another file in the folder") << false << "jiny.txt";
        QTest::newRow("in place, the same file") << true << "cil.txt";
        QTest::newRow("in place, another file") << true << "jiny.txt";
    }
    void killedWritersTemporaryIsRemoved()
    {
        QFETCH(bool, inPlace);
        QFETCH(QString, next);
        WritersFolder f(inPlace);
        QVERIFY(f.made);
        if (f.locked && !f.locked->ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");
        const QTemporaryDir &dir = f.dir;
        const QString &folder = f.folder;
        const QString &target = f.target;
        const QString leftIn = dir.filePath(inPlace ? "tmp" : "slozka");

        QProcess killed;
        killed.start(QCoreApplication::applicationFilePath(),
                     {"--write-waiting", target, QString::number(1 << 20)});
        QVERIFY(killed.waitForReadyRead(30000));
        const QString left = QFile::decodeName(killed.readLine().trimmed());
        killed.kill(); // SIGKILL: nothing of the writer runs any more
        QVERIFY(killed.waitForFinished(30000));
        QCOMPARE(QFileInfo(left).absolutePath(), leftIn);
        QCOMPARE(QFileInfo(left).size(), qint64(1 << 20));

        writeFileSafely(folder + '/' + next, "nový");

        QVERIFY(!QFileInfo::exists(left));
        QCOMPARE(readFile(folder + '/' + next), QByteArray("nový"));
        QCOMPARE(readFile(target), next == "cil.txt" ? QByteArray("nový") : QByteArray("starý"));
        QCOMPARE(entries(folder), (QStringList {"cil.txt", "jiny.txt"}));
        QCOMPARE(entries(dir.filePath("tmp")), QStringList());
    }

    // A writer that still runs keeps its temporary, however long it takes: another writer into
    // the same folder (or, in place, using the same temporary folder) leaves it be, and the first
    // one commits as if alone.
    void runningWritersTemporaryStays_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("beside the target") << false;
        QTest::newRow("in place") << true;
    }
    void runningWritersTemporaryStays()
    {
        QFETCH(bool, inPlace);
        WritersFolder f(inPlace);
        QVERIFY(f.made);
        if (f.locked && !f.locked->ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");
        const QTemporaryDir &dir = f.dir;
        const QString &folder = f.folder;
        const QString &target = f.target;

        QProcess first;
        first.start(QCoreApplication::applicationFilePath(),
                    {"--write-waiting", target, QString::number(4096)});
        QVERIFY(first.waitForReadyRead(30000));
        const QString waiting = QFile::decodeName(first.readLine().trimmed());
        QVERIFY(QFileInfo::exists(waiting));

        writeFileSafely(folder + "/jiny.txt", "nový");
        QVERIFY(QFileInfo::exists(waiting));
        SafeFileWriter opened(folder + "/jiny.txt");
        QVERIFY(opened.open(QIODevice::WriteOnly));
        QCOMPARE(opened.writesInPlace(), inPlace);
        QVERIFY(QFileInfo::exists(waiting));
        opened.cancel();

        first.write("go\n");
        QVERIFY(first.waitForFinished(30000));
        const ChildOutcome outcome = outcomeOf(first);
        QCOMPARE(outcome.inPlace, inPlace);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(readFile(target), QByteArray(4096, 'K'));
        QCOMPARE(readFile(folder + "/jiny.txt"), QByteArray("nový"));
        QCOMPARE(entries(folder), (QStringList {"cil.txt", "jiny.txt"}));
        QCOMPARE(entries(dir.filePath("tmp")), QStringList());
    }

    // Two programs writing their own files in one folder over and over: each one's temporaries
    // come and go while the other looks for abandoned ones, and no write fails for it.
    void writersSideBySide()
    {
        QTemporaryDir dir;
        const int times = 300;
        QList<QProcess *> writers;
        for (const char *name : {"a.ini", "b.ini"}) {
            auto *writer = new QProcess(this);
            writer->start(QCoreApplication::applicationFilePath(),
                          {"--write-repeatedly", dir.filePath(name), QString::number(times)});
            writers << writer;
        }
        for (QProcess *writer : std::as_const(writers)) {
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->readAllStandardOutput(), QByteArray("ok\n"));
            delete writer;
        }
        QCOMPARE(readFile(dir.filePath("a.ini")), QByteArray::number(times - 1));
        QCOMPARE(readFile(dir.filePath("b.ini")), QByteArray::number(times - 1));
        QCOMPARE(entries(dir.path()), (QStringList {"a.ini", "b.ini"}));
    }

    // Only the program's own temporaries are taken for abandoned, and only this user's: a file of
    // the user's that looks a little like one, a link or a folder under such a name, and another
    // user's temporary stay.
    void othersFilesStay()
    {
        QTemporaryDir dir;
        const QStringList kept
            = {".lumeta-abc.tmp.bak", ".lumeta-ABC.tmp", ".lumeta-.tmp",    ".lumeta-12345678.tmp",
               "lumeta-abc.tmp",      ".lumeta-dir.tmp", ".lumeta-link.tmp"};
        for (const QString &name : kept) {
            if (name == ".lumeta-dir.tmp")
                QVERIFY(QDir(dir.path()).mkdir(name));
            else if (name == ".lumeta-link.tmp")
                QVERIFY(QFile::link(dir.filePath(".lumeta-abc.tmp.bak"), dir.filePath(name)));
            else
                writeFile(dir.filePath(name), "uživatelův");
        }
        writeFile(dir.filePath(".lumeta-zz9.tmp"), "opuštěný");
        // Another user's, where the test may give a file away (as root).
        const QString othersName = dir.filePath(".lumeta-abc.tmp");
        writeFile(othersName, "cizí");
        const bool givenAway
            = ::chown(QFile::encodeName(othersName).constData(), 65534, 65534) == 0;
        if (!givenAway)
            QVERIFY(QFile::remove(othersName));

        writeFileSafely(dir.filePath("cil.txt"), "nový");

        QStringList expected = kept;
        expected << "cil.txt";
        if (givenAway)
            expected << ".lumeta-abc.tmp";
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
        QCOMPARE(readFile(dir.filePath(".lumeta-abc.tmp.bak")), QByteArray("uživatelův"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--write-limited") == 0)
        return writeLimited(QFile::decodeName(argv[2]), QByteArray(argv[3]).toLongLong(),
                            QByteArray(argv[4]).toLongLong(), qstrcmp(argv[5], "commit") == 0);
    if (argc == 5 && qstrcmp(argv[1], "--write") == 0)
        return writeHolding(QFile::decodeName(argv[2]), argv[3], argv[4]);
    if (argc == 4 && qstrcmp(argv[1], "--write-waiting") == 0)
        return writeWaiting(QFile::decodeName(argv[2]), QByteArray(argv[3]).toLongLong());
    if (argc == 4 && qstrcmp(argv[1], "--write-repeatedly") == 0)
        return writeRepeatedly(QFile::decodeName(argv[2]), QByteArray(argv[3]).toInt());
    if (argc == 3 && qstrcmp(argv[1], "--write-measured") == 0)
        return writeMeasured(QFile::decodeName(argv[2]));
    QCoreApplication app(argc, argv);
    TstSafeFileWriter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_safefilewriter.moc"
