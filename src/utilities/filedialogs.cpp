/*
 * Shows the program's open and save dialogs as Qt's own QFileDialog, with a proxy model that
 * writes the file list's size, type and date columns in the program's locale and Czech words. Both
 * public functions build a DialogRequest through fileRequest and pass it to chooseFile. chooseFile
 * hands runDialog a factory that sets up the dialog and an extractor that reads the first selected
 * file and the filter on show, then fills in the chosen filter entry when the answer lacks one.
 * ChooseSaveFile then gives a bare name an extension, the same way the dialog does while it is
 * open.
 */
#include "filedialogs.h"

#include "dialogrun.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Qt's file list writes sizes and dates in the system's locale and its file types in English;
// the program's (Czech) locale and words are used instead.
class CzechFileList : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the display text of columns 1 to 3 (size, type, date) is rewritten; column 0, every
    // other role and a source model that is not a QFileSystemModel pass through unchanged.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        // index belongs to this proxy, so it is mapped back before the source model can give the
        // QFileInfo.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        // A default-constructed QLocale is the application's default locale, so sizes and dates
        // follow what the program has set rather than the system's settings.
        const QLocale locale;
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : locale.formattedDataSize(info.size());
        case 2:
            if (info.isDir())
                return QStringLiteral("Složka");
            // A file "report.csv" shows as "Soubor csv"; a file without an extension shows only
            // "Soubor".
            return info.suffix().isEmpty() ? QStringLiteral("Soubor")
                                           : QStringLiteral("Soubor ") + info.suffix();
        default:
            return locale.toString(info.lastModified(), QLocale::ShortFormat);
        }
    }
};

// The extension of a filter entry such as "Tabulka html (*.html)"; "" when it names none.
QString suffixOf(const QString &entry)
{
    // Static, so the pattern is built once. It captures the word characters after the first "*."
    // of the entry, so "Tabulka html (*.html)" gives "html", an entry with several patterns gives
    // only the first one's extension, and "(*)" gives "".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(entry).captured(1);
}

// The answer with the chosen file and the chosen filter entry; a cancelled dialog gives neither.
DialogAnswer chooseFile(QWidget *parent, const DialogRequest &request)
{
    const bool save = request.kind == DialogRequest::Kind::SaveFile;
    QString shownFilter;
    // The extractor runs while the dialog still exists, so it writes the filter on show into
    // shownFilter by reference for use after runDialog returns.
    DialogAnswer answer = runDialog(
        request,
        [&] {
            auto dialog = std::make_unique<QFileDialog>(
                parent ? parent : activeForm(), request.caption, request.directory, request.filter);
            dialog->setObjectName(request.name);
            // The non-native dialog is needed for setProxyModel to take effect, since a native
            // dialog does not use a proxy model.
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            // The proxy has the dialog as parent, so it is deleted along with the dialog.
            dialog->setProxyModel(new CzechFileList(dialog.get()));
            dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            // A save dialog accepts names that do not exist yet; an open dialog accepts only an
            // existing file.
            dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            if (save) {
                dialog->setDefaultSuffix(request.defaultSuffix);
                // A name typed without an extension takes the one of the chosen file type.
                if (!request.defaultSuffix.isEmpty()) {
                    QFileDialog *d = dialog.get();
                    // The dialog is the connection's context, so the connection ends with it.
                    // Picking "Text (*.txt)" makes a typed "data" become "data.txt"; an entry
                    // without "*.ext" keeps the previous suffix.
                    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString &f) {
                        const QString suffix = suffixOf(f);
                        if (!suffix.isEmpty())
                            d->setDefaultSuffix(suffix);
                    });
                }
                // With confirmOverwrite false, Qt asks nothing and an existing file is returned as
                // chosen.
                dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
                if (!request.defaultText.isEmpty())
                    dialog->selectFile(request.defaultText);
            }
            return dialog;
        },
        [&shownFilter](QDialog &dialog) {
            // The cast holds because the factory above only ever makes a QFileDialog.
            auto &files = static_cast<QFileDialog &>(dialog);
            shownFilter = files.selectedNameFilter();
            // value(0) gives "" when nothing is selected.
            return files.selectedFiles().value(0);
        });
    // Any result but Ok clears both file and filter, so a cancel reaches the callers as "".
    if (answer.result != ModalResult::Ok)
        return {answer.result, QString(), QString()};
    // A filter that came with the answer is kept; otherwise the one the dialog showed is used.
    if (answer.selectedFilter.isEmpty())
        answer.selectedFilter = shownFilter;
    if (answer.selectedFilter.isEmpty()) // the first entry is the one preselected
        answer.selectedFilter = request.filter.section(QStringLiteral(";;"), 0, 0);
    return answer;
}

// Fills the fields both public functions share: object name, texts, and Ok and Cancel buttons with
// Ok as default.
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
    return chooseFile(parent,
                      fileRequest(DialogRequest::Kind::OpenFile, "ChooseOpenFile", caption,
                                  directory, filter))
        .text;
}

QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &directory,
                       const QString &fileName, const QString &filter, const QString &defaultSuffix,
                       bool confirmOverwrite, QString *selectedFilter)
{
    DialogRequest request
        = fileRequest(DialogRequest::Kind::SaveFile, "ChooseSaveFile", caption, directory, filter);
    request.defaultText = fileName;
    request.defaultSuffix = defaultSuffix;
    request.confirmOverwrite = confirmOverwrite;
    const DialogAnswer answer = chooseFile(parent, request);
    // The filter is passed back even on cancel, as "" then.
    if (selectedFilter)
        *selectedFilter = answer.selectedFilter;
    QString chosen = answer.text;
    // The dialog completes a bare name itself; an answer given in its place is completed here
    // the same way.
    if (!chosen.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) {
        // Example: "report" with the entry "Web (*.html)" becomes "report.html"; with an entry
        // naming no extension it gets defaultSuffix. A name that already has any extension, such
        // as "data.old", is left as it is.
        const QString suffix = suffixOf(answer.selectedFilter);
        chosen += QLatin1Char('.') + (suffix.isEmpty() ? defaultSuffix : suffix);
    }
    return chosen;
}
