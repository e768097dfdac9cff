// Runs one print job through the real record store, report module and shipped templates into a
// PDF, so that anyone can look at a template's output by eye:
//   render_report KIND REGISTER OUT.pdf [Czech|Slovak]
// Kinds 1 and 2 print the register's first appliance.

#include "app/fr_report.h"
#include "app/hlavni_f.h"
#include "dataset/memtable.h"
#include "record_store/db_model.h"
#include "utilities/dialogseam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

QString literal(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

// Plausible values for the 27 variables, with a quote and Czech letters.
TReportVariables sampleVariables(const QString &language)
{
    const std::pair<const char *, const char *> values[] = {
        {"Uziv_Nazev", "Elektro Novák s.r.o."},
        {"Uziv_UliceCislo", "Dlouhá 12"},
        {"Uziv_Mesto", "Český Brod"},
        {"Uziv_PSC", "282 01"},
        {"Uziv_Stat", "Česká republika"},
        {"Uziv_ICO", "12345678"},
        {"Uziv_Osoba", "Ing. Jan Novák"},
        {"Uziv_Tel", "+420 601 234 567"},
        {"Uziv_Email", "novak@example.cz"},
        {"Uziv_WWW", "www.example.cz"},
        {"Uziv_Rezerva1", "Osvědčení č. 1234/2020"},
        {"Uziv_Rezerva2", ""},
        {"Maj_Nazev", "Strojírny O'Brien a.s."},
        {"Maj_UliceCislo", "Průmyslová 1"},
        {"Maj_Mesto", "Kolín"},
        {"Maj_PSC", "280 02"},
        {"Maj_Stat", "Česká republika"},
        {"Maj_ICO", "87654321"},
        {"Maj_Osoba", "Petr Dvořák"},
        {"Maj_Tel", "+420 321 000 111"},
        {"Maj_Email", "udrzba@example.cz"},
        {"Maj_Poznamka1", "Provoz dílny"},
        {"Maj_Poznamka2", ""},
        {"Nastav_Jazyk", ""},
        {"Nastav_VychoziRevTechnik", "Ing. Jan Novák"},
        {"Nastav_VychoziMerPristroj1", "Revex 2051, v. č. 123456"},
        {"Nastav_VychoziMerPristroj2", "Metrel MI 3309"},
    };
    TReportVariables vars;
    for (const auto &[name, value] : values) {
        const QString text = QLatin1String(name) == QLatin1String("Nastav_Jazyk")
            ? language
            : QString::fromUtf8(value);
        vars.Add(QLatin1String(name), literal(text));
    }
    return vars;
}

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
    const TReportVariables vars = sampleVariables(language);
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
