#include "application.h"

#include "messages.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTranslator>
#include <csignal>

namespace {

std::function<QString(const std::exception &)> &detailsReader()
{
    static std::function<QString(const std::exception &)> reader;
    return reader;
}

bool reportError(const QString &message, const QString &details = {})
{
    // A window that fails again while the message is open (a paint handler, say) would stack
    // message upon message; the later failures only go to the error output.
    static bool showing = false;
    if (showing) {
        qWarning("%s", qUtf8Printable(message));
        return true;
    }
    const QScopedValueRollback<bool> guard(showing, true);

    DialogRequest request;
    request.kind = DialogRequest::Kind::Error;
    request.name = QStringLiteral("HandleException");
    request.caption = QStringLiteral("Chyba");
    request.title = QStringLiteral("Operaci se nepodařilo dokončit.");
    request.text = message;
    request.expandedText = details;
    request.icon = QStringLiteral("error");
    request.buttons = {ModalResult::Ok, ModalResult::Abort};
    request.buttonTexts = {QStringLiteral("Pokračovat"), QStringLiteral("Ukončit program")};
    request.defaultButton = ModalResult::Ok;
    if (ShowTaskDialog(request) != ModalResult::Abort)
        return true;
    QCoreApplication::exit(1);
    return false;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // A write past a file size limit would otherwise end the program mid-save; ignored, it fails
    // with EFBIG and is reported as a full disk, the old file kept.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void InstallCzechQtTranslations(QCoreApplication &app)
{
    const QLocale czech(QLocale::Czech);
    auto *qt = new QTranslator(&app);
    if (qt->load(czech, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    auto *supplement = new QTranslator(&app);
    if (supplement->load(QStringLiteral(":/translations/qtbase_supplement_cs.qm")))
        QCoreApplication::installTranslator(supplement);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        HandleException(error);
    } catch (...) {
        reportError(QStringLiteral("Nastala neznámá chyba."));
    }
    return false;
}

bool HandleException(const std::exception &error)
{
    const auto &reader = detailsReader();
    return reportError(QString::fromUtf8(error.what()), reader ? reader(error) : QString());
}

void SetExceptionDetailsReader(std::function<QString(const std::exception &)> reader)
{
    detailsReader() = std::move(reader);
}
