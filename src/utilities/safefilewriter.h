#pragma once

#include <QIODevice>
#include <QString>
#include <stdexcept>
#include <sys/types.h>

// A file could not be read or written: a Czech message naming the file and saying what the user
// can do, with the system's (or a parser's) own words kept as details.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &message, const QString &details = QString());
    QString message() const { return QString::fromUtf8(what()); }
    QString details() const { return m_details; }
    // Puts the message and details where a caller's out-parameters point (either may be null)
    // and returns false, for writers that report through them: `return e.report(error, details);`
    bool report(QString *message, QString *details) const;

    // The one mapping of a failed write to what the user reads: read-only file or folder, a
    // folder in place of the file, a missing folder, a full disk (ENOSPC, EFBIG, EDQUOT), or
    // any other failure. `systemError` is the errno value (0 when unknown); `systemText` goes
    // to the details. `opening`: the file could not even be opened.
    static FileError writing(const QString &fileName, int systemError, const QString &systemText,
                             bool opening = false);

private:
    QString m_details;
};

// Replaces a file only once every byte of its new contents is on disk. The bytes go to a
// temporary file beside the target (the end of its whole link chain), created with the target's
// final mode; commit() flushes and fsyncs it and only then renames it over the target. Any
// failure, or destroying the writer uncommitted, removes the temporary and leaves the old file
// byte for byte. A write that fails makes every later one fail too, so a streaming writer
// (QPdfWriter, an exporter) may check once, at commit().
//
// Where no new file can be made beside the target but the target itself is writable (a writable
// file in a read-only folder), the file is written in place: its old bytes are kept in memory,
// overwritten without truncating first, the file is cut to the new length at commit(), and any
// failure (or no commit) puts the old bytes back where they were.
//
// It is a write-only, unbuffered QIODevice: QPdfWriter and other Qt writers can write into it,
// and bytes may be appended until commit(); size() is what was written so far.
class SafeFileWriter : public QIODevice
{
    Q_OBJECT
public:
    explicit SafeFileWriter(const QString &fileName, QObject *parent = nullptr);
    ~SafeFileWriter() override;

    QString fileName() const { return m_fileName; }
    // Where the bytes are until commit(): writes are unbuffered, so the file holds every byte
    // written so far and may be read by name (say, to find the end of a PDF before appending an
    // incremental update). In place it is the target itself, whose old bytes may still follow
    // the new ones until commit(); empty when not open.
    QString temporaryFileName() const { return m_inPlace ? m_target : m_tempName; }
    bool writesInPlace() const { return m_inPlace; }

    // Opens for writing (the mode must include WriteOnly); false with error() set on failure.
    bool open(OpenMode mode) override;
    // Puts the new file in place; false with error() set (and the old file as it was) on
    // failure.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    bool failed() const { return m_errno != 0 || !m_failure.isEmpty(); }
    FileError error() const;

    bool isSequential() const override { return true; }
    qint64 size() const override { return m_written; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(int systemError, bool opening = false);
    bool openTemporary(const QString &folder, mode_t mode);
    bool openInPlace();
    bool finishInPlace();
    void discard();

    QString m_fileName;
    QString m_target; // the end of the link chain, canonical where it exists
    QString m_tempName;
    QString m_failure; // the system's text of the first failure
    QByteArray m_oldContents; // in place: what the target held, put back on failure
    int m_fd = -1;
    int m_errno = 0;
    bool m_opening = false;
    bool m_inPlace = false;
    qint64 m_written = 0;
};

// Replaces `fileName` with `bytes` through SafeFileWriter; throws FileError on failure.
void writeFileSafely(const QString &fileName, const QByteArray &bytes);
