/*
 * Holds an INI file as a list of parsed lines that keep their raw bytes and line ends, so save()
 * reproduces every untouched line byte for byte. The constructor reads the bytes or notes why it
 * refused them; parse then splits them at CR, LF or CRLF, and parseLine sorts each line into
 * section header, key or other, carrying the current section forward. Reads search the lines for
 * the first matching key; writes replace a key line in place or insert a new one; save() joins all
 * lines and hands them to writeFileSafely.
 */
#include "inifile.h"

#include "regularfile.h"
#include "textroutines.h"

namespace {

// The UTF-8 byte-order mark; it is written back only if the file began with it.
const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

#ifdef Q_OS_WIN
// Line end for added lines when the file has none to copy, such as a new or one-line file.
const QByteArray defaultLineEnd = QByteArrayLiteral("\r\n");
#else
const QByteArray defaultLineEnd = QByteArrayLiteral("\n");
#endif

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool isQuoted(const QString &value)
{
    return value.size() >= 2 && value.front() == QLatin1Char('"')
        && value.back() == QLatin1Char('"');
}

// Quotes exactly the values that reading would otherwise change: blanks at an end are trimmed
// and one pair of enclosing quotes is removed.
QString encodeValue(const QString &value)
{
    // Example: " a" is stored as "\" a\"", and "\"x\"" as "\"\"x\"\"", so reading strips one pair
    // and gets "\"x\"" back; "a b" and "" are stored unquoted.
    const bool needsQuotes
        = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()) || isQuoted(value));
    return needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

QString decodeValue(const QString &text)
{
    // Trimmed first, so quotes are found even with blanks around them.
    const QString value = TrimControl(text);
    return isQuoted(value) ? value.mid(1, value.size() - 2) : value;
}

// The system's words go to the details, the message stays Czech.
[[noreturn]] void throwReadError(const QString &fileName, const QString &reason)
{
    throw IniError(QStringLiteral("Soubor nastavení \"") + fileName
                       + QStringLiteral("\" nelze přečíst. Zkontrolujte, že máte přístup "
                                        "k souboru i k jeho složce."),
                   reason);
}

// A name the reader would not find again is refused rather than written.
void checkName(const QString &name, bool isSection)
{
    // Blanks at an end would be trimmed on reading, a line break would split the line, ']' would
    // end a header early, '=' would split a key, and a key starting with '[', ';' or '#' would
    // read as a header or a comment.
    bool valid = !name.isEmpty() && TrimControl(name) == name && !hasLineBreak(name);
    if (isSection) {
        valid = valid && !name.contains(QLatin1Char(']'));
    } else {
        valid = valid && !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('['))
            && !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('#'));
    }
    if (!valid) {
        throw IniError(QStringLiteral("Název \"") + name
                       + QStringLiteral("\" nelze v souboru nastavení použít."));
    }
}

} // namespace

IniError::IniError(const QString &message, const QString &details) : FileError(message, details) { }

IniError::IniError(const FileError &error) : FileError(error) { }

IniFile::IniFile(const QString &fileName) : m_fileName(fileName), m_lineEnd(defaultLineEnd)
{
    parse(readBytes());
}

QByteArray IniFile::readBytes()
{
    QByteArray bytes;
    QString systemText;
    // Read and Missing leave m_refusal empty, so save() may write; Failed throws from the
    // constructor, so no IniFile exists for a file that could not be read.
    switch (readRegularFile(m_fileName, MaxFileSize, &bytes, &systemText)) {
    case RegularFileRead::Read:
    case RegularFileRead::Missing:
        break;
    case RegularFileRead::NotRegular:
        m_refusal = QStringLiteral("není obyčejným souborem");
        break;
    case RegularFileRead::TooLarge:
        m_refusal = QStringLiteral("je větší než 1 MiB");
        break;
    case RegularFileRead::Failed:
        throwReadError(m_fileName, systemText);
    }
    return bytes;
}

void IniFile::parse(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    if (data.startsWith(byteOrderMark)) {
        m_byteOrderMark = true;
        data = data.sliced(byteOrderMark.size());
    }
    QString section;
    bool lineEndSeen = false;
    qsizetype start = 0;
    // Each line is parsed with the section of the last header before it; a header line changes the
    // section for the lines after it.
    const auto addLine = [&](qsizetype end) {
        Line line = parseLine(data.sliced(start, end - start).toByteArray(), section);
        if (line.kind == LineKind::Section)
            section = line.section;
        m_lines.append(std::move(line));
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        addLine(i);
        const qsizetype endLength
            = (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
        m_lines.back().end = data.sliced(i, endLength).toByteArray();
        if (!lineEndSeen) {
            // The first line end found becomes the one used for added lines.
            m_lineEnd = m_lines.back().end;
            lineEndSeen = true;
        }
        i += endLength - 1;
        start = i + 1;
    }
    // Only text after the last line end becomes a line without an end; a file ending in a line end
    // gets no empty extra line.
    if (start < data.size()) {
        addLine(data.size());
        m_lines.back().endless = true;
    }
}

IniFile::Line IniFile::parseLine(const QByteArray &raw, const QString &section)
{
    Line line;
    line.raw = raw;
    // Decoded for parsing only; raw keeps the bytes, so even invalid UTF-8 is written back
    // unchanged.
    const QString text = TrimControl(QString::fromUtf8(raw));
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
        return line;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    // close > 0 needs a ']' after the '['; text after it is ignored, so "[ Main ] x" names section
    // "Main".
    if (text.startsWith(QLatin1Char('[')) && close > 0) {
        line.kind = LineKind::Section;
        line.section = TrimControl(text.mid(1, close - 1));
        return line;
    }
    // The first '=' splits, so "a=b=c" is key "a" with value "b=c".
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return line;
    line.key = TrimControl(text.left(equals));
    // A line such as "=x" has no key and stays an other line.
    if (line.key.isEmpty())
        return line;
    line.kind = LineKind::Key;
    line.section = section;
    line.value = decodeValue(text.mid(equals + 1));
    return line;
}

qsizetype IniFile::findKey(const QString &section, const QString &key) const
{
    // Returns the first match, so later duplicates of a key are never read or written.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == LineKind::Key && sameName(line.section, section)
            && sameName(line.key, key))
            return i;
    }
    return -1;
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const qsizetype index = findKey(section, key);
    return index < 0 ? nullptr : &m_lines[index];
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const Line *line = findLine(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    // Base 10 only: "12abc", "0x1F" and "3000000000" all give the default.
    const int value = line->value.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const Line *line = findLine(section, key);
    if (!line || line->value.isEmpty())
        return defaultValue;
    // Only the first character counts: "10" is true, "true" is false.
    return line->value.front() == QLatin1Char('1');
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Names are checked before anything changes, so a throw leaves the lines untouched.
    checkName(section, true);
    checkName(key, false);
    if (hasLineBreak(value)) {
        throw IniError(QStringLiteral("Hodnotu klíče \"") + key
                       + QStringLiteral("\" nelze zapsat do souboru nastavení, protože obsahuje "
                                        "konec řádku."));
    }

    const qsizetype existing = findKey(section, key);
    Line line;
    line.kind = LineKind::Key;
    // A replaced key keeps its stored spelling of section and key, so writing "key" over "Key"
    // leaves "Key" in the file.
    line.section = existing < 0 ? section : m_lines[existing].section;
    line.key = existing < 0 ? key : m_lines[existing].key;
    line.value = value;
    // The raw text is rebuilt, so the old spacing around '=' is not kept.
    line.raw = (line.key + QLatin1Char('=') + encodeValue(value)).toUtf8();
    if (existing >= 0) {
        // Keeping the old line end keeps the bytes around the line as they were.
        line.end = m_lines[existing].end;
        line.endless = m_lines[existing].endless;
        m_lines[existing] = std::move(line);
        return;
    }

    // A new key goes after the last key of the section's first block, or after its header.
    qsizetype header = -1;
    // Only the first header of the section is used; a later repeat of it gets no new keys.
    for (qsizetype i = 0; i < m_lines.size() && header < 0; ++i) {
        if (m_lines[i].kind == LineKind::Section && sameName(m_lines[i].section, section))
            header = i;
    }
    if (header >= 0) {
        qsizetype insertAt = header + 1;
        // Comments and blank lines after the block's last key stay after the new key; a section
        // with no keys gets it right after the header.
        for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
            if (m_lines[i].kind == LineKind::Section)
                break;
            if (m_lines[i].kind == LineKind::Key)
                insertAt = i + 1;
        }
        // The key takes the header's stored spelling of the section name.
        line.section = m_lines[header].section;
        m_lines.insert(insertAt, std::move(line));
        return;
    }

    // A blank line separates a new section from earlier text, unless the file is empty or already
    // ends in a blank line.
    if (!m_lines.isEmpty() && !TrimControl(QString::fromUtf8(m_lines.back().raw)).isEmpty())
        m_lines.append(Line());
    Line headerLine;
    headerLine.kind = LineKind::Section;
    headerLine.section = section;
    headerLine.raw = (QLatin1Char('[') + section + QLatin1Char(']')).toUtf8();
    m_lines.append(std::move(headerLine));
    m_lines.append(std::move(line));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save() const
{
    // A refused file is never written, whatever was changed in memory.
    if (!m_refusal.isEmpty())
        return;
    QByteArray bytes;
    if (m_byteOrderMark)
        bytes += byteOrderMark;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        bytes += line.raw;
        // A last line read without a line end stays without one while nothing follows it.
        if (!line.end.isEmpty())
            bytes += line.end;
        else if (!line.endless || i + 1 < m_lines.size())
            bytes += m_lineEnd;
    }
    try {
        writeFileSafely(m_fileName, bytes);
    } catch (const FileError &error) {
        // Rethrown as IniError, so callers of the settings file catch one type.
        throw IniError(error);
    }
}
