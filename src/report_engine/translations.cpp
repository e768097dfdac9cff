/*
 * Keeps one table that maps English texts to their translations, filled from a Qt Linguist TS
 * file. loadTranslations reads a regular file of at most 2 MB and parses it into a fresh hash,
 * which replaces the table only when the whole parse succeeds; clearTranslations empties the
 * table, and tr looks a text up by its source alone, ignoring the context. The parse refuses any
 * document type declaration but Linguist's bare one, any entity reference and any root element
 * other than TS.
 */
#include "translations.h"

#include "utilities/regularfile.h"

#include <QHash>
#include <QXmlStreamReader>

namespace report {

namespace {

constexpr qint64 MaxFileSize = 2 * 1024 * 1024;

QHash<QString, QString> &table()
{
    // The one table shared by loadTranslations, clearTranslations and tr.
    static QHash<QString, QString> translations;
    return translations;
}

// Linguist writes "<!DOCTYPE TS>": a name only, which declares nothing.
bool isBareLinguistDoctype(const QXmlStreamReader &reader)
{
    // A '[' in the declaration's text would open an internal subset, where entities could be
    // declared.
    return reader.dtdName() == QLatin1String("TS") && reader.dtdPublicId().isEmpty()
        && reader.dtdSystemId().isEmpty() && !reader.text().contains(QLatin1Char('['));
}

// Reads one <message>: its source and a translation that is neither obsolete nor empty.
bool readMessage(QXmlStreamReader &reader, QHash<QString, QString> &out)
{
    QString source, translation;
    bool usable = true;
    // Walks the children of <message> up to its end tag, taking the text of nested elements as
    // well.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("source")) {
            source = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (reader.name() == QLatin1String("translation")) {
            const auto type = reader.attributes().value(QLatin1String("type"));
            // Only the last <translation> counts; a type such as "unfinished" still counts as
            // usable.
            usable = type != QLatin1String("obsolete") && type != QLatin1String("vanished");
            translation = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else {
            reader.skipCurrentElement();
        }
    }
    // An empty translation is dropped, so tr falls back to the English; a source seen again
    // replaces the earlier translation.
    if (usable && !source.isEmpty() && !translation.isEmpty())
        out.insert(source, translation);
    return !reader.hasError();
}

bool parse(const QByteArray &bytes, QHash<QString, QString> &out)
{
    QXmlStreamReader reader(bytes);
    bool root = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD && !isBareLinguistDoctype(reader))
            return false;
        // Any entity reference the reader reports refuses the whole file.
        if (token == QXmlStreamReader::EntityReference)
            return false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The first element must be TS; an element by any other name there refuses the file.
        if (!root) {
            if (reader.name() != QLatin1String("TS"))
                return false;
            root = true;
            continue;
        }
        if (reader.name() == QLatin1String("context"))
            continue; // its <name> is skipped below; messages are looked up by source only
        if (reader.name() == QLatin1String("message")) {
            if (!readMessage(reader, out))
                return false;
        } else {
            reader.skipCurrentElement();
        }
    }
    // An empty document, or one that never reached a root element, fails here.
    return root && !reader.hasError();
}

} // namespace

bool loadTranslations(const QString &path)
{
    QByteArray bytes;
    if (readRegularFile(path, MaxFileSize, &bytes) != RegularFileRead::Read)
        return false;
    QHash<QString, QString> loaded;
    if (!parse(bytes, loaded))
        return false;
    // Assigned only after a complete parse, so a bad file leaves the translations loaded before
    // it.
    table() = std::move(loaded);
    return true;
}

void clearTranslations()
{
    table().clear();
}

QString tr(const QString &english)
{
    // An exact match of the whole English text; a text with no entry comes back as it is.
    return table().value(english, english);
}

} // namespace report
