/*
 * Keeps the engine's settings either in an INI file or, while no file name is set, in a
 * process-wide map of sections to key/value pairs, so reads and writes look the same to callers.
 * readSetting and writeSettings pick the store by whether the file name is empty, and
 * setSettingsFile switches stores and empties the map. storeSettings wraps writeSettings and warns
 * at most once per run. restoreWindowGeometry reads exactly the keys windowGeometrySettings
 * produces (Left, Top, Width, Height, Maximized), so the two must keep those names in step.
 */
#include "enginesettings.h"

#include "translations.h"
#include "utilities/inifile.h"
#include "utilities/messages.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <climits>

namespace report {

namespace {

// A function-local static gives one file name for the whole process, made on first use; nothing
// guards it with a lock.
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
    // Values kept in memory for the earlier store are dropped, so they never mix with the new
    // file, and going back to no file starts empty.
    memory().clear();
}

QString settingsFile()
{
    return fileNameSetting();
}

QString readSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    // With no file the map answers; a missing section or key gives defaultValue.
    if (fileNameSetting().isEmpty())
        return memory().value(section).value(key, defaultValue);
    try {
        // The file is opened anew on each read, so a value written by another window in the
        // meantime is seen; any IniError becomes the default instead of reaching the caller.
        return IniFile(fileNameSetting()).readString(section, key, defaultValue);
    } catch (const IniError &) {
        return defaultValue;
    }
}

bool writeSettings(const QString &section, const QHash<QString, QString> &values, QString *error,
                   QString *details)
{
    if (fileNameSetting().isEmpty()) {
        // operator[] creates the section on its first write; keys are merged, so keys of the
        // section that are not in `values` keep what they had.
        QHash<QString, QString> &kept = memory()[section];
        for (auto it = values.begin(); it != values.end(); ++it)
            kept.insert(it.key(), it.value());
        return true;
    }
    try {
        IniFile ini(fileNameSetting());
        // A file it refused to read (a FIFO, a folder, a huge file) is left alone: not written.
        if (!ini.refusal().isEmpty()) {
            if (error)
                *error = ini.refusal();
            return false;
        }
        // Every key is written into the loaded copy and the file is saved once at the end.
        for (auto it = values.begin(); it != values.end(); ++it)
            ini.writeString(section, it.key(), it.value());
        ini.save();
        return true;
    } catch (const IniError &e) {
        // IniError::report receives the caller's out-parameters and gives the result returned
        // here.
        return e.report(error, details);
    }
}

void storeSettings(const QString &section, const QHash<QString, QString> &values)
{
    // One flag for the whole process and every section: once a failed write has been shown, later
    // failures stay silent.
    static bool said = false;
    QString error;
    QString details;
    // writeSettings comes first in the condition, so the write is still tried on every call, even
    // after the warning was shown.
    if (writeSettings(section, values, &error, &details) || said)
        return;
    said = true;
    ShowWarning(tr("Settings"), tr("The settings of the print windows were not saved."), error,
                details);
}

void restoreWindowGeometry(QWidget &window, const QString &section, double fraction, QSize minimum)
{
    // A missing or non-numeric value falls back to `defaultValue`.
    const auto number = [&section](const QString &key, int defaultValue) {
        bool ok = false;
        const int value = readSetting(section, key).toInt(&ok);
        return ok ? value : defaultValue;
    };
    // The parent's screen, when there is a parent, gives both the default size and the bound, so a
    // dialog opens sized for its owner's screen.
    const QWidget *parent = window.parentWidget();
    const QRect screen
        = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // Example: fraction 0.8 on an available area of 1920×1040 gives a default of 1536×832 when
    // nothing is stored.
    const QSize size(number(QStringLiteral("Width"), int(screen.width() * fraction)),
                     number(QStringLiteral("Height"), int(screen.height() * fraction)));
    // A stored size larger than the screen is cut to it first, then raised to `minimum`; when
    // `minimum` is larger than the screen, `minimum` wins.
    window.resize(size.boundedTo(screen.size()).expandedTo(minimum));
    // INT_MIN marks a missing or unreadable coordinate, so a stored INT_MIN is treated as missing
    // as well.
    const QPoint position(number(QStringLiteral("Left"), INT_MIN),
                          number(QStringLiteral("Top"), INT_MIN));
    // A window saved on a screen that is gone, or a position no screen can have, opens where the
    // system puts it. The point grabbed in the title bar is reckoned without overflow.
    const qint64 grabX = qint64(position.x()) + 40;
    const qint64 grabY = qint64(position.y()) + 20;
    // The window moves only when a screen lies under the point 40 right and 20 below its stored
    // top-left corner. Example: a stored x of INT_MAX - 10 gives a grab point past INT_MAX, so the
    // window stays where the system put it.
    if (position.x() != INT_MIN && position.y() != INT_MIN && grabX <= INT_MAX && grabY <= INT_MAX
        && QGuiApplication::screenAt(QPoint(int(grabX), int(grabY))))
        window.move(position);
    // Only the exact text "1" maximises; it is applied after the resize and move, so those stay
    // the size and place the window returns to when it is restored from maximised.
    if (readSetting(section, QStringLiteral("Maximized")) == QLatin1String("1"))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

QHash<QString, QString> windowGeometrySettings(const QWidget &window)
{
    // A maximised window saves its normal geometry rather than the screen-filling one, so the next
    // run restores the size it had before it was maximised.
    const bool maximized = window.isMaximized();
    const QRect normal = maximized ? window.normalGeometry() : QRect(window.pos(), window.size());
    return {{QStringLiteral("Left"), QString::number(normal.x())},
            {QStringLiteral("Top"), QString::number(normal.y())},
            {QStringLiteral("Width"), QString::number(normal.width())},
            {QStringLiteral("Height"), QString::number(normal.height())},
            {QStringLiteral("Maximized"), maximized ? QStringLiteral("1") : QStringLiteral("0")}};
}

} // namespace report
