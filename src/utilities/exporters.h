#pragma once

#include "dataset/memtable.h"

#include <QChar>
#include <QString>
#include <stdexcept>

// An export file could not be created or written. The message names the file and says what the
// user can do; the details hold the system's own words for the failure.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message, const QString &details = QString())
        : std::runtime_error(message.toStdString()), m_details(details)
    { }
    QString message() const { return QString::fromUtf8(what()); }
    QString details() const { return m_details; }

private:
    QString m_details;
};

// Builders walk the whole table from its first record and leave it on its last; the bound
// controls do not follow the walk. Writers produce the same document as UTF-8 with a byte-order
// mark, straight into the file as the table is walked, so a large table is never held twice in
// memory. An existing file is replaced only once the new one is complete, except in a folder the
// user may not write to, where it is overwritten in place. Errors pass to the caller.

QString DatasetToJSON(dataset::MemTable &dataSet);
void ExportJSON(dataset::MemTable &dataSet, const QString &fileName);

QString DatasetToDelimited(dataset::MemTable &dataSet, bool withHeader, QChar separator);
void ExportDelimited(dataset::MemTable &dataSet, const QString &fileName, bool withHeader,
                     QChar separator);

QString DatasetToXML(dataset::MemTable &dataSet);
void ExportXML(dataset::MemTable &dataSet, const QString &fileName);

QString DatasetToHTML(dataset::MemTable &dataSet, const QString &title, bool withHeader);
void ExportHTML(dataset::MemTable &dataSet, const QString &fileName, const QString &title,
                bool withHeader);
