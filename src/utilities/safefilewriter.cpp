#include "safefilewriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// How long a writer in place waits for another one to finish with the same file: a commit
// copies the file only, so a longer hold is a writer that hangs.
constexpr int LockWaitMs = 3000;
constexpr int LockPollMs = 20;
// The piece bytes move in between files, so memory stays flat however big they are.
constexpr qint64 CopyPiece = 256 * 1024;

bool diskFull(int systemError)
{
    return systemError == ENOSPC || systemError == EFBIG
#ifdef EDQUOT
        || systemError == EDQUOT
#endif
        ;
}

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

// The file a chain of links finally leads to, so the links stay and that file is replaced; the
// canonical path where it exists. ELOOP in `error` for a chain that goes round.
QString endOfLinkChain(const QString &fileName, int *error)
{
    const QFileInfo info(fileName);
    if (info.exists())
        return info.canonicalFilePath();
    // A chain that ends in a file not made yet: each link names the next.
    QString path = info.absoluteFilePath();
    for (int hops = 0; QFileInfo(path).isSymLink(); ++hops) {
        if (hops == 40) {
            *error = ELOOP;
            return fileName;
        }
        path = QFileInfo(path).symLinkTarget();
    }
    const QFileInfo end(path);
    const QString folder = QFileInfo(end.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? path : folder + QLatin1Char('/') + end.fileName();
}

// Temporaries are known by their names: ".lumeta-", up to 7 letters and digits, ".tmp".
constexpr char TemporaryPrefix[] = ".lumeta-";
constexpr char TemporarySuffix[] = ".tmp";

bool isTemporaryName(const char *name)
{
    const size_t length = std::strlen(name);
    const size_t prefix = sizeof TemporaryPrefix - 1;
    const size_t suffix = sizeof TemporarySuffix - 1;
    if (length <= prefix + suffix || length > prefix + 7 + suffix
        || std::strncmp(name, TemporaryPrefix, prefix) != 0
        || std::strcmp(name + length - suffix, TemporarySuffix) != 0)
        return false;
    return std::all_of(name + prefix, name + length - suffix,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer holds an open file description lock on its temporary for as long as it runs; the
// system drops it with the writer's last descriptor, even when the writer is killed. That lock,
// not a process id (which the system hands out again), tells a cleaner the file is abandoned.
// False when a cleaner got to the new file before the lock: it removes the file, or has removed
// it and the name is free or another file's. A file system without locks leaves the temporary
// unlocked, and never removed by a cleaner either (it cannot take the lock).
bool holdAsOwnTemporary(int fd, const QString &name)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return errno != EAGAIN && errno != EACCES;
    }
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(encoded(name).constData(), &named) == 0
        && sameFile(opened, named);
}

// A new file of its own, under a short name, so a target whose name is near the system's limit
// can be written, locked as its writer's. -1 with errno set on failure.
int createTemporary(const QString &folder, mode_t mode, QString *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = folder + QLatin1Char('/') + QLatin1String(TemporaryPrefix)
            + QString::number(QRandomGenerator::global()->generate(), 36)
            + QLatin1String(TemporarySuffix);
        const int fd
            = ::open(encoded(*name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return fd;
        if (fd >= 0) {
            if (holdAsOwnTemporary(fd, *name))
                return fd;
            ::close(fd);
        }
    }
    errno = EEXIST;
    return -1;
}

// Removes from `folder` the temporaries that writers killed before their commit left behind:
// this user's, whose lock can be taken as no writer holds it any more. A running writer's, and
// whatever cannot be checked, stays.
void removeAbandonedTemporaries(const QString &folder)
{
    DIR *dir = ::opendir(encoded(folder).constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        struct stat named = {};
        if (!isTemporaryName(name) || ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        // Opened for writing, so the lock taken is exclusive: one cleaner at a time checks and
        // removes a file, and a writer that made it a moment ago leaves it and makes another.
        const int fd
            = ::openat(dirFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        struct stat opened = {};
        // While the lock is held, only its holder may remove the name, so the file checked is
        // the file removed; a writer that finds its new file gone makes another.
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0 && ::fstat(fd, &opened) == 0
            && ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
            ::unlinkat(dirFd, name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A file only this user may read, in the system's temporary folder (which Qt gives as empty
// when it does not exist).
int createPrivateTemporary(QString *name)
{
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    return createTemporary(folder, 0600, name);
}

// Copies the first `length` bytes of `from` to the same places in `to`; the errno value of a
// failure, or 0.
int copyBytes(int from, int to, qint64 length)
{
    std::vector<char> piece(size_t(std::min(length, CopyPiece)));
    for (qint64 offset = 0; offset < length;) {
        const ssize_t got = ::pread(from, piece.data(),
                                    size_t(std::min(length - offset, CopyPiece)), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n
                = ::pwrite(to, piece.data() + put, size_t(got - put), off_t(offset + put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : ENOSPC;
            put += n;
        }
        offset += got;
    }
    return 0;
}

} // namespace

FileError::FileError(const QString &message, const QString &details)
    : std::runtime_error(message.toStdString()), m_details(details)
{ }

bool FileError::report(QString *message, QString *details) const
{
    if (message)
        *message = this->message();
    if (details)
        *details = m_details;
    return false;
}

FileError FileError::writing(const QString &fileName, int systemError, const QString &systemText,
                             Cause cause)
{
    const QString details
        = systemText.isEmpty() && systemError != 0 ? qt_error_string(systemError) : systemText;
    if (fileName.isEmpty()) {
        return FileError(QStringLiteral("Není zadán název souboru. Zvolte soubor, do kterého se "
                                        "má zapisovat."),
                         details);
    }
    const QString shown = QDir::toNativeSeparators(fileName);
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    QString message;
    if (cause == Cause::Busy) {
        message = QStringLiteral("Soubor \"%1\" právě zapisuje jiný program. Zkuste to znovu, "
                                 "až skončí, nebo zvolte jiný název souboru.")
                      .arg(shown);
    } else if (cause == Cause::TemporaryFolder && diskFull(systemError)) {
        message = QStringLiteral("Soubor \"%1\" nelze zapsat: dočasná složka \"%2\" je plná. "
                                 "Uvolněte místo na jejím disku a zkuste to znovu.")
                      .arg(shown, QDir::toNativeSeparators(QDir::tempPath()));
    } else if (diskFull(systemError)) {
        message = QStringLiteral("Na disku není dost místa pro soubor \"%1\". Uvolněte místo na "
                                 "disku nebo zvolte jiný disk.")
                      .arg(shown);
    } else if (info.isDir()) {
        message
            = QStringLiteral("\"%1\" je složka, ne soubor. Zvolte jiný název souboru.").arg(shown);
    } else if (cause == Cause::Replaced) {
        message = QStringLiteral("Soubor \"%1\" mezitím nahradil nebo přesunul jiný program, "
                                 "nic se do něj nezapsalo. Zkuste to znovu.")
                      .arg(shown);
    } else if (!folder.isDir()) {
        message = QStringLiteral("Soubor \"%1\" nelze vytvořit: složka \"%2\" neexistuje. "
                                 "Zvolte existující složku.")
                      .arg(shown, QDir::toNativeSeparators(folder.absoluteFilePath()));
    } else if (info.exists() && !info.isWritable()) {
        message = QStringLiteral("Soubor \"%1\" nelze přepsat: je jen pro čtení. Zvolte jiný "
                                 "název souboru nebo jinou složku.")
                      .arg(shown);
    } else if (!folder.isWritable() || systemError == EROFS) {
        message = QStringLiteral("Soubor \"%1\" nelze zapsat: složka je jen pro čtení. "
                                 "Zvolte jinou složku.")
                      .arg(shown);
    } else if (cause == Cause::Opening) {
        message = QStringLiteral("Soubor \"%1\" nelze otevřít pro zápis. Pokud je otevřený "
                                 "v jiném programu, zavřete ho, nebo zvolte jiný název souboru.")
                      .arg(shown);
    } else {
        message = QStringLiteral("Při zápisu souboru \"%1\" došlo k chybě. Zkuste to znovu, "
                                 "nebo zvolte jiné místo.")
                      .arg(shown);
    }
    return FileError(message, details);
}

SafeFileWriter::SafeFileWriter(const QString &fileName, QObject *parent)
    : QIODevice(parent), m_fileName(fileName), m_target(fileName)
{ }

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

bool SafeFileWriter::fail(int systemError, FileError::Cause cause)
{
    if (!m_failed) {
        m_failed = true;
        m_errno = systemError;
        m_failure = systemError != 0 ? qt_error_string(systemError) : QString();
        m_cause = cause;
        setErrorString(error().message());
    }
    return false;
}

FileError SafeFileWriter::error() const
{
    return FileError::writing(m_fileName, m_errno, m_failure, m_cause);
}

bool SafeFileWriter::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & ReadOnly))
        return false;
    if (m_fileName.isEmpty())
        return fail(ENOENT, FileError::Cause::Opening);
    int linkError = 0;
    m_target = endOfLinkChain(m_fileName, &linkError);
    if (linkError != 0)
        return fail(linkError, FileError::Cause::Opening);
    const QByteArray target = encoded(m_target);
    struct stat st = {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR, FileError::Cause::Opening);
    // Renaming would replace a read-only file without asking; it stays refused, as in place.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno, FileError::Cause::Opening);

    // What killed writers left is gone before this one needs the room.
    const QString folder = QFileInfo(m_target).absolutePath();
    removeAbandonedTemporaries(folder);
    // Never wider than the file it replaces, not even until the commit.
    m_fd = createTemporary(folder, exists ? st.st_mode & 0777 : 0666, &m_tempName);
    if (m_fd < 0) {
        const int createError = errno;
        m_tempName.clear();
        if (!exists || !S_ISREG(st.st_mode) || createError == ENOENT || createError == ENOTDIR)
            return fail(createError, FileError::Cause::Opening);
        if (const int error = openInPlace(); error != 0) {
            return diskFull(error) ? fail(error, FileError::Cause::TemporaryFolder)
                                   : fail(createError, FileError::Cause::Opening);
        }
    } else if (exists) {
        ::fchmod(m_fd, st.st_mode & 07777);
    }
    return QIODevice::open(mode | Unbuffered);
}

// Opens the target for writing, and a private temporary in the system's temporary folder for
// the new bytes (the target's own folder refuses new files). The errno value of a failure, or 0.
int SafeFileWriter::openInPlace()
{
    const int target = ::open(encoded(m_target).constData(), O_RDWR | O_CLOEXEC);
    struct stat st = {};
    if (target < 0 || ::fstat(target, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = target < 0 ? errno : EINVAL;
        if (target >= 0)
            ::close(target);
        return error;
    }
    removeAbandonedTemporaries(QDir::tempPath());
    m_fd = createPrivateTemporary(&m_tempName);
    if (m_fd < 0) {
        const int error = errno;
        m_tempName.clear();
        ::close(target);
        return error;
    }
    m_targetFd = target;
    m_inPlace = true;
    return 0;
}

qint64 SafeFileWriter::readData(char *, qint64)
{
    return -1;
}

qint64 SafeFileWriter::writeData(const char *data, qint64 size)
{
    if (failed() || m_fd < 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // In place the bytes wait in the system's temporary folder, not beside the target.
            fail(n < 0 ? errno : ENOSPC,
                 m_inPlace ? FileError::Cause::TemporaryFolder : FileError::Cause::Writing);
            return -1;
        }
        done += n;
    }
    m_written += done;
    return done;
}

bool SafeFileWriter::commit()
{
    if (m_fd < 0) {
        if (!failed())
            fail(EBADF);
        discard();
        return false;
    }
    if (m_inPlace)
        return finishInPlace();
    // Every byte must be on disk before the old file goes: a full disk may refuse only here.
    if (!failed() && ::fsync(m_fd) != 0)
        fail(errno);
    QIODevice::close();
    // A folder put in place of the target meanwhile refuses the rename. The temporary stays open,
    // and so locked as its writer's, until it has its final name: a cleaner would take it for a
    // killed writer's otherwise.
    if (!failed() && ::rename(encoded(m_tempName).constData(), encoded(m_target).constData()) != 0)
        fail(errno);
    if (failed()) {
        discard();
        return false;
    }
    m_tempName.clear();
    // The bytes are on disk since the fsync, so closing has nothing left to fail at.
    ::close(std::exchange(m_fd, -1));
    // The new name itself is on disk only once the folder is.
    const int folder = ::open(encoded(QFileInfo(m_target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// An open file description lock: unlike a process's fcntl lock it keeps out a second writer in
// this same process, and closing another descriptor of the file (reading it meanwhile) does not
// drop it. Closing the target releases it.
bool SafeFileWriter::lockTarget()
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET; // and l_len 0: the whole file, however long it gets
    const QDeadlineTimer deadline(LockWaitMs);
    while (::fcntl(m_targetFd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        // A file system without locks is written unlocked, as it was before.
        if (error != EAGAIN && error != EACCES)
            return true;
        if (deadline.hasExpired())
            return fail(error, FileError::Cause::Busy);
        QThread::msleep(LockPollMs);
    }
    return true;
}

// The name as given, not the end of its chain found at the open: a link in the chain pointed
// elsewhere meanwhile leads to another file too.
bool SafeFileWriter::targetIsStillTheFileOpened()
{
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(m_targetFd, &opened) != 0)
        return fail(errno);
    if (::stat(encoded(m_fileName).constData(), &named) != 0)
        return fail(errno, FileError::Cause::Replaced);
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return fail(S_ISDIR(named.st_mode) ? EISDIR : 0, FileError::Cause::Replaced);
    return true;
}

// The new bytes are all in the temporary. Every step that may fail without harm comes before
// the first overwritten byte, so a kill can tear the file only during the copy itself.
bool SafeFileWriter::finishInPlace()
{
    struct stat old = {};
    if (!failed() && lockTarget() && targetIsStillTheFileOpened() && ::fstat(m_targetFd, &old) != 0)
        fail(errno);
    // Only what the new bytes overwrite: the rest of a longer old file stays until the truncation.
    const qint64 kept = std::min(qint64(old.st_size), m_written);
    int backup = -1;
    if (!failed()) {
        QString name;
        backup = createPrivateTemporary(&name);
        if (backup < 0) {
            fail(errno, FileError::Cause::TemporaryFolder);
        } else {
            ::unlink(encoded(name).constData()); // gone with the descriptor, even after a kill
            if (const int error = copyBytes(m_targetFd, backup, kept); error != 0)
                fail(error, FileError::Cause::TemporaryFolder);
        }
    }
    if (!failed()) {
        int error = copyBytes(m_fd, m_targetFd, m_written);
        if (error == 0 && ::ftruncate(m_targetFd, off_t(m_written)) != 0)
            error = errno;
        if (error != 0) {
            fail(error);
            // They fit where they were: the file was never cut shorter than they are.
            if (copyBytes(backup, m_targetFd, kept) == 0
                && ::ftruncate(m_targetFd, old.st_size) == 0)
                ::fsync(m_targetFd);
        } else if (::fsync(m_targetFd) != 0) {
            // Past the cut, old bytes beyond the new length are gone: said, not undone.
            fail(errno);
        }
    }
    if (backup >= 0)
        ::close(backup);
    const bool done = !failed();
    discard();
    return done;
}

void SafeFileWriter::cancel()
{
    discard();
}

// The target itself is only ever touched inside a commit, so dropping a writer leaves it be.
void SafeFileWriter::discard()
{
    if (m_targetFd >= 0)
        ::close(std::exchange(m_targetFd, -1));
    // Removed while still locked, so no cleaner removes it first and the name is still this
    // writer's.
    if (!m_tempName.isEmpty()) {
        ::unlink(encoded(m_tempName).constData());
        m_tempName.clear();
    }
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    m_inPlace = false;
    if (isOpen())
        QIODevice::close();
}

void writeFileSafely(const QString &fileName, const QByteArray &bytes)
{
    SafeFileWriter file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw file.error();
}
