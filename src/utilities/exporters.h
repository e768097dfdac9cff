#pragma once

#include "dataset/memtable.h"

#include <QChar>
#include <QString>
#include <stdexcept>

// An export file could not be created or written; the message names the file.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromUtf8(what()); }
};

// Builders walk the whole table from its first record and leave it on its last; the bound
// controls do not follow the walk. Writers build the document first and then save it as UTF-8
// with a byte-order mark; an error passes to the caller and leaves any earlier file untouched.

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
