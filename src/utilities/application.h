#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The program's application object: an exception that escapes an event handler is shown to the
// user instead of ending the program, and a file size limit makes writes fail (EFBIG) instead of
// killing the process.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Makes Qt's own buttons and dialogs (file, print) speak Czech: Qt's translation, and the texts
// it lacks from the program's own supplement. The translators belong to `app`.
void InstallCzechQtTranslations(QCoreApplication &app);

// Shows the message of an exception that no caller handled and lets the user continue or end
// the program. True when the user continues; false when the program has been asked to end
// (its event loops are told to exit with code 1).
bool HandleException(const std::exception &error);

// Where an exception carries more than its message (the database's own words behind a Czech
// message), the program tells the handler how to read it; shown behind "Zobrazit podrobnosti".
void SetExceptionDetailsReader(std::function<QString(const std::exception &)> reader);
