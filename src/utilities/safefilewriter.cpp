#include "safefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // A link is followed, so the link stays and the file it leads to is replaced.
    const QFileInfo link(m_fileName);
    if (link.isSymLink())
        m_target = link.symLinkTarget();
    const QByteArray target = encoded(m_target);
    struct stat st = {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR, true);
    // Renaming would replace a read-only file without asking; it stays refused, as in place.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno, true);

    const QString folder = QFileInfo(m_target).absolutePath();
    int openError = 0;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QString name = folder + QLatin1Char('/') + QLatin1Char('.')
            + QFileInfo(m_target).fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
        m_fd = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        openError = errno;
        if (m_fd >= 0)
            m_tempName = name;
        else if (openError != EEXIST)
            break;
    }
    if (m_fd >= 0) {
        if (exists)
            ::fchmod(m_fd, st.st_mode & 07777);
    } else if (m_directFallback && exists && S_ISREG(st.st_mode)
               && ::access(encoded(folder).constData(), W_OK) != 0) {
        m_fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0)
            return fail(errno, true);
        m_direct = true;
    } else {
        return fail(openError, true);
    }
    return QIODevice::open(mode | Unbuffered);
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
    // Every byte must be on disk before the old file goes: a full disk may refuse only here.
    if (!failed() && ::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    QIODevice::close();
    if (!failed() && !m_direct
        && ::rename(encoded(m_tempName).constData(), encoded(m_target).constData()) != 0)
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

void SafeFileWriter::cancel()
{
    discard();
}

void SafeFileWriter::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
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
