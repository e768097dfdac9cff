#include "fr_report.h"
#include "hlavni_f.h"

#include "dataset/numberformat.h"
#include "utilities/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Lumeta"));

    // Qt's own dialogs, dates and numbers speak Czech; the program's windows format numbers
    // through their own formatter below.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    dataset::numberFormat().thousandSeparator = QLatin1Char(' ');
    dataset::numberFormat().decimalSeparator = QLatin1Char(',');

    // Qt's own buttons and file dialogs in Czech.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Czech), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    Thlavni window;
    if (window.StartupAborted())
        return 1;
    // Second, as it reads the main window's language setting.
    TFR reportModule;
    window.show();
    return app.exec();
}
