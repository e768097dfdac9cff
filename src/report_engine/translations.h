#pragma once

#include <QString>

// The texts of the engine's own windows are English in the code; a translation file turns them
// into the user's language.
namespace report {

// Loads a Qt Linguist translation file (TS format: context, message, source, translation), so
// translators edit it with Qt Linguist. Only the bare "<!DOCTYPE TS>" line Linguist writes is
// allowed; a file with any other document type declaration (entities, external parts) is
// refused, as is a file larger than 2 MB or anything but a regular file (a FIFO is never opened).
// On success the file's translations replace the loaded ones and true is returned; a missing or bad
// file returns false and changes nothing.
bool loadTranslations(const QString &path);

// Drops every loaded translation: the windows speak their built-in English again.
void clearTranslations();

// The translation of an English text, or the text itself when none is loaded.
QString tr(const QString &english);
inline QString tr(const char *english)
{
    return tr(QString::fromUtf8(english));
}

} // namespace report
