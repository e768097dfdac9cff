#include "dialogrun.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

QWidget *mainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QMainWindow *>(window))
            return window;
    }
    return nullptr;
}

QWidget *activeForm()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return mainWindow();
}

void setFixedDialogBorder(QDialog &dialog, const QSize &clientSize)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint);
    if (clientSize.isValid())
        dialog.setFixedSize(clientSize);
}

QPushButton *addResultButton(QDialog &dialog, const QString &name, const QString &caption,
                             int result)
{
    auto *button = new QPushButton(caption, &dialog);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [&dialog, result] { dialog.done(result); });
    return button;
}

namespace {

// A message must not open behind a window that stays on top (the record editor), where it
// would block the program out of sight.
void keepAboveStayOnTopWindows(QDialog &dialog)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        if (window != &dialog && window->isVisible()
            && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
            return;
        }
    }
}

} // namespace

DialogAnswer runDialog(const DialogRequest &request, const DialogBuilder &build,
                       const DialogTextReader &readText)
{
    if (std::optional<DialogAnswer> intercepted = interceptDialog(request))
        return *intercepted;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {ModalResult::None, {}};

    // Guarded, because the owner window may delete its child dialogs while this one runs.
    QPointer<QDialog> dialog = build().release();
    const auto freeDialog = qScopeGuard([&dialog] { delete dialog.data(); });
    keepAboveStayOnTopWindows(*dialog);
    const int code = dialog->exec();
    DialogAnswer answer;
    answer.result = code == QDialog::Rejected ? ModalResult::Cancel : code;
    if (dialog && readText)
        answer.text = readText(*dialog);
    return answer;
}

int runForm(std::unique_ptr<QDialog> form,
            const std::function<void(QDialog &form, int result)> &readBack)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Other;
    request.name = form->objectName();
    request.caption = form->windowTitle();
    request.buttons = {ModalResult::Ok, ModalResult::Cancel};
    const DialogAnswer answer = runDialog(
        request, [&form] { return std::unique_ptr<QDialog>(std::move(form)); },
        [&readBack](QDialog &shown) {
            const int code = shown.result();
            readBack(shown, code == QDialog::Rejected ? ModalResult::Cancel : code);
            return QString();
        });
    // An answer given without showing the form leaves it here, still to be read.
    if (form)
        readBack(*form, answer.result);
    return answer.result;
}
