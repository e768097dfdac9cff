#include "fr_report.h"
#include "hlavni_f.h"

#include "dataset/numberformat.h"
#include "utilities/application.h"

#include <QLocale>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Lumeta"));

    // Qt's own dialogs, dates and numbers speak Czech; the program's windows format numbers
    // through their own formatter below.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    dataset::numberFormat().thousandSeparator = QLatin1Char(' ');
    dataset::numberFormat().decimalSeparator = QLatin1Char(',');

    InstallCzechQtTranslations(app);

    Thlavni window;
    if (window.StartupAborted())
        return 1;
    // Second, as it reads the main window's language setting.
    TFR reportModule;
    window.show();
    return app.exec();
}
