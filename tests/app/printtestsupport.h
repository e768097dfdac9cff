#pragma once

// What the print tests share: the shipped templates in the test's program directory, rows added
// through the main window, print commands run into a PDF, and PDFs read back with poppler's
// tools.

#include "apptestfixture.h"

#include "app/fr_report.h"

#include "utilities/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace printtest {

using Fields = QList<std::pair<const char *, QVariant>>;

// Where `rmPdfExport` writes, in the current directory.
inline const QString PdfName = QStringLiteral("novy_soubor.pdf");

// The shipped templates (and the report windows' translations) put into the test's program
// directory by the build's own step.
inline void installResources(const AppFixture &app, bool translations = true)
{
    QStringList arguments {QStringLiteral("-DSOURCE_DIR=" LUMETA_SOURCE_DIR "/resources"),
                           QStringLiteral("-DPROGRAM_DIR=") + app.dir.path()};
    if (!translations)
        arguments << QStringLiteral("-DFOLDERS=Ses_Czech;Ses_Slovak");
    arguments << QStringLiteral("-P") << QStringLiteral(LUMETA_PROGRAM_FILES_SCRIPT);
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(LUMETA_CMAKE_COMMAND), arguments);
    QVERIFY(cmake.waitForFinished());
    QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0,
             cmake.readAll().constData());
}

// The current directory, where `rmPdfExport` writes, made a fresh temporary folder for one test
// function and given back after it.
class PdfFolder
{
public:
    PdfFolder() : m_saved(QDir::currentPath()), m_entered(QDir::setCurrent(m_dir.path())) { }
    ~PdfFolder() { QDir::setCurrent(m_saved); }
    bool isValid() const { return m_dir.isValid() && m_entered; }

private:
    QTemporaryDir m_dir;
    QString m_saved;
    bool m_entered;
};

// The program with the shipped templates and its report module, and a new register open.
struct PrintSetup
{
    PrintSetup() : w(startWithTemplates(app)) { w->OtevritDatabazi(app.newRegister()); }
    static Thlavni *startWithTemplates(AppFixture &app)
    {
        installResources(app, false);
        return app.start();
    }
    AppFixture app {false};
    Thlavni *w;
    TFR module;
};

inline qint32 addAppliance(AppFixture &app, const Fields &fields)
{
    dataset::MemTable *t = app.window->MemSpotrebice;
    t->append();
    for (const auto &[name, value] : fields)
        t->setValue(QLatin1String(name), value);
    app.window->ZapsatSpotrebic();
    return t->asInteger(QStringLiteral("Id"));
}

// A measurement of the appliance the cursor stands on, a revision unless `fields` say otherwise;
// what is not given stays unrecorded.
inline void addMeasurement(AppFixture &app, const Fields &fields)
{
    dataset::MemTable *t = app.window->MemMereni;
    const qint32 appliance = app.window->MemSpotrebice->asInteger(QStringLiteral("Id"));
    t->append();
    t->setValue(QStringLiteral("Spotrebic_id"), appliance);
    t->setValue(QStringLiteral("TypUkonu"), QStringLiteral("Revize"));
    for (const auto &[name, value] : fields)
        t->setValue(QLatin1String(name), value);
    app.window->ZapsatMereni();
}

// Runs print command `action` in `language` into the PDF, printed on 13. 12. 2026.
inline void print(AppFixture &app, const char *action, const QString &language)
{
    Thlavni *w = app.window.get();
    w->NastavProgramu.Jazyk = language;
    w->RezimTisku = rmPdfExport;
    const qsizetype before = app.dialogs.seen.size();
    SetFixedNow(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    w->Akce(action)->trigger();
    SetFixedNow(QDateTime());
    // A clean run says nothing: no template problem, no failed write.
    QCOMPARE(app.dialogs.texts().mid(before), QStringList());
    QVERIFY(QFileInfo::exists(PdfName));
}

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
};

inline ToolResult runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    return r;
}

// The first of `tools` that is not installed; empty when all are.
inline QString missingTool(const QStringList &tools)
{
    for (const QString &tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    }
    return {};
}

// The text of each page of a PDF, laid out as printed.
inline QStringList pdfPageTexts(const QString &pdf)
{
    const ToolResult text = runTool("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    QStringList pages = QString::fromUtf8(text.out).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A pattern for a printed text whose marks " !" are found with or without their space: a narrow
// cell shrunk to fit prints "1!".
inline QString markedPattern(const QString &text)
{
    QStringList pieces = text.split(QStringLiteral(" !"));
    for (QString &piece : pieces)
        piece = QRegularExpression::escape(piece);
    return pieces.join(QStringLiteral(" ?!"));
}

inline bool printedIn(const QString &page, const QString &text)
{
    return page.contains(QRegularExpression(markedPattern(text)));
}

} // namespace printtest
