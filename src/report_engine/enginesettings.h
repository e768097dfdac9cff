#pragma once

#include <QHash>
#include <QSize>
#include <QString>

class QWidget;

// The engine's own settings file ("FRKonfig.ini" in the program directory): window sizes and
// choices its windows remember between runs.
namespace report {

// Sets the file; an empty name (the default) keeps the settings for this run only.
void setSettingsFile(const QString &fileName);
QString settingsFile();

// A value of the file; the default when it is missing or the file cannot be read.
QString readSetting(const QString &section, const QString &key, const QString &defaultValue = {});

// Writes the values into a section, keeping everything else in the file. False when the file
// cannot be written, with the Czech reason in `error` and the system's text in `details`.
bool writeSettings(const QString &section, const QHash<QString, QString> &values,
                   QString *error = nullptr, QString *details = nullptr);
// writeSettings for the engine's windows: they carry on without remembering, and a file that
// cannot be written (a full disk, a read-only program folder) is said once per run.
void storeSettings(const QString &section, const QHash<QString, QString> &values);

// A window's size, position and maximised state from `section`: a default size of `fraction` of
// its screen, never below `minimum`; a position on a screen that is gone is not used.
void restoreWindowGeometry(QWidget &window, const QString &section, double fraction, QSize minimum);
// The values restoreWindowGeometry reads, to be written with the window's other settings.
QHash<QString, QString> windowGeometrySettings(const QWidget &window);

} // namespace report
