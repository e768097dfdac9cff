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

    // What went wrong where the system's error alone does not say it.
    enum class Cause {
        Writing,
        Opening, // the file could not even be opened
        Busy, // another writer held the file for longer than a writer waits
        Replaced, // the name no longer leads to the file that was being written
        TemporaryFolder, // in place: the system's temporary folder, where the bytes wait
    };

    // The one mapping of a failed write to what the user reads: another program writing the
    // file, a full temporary folder (named), a full disk (ENOSPC, EFBIG, EDQUOT), a folder in place
    // of the file, the file replaced or moved meanwhile, a missing folder, a read-only file or
    // folder, or any other failure. `systemError` is the errno value (0 when unknown); `systemText`
    // goes to the details.
    static FileError writing(const QString &fileName, int systemError, const QString &systemText,
                             Cause cause = Cause::Writing);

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
// Each temporary is locked (an open file description lock) for its writer's life, and the system
// drops that lock when the writer ends, killed or not. A writer first removes, from the folder it
// puts its temporary in, this user's temporaries whose lock it can take: those of writers killed
// before their commit. A running writer's temporary is never removed.
//
// Where no new file can be made beside the target but the target itself is writable (a writable
// file in a read-only folder), the file is written in place. Until commit() the bytes go to a
// private temporary file (mode 0600) in the system's temporary folder, so the target is not
// touched while a caller produces them (an export may take minutes); that folder full is said as
// such, not as the target's disk. commit() then
// - locks the target (an open file description lock): another writer, in this program or
//   another, waits a few seconds for it and then fails saying another program writes the file;
// - checks that the name still leads to the file opened: if another program replaced or moved
//   it, or pointed a link of its chain elsewhere, meanwhile, nothing is written and the message
//   says so;
// - keeps the old bytes about to be overwritten in a second private temporary file (none can
//   be made: it refuses before touching the target);
// - copies the new bytes over the old ones without truncating first, cuts the file to the new
//   length and fsyncs it, and only then releases the lock.
// A failure up to the cut puts the kept bytes and the old length back; a failing fsync after it
// is reported, but the new bytes stay (old ones past the new length are gone by then). Bytes move
// in small pieces, so memory does not grow with either file. The price of writing in place: a kill
// (or a crash) during the copy leaves the new bytes' prefix over the old file. That window is only
// the copy, as all the work is done before the first overwritten byte; streaming straight into the
// target would stretch it over the whole time the caller takes to produce the bytes.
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
    // incremental update). In place it is in the system's temporary folder; empty when not open.
    QString temporaryFileName() const { return m_tempName; }
    bool writesInPlace() const { return m_inPlace; }

    // Opens for writing (the mode must include WriteOnly); false with error() set on failure.
    bool open(OpenMode mode) override;
    // Puts the new file in place; false with error() set (and the old file as it was) on
    // failure.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    bool failed() const { return m_failed; }
    FileError error() const;

    bool isSequential() const override { return true; }
    qint64 size() const override { return m_written; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(int systemError, FileError::Cause cause = FileError::Cause::Writing);
    int openInPlace();
    bool finishInPlace();
    bool lockTarget();
    bool targetIsStillTheFileOpened();
    void discard();

    QString m_fileName;
    QString m_target; // the end of the link chain, canonical where it exists
    QString m_tempName;
    QString m_failure; // the system's text of the first failure
    int m_fd = -1; // where writes go: the temporary
    int m_targetFd = -1; // in place: the target, opened for writing
    int m_errno = 0;
    FileError::Cause m_cause = FileError::Cause::Writing;
    bool m_failed = false;
    bool m_inPlace = false;
    qint64 m_written = 0;
};

// Replaces `fileName` with `bytes` through SafeFileWriter; throws FileError on failure.
void writeFileSafely(const QString &fileName, const QByteArray &bytes);
