#include "safefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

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
                             bool opening)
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
    if (diskFull(systemError)) {
        message = QStringLiteral("Na disku není dost místa pro soubor \"%1\". Uvolněte místo na "
                                 "disku nebo zvolte jiný disk.")
                      .arg(shown);
    } else if (info.isDir()) {
        message
            = QStringLiteral("\"%1\" je složka, ne soubor. Zvolte jiný název souboru.").arg(shown);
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
    } else if (opening) {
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

bool SafeFileWriter::fail(int systemError, bool opening)
{
    if (!failed()) {
        m_errno = systemError;
        m_failure = qt_error_string(systemError);
        m_opening = opening;
        setErrorString(error().message());
    }
    return false;
}

FileError SafeFileWriter::error() const
{
    return FileError::writing(m_fileName, m_errno, m_failure, m_opening);
}

bool SafeFileWriter::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & ReadOnly))
        return false;
    if (m_fileName.isEmpty())
        return fail(ENOENT, true);
    int linkError = 0;
    m_target = endOfLinkChain(m_fileName, &linkError);
    if (linkError != 0)
        return fail(linkError, true);
    const QByteArray target = encoded(m_target);
    struct stat st = {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR, true);
    // Renaming would replace a read-only file without asking; it stays refused, as in place.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno, true);

    // Never wider than the file it replaces, not even until the commit.
    if (!openTemporary(QFileInfo(m_target).absolutePath(), exists ? st.st_mode & 0777 : 0666)) {
        const int createError = errno;
        if (!exists || !S_ISREG(st.st_mode) || createError == ENOENT || createError == ENOTDIR
            || !openInPlace())
            return fail(createError, true);
    } else if (exists) {
        ::fchmod(m_fd, st.st_mode & 07777);
    }
    return QIODevice::open(mode | Unbuffered);
}

// A name of its own, short, so a target whose name is near the system's limit can be written.
bool SafeFileWriter::openTemporary(const QString &folder, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = folder + QStringLiteral("/.lumeta-")
            + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
        m_fd = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_tempName = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Opens the target for writing in place, keeping its old bytes.
bool SafeFileWriter::openInPlace()
{
    const int fd = ::open(encoded(m_target).constData(), O_RDWR | O_CLOEXEC);
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    QByteArray old(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < old.size()) {
        const ssize_t n = ::pread(fd, old.data() + done, size_t(old.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    if (done != old.size()) {
        ::close(fd);
        return false;
    }
    m_oldContents = std::move(old);
    m_fd = fd;
    m_inPlace = true;
    return true;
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
            fail(n < 0 ? errno : ENOSPC);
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
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        fail(errno);
    QIODevice::close();
    // A folder put in place of the target meanwhile refuses the rename.
    if (!failed() && ::rename(encoded(m_tempName).constData(), encoded(m_target).constData()) != 0)
        fail(errno);
    if (failed()) {
        discard();
        return false;
    }
    m_tempName.clear();
    // The new name itself is on disk only once the folder is.
    const int folder = ::open(encoded(QFileInfo(m_target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// The new bytes are all in the file; what is left of the old ones goes, and the old bytes come
// back on any failure (so the file descriptor stays open until then).
bool SafeFileWriter::finishInPlace()
{
    struct stat opened = {};
    struct stat named = {};
    if (!failed() && ::fstat(m_fd, &opened) == 0) {
        // The name no longer leads to the file being written (a folder took its place).
        if (::stat(encoded(m_target).constData(), &named) != 0)
            fail(errno);
        else if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
            fail(S_ISDIR(named.st_mode) ? EISDIR : ENOENT);
    }
    if (!failed() && ::ftruncate(m_fd, m_written) != 0)
        fail(errno);
    if (!failed() && ::fsync(m_fd) != 0)
        fail(errno);
    if (failed()) {
        discard();
        return false;
    }
    ::close(std::exchange(m_fd, -1));
    m_oldContents.clear();
    m_inPlace = false;
    QIODevice::close();
    return true;
}

void SafeFileWriter::cancel()
{
    discard();
}

void SafeFileWriter::discard()
{
    if (m_fd >= 0) {
        if (m_inPlace) {
            // They fit where they were: the file was never cut shorter than they are.
            qsizetype done = 0;
            while (done < m_oldContents.size()) {
                const ssize_t n = ::pwrite(m_fd, m_oldContents.constData() + done,
                                           size_t(m_oldContents.size() - done), done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += n;
            }
            if (::ftruncate(m_fd, m_oldContents.size()) == 0)
                ::fsync(m_fd);
            m_oldContents.clear();
            m_inPlace = false;
        }
        ::close(std::exchange(m_fd, -1));
    }
    if (!m_tempName.isEmpty()) {
        ::unlink(encoded(m_tempName).constData());
        m_tempName.clear();
    }
    if (isOpen())
        QIODevice::close();
}

void writeFileSafely(const QString &fileName, const QByteArray &bytes)
{
    SafeFileWriter file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw file.error();
}
