#include "exporters.h"

#include "textroutines.h"

#include "clock.h"

#include <QDir>
#include <QSaveFile>
#include <cmath>
#include <vector>

using dataset::FieldDef;
using dataset::FieldType;
using dataset::MemTable;
using dataset::TypeClass;

namespace {

const QLatin1String crlf("\r\n");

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

// Room for the whole document up front, so a large table is not copied again and again.
void reserveFor(QString &out, const MemTable &dataSet, qsizetype perField)
{
    out.reserve(4096 + qsizetype(dataSet.recordCount()) * dataSet.fieldCount() * perField);
}

// The document is complete before the file is touched; QSaveFile replaces an existing file only
// once the new content is fully on disk.
void writeExportFile(const QString &fileName, const QString &document)
{
    const QString shownName = QDir::toNativeSeparators(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(
            QStringLiteral("Soubor \"%1\" nelze vytvořit: %2").arg(shownName, file.errorString()));
    const QByteArray bytes = document.toUtf8();
    static const char bom[] = "\xEF\xBB\xBF";
    if (file.write(bom, 3) != 3 || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(QStringLiteral("Do souboru \"%1\" nelze zapsat: %2")
                              .arg(shownName, file.errorString()));
}

// Appends `text`, writing the escape that `escapeOf` gives in place of each character that has
// one; `buf` is scratch room for escapes built on the fly.
template<typename EscapeOf> void appendEscaped(QString &out, QStringView text, EscapeOf escapeOf)
{
    char buf[8];
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QLatin1String escape = escapeOf(text[i].unicode(), buf);
        if (escape.isEmpty())
            continue;
        out.append(text.sliced(start, i - start));
        out.append(escape);
        start = i + 1;
    }
    out.append(text.sliced(start));
}

QLatin1String markupEscape(char16_t c, char *)
{
    switch (c) {
    case u'&':
        return QLatin1String("&amp;");
    case u'<':
        return QLatin1String("&lt;");
    case u'>':
        return QLatin1String("&gt;");
    }
    return QLatin1String();
}

void appendMarkup(QString &out, QStringView text)
{
    appendEscaped(out, text, markupEscape);
}

QLatin1String jsonEscape(char16_t c, char *buf)
{
    switch (c) {
    case u'"':
        return QLatin1String("\\\"");
    case u'\\':
        return QLatin1String("\\\\");
    case 8:
        return QLatin1String("\\b");
    case 9:
        return QLatin1String("\\t");
    case 10:
        return QLatin1String("\\n");
    case 12:
        return QLatin1String("\\f");
    case 13:
        return QLatin1String("\\r");
    }
    if (c >= 32)
        return QLatin1String();
    static const char hex[] = "0123456789ABCDEF";
    buf[0] = '\\';
    buf[1] = 'u';
    buf[2] = '0';
    buf[3] = '0';
    buf[4] = hex[c >> 4];
    buf[5] = hex[c & 15];
    return QLatin1String(buf, 6);
}

void appendJsonString(QString &out, QStringView text)
{
    out.append(QLatin1Char('"'));
    appendEscaped(out, text, jsonEscape);
    out.append(QLatin1Char('"'));
}

// 17 significant digits and a three-digit exponent, always with a decimal point: 2.5 gives
// 2.5000000000000000E+000. JSON has no NaN or infinity, so such a value is written as null.
void appendJsonDouble(QString &out, double value)
{
    if (!std::isfinite(value)) {
        out.append(QLatin1String("null"));
        return;
    }
    if (value == 0.0)
        value = 0.0; // negative zero is not negative
    QString text = QString::number(value, 'E', 16);
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    while (text.size() - (e + 2) < 3)
        text.insert(e + 2, QLatin1Char('0'));
    out.append(text);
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

// A value a spreadsheet would split (separator, quote, line break) goes between double quotes
// with inner quotes doubled; every other value is written as it is.
void appendDelimitedValue(QString &out, const QString &text, QChar separator)
{
    bool needsQuotes = false;
    for (QChar c : text) {
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n') {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
        out.append(text);
        return;
    }
    out.append(QLatin1Char('"'));
    appendEscaped(out, text, [](char16_t c, char *) {
        return c == u'"' ? QLatin1String("\"\"") : QLatin1String();
    });
    out.append(QLatin1Char('"'));
}

void appendXmlElement(QString &out, const QString &name, QStringView valueText)
{
    // Codes 0 to 32 go from both ends, as the XML value is written trimmed.
    const QStringView content = TrimControl(valueText);
    out.append(QLatin1Char('<'));
    out.append(name);
    if (content.isEmpty()) {
        out.append(QLatin1String("/>"));
        return;
    }
    out.append(QLatin1Char('>'));
    appendMarkup(out, content);
    out.append(QLatin1String("</"));
    out.append(name);
    out.append(QLatin1Char('>'));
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
void appendMarkupLine(QString &out, QLatin1String open, const QString &text, QLatin1String close)
{
    out.append(open);
    appendMarkup(out, text);
    out.append(close);
    out.append(crlf);
}

} // namespace

QString DatasetToJSON(MemTable &dataSet)
{
    const QList<FieldDef> &fields = dataSet.fields();
    // Member names do not change from record to record: escape them once.
    std::vector<QString> memberPrefixes;
    memberPrefixes.reserve(fields.size());
    for (const FieldDef &def : fields) {
        QString prefix;
        appendJsonString(prefix, def.name);
        prefix.append(QLatin1String(" : "));
        memberPrefixes.push_back(prefix);
    }

    QString out;
    reserveFor(out, dataSet, 32);
    out.append(QLatin1Char('['));
    bool firstRecord = true;
    walkDataset(dataSet, [&] {
        if (!firstRecord)
            out.append(QLatin1String(", "));
        firstRecord = false;
        if (fields.isEmpty()) {
            out.append(QLatin1String("{}"));
            return;
        }
        out.append(QLatin1String("{ "));
        for (int f = 0; f < fields.size(); ++f) {
            if (f > 0)
                out.append(QLatin1String(", "));
            out.append(memberPrefixes[f]);
            const QVariant value = dataSet.value(f);
            const TypeClass cls = dataset::typeClass(fields[f].type);
            if (!value.isValid())
                out.append(QLatin1String("null"));
            else if (cls == TypeClass::Integer)
                out.append(QString::number(value.toLongLong()));
            else if (cls == TypeClass::Real)
                appendJsonDouble(out, value.toDouble());
            else if (cls == TypeClass::Boolean)
                out.append(value.toBool() ? QLatin1String("true") : QLatin1String("false"));
            else if (isDateOrTime(cls))
                appendJsonString(out, dateTimeText(cls, value));
            else
                appendJsonString(out, MemTable::fieldText(fields[f].type, value));
        }
        out.append(QLatin1String(" }"));
    });
    out.append(QLatin1Char(']'));
    return out;
}

void ExportJSON(MemTable &dataSet, const QString &fileName)
{
    writeExportFile(fileName, DatasetToJSON(dataSet));
}

QString DatasetToDelimited(MemTable &dataSet, bool withHeader, QChar separator)
{
    const QList<FieldDef> &fields = dataSet.fields();
    QString out;
    reserveFor(out, dataSet, 12);
    if (withHeader) {
        for (int f = 0; f < fields.size(); ++f) {
            if (f > 0)
                out.append(separator);
            appendDelimitedValue(out, fields[f].name, separator);
        }
        out.append(crlf);
    }
    walkDataset(dataSet, [&] {
        for (int f = 0; f < fields.size(); ++f) {
            if (f > 0)
                out.append(separator);
            appendDelimitedValue(out, dataSet.asString(f), separator);
        }
        out.append(crlf);
    });
    return out;
}

void ExportDelimited(MemTable &dataSet, const QString &fileName, bool withHeader, QChar separator)
{
    writeExportFile(fileName, DatasetToDelimited(dataSet, withHeader, separator));
}

QString DatasetToXML(MemTable &dataSet)
{
    const QList<FieldDef> &fields = dataSet.fields();
    QString out;
    reserveFor(out, dataSet, 40);
    out.append(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    out.append(crlf);
    out.append(QLatin1String("<data>"));
    walkDataset(dataSet, [&] {
        out.append(crlf);
        out.append(QLatin1String("  <zaznam>"));
        for (int f = 0; f < fields.size(); ++f) {
            out.append(crlf);
            out.append(QLatin1String("    "));
            const TypeClass cls = dataset::typeClass(fields[f].type);
            const QVariant value = dataSet.value(f);
            appendXmlElement(out, fields[f].name,
                             isDateOrTime(cls) ? dateTimeText(cls, value)
                                               : MemTable::fieldText(fields[f].type, value));
        }
        out.append(crlf);
        out.append(QLatin1String("  </zaznam>"));
    });
    out.append(crlf);
    out.append(QLatin1String("</data>"));
    return out;
}

void ExportXML(MemTable &dataSet, const QString &fileName)
{
    writeExportFile(fileName, DatasetToXML(dataSet));
}

QString DatasetToHTML(MemTable &dataSet, const QString &title, bool withHeader)
{
    const QList<FieldDef> &fields = dataSet.fields();
    QString out;
    reserveFor(out, dataSet, 24);
    for (const char *line :
         {"<!DOCTYPE HTML>", "<html lang=\"cs-CZ\">", "<head>", "<meta charset=\"utf-8\">"}) {
        out.append(QLatin1String(line));
        out.append(crlf);
    }
    appendMarkupLine(out, QLatin1String("<title>"), title, QLatin1String("</title>"));
    for (const char *line : styleSheet) {
        out.append(QLatin1String(line));
        out.append(crlf);
    }
    out.append(QLatin1String("</head>\r\n<body>\r\n"));
    appendMarkupLine(out, QLatin1String("<h1>"), title, QLatin1String("</h1>"));
    out.append(QLatin1String("<table>\r\n"));
    appendMarkupLine(out, QLatin1String("<caption>"), title, QLatin1String("</caption>"));
    out.append(QLatin1String("<thead>\r\n  <tr>\r\n"));
    if (withHeader) {
        for (const FieldDef &def : fields)
            appendMarkupLine(out, QLatin1String("    <th>"), def.name, QLatin1String("</th>"));
    }
    out.append(QLatin1String("  </tr>\r\n</thead>\r\n  <tbody>\r\n"));

    walkDataset(dataSet, [&] {
        out.append(QLatin1String("  <tr>\r\n"));
        for (int f = 0; f < fields.size(); ++f) {
            const QString text = dataSet.asString(f);
            if (text.isEmpty()) {
                out.append(QLatin1String("    <td>&nbsp;</td>\r\n"));
                continue;
            }
            appendMarkupLine(out,
                             isRightAligned(fields[f].type)
                                 ? QLatin1String("    <td class=\"doprava\">")
                                 : QLatin1String("    <td>"),
                             text, QLatin1String("</td>"));
        }
        out.append(QLatin1String("  </tr>\r\n"));
    });

    out.append(QStringLiteral("  </tbody>\r\n</table>\r\n<p><b>Celkem záznamů:</b> "));
    out.append(QString::number(dataSet.recordCount()));
    out.append(QLatin1String("</p>\r\n<p>"));
    out.append(CurrentDateTime().toString(u"d. M. yyyy HH:mm:ss"));
    out.append(QLatin1String("</p>\r\n</body>\r\n</html>"));
    return out;
}

void ExportHTML(MemTable &dataSet, const QString &fileName, const QString &title, bool withHeader)
{
    writeExportFile(fileName, DatasetToHTML(dataSet, title, withHeader));
}
