#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Modal results with which dialogs close; callers compare against these numbers.
namespace ModalResult {
inline constexpr int None = 0; // no window could be shown
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2; // also Escape and the close box
inline constexpr int Abort = 3;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace ModalResult

// The one place every dialog of the program passes through before it is shown. Tests install an
// interceptor that answers in place of the user, so no window ever opens under test.
struct DialogRequest
{
    enum class Kind {
        Message, // message boxes and questions
        Input, // one-line input
        Text, // read-only text window
        Confirm, // the three-button confirmation form
        OpenFile, // file dialog: choose an existing file
        SaveFile, // file dialog: choose a file to write
        Error, // the program's default error handler
        Other // any other modal form; `name` says which
    };
    Kind kind = Kind::Message;
    QString name; // objectName or routine of the dialog
    QString caption; // window title-bar text
    QString title; // main instruction
    QString text; // body, prompt or shown text
    QString expandedText; // details behind the expand control
    QString icon; // "none", "information", "warning", "question", "error"
    QList<int> buttons; // modal results offered: 1 OK, 2 Cancel, 3 Abort, 6 Yes, 7 No
    QStringList buttonTexts; // captions in the order of `buttons`; empty: the toolkit's own
    int defaultButton = 0;
    QString defaultText; // input: the preset value; file dialogs: the preset file name
    QString filter; // file dialogs: name filter
    QString directory; // file dialogs: initial folder
    QString defaultSuffix; // save dialog: the extension added to a name typed without one
    bool confirmOverwrite = false; // save dialog: asks before an existing file is replaced
    // The window the dialog belongs to and is centred on, chosen when it is run (see
    // activeForm); it gets its activation and focus back when the dialog closes.
    QWidget *parent = nullptr;
};

struct DialogAnswer
{
    int result = 0; // modal result: 1 OK, 2 Cancel, 3 Abort, 6 Yes, 7 No
    QString text; // the text typed or the file chosen
    QString selectedFilter = {}; // file dialogs: the chosen entry of `filter`; "" for the first
};

using DialogInterceptor = std::function<DialogAnswer(const DialogRequest &)>;

// Installs (or, with an empty function, removes) the process-wide interceptor.
void setDialogInterceptor(DialogInterceptor interceptor);

// Asks the interceptor, if one is installed; otherwise the caller shows its real dialog.
std::optional<DialogAnswer> interceptDialog(const DialogRequest &request);

// Whether an interceptor is installed: runs without a user (tests, tools) show no window at all.
bool dialogsIntercepted();

// A progress window of a long run: how much is done of how much, and one button ("Zrušit") that
// stops the run. It is not modal to the run: the run asks it after each step.
struct ProgressRequest
{
    QString name; // objectName of the window
    QString caption; // window title-bar text
    QString text; // what is done, e.g. "Strana 3 z 120"
    int done = 0;
    int total = 0;
};

// Answers in place of the user: true where the user presses the button that stops the run.
using ProgressInterceptor = std::function<bool(const ProgressRequest &)>;

// Installs (or, with an empty function, removes) the process-wide interceptor of progress
// windows. A real window appears once a run has taken half a second; an intercepted one is asked
// from `delayMs` on, at each step.
void setProgressInterceptor(ProgressInterceptor interceptor, int delayMs = 0);
// Milliseconds a run goes on before its progress window appears.
int progressDelayMs();
// The interceptor's answer, if one is installed; otherwise the caller shows its real window.
std::optional<bool> interceptProgress(const ProgressRequest &request);
