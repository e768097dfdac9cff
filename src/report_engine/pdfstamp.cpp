#include "pdfstamp.h"

#include <QMap>
#include <QRegularExpression>
#include <cstring>
#include <optional>

namespace report {

namespace {

QString &producerText()
{
    static QString text;
    return text;
}

// Qt writes the document information and the catalog first, the trailer last.
constexpr qsizetype HeadBytes = 16 * 1024;
constexpr qsizetype TailBytes = 4 * 1024;
// "%PDF-1.4": the minor version digit of the header.
constexpr qint64 VersionDigitAt = 7;
constexpr char Version = '7';

bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return isWhite(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

qsizetype skipWhite(const QByteArray &s, qsizetype i)
{
    while (i < s.size() && isWhite(s[i]))
        ++i;
    return i;
}

qsizetype tokenEnd(const QByteArray &s, qsizetype i)
{
    while (i < s.size() && !isDelimiter(s[i]))
        ++i;
    return i;
}

// The end of the value (or key) that starts at `i`, or -1 when it does not end in `s`.
qsizetype valueEnd(const QByteArray &s, qsizetype i)
{
    if (i >= s.size())
        return -1;
    if (s[i] == '(') {
        int depth = 0;
        for (; i < s.size(); ++i) {
            if (s[i] == '\\')
                ++i;
            else if (s[i] == '(')
                ++depth;
            else if (s[i] == ')' && --depth == 0)
                return i + 1;
        }
        return -1;
    }
    if (s.mid(i, 2) == "<<" || s[i] == '[') {
        const QByteArray close = s[i] == '[' ? QByteArray("]") : QByteArray(">>");
        i += s[i] == '[' ? 1 : 2;
        for (;;) {
            i = skipWhite(s, i);
            if (i >= s.size())
                return -1;
            if (s.mid(i, close.size()) == close)
                return i + close.size();
            i = valueEnd(s, i);
            if (i < 0)
                return -1;
        }
    }
    if (s[i] == '<') {
        const qsizetype close = s.indexOf('>', i);
        return close < 0 ? -1 : close + 1;
    }
    if (s[i] == '/')
        return tokenEnd(s, i + 1);
    const qsizetype end = tokenEnd(s, i);
    if (end == i)
        return -1;
    // "n g R" is one value: a reference.
    const qsizetype generation = skipWhite(s, end);
    const qsizetype generationEnd = tokenEnd(s, generation);
    const qsizetype r = skipWhite(s, generationEnd);
    if (generationEnd > generation && r < s.size() && s[r] == 'R'
        && (r + 1 == s.size() || isDelimiter(s[r + 1])))
        return r + 1;
    return end;
}

// The dictionary body (between "<<" and ">>") with the entry `key` taken out; `value` receives
// the entry's value when given.
QByteArray withoutEntry(const QByteArray &body, const QByteArray &key, QByteArray *value = nullptr)
{
    qsizetype i = 0;
    for (;;) {
        i = skipWhite(body, i);
        const qsizetype keyEnd = valueEnd(body, i);
        if (keyEnd < 0)
            return body;
        const qsizetype valueStart = skipWhite(body, keyEnd);
        const qsizetype end = valueEnd(body, valueStart);
        if (end < 0)
            return body;
        if (body.mid(i, keyEnd - i) == key) {
            if (value)
                *value = body.mid(valueStart, end - valueStart);
            // The entry's line goes with it.
            return body.left(i) + body.mid(end < body.size() && body[end] == '\n' ? end + 1 : end);
        }
        i = end;
    }
}

// The body of the dictionary starting at `at`, or nothing.
std::optional<QByteArray> dictionaryAt(const QByteArray &s, qsizetype at)
{
    at = skipWhite(s, at);
    if (s.mid(at, 2) != "<<")
        return std::nullopt;
    const qsizetype end = valueEnd(s, at);
    if (end < 0)
        return std::nullopt;
    return s.mid(at + 2, end - at - 4);
}

struct Reference
{
    QByteArray number;
    QByteArray generation;
};

std::optional<Reference> reference(const QByteArray &value)
{
    const QList<QByteArray> parts = value.simplified().split(' ');
    if (parts.size() != 3 || parts[2] != "R")
        return std::nullopt;
    return Reference {parts[0], parts[1]};
}

// A PDF text string: UTF-16BE with its byte order mark, in hex digits. No character can end or
// change it, unlike Qt's literal strings, where a UTF-16 byte 0x0D stands as a bare CR that
// readers take for a line end ("č", U+010D, reads back as "Ċ").
QByteArray textString(const QString &text)
{
    QByteArray bytes("\xFE\xFF", 2);
    bytes.reserve(2 + 2 * text.size());
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// A title is one line (viewers show it in a window's title bar): each line end becomes a space.
QString oneLine(QString text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    return text.replace(lineEnd, QStringLiteral(" "));
}

QByteArray endedBody(const QByteArray &body)
{
    return body.isEmpty() || isWhite(body.back()) ? body : body + '\n';
}

// The update that follows `written` bytes of a finished PDF, given its first and last bytes.
std::optional<QByteArray> incrementalUpdate(const QByteArray &head, const QByteArray &tail,
                                            qint64 written, const QString &title,
                                            const QString &producer)
{
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    if (trailerAt < 0)
        return std::nullopt;
    const std::optional<QByteArray> trailer = dictionaryAt(tail, trailerAt + 7);
    const qsizetype startxrefAt = tail.indexOf("startxref", trailerAt);
    if (!trailer || startxrefAt < 0)
        return std::nullopt;
    const qsizetype previousAt = skipWhite(tail, startxrefAt + 9);
    bool ok = false;
    const qint64 previous
        = tail.mid(previousAt, tokenEnd(tail, previousAt) - previousAt).toLongLong(&ok);
    if (!ok || previous <= 0 || previous >= written)
        return std::nullopt;
    QByteArray rootValue;
    QByteArray infoValue;
    withoutEntry(*trailer, "/Root", &rootValue);
    withoutEntry(*trailer, "/Info", &infoValue);
    const std::optional<Reference> root = reference(rootValue);
    const std::optional<Reference> info = reference(infoValue);
    if (!root || !info)
        return std::nullopt;

    QByteArray update = tail.endsWith('\n') ? QByteArray() : QByteArray("\n");
    QMap<qint64, QByteArray> xrefEntries; // by object number, as the table lists them
    // The object `ref` as Qt wrote it, with the `entries` (key, value) in place of its own; an
    // empty value takes the key out.
    const auto addObject = [&](const Reference &ref,
                               const QList<std::pair<QByteArray, QByteArray>> &entries) {
        const QByteArray header = ref.number + ' ' + ref.generation + " obj";
        const qsizetype at = head.indexOf('\n' + header);
        const std::optional<QByteArray> body
            = at < 0 ? std::nullopt : dictionaryAt(head, at + 1 + header.size());
        if (!body)
            return false;
        QByteArray kept = *body;
        for (const auto &[key, value] : entries)
            kept = withoutEntry(kept, key);
        kept = endedBody(kept);
        for (const auto &[key, value] : entries) {
            if (!value.isEmpty())
                kept += key + ' ' + value + '\n';
        }
        xrefEntries.insert(ref.number.toLongLong(),
                           ref.number + " 1\n"
                               + QByteArray::number(written + update.size()).rightJustified(10, '0')
                               + ' ' + ref.generation.rightJustified(5, '0') + " n \n");
        update += header + "\n<<" + kept + ">>\nendobj\n";
        return true;
    };
    const auto text
        = [](const QString &value) { return value.isEmpty() ? QByteArray() : textString(value); };
    if (!addObject(*root, {{"/Version", QByteArray("/1.") + Version}})
        || !addObject(*info, {{"/Title", text(oneLine(title))}, {"/Producer", text(producer)}}))
        return std::nullopt;
    QByteArray xref("xref\n");
    for (const QByteArray &entry : std::as_const(xrefEntries))
        xref += entry;
    const qint64 xrefAt = written + update.size();
    update += xref + "trailer\n<<" + endedBody(withoutEntry(*trailer, "/Prev")) + "/Prev "
        + QByteArray::number(previous) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt)
        + "\n%%EOF\n";
    return update;
}

} // namespace

void setPdfProducer(const QString &producer)
{
    producerText() = producer;
}

QString pdfProducer()
{
    return producerText();
}

PdfStamp::PdfStamp(QIODevice *target) : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 PdfStamp::writeData(const char *data, qint64 size)
{
    // The header's version is raised as it passes: same length, nothing to move.
    QByteArray patched;
    if (m_written <= VersionDigitAt && VersionDigitAt < m_written + size) {
        const QByteArray start = m_head + QByteArray(data, qsizetype(size));
        if (start.startsWith("%PDF-1.") && start[VersionDigitAt] < Version) {
            patched = QByteArray(data, qsizetype(size));
            patched[qsizetype(VersionDigitAt - m_written)] = Version;
            data = patched.constData();
        }
    }
    const qint64 done = m_target->write(data, size);
    if (done <= 0)
        return done;
    if (m_head.size() < HeadBytes)
        m_head.append(data, qMin(qsizetype(done), HeadBytes - m_head.size()));
    if (done >= TailBytes) {
        m_tail = QByteArray(data + done - TailBytes, TailBytes);
    } else {
        m_tail.append(data, qsizetype(done));
        if (m_tail.size() > 2 * TailBytes)
            m_tail.remove(0, m_tail.size() - TailBytes);
    }
    m_written += done;
    return done;
}

bool PdfStamp::finish(const QString &title, const QString &producer)
{
    const std::optional<QByteArray> update
        = incrementalUpdate(m_head, m_tail, m_written, title, producer);
    return update && m_target->write(*update) == update->size();
}

} // namespace report
