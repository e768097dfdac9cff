// Runs one print job through the real record store, report module and shipped templates into a
// PDF, so that anyone can look at a template's output by eye:
//   render_report KIND REGISTER OUT.pdf [Czech|Slovak]
// Kinds 1 and 2 print the register's first appliance.

#include "app/fr_report.h"
#include "app/hlavni_f.h"
#include "dataset/memtable.h"
#include "record_store/db_model.h"
#include "sample_variables.h"
#include "utilities/dialogseam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Run without a user: messages (a template that cannot be read, problems of the layout) go
    // to the error output instead of waiting for an answer.
    setDialogInterceptor([](const DialogRequest &request) {
        std::fprintf(stderr, "%s\n%s\n%s\n", qPrintable(request.title), qPrintable(request.text),
                     qPrintable(request.expandedText));
        return DialogAnswer {ModalResult::Ok, {}};
    });
    if (args.size() < 4)
        return fail(QStringLiteral("usage: render_report KIND REGISTER OUT.pdf [Czech|Slovak]"));
    const int kind = args[1].toInt();
    const QString registerFile = QFileInfo(args[2]).absoluteFilePath();
    const QString out = QFileInfo(args[3]).absoluteFilePath();
    const QString language = args.value(4, QStringLiteral("Czech"));

    // The tool lives next to the program, so the shipped templates are found as the program finds
    // them.
    TFR module;
    const QString templateName = kind == 1 || kind == 21 ? QStringLiteral("ProtokolORevizi01.fr3")
        : kind == 2 || kind == 22                        ? QStringLiteral("RevizniKarta01.fr3")
        : kind == 23                                     ? QStringLiteral("ZkracenyProtokol.fr3")
                                                         : QString();
    if (templateName.isEmpty())
        return fail(QStringLiteral("unknown kind %1").arg(kind));
    const QString templateFile
        = ProgramDirectory() + QStringLiteral("Ses_") + language + QLatin1Char('/') + templateName;

    TDBModel model;
    model.OpenDatabase(registerFile);
    qint32 first = 0;
    {
        dataset::MemTable appliances;
        model.LoadAppliances(appliances);
        appliances.first();
        first = appliances.isEmpty() ? 0 : appliances.asInteger(QStringLiteral("Id"));
    }
    // The PDF goes to the current folder under its fixed name; run there and move it.
    QDir::setCurrent(QFileInfo(out).absolutePath());
    QFile::remove(QStringLiteral("novy_soubor.pdf"));
    const TReportVariables vars = bench::sampleVariables(language);
    if (kind == 2 || kind == 22)
        model.PrintMasterDetail(kind, first, templateFile, vars, rmPdfExport);
    else
        model.PrintWithLatestMeasurement(kind, first, templateFile, vars, rmPdfExport);
    if (!QFileInfo::exists(QStringLiteral("novy_soubor.pdf")))
        return fail(QStringLiteral("no PDF was written"));
    QFile::remove(out);
    if (!QFile::rename(QStringLiteral("novy_soubor.pdf"), out))
        return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}
