/*
 * Test helpers for the main window. DialogScript installs itself as the dialog interceptor for its
 * lifetime, records every request and answers it from a queue, then by default. AppFixture points
 * the program directory at a temporary folder, optionally writes a minimal translation file, and
 * creates the main window only when start() is called. Its helpers create a register, read and
 * write the settings file, and add rows through the window's in-memory tables, so start() must
 * come before addAppliance or addMeasurement.
 */
#pragma once

#include "app/hlavni_f.h"
#include "dataset/memtable.h"
#include "utilities/dialogseam.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// Answers every dialog in place of the user: scripted answers first, in order; after them the
// dialog's default (OK for messages, the default button for questions, Cancel for the rest).
class DialogScript
{
public:
    using Answerer = std::function<DialogAnswer(const DialogRequest &)>;

    DialogScript()
    {
        // The lambda captures this, so requests reach respond only while the object lives.
        setDialogInterceptor([this](const DialogRequest &r) { return respond(r); });
    }
    // An empty function removes the interception when the script ends.
    ~DialogScript() { setDialogInterceptor({}); }

    DialogAnswer respond(const DialogRequest &r)
    {
        seen.append(r);
        if (!answers.isEmpty())
            return answers.takeFirst()(r);
        DialogAnswer a;
        // A nonzero defaultButton wins; otherwise a lone button is chosen, and otherwise the fixed
        // result 2. For example, buttons {Ok} with no default give Ok.
        a.result
            = r.defaultButton ? r.defaultButton : (r.buttons.size() == 1 ? r.buttons.first() : 2);
        return a;
    }

    void answer(int result, const QString &text = QString())
    {
        answers.append([result, text](const DialogRequest &) {
            return DialogAnswer {result, text};
        });
    }
    // The user works the form (found by the test) before the answer is given.
    void answerBy(Answerer answerer) { answers.append(std::move(answerer)); }
    // Returns the first matching request. The pointer points into seen, so it should not be kept
    // after further dialogs append to it.
    const DialogRequest *find(DialogRequest::Kind kind) const
    {
        for (const DialogRequest &r : seen) {
            if (r.kind == kind)
                return &r;
        }
        return nullptr;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const DialogRequest &r : seen)
            out << r.title + QLatin1String(" | ") + r.text;
        return out;
    }

    QList<DialogRequest> seen;
    QList<Answerer> answers;
};

// A program directory of its own (settings file, translation folder) and a main window in it.
class AppFixture
{
public:
    explicit AppFixture(bool withTranslations = true)
    {
        // Set before start() builds the window, so the window finds its settings and translations
        // in the temporary folder.
        SetProgramDirectory(dir.path());
        if (withTranslations) {
            QDir(dir.path()).mkpath(QStringLiteral("Lokalizace"));
            QFile f(dir.filePath(QStringLiteral("Lokalizace/Czech.xml")));
            if (f.open(QIODevice::WriteOnly))
                f.write("<TS version=\"2.1\"/>");
        }
    }
    ~AppFixture()
    {
        // The window is destroyed while the program directory still points at the folder, and only
        // then is the directory cleared.
        window.reset();
        SetProgramDirectory(QString());
    }

    Thlavni *start()
    {
        window = std::make_unique<Thlavni>();
        return window.get();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString newRegister(const QString &name = QStringLiteral("reg.sqlite")) const
    {
        const QString file = path(name);
        QFile::remove(file);
        // qFatal ends the whole test run when the register cannot be created.
        if (!TDBModel::CreateDatabase(file, QString::fromLatin1(TDBModel::CurrentVersionStamp)))
            qFatal("cannot create a register");
        return file;
    }

    void writeIni(const QByteArray &text) const
    {
        QFile f(path(QStringLiteral("Lumeta.ini")));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the settings file");
        f.write(text);
    }

    QByteArray readIni() const
    {
        QFile f(path(QStringLiteral("Lumeta.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Adds an appliance row through the in-memory table and saves it as the editor does.
    qint32 addAppliance(const QString &name)
    {
        dataset::MemTable *t = window->MemSpotrebice;
        t->append();
        t->setValue(QStringLiteral("Nazev"), name);
        window->ZapsatSpotrebic();
        // The Id is read after saving, once ZapsatSpotrebic has stored the row.
        return t->asInteger(QStringLiteral("Id"));
    }

    qint32 addMeasurement(const QString &date, int verdict)
    {
        dataset::MemTable *t = window->MemMereni;
        // The measurement is tied to the appliance row that is current in MemSpotrebice.
        const qint32 appliance = window->MemSpotrebice->asInteger(QStringLiteral("Id"));
        t->append();
        t->setValue(QStringLiteral("Spotrebic_id"), appliance);
        t->setValue(QStringLiteral("TypUkonu"), QStringLiteral("Revize"));
        t->setValue(QStringLiteral("Datum"), date);
        t->setValue(QStringLiteral("CelkoveHodnoceni"), verdict);
        window->ZapsatMereni();
        return t->asInteger(QStringLiteral("Id"));
    }

    QTemporaryDir dir;
    DialogScript dialogs;
    std::unique_ptr<Thlavni> window;
};
