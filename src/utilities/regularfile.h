#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file only when it is a regular file of at most `maxSize` bytes: a FIFO, a
// device or a folder is never opened for reading (a FIFO would wait for a writer for ever, a
// device may never end), and no more than one byte past the limit is read.
enum class RegularFileRead { Read, Missing, NotRegular, TooLarge, Failed };

// On Failed, `systemText` (when given) holds the system's words.
RegularFileRead readRegularFile(const QString &fileName, qint64 maxSize, QByteArray *bytes,
                                QString *systemText = nullptr);
