#include "filedialogs.h"

#include "dialogrun.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

QString chooseFile(QWidget *parent, const DialogRequest &request)
{
    const bool save = request.kind == DialogRequest::Kind::SaveFile;
    const DialogAnswer answer = runDialog(
        request,
        [&] {
            auto dialog = std::make_unique<QFileDialog>(
                parent ? parent : activeForm(), request.caption, request.directory, request.filter);
            dialog->setObjectName(request.name);
            dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            if (save) {
                dialog->setDefaultSuffix(request.defaultSuffix);
                // A name typed without an extension takes the one of the chosen file type.
                if (!request.defaultSuffix.isEmpty()) {
                    QFileDialog *d = dialog.get();
                    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString &f) {
                        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
                        const QRegularExpressionMatch m = pattern.match(f);
                        if (m.hasMatch())
                            d->setDefaultSuffix(m.captured(1));
                    });
                }
                dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
                if (!request.defaultText.isEmpty())
                    dialog->selectFile(request.defaultText);
            }
            return dialog;
        },
        [](QDialog &dialog) {
            return static_cast<QFileDialog &>(dialog).selectedFiles().value(0);
        });
    return answer.result == ModalResult::Ok ? answer.text : QString();
}

DialogRequest fileRequest(DialogRequest::Kind kind, const char *name, const QString &caption,
                          const QString &directory, const QString &filter)
{
    DialogRequest request;
    request.kind = kind;
    request.name = QLatin1String(name);
    request.caption = caption;
    request.directory = directory;
    request.filter = filter;
    request.buttons = {ModalResult::Ok, ModalResult::Cancel};
    request.defaultButton = ModalResult::Ok;
    return request;
}

} // namespace

QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &directory,
                       const QString &filter)
{
    return chooseFile(
        parent,
        fileRequest(DialogRequest::Kind::OpenFile, "ChooseOpenFile", caption, directory, filter));
}

QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &directory,
                       const QString &fileName, const QString &filter, const QString &defaultSuffix,
                       bool confirmOverwrite)
{
    DialogRequest request
        = fileRequest(DialogRequest::Kind::SaveFile, "ChooseSaveFile", caption, directory, filter);
    request.defaultText = fileName;
    request.defaultSuffix = defaultSuffix;
    request.confirmOverwrite = confirmOverwrite;
    return chooseFile(parent, request);
}
