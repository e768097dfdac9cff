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
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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
const QByteArray OldBytes = [] {
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}();

// The child: under a small file size limit (SIGXFSZ ignored, as the program does), writes
// `size` bytes into `path` in pieces of `piece` and commits. Prints whether it wrote in place,
// whether it succeeded, and the message.
int writeLimited(const QString &path, qint64 size, qint64 piece)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = FileSizeLimit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    SafeFileWriter file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    const bool inPlace = file.writesInPlace();
    for (qint64 done = 0; ok && done < size; done += piece)
        file.write(QByteArray(int(std::min(piece, size - done)), 'N'));
    ok = ok && file.commit();
    const QByteArray text = QByteArray(inPlace ? "in place" : "beside") + '\n'
        + (ok ? "ok" : "failed") + '\n' + (ok ? QByteArray() : file.error().message().toUtf8())
        + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

} // namespace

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
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("target"); // in a folder holding "soubor.txt" and "slozka"
        QTest::addColumn<QString>("message"); // %1 the file, %2 its folder
        const QString full = "Na disku není dost místa pro soubor \"%1\". Uvolněte místo na "
                             "disku nebo zvolte jiný disk.";
        QTest::newRow("no space") << ENOSPC << "novy.txt" << full;
        QTest::newRow("file too large") << EFBIG << "novy.txt" << full;
        QTest::newRow("quota") << EDQUOT << "novy.txt" << full;
        QTest::newRow("folder in place of the file")
            << EISDIR << "slozka"
            << "\"%1\" je složka, ne soubor. Zvolte jiný název souboru.";
        QTest::newRow("missing folder")
            << ENOENT << "chybi/novy.txt"
            << "Soubor \"%1\" nelze vytvořit: složka \"%2\" neexistuje. Zvolte existující složku.";
        QTest::newRow("read-only file system")
            << EROFS << "novy.txt"
            << "Soubor \"%1\" nelze zapsat: složka je jen pro čtení. Zvolte jinou složku.";
        QTest::newRow("other") << EIO << "soubor.txt"
                               << "Při zápisu souboru \"%1\" došlo k chybě. Zkuste to znovu, nebo "
                                  "zvolte jiné místo.";
    }
    void mapping()
    {
        QFETCH(int, systemError);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeFile(dir.filePath("soubor.txt"), "obsah");
        QVERIFY(QDir(dir.path()).mkdir("slozka"));
        const QString path = dir.filePath(target);
        const FileError error = FileError::writing(path, systemError, QString());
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

    // A folder put in place of the target after open(): the commit fails and says so, the folder
    // stays and no temporary is left (an unchecked rename would report the file saved).
    void folderReplacesTheTargetBeforeCommit_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("beside the target") << false;
        QTest::newRow("in place") << true;
    }
    void folderReplacesTheTargetBeforeCommit()
    {
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString folder = dir.filePath("slozka");
        QVERIFY(QDir(dir.path()).mkdir("slozka"));
        const QString target = folder + "/cil.txt";
        writeFile(target, "starý");
        auto locked = inPlace ? std::make_unique<ReadOnlyPath>(folder) : nullptr;
        if (locked && !locked->ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");

        SafeFileWriter file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.writesInPlace(), inPlace);
        QCOMPARE(file.write("nový"), qint64(QByteArray("nový").size()));
        locked.reset();
        QVERIFY(QFile::remove(target));
        QVERIFY(QDir(folder).mkdir("cil.txt"));
        QVERIFY(!file.commit());

        QCOMPARE(file.error().message(),
                 QString("\"%1\" je složka, ne soubor. Zvolte jiný název souboru.")
                     .arg(QDir::toNativeSeparators(target)));
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(entries(folder), QStringList {"cil.txt"});
    }

    // A writable file in a folder that refuses new files is written in place: the file ends as
    // long as its new contents, keeps its mode and stays the one file there; dropped uncommitted,
    // it holds its old bytes again.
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
        ReadOnlyPath locked(folder);
        if (!locked.ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");

        {
            SafeFileWriter file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.writesInPlace());
            QCOMPARE(file.write(written), qint64(written.size()));
            if (commit)
                QVERIFY(file.commit());
        }

        QCOMPARE(readFile(target), commit ? written : old);
        QCOMPARE(int(modeOf(target)), 0640);
        QCOMPARE(entries(folder), QStringList {"Lumeta.ini"});
    }

    // In place on a full disk (a file size limit, as the test cannot fill a disk): the write
    // fails with the full-disk message and the old bytes are back, byte for byte.
    void inPlaceOnAFullDisk_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("piece");
        QTest::newRow("one write") << qint64(10000) << qint64(10000);
        QTest::newRow("many writes") << qint64(10000) << qint64(100);
        QTest::newRow("ends exactly at the limit") << qint64(FileSizeLimit + 1) << qint64(1);
    }
    void inPlaceOnAFullDisk()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, piece);
        QTemporaryDir dir;
        const QString folder = dir.filePath("jen_cteni");
        QVERIFY(QDir(dir.path()).mkdir("jen_cteni"));
        const QString target = folder + "/spotrebice.txt";
        writeFile(target, OldBytes);
        ReadOnlyPath locked(folder);
        if (!locked.ok())
            QSKIP("a folder cannot be made read-only here (root without chattr)");

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {"--write-limited", target, QString::number(size), QString::number(piece)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join('\n')));
        QCOMPARE(lines[0], QString("in place"));
        QCOMPARE(lines[1], QString("failed"));
        QCOMPARE(lines[2],
                 QString("Na disku není dost místa pro soubor \"%1\". Uvolněte místo na disku "
                         "nebo zvolte jiný disk.")
                     .arg(QDir::toNativeSeparators(target)));
        QCOMPARE(readFile(target), OldBytes);
        QCOMPARE(entries(folder), QStringList {"spotrebice.txt"});
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--write-limited") == 0)
        return writeLimited(QFile::decodeName(argv[2]), QByteArray(argv[3]).toLongLong(),
                            QByteArray(argv[4]).toLongLong());
    QCoreApplication app(argc, argv);
    TstSafeFileWriter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_safefilewriter.moc"
