#include "exporters.h"

#include "clock.h"
#include "safefilewriter.h"

#include "dataset/numberformat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

using dataset::FieldDef;
using dataset::FieldType;
using dataset::MemTable;
using dataset::TypeClass;

namespace {

// Moves through every record in the table's order with the bound controls quiet, so grids do
// not repaint per record; they are enabled again on every path.
template<typename PerRecord> void walkDataset(MemTable &dataSet, PerRecord perRecord)
{
    dataSet.disableControls();
    try {
        for (dataSet.first(); !dataSet.eof(); dataSet.next())
            perRecord();
    } catch (...) {
        dataSet.enableControls();
        throw;
    }
    dataSet.enableControls();
}

// The export file. It is created only when the first bytes are ready, so an error before them
// leaves an earlier file as it was; it replaces the earlier file only once it is complete.
class ExportFile
{
public:
    explicit ExportFile(const QString &fileName) : m_file(fileName) { }

    void write(const char *data, qsizetype size)
    {
        open();
        if (m_file.write(data, size) != size)
            throw m_file.error();
    }

    void commit()
    {
        open();
        if (!m_file.commit())
            throw m_file.error();
    }

private:
    void open()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly))
            throw m_file.error();
    }

    SafeFileWriter m_file;
};

// The document as UTF-8 in one buffer: with a file it goes there whenever the buffer fills;
// without one the buffer grows into the whole document for callers that want the text.
class Utf8Writer
{
public:
    explicit Utf8Writer(ExportFile *file = nullptr) : m_file(file)
    {
        m_buf.resize(file ? chunkSize : 4096);
        m_pos = m_buf.data();
        m_end = m_pos + m_buf.size();
    }

    void put(const char *data, qsizetype size)
    {
        // An empty value may come without any bytes behind it (a null text).
        if (size <= 0)
            return;
        if (size > m_end - m_pos)
            makeRoom(size);
        std::memcpy(m_pos, data, size_t(size));
        m_pos += size;
    }
    void put(QByteArrayView bytes) { put(bytes.data(), bytes.size()); }
    void put(char c)
    {
        if (m_pos == m_end)
            makeRoom(1);
        *m_pos++ = c;
    }
    template<qsizetype N> void lit(const char (&text)[N]) { put(text, N - 1); }
    void put(QStringView text) { put(QByteArrayView(text.toUtf8())); }

    // Room for `size` bytes at the returned position; `advance` then takes what was used.
    char *room(qsizetype size)
    {
        if (size > m_end - m_pos)
            makeRoom(size);
        return m_pos;
    }
    void advance(qsizetype used) { m_pos += used; }

    // With a file: writes the rest and puts the file in place.
    void finish()
    {
        flush();
        m_file->commit();
    }

    // Without a file: the whole document.
    QByteArray takeDocument()
    {
        m_buf.truncate(m_pos - m_buf.constData());
        m_pos = m_end = nullptr;
        return std::move(m_buf);
    }

private:
    static constexpr qsizetype chunkSize = 256 * 1024;

    void flush()
    {
        const qsizetype used = m_pos - m_buf.constData();
        if (used > 0)
            m_file->write(m_buf.constData(), used);
        m_pos = m_buf.data();
    }

    void makeRoom(qsizetype size)
    {
        if (m_file)
            flush();
        const qsizetype used = m_pos - m_buf.constData();
        if (size > m_buf.size() - used) {
            m_buf.resize(std::max(m_buf.size() * 2, used + size));
            m_pos = m_buf.data() + used;
        }
        m_end = m_buf.data() + m_buf.size();
    }

    ExportFile *m_file;
    QByteArray m_buf;
    char *m_pos;
    char *m_end;
};

// Writes the document straight into the file with a byte-order mark in front.
template<typename Document> void exportTo(const QString &fileName, Document document)
{
    ExportFile file(fileName);
    Utf8Writer out(&file);
    out.lit("\xEF\xBB\xBF");
    document(out);
    out.finish();
}

template<typename Document> QString documentText(Document document)
{
    Utf8Writer out;
    document(out);
    return QString::fromUtf8(out.takeDocument());
}

// Stored texts go out as they are, unless they are not valid UTF-8 (a damaged file); such a
// text takes the same path through QString as every other value, bad bytes replaced.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned min;
        unsigned code;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Date and time fields in the patterns "yyyy-mm-dd", "hh:nn:ss" and both joined by a space;
// a null value gives an empty text rather than a made-up date.
QString dateTimeText(TypeClass cls, const QVariant &value)
{
    if (!value.isValid())
        return QString();
    switch (cls) {
    case TypeClass::Date:
        return value.toDate().toString(u"yyyy-MM-dd");
    case TypeClass::Time:
        return value.toTime().toString(u"HH:mm:ss");
    case TypeClass::DateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss");
    default:
        return QString();
    }
}

bool isDateOrTime(TypeClass cls)
{
    return cls == TypeClass::Date || cls == TypeClass::Time || cls == TypeClass::DateTime;
}

// Reads the current record's values as UTF-8 text without a QString per value: texts in place,
// numbers formatted into scratch room. A returned view lasts until the next call.
class FieldReader
{
public:
    explicit FieldReader(const MemTable &table) : m_table(table)
    {
        for (const FieldDef &def : table.fields())
            m_classes.push_back(dataset::typeClass(def.type));
        const QByteArray separator = QString(dataset::numberFormat().decimalSeparator).toUtf8();
        m_decimalSeparator = separator;
    }

    TypeClass typeClass(int field) const { return m_classes[size_t(field)]; }

    MemTable::StoredCell cell(int field) const { return m_table.storedCell(field); }

    // The plain field text: "" for null, decimal integers, the general number format with the
    // program's decimal separator, "True"/"False", stored texts unchanged.
    QByteArrayView fieldText(int field)
    {
        switch (m_classes[size_t(field)]) {
        case TypeClass::Text:
        case TypeClass::Integer:
        case TypeClass::Real:
        case TypeClass::Boolean:
            return fieldText(field, cell(field));
        default:
            return slowText(MemTable::fieldText(m_table.field(field).type, m_table.value(field)));
        }
    }

    QByteArrayView fieldText(int field, const MemTable::StoredCell &c)
    {
        if (c.null)
            return {};
        switch (m_classes[size_t(field)]) {
        case TypeClass::Text:
            return textOf(c);
        case TypeClass::Integer:
            return integerText(c.i);
        case TypeClass::Real:
            return generalText(c.d);
        case TypeClass::Boolean:
            return c.i ? QByteArrayView("True") : QByteArrayView("False");
        default:
            return slowText(MemTable::fieldText(m_table.field(field).type, m_table.value(field)));
        }
    }

    // Text as the XML and JSON documents give dates and times; the field text otherwise.
    QByteArrayView dateTimeOrFieldText(int field)
    {
        const TypeClass cls = m_classes[size_t(field)];
        if (isDateOrTime(cls))
            return slowText(dateTimeText(cls, m_table.value(field)));
        return fieldText(field);
    }

    QByteArrayView textOf(const MemTable::StoredCell &c)
    {
        if (isValidUtf8(c.bytes))
            return c.bytes;
        return slowText(QString::fromUtf8(c.bytes));
    }

    QByteArrayView integerText(qint64 value)
    {
        const auto res = std::to_chars(m_number, m_number + sizeof m_number, value);
        return QByteArrayView(m_number, res.ptr - m_number);
    }

    // The general number format: at most 15 significant digits, no trailing zeros, exponent
    // notation only below 0.00001 or beyond 15 integer digits ("1E-7", "1,5E20").
    QByteArrayView generalText(double value)
    {
        if (std::isnan(value))
            return "NAN";
        if (std::isinf(value))
            return value > 0 ? QByteArrayView("INF") : QByteArrayView("-INF");
        if (value == 0.0)
            return "0";
        // d.dddddddddddddde[+-]xx; to_chars ignores the C locale.
        char sci[40];
        const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value),
                                       std::chars_format::scientific, 14);
        const char *e = static_cast<const char *>(std::memchr(sci, 'e', size_t(res.ptr - sci)));
        char digits[20];
        int n = 0;
        for (const char *p = sci; p < e; ++p) {
            if (*p != '.')
                digits[n++] = *p;
        }
        while (n > 1 && digits[n - 1] == '0')
            --n;
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exponent);
        exponent += 1; // value = 0.d1d2d3... * 10^exponent

        char *out = m_number;
        if (std::signbit(value))
            *out++ = '-';
        auto putSeparator = [&] {
            std::memcpy(out, m_decimalSeparator.constData(), size_t(m_decimalSeparator.size()));
            out += m_decimalSeparator.size();
        };
        if (exponent > 15 || std::fabs(value) < 0.00001) {
            *out++ = digits[0];
            if (n > 1) {
                putSeparator();
                std::memcpy(out, digits + 1, size_t(n - 1));
                out += n - 1;
            }
            *out++ = 'E';
            out = std::to_chars(out, m_number + sizeof m_number, exponent - 1).ptr;
        } else if (exponent <= 0) {
            *out++ = '0';
            putSeparator();
            for (int k = 0; k < -exponent; ++k)
                *out++ = '0';
            std::memcpy(out, digits, size_t(n));
            out += n;
        } else if (exponent >= n) {
            std::memcpy(out, digits, size_t(n));
            out += n;
            for (int k = n; k < exponent; ++k)
                *out++ = '0';
        } else {
            std::memcpy(out, digits, size_t(exponent));
            out += exponent;
            putSeparator();
            std::memcpy(out, digits + exponent, size_t(n - exponent));
            out += n - exponent;
        }
        return QByteArrayView(m_number, out - m_number);
    }

private:
    QByteArrayView slowText(const QString &text)
    {
        m_other = text.toUtf8();
        return m_other;
    }

    const MemTable &m_table;
    std::vector<TypeClass> m_classes;
    QByteArray m_decimalSeparator;
    QByteArray m_other;
    char m_number[64];
};

// Writes `text` with each byte that `escapeOf` gives an escape for replaced by it. The bytes
// escaped are all ASCII, so UTF-8 sequences pass unchanged.
template<typename EscapeOf> void putEscaped(Utf8Writer &out, QByteArrayView text, EscapeOf escapeOf)
{
    const char *start = text.data();
    const char *end = start + text.size();
    char buf[8];
    for (const char *p = start; p < end; ++p) {
        const QByteArrayView escape = escapeOf(static_cast<unsigned char>(*p), buf);
        if (escape.isNull())
            continue;
        out.put(start, p - start);
        out.put(escape);
        start = p + 1;
    }
    out.put(start, end - start);
}

QByteArrayView markupEscape(unsigned char c, char *)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    }
    return {};
}

void putMarkup(Utf8Writer &out, QByteArrayView text)
{
    putEscaped(out, text, markupEscape);
}

QByteArrayView jsonEscape(unsigned char c, char *buf)
{
    if (c >= 32 && c != '"' && c != '\\')
        return {};
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case 8:
        return "\\b";
    case 9:
        return "\\t";
    case 10:
        return "\\n";
    case 12:
        return "\\f";
    case 13:
        return "\\r";
    }
    static const char hex[] = "0123456789ABCDEF";
    buf[0] = '\\';
    buf[1] = 'u';
    buf[2] = '0';
    buf[3] = '0';
    buf[4] = hex[c >> 4];
    buf[5] = hex[c & 15];
    return QByteArrayView(buf, 6);
}

void putJsonString(Utf8Writer &out, QByteArrayView text)
{
    out.put('"');
    putEscaped(out, text, jsonEscape);
    out.put('"');
}

// 17 significant digits and a three-digit exponent, always with a decimal point: 2.5 gives
// 2.5000000000000000E+000. JSON has no NaN or infinity, so such a value is written as null.
void putJsonDouble(Utf8Writer &out, double value)
{
    if (!std::isfinite(value)) {
        out.lit("null");
        return;
    }
    if (value == 0.0)
        value = 0.0; // negative zero is not negative
    // -d.ddddddddddddddddde+xxx at most
    char *start = out.room(32);
    char sci[32];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 16);
    const char *e = static_cast<const char *>(std::memchr(sci, 'e', size_t(res.ptr - sci)));
    char *p = start;
    std::memcpy(p, sci, size_t(e - sci));
    p += e - sci;
    *p++ = 'E';
    *p++ = e[1];
    for (qsizetype pad = 3 - (res.ptr - (e + 2)); pad > 0; --pad)
        *p++ = '0';
    std::memcpy(p, e + 2, size_t(res.ptr - (e + 2)));
    p += res.ptr - (e + 2);
    out.advance(p - start);
}

bool contains(QByteArrayView text, QByteArrayView part)
{
    if (text.isEmpty())
        return false;
    return part.size() == 1 ? std::memchr(text.data(), part[0], size_t(text.size())) != nullptr
                            : text.indexOf(part) >= 0;
}

// A value a spreadsheet would split (separator, quote, line break) goes between double quotes
// with inner quotes doubled; every other value is written as it is.
void putDelimitedValue(Utf8Writer &out, QByteArrayView text, QByteArrayView separator)
{
    bool needsQuotes = contains(text, separator);
    for (qsizetype i = 0; i < text.size() && !needsQuotes; ++i) {
        const char c = text[i];
        needsQuotes = c == '"' || c == '\r' || c == '\n';
    }
    if (!needsQuotes) {
        out.put(text);
        return;
    }
    out.put('"');
    putEscaped(out, text, [](unsigned char c, char *) {
        return c == '"' ? QByteArrayView("\"\"") : QByteArrayView();
    });
    out.put('"');
}

// Codes 0 to 32 go from both ends, as the XML value is written trimmed; all are single bytes
// in UTF-8.
QByteArrayView trimControl(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

void putXmlElement(Utf8Writer &out, QByteArrayView name, QByteArrayView valueText)
{
    const QByteArrayView content = trimControl(valueText);
    out.put('<');
    out.put(name);
    if (content.isEmpty()) {
        out.lit("/>");
        return;
    }
    out.put('>');
    putMarkup(out, content);
    out.lit("</");
    out.put(name);
    out.put('>');
}

// Only these types are right-aligned in the page, as the register's numeric columns load as them.
bool isRightAligned(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

const char *const styleSheet[] = {
    "<style type=\"text/css\">",
    "body {",
    "  font-family:  Arial, sans-serif;",
    "  font-size: 10pt;",
    "  font-style: normal;",
    "  padding: 10px;",
    "  margin: 0;",
    "}",
    "h1 {",
    "  text-align: left;",
    "  font-weight: normal;",
    "  font-size: 18pt;",
    "  color: rgb(40,80,160);",
    "}",
    "h2 {",
    "  font-size: 11pt;",
    "  color: rgb(40,80,160);",
    "}",
    "caption {",
    "  text-align: left;",
    "  font-size: 10pt;",
    "  font-weight: bold;",
    "  color: rgb(40,80,160);",
    "  margin-bottom: 6px;",
    "}",
    "p {",
    "  font-size: 10pt;",
    "  color: rgb(40, 40, 40);",
    "}",
    "table, th, td {",
    "  border: 1px solid rgb(210, 210, 225);",
    "  border-collapse: collapse;",
    "}",
    "table {",
    "  margin-top: 15px;",
    "  margin-bottom: 10px;",
    "}",
    "th {",
    "  background: rgb(170, 170, 180);",
    "  color: rgb(245, 245, 245)",
    "}",
    "td {",
    "  vertical-align: top;",
    "  color: rgb(40, 40, 40);",
    "}",
    "th, td {",
    "  padding: 3px 5px;",
    "}",
    "  th.doprava, td.doprava {",
    "  text-align: right;",
    "}",
    "@media print {",
    "  @page {",
    "    margin: 7mm 7mm 10mm 7mm;",
    "  }",
    "  table thead th {",
    "    background: #ffffff !important;",
    "    font-weight: normal !important;",
    "    color: #000000 !important;",
    "  }",
    "  table, th, td {",
    "    border: 1px solid #000000 !important;",
    "  }",
    "  thead {",
    "    display: table-header-group;",
    "  }",
    "  body {",
    "    background: #ffffff !important;",
    "  }",
    "  .no-print {",
    "    display: none !important;",
    "  }",
    "}",
    "</style>",
};
// One line of the page: fixed pieces around an escaped text.
void putMarkupLine(Utf8Writer &out, QByteArrayView open, QByteArrayView text, QByteArrayView close)
{
    out.put(open);
    putMarkup(out, text);
    out.put(close);
    out.lit("\r\n");
}

std::vector<QByteArray> fieldNames(const MemTable &dataSet)
{
    std::vector<QByteArray> names;
    for (const FieldDef &def : dataSet.fields())
        names.push_back(def.name.toUtf8());
    return names;
}

void writeJSON(MemTable &dataSet, Utf8Writer &out)
{
    const int fieldCount = dataSet.fieldCount();
    // Member names do not change from record to record: escape them once.
    std::vector<QByteArray> memberPrefixes;
    for (const QByteArray &name : fieldNames(dataSet)) {
        Utf8Writer prefix;
        putJsonString(prefix, name);
        prefix.lit(" : ");
        memberPrefixes.push_back(prefix.takeDocument());
    }
    FieldReader reader(dataSet);
    out.put('[');
    bool firstRecord = true;
    walkDataset(dataSet, [&] {
        if (!firstRecord)
            out.lit(", ");
        firstRecord = false;
        if (fieldCount == 0) {
            out.lit("{}");
            return;
        }
        out.lit("{ ");
        for (int f = 0; f < fieldCount; ++f) {
            if (f > 0)
                out.lit(", ");
            out.put(memberPrefixes[size_t(f)]);
            const TypeClass cls = reader.typeClass(f);
            if (isDateOrTime(cls)) {
                if (dataSet.isNull(f))
                    out.lit("null");
                else
                    putJsonString(out, reader.dateTimeOrFieldText(f));
                continue;
            }
            if (cls == TypeClass::Binary) {
                if (dataSet.isNull(f))
                    out.lit("null");
                else
                    putJsonString(out, reader.fieldText(f));
                continue;
            }
            const MemTable::StoredCell cell = reader.cell(f);
            if (cell.null)
                out.lit("null");
            else if (cls == TypeClass::Integer)
                out.put(reader.integerText(cell.i));
            else if (cls == TypeClass::Real)
                putJsonDouble(out, cell.d);
            else if (cls == TypeClass::Boolean)
                cell.i ? out.lit("true") : out.lit("false");
            else
                putJsonString(out, reader.textOf(cell));
        }
        out.lit(" }");
    });
    out.put(']');
}

void writeDelimited(MemTable &dataSet, Utf8Writer &out, bool withHeader, QChar separator)
{
    const QByteArray sep = QString(separator).toUtf8();
    const int fieldCount = dataSet.fieldCount();
    if (withHeader) {
        const std::vector<QByteArray> names = fieldNames(dataSet);
        for (int f = 0; f < fieldCount; ++f) {
            if (f > 0)
                out.put(sep);
            putDelimitedValue(out, names[size_t(f)], sep);
        }
        out.lit("\r\n");
    }
    FieldReader reader(dataSet);
    walkDataset(dataSet, [&] {
        for (int f = 0; f < fieldCount; ++f) {
            if (f > 0)
                out.put(sep);
            putDelimitedValue(out, reader.fieldText(f), sep);
        }
        out.lit("\r\n");
    });
}

void writeXML(MemTable &dataSet, Utf8Writer &out)
{
    const std::vector<QByteArray> names = fieldNames(dataSet);
    const int fieldCount = dataSet.fieldCount();
    FieldReader reader(dataSet);
    out.lit("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>");
    walkDataset(dataSet, [&] {
        out.lit("\r\n  <zaznam>");
        for (int f = 0; f < fieldCount; ++f) {
            out.lit("\r\n    ");
            putXmlElement(out, names[size_t(f)], reader.dateTimeOrFieldText(f));
        }
        out.lit("\r\n  </zaznam>");
    });
    out.lit("\r\n</data>");
}

void writeHTML(MemTable &dataSet, Utf8Writer &out, const QString &title, bool withHeader)
{
    const QByteArray titleText = title.toUtf8();
    const std::vector<QByteArray> names = fieldNames(dataSet);
    const int fieldCount = dataSet.fieldCount();
    out.lit("<!DOCTYPE HTML>\r\n<html lang=\"cs-CZ\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n");
    putMarkupLine(out, "<title>", titleText, "</title>");
    for (const char *line : styleSheet) {
        out.put(QByteArrayView(line));
        out.lit("\r\n");
    }
    out.lit("</head>\r\n<body>\r\n");
    putMarkupLine(out, "<h1>", titleText, "</h1>");
    out.lit("<table>\r\n");
    putMarkupLine(out, "<caption>", titleText, "</caption>");
    out.lit("<thead>\r\n  <tr>\r\n");
    if (withHeader) {
        for (const QByteArray &name : names)
            putMarkupLine(out, "    <th>", name, "</th>");
    }
    out.lit("  </tr>\r\n</thead>\r\n  <tbody>\r\n");

    std::vector<bool> right;
    for (const FieldDef &def : dataSet.fields())
        right.push_back(isRightAligned(def.type));
    FieldReader reader(dataSet);
    walkDataset(dataSet, [&] {
        out.lit("  <tr>\r\n");
        for (int f = 0; f < fieldCount; ++f) {
            const QByteArrayView text = reader.fieldText(f);
            if (text.isEmpty()) {
                out.lit("    <td>&nbsp;</td>\r\n");
                continue;
            }
            putMarkupLine(out,
                          right[size_t(f)] ? QByteArrayView("    <td class=\"doprava\">")
                                           : QByteArrayView("    <td>"),
                          text, "</td>");
        }
        out.lit("  </tr>\r\n");
    });

    out.lit("  </tbody>\r\n</table>\r\n<p><b>Celkem záznamů:</b> ");
    out.put(reader.integerText(dataSet.recordCount()));
    out.lit("</p>\r\n<p>");
    out.put(QStringView(CurrentDateTime().toString(u"d. M. yyyy HH:mm:ss")));
    out.lit("</p>\r\n</body>\r\n</html>");
}

} // namespace

QString DatasetToJSON(MemTable &dataSet)
{
    return documentText([&](Utf8Writer &out) { writeJSON(dataSet, out); });
}

void ExportJSON(MemTable &dataSet, const QString &fileName)
{
    exportTo(fileName, [&](Utf8Writer &out) { writeJSON(dataSet, out); });
}

QString DatasetToDelimited(MemTable &dataSet, bool withHeader, QChar separator)
{
    return documentText(
        [&](Utf8Writer &out) { writeDelimited(dataSet, out, withHeader, separator); });
}

void ExportDelimited(MemTable &dataSet, const QString &fileName, bool withHeader, QChar separator)
{
    exportTo(fileName,
             [&](Utf8Writer &out) { writeDelimited(dataSet, out, withHeader, separator); });
}

QString DatasetToXML(MemTable &dataSet)
{
    return documentText([&](Utf8Writer &out) { writeXML(dataSet, out); });
}

void ExportXML(MemTable &dataSet, const QString &fileName)
{
    exportTo(fileName, [&](Utf8Writer &out) { writeXML(dataSet, out); });
}

QString DatasetToHTML(MemTable &dataSet, const QString &title, bool withHeader)
{
    return documentText([&](Utf8Writer &out) { writeHTML(dataSet, out, title, withHeader); });
}

void ExportHTML(MemTable &dataSet, const QString &fileName, const QString &title, bool withHeader)
{
    exportTo(fileName, [&](Utf8Writer &out) { writeHTML(dataSet, out, title, withHeader); });
}
