#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

// Makes a file or folder read-only for the life of the guard, so a temporary folder can go
// afterwards. As root a mode does not stop writes; the immutable attribute does. ok() is false
// when neither works here (root without chattr, or a file system without the attribute).
class ReadOnlyPath
{
public:
    explicit ReadOnlyPath(const QString &path) : m_path(path), m_ok(set(path, true)) { }
    ~ReadOnlyPath()
    {
        if (m_ok)
            set(m_path, false);
    }
    ReadOnlyPath(const ReadOnlyPath &) = delete;
    ReadOnlyPath &operator=(const ReadOnlyPath &) = delete;

    bool ok() const { return m_ok; }

private:
    static bool set(const QString &path, bool readOnly)
    {
        if (geteuid() != 0) {
            const QFileDevice::Permissions read
                = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner;
            const QFileDevice::Permissions mode
                = QFileInfo(path).isDir() ? read | QFile::ExeGroup | QFile::ExeOther : read;
            return QFile::setPermissions(path, readOnly ? mode : mode | QFile::WriteOwner);
        }
        QProcess chattr;
        chattr.start(QStringLiteral("chattr"), {readOnly ? "+i" : "-i", path});
        return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit
            && chattr.exitCode() == 0;
    }

    QString m_path;
    bool m_ok;
};
