#pragma once

#include "dataset/memtable.h"
#include "safefilewriter.h"

#include <QChar>
#include <QString>

// Builders walk the whole table from its first record and leave it on its last; the bound
// controls do not follow the walk. Writers produce the same document as UTF-8 with a byte-order
// mark, straight into the file as the table is walked, so a large table is never held twice in
// memory. An existing file is replaced only once the new one is complete (in a folder the user may
// not write to, overwritten in place with the old bytes put back on failure). Errors pass to the
// caller; a file that cannot be written throws FileError (safefilewriter.h).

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
