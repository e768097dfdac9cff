#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#    include <cerrno>
#    include <fcntl.h>
#    include <sys/stat.h>
#    include <unistd.h>
#endif

RegularFileRead readRegularFile(const QString &fileName, qint64 maxSize, QByteArray *bytes,
                                QString *systemText)
{
    const auto failed = [systemText](const QString &text) {
        if (systemText)
            *systemText = text;
        return RegularFileRead::Failed;
    };
    // Looked at before opening: opening a FIFO waits for a writer and a device may never end.
    const QFileInfo info(fileName);
    if (!info.exists())
        return RegularFileRead::Missing;
    if (!info.isFile())
        return RegularFileRead::NotRegular;
    if (info.size() > maxSize)
        return RegularFileRead::TooLarge;

    QFile file;
#ifdef Q_OS_UNIX
    // The name may stand for something else by now: open without waiting and look again.
    const int fd
        = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(qt_error_string(errno));
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(qt_error_string(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return RegularFileRead::NotRegular;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file.errorString());
    }
#else
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
#endif
    // At most one byte past the limit, in case the file grew after the look.
    QByteArray data;
    while (data.size() <= maxSize) {
        const QByteArray chunk = file.read(maxSize + 1 - data.size());
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    if (data.size() > maxSize)
        return RegularFileRead::TooLarge;
    *bytes = std::move(data);
    return RegularFileRead::Read;
}
