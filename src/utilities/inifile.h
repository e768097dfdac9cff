#pragma once

#include "safefilewriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The settings file cannot be read or written, or a name or value cannot be stored in it; the
// message is Czech and names the file, the system's text is in the details.
class IniError : public FileError
{
public:
    explicit IniError(const QString &message, const QString &details = QString());
    explicit IniError(const FileError &error);
};

// One INI text file (UTF-8, "[section]" lines and "key=value" lines), read whole when the object
// is made and written whole by save(). Reading rules:
// - section and key names ignore letter case and the blanks around them; the first of duplicate
//   keys counts, and a section that appears twice continues where it left off;
// - a value is the text after the first '=' without blanks at either end; one pair of double
//   quotes around it is removed, so quoted values keep their blanks (the writer quotes them);
// - a UTF-8 byte-order mark, CRLF, LF or CR line ends, lines starting with ';' or '#' and lines
//   that are none of the above are accepted; such lines and every key not written are kept
//   byte for byte when the file is saved, each with its own line end (a last line without one
//   stays without); a line the program adds ends like the file's first line.
class IniFile
{
public:
    // A settings file larger than this is not a settings file this program wrote.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Reads the file; a file that does not exist reads as empty. A FIFO, a device, a directory or
    // a file larger than MaxFileSize is left unread (see refusal()). Throws IniError when a
    // regular file exists but cannot be read.
    explicit IniFile(const QString &fileName);

    const QString &fileName() const { return m_fileName; }

    // Empty when the file was read or does not exist; otherwise why it was left unread, a Czech
    // clause such as "není obyčejným souborem". Such a file reads as empty and save() leaves it
    // as it is, so no reader hangs on it or fills memory with it and no writer replaces it.
    const QString &refusal() const { return m_refusal; }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // Default when the key is missing or its value is not a whole 32-bit decimal number.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // True when the value starts with "1", false for any other non-empty value, else the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Changes the text in memory only; save() writes it. Throws IniError for a value with a line
    // break, which a line-based file cannot hold, and for a name the file could not read back.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Replaces the file through SafeFileWriter, so a failed save leaves the old file byte for
    // byte; does nothing for a refused file. Throws IniError when the file cannot be written.
    void save() const;

private:
    enum class LineKind { Other, Section, Key };
    struct Line
    {
        QByteArray raw; // without its line end
        QByteArray end; // the line end it was read with; empty for a line the program added
        bool endless = false; // the file's last line, read without a line end
        LineKind kind = LineKind::Other;
        QString section; // the section a key line belongs to, or a header's name
        QString key;
        QString value;
    };

    QByteArray readBytes();
    void parse(const QByteArray &bytes);
    static Line parseLine(const QByteArray &raw, const QString &section);
    qsizetype findKey(const QString &section, const QString &key) const;
    const Line *findLine(const QString &section, const QString &key) const;

    QString m_fileName;
    QString m_refusal;
    QList<Line> m_lines;
    QByteArray m_lineEnd; // for lines the program adds: the file's first line end
    bool m_byteOrderMark = false;
};
