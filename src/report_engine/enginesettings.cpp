#include "enginesettings.h"

#include "utilities/inifile.h"

namespace report {

namespace {

QString &fileNameSetting()
{
    static QString fileName;
    return fileName;
}

// Settings kept when there is no file, so a window reopened in the same run still finds them.
QHash<QString, QHash<QString, QString>> &memory()
{
    static QHash<QString, QHash<QString, QString>> sections;
    return sections;
}

} // namespace

void setSettingsFile(const QString &fileName)
{
    fileNameSetting() = fileName;
    memory().clear();
}

QString settingsFile()
{
    return fileNameSetting();
}

QString readSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    if (fileNameSetting().isEmpty())
        return memory().value(section).value(key, defaultValue);
    try {
        return IniFile(fileNameSetting()).readString(section, key, defaultValue);
    } catch (const IniError &) {
        return defaultValue;
    }
}

bool writeSettings(const QString &section, const QHash<QString, QString> &values)
{
    if (fileNameSetting().isEmpty()) {
        QHash<QString, QString> &kept = memory()[section];
        for (auto it = values.begin(); it != values.end(); ++it)
            kept.insert(it.key(), it.value());
        return true;
    }
    try {
        IniFile ini(fileNameSetting());
        for (auto it = values.begin(); it != values.end(); ++it)
            ini.writeString(section, it.key(), it.value());
        ini.save();
        return true;
    } catch (const IniError &) {
        return false;
    }
}

} // namespace report
