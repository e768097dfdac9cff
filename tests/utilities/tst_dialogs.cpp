/*
 * Tests the input, text and file routines in two ways. With an Interceptor alive, a call is
 * expected to be recorded as a DialogRequest and answered from interceptor.answer, so the
 * request's fields and the returned result can be checked without driving a window. With whenShown
 * instead, a callback receives the real dialog that the named routine opens. The test then
 * inspects that dialog's widgets by object name and closes it by key, button, close or accept, and
 * the routine's return value is checked after it comes back.
 */
#include "modalhelper.h"
#include "utilities/filedialogs.h"
#include "utilities/textdialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// The tests use the result without a null check, so this object name must match the one the dialog
// gives its edit.
QLineEdit *inputEdit(QDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("Ed_Vstup"));
}

// Buttons are found by object name, such as Tl_Ok and Tl_Storno, rather than by their visible
// text.
QPushButton *pushButton(QDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TstDialogs : public QObject
{
    Q_OBJECT
private slots:
    // The request records the call as made: the preset text keeps its & and angle brackets
    // unchanged, and the window is described by two buttons, result codes 1 and 2 labelled OK and
    // Storno, with 1 as the default.
    void inputRequestCarriesTheParts()
    {
        // The interceptor collects the requests made while it exists, so one call must leave
        // exactly one entry.
        Interceptor interceptor;
        QString value;
        InputDialog("Otevřít kartu", "Evidenční číslo:", "A&<1>", true, value);
        QCOMPARE(interceptor.requests.size(), 1);
        const DialogRequest &request = interceptor.requests.first();
        QCOMPARE(request.kind, DialogRequest::Kind::Input);
        QCOMPARE(request.name, QStringLiteral("InputDialog"));
        QCOMPARE(request.caption, QStringLiteral("Otevřít kartu"));
        QCOMPARE(request.text, QStringLiteral("Evidenční číslo:"));
        QCOMPARE(request.defaultText, QStringLiteral("A&<1>"));
        QCOMPARE(request.buttons, (QList<int> {1, 2}));
        QCOMPARE(request.buttonTexts, (QStringList {"OK", "Storno"}));
        QCOMPARE(request.defaultButton, 1);
    }

    // The answer code picks the result: 1 accepts and copies answerText into the value, while 2 or
    // 0 return false and clear the value, so text typed before cancelling never reaches the
    // caller.
    void inputTakesTheAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("answerText");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("value");
        QTest::newRow("OK") << 1 << "ABC 12" << true << "ABC 12";
        QTest::newRow("OK, empty") << 1 << "" << true << "";
        QTest::newRow("Cancel with a typed text") << 2 << "ABC" << false << "";
        QTest::newRow("no window") << 0 << "ABC" << false << "";
    }

    void inputTakesTheAnswer()
    {
        QFETCH(int, answer);
        QFETCH(QString, answerText);
        Interceptor interceptor;
        interceptor.answer = {answer, answerText};
        // Seeded with a previous text so each row proves the routine overwrites it; for example,
        // the "OK, empty" row ends with an empty string, not with this text.
        QString value = QStringLiteral("předchozí");
        QTEST(InputDialog("c", "p", "d", false, value), "result");
        QTEST(value, "value");
    }

    // Rows trace typed keys onto the preset. With numbers only, preset 12 and keys a5 b-6 keep
    // just 5 and 6, giving 1256. A preset with letters such as AB-1 is still shown as given, and
    // only the typed x is refused, giving AB-12. Escape, Storno and the close box all give false
    // and an empty value.
    void inputWindow_data()
    {
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<bool>("numbersOnly");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty confirmed with Enter") << "" << false << ""
                                                    << "enter" << true << "";
        QTest::newRow("typed, OK button") << "Vrt" << false << "acka"
                                          << "ok" << true << "Vrtacka";
        QTest::newRow("digits only refuses letters") << "12" << true << "a5 b-6"
                                                     << "enter" << true << "1256";
        QTest::newRow("digits only shows a preset with letters") << "AB-1" << true << "x2"
                                                                 << "ok" << true << "AB-12";
        QTest::newRow("Escape after typing") << "" << false << "abc"
                                             << "escape" << false << "";
        QTest::newRow("Storno after typing") << "x" << false << "abc"
                                             << "storno" << false << "";
        QTest::newRow("close box") << "x" << false << "abc"
                                   << "close" << false << "";
    }

    void inputWindow()
    {
        QFETCH(QString, defaultText);
        QFETCH(bool, numbersOnly);
        QFETCH(QString, typed);
        QFETCH(QString, action);
        whenShown("InputDialog", [&](QDialog *dialog) {
            QLineEdit *edit = inputEdit(dialog);
            QCOMPARE(edit->text(), defaultText);
            // The preset arrives wholly selected, so without the End key below the first keystroke
            // would replace it instead of appending to it.
            QCOMPARE(edit->selectedText(), defaultText);
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, typed);
            if (action == QLatin1String("enter"))
                pressKey(dialog, Qt::Key_Return);
            else if (action == QLatin1String("escape"))
                pressKey(dialog, Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                dialog->close();
            else if (action == QLatin1String("ok"))
                pushButton(dialog, "Tl_Ok")->click();
            else
                pushButton(dialog, "Tl_Storno")->click();
        });
        QString value = QStringLiteral("předchozí");
        QTEST(InputDialog("Hledat", "Text:", defaultText, numbersOnly, value), "result");
        QTEST(value, "value");
    }

    // Geometry is pinned in pixels. The 280-wide window leaves 12 pixels on each side of the
    // 256-wide edit (12 + 256 = 268 = 280 - 12). The two 75-wide buttons sit 5 pixels apart, with
    // Storno ending at 265. Heights are compared as 1, so only x, y and width are fixed.
    void inputWindowLayout()
    {
        bool seen = false;
        whenShown("InputDialog", [&](QDialog *dialog) {
            seen = true;
            // The caption and prompt keep & and the tags as typed; the label's plain-text format
            // is what stops the <b> markup from being rendered.
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Hledat & <najít>"));
            QCOMPARE(dialog->size(), QSize(280, 140));
            auto *prompt = dialog->findChild<QLabel *>(QStringLiteral("La_Vyzva"));
            QCOMPARE(prompt->text(), QStringLiteral("Hledaný <b>text</b>:"));
            QCOMPARE(prompt->textFormat(), Qt::PlainText);
            QCOMPARE(prompt->pos(), QPoint(12, 12));
            const QRect edit = inputEdit(dialog)->geometry();
            QCOMPARE(QRect(edit.x(), edit.y(), edit.width(), 1), QRect(12, 40, 256, 1));
            QPushButton *ok = pushButton(dialog, "Tl_Ok");
            QPushButton *cancel = pushButton(dialog, "Tl_Storno");
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            QCOMPARE(cancel->text(), QStringLiteral("Storno"));
            QCOMPARE(QRect(ok->x(), ok->y(), ok->width(), 1), QRect(110, 90, 75, 1));
            QCOMPARE(QRect(cancel->x(), cancel->y(), cancel->width(), 1), QRect(190, 90, 75, 1));
            QVERIFY(ok->isDefault());
            QVERIFY(!cancel->isDefault());
            QVERIFY(!dialog->isSizeGripEnabled());
            pressKey(dialog, Qt::Key_Escape);
        });
        QString value;
        InputDialog("Hledat & <najít>", "Hledaný <b>text</b>:", "", false, value);
        QVERIFY(seen);
    }

    // ShowText is expected to go through the same request as ShowTextEx, so both forms report the
    // name ShowTextEx. An empty caption is replaced by the application's display name.
    void textRequestCarriesTheParts_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shownCaption");
        QTest::addColumn<bool>("shortForm");
        QTest::newRow("ShowTextEx") << "Statistika"
                                    << "Statistika" << false;
        QTest::newRow("ShowTextEx, empty caption")
            << "" << QGuiApplication::applicationDisplayName() << false;
        QTest::newRow("ShowText") << "Parametry"
                                  << "Parametry" << true;
    }

    void textRequestCarriesTheParts()
    {
        QFETCH(QString, caption);
        QFETCH(bool, shortForm);
        const QString text = QStringLiteral("Řádek 1 & <2>\nŘádek 2");
        Interceptor interceptor;
        if (shortForm)
            ShowText(caption, text, true);
        else
            ShowTextEx(caption, text, 400, 300, true, 3, false, true);
        QCOMPARE(interceptor.requests.size(), 1);
        const DialogRequest &request = interceptor.requests.first();
        QCOMPARE(request.kind, DialogRequest::Kind::Text);
        QCOMPARE(request.name, QStringLiteral("ShowTextEx"));
        QTEST(request.caption, "shownCaption");
        QCOMPARE(request.text, text);
    }

    // The code argument sets both scroll bars regardless of word wrap: 0 both always on, 1
    // horizontal only, 2 none, 3 vertical only, 4 both as needed, 5 horizontal as needed, 6
    // vertical as needed. Codes 7 and 255 behave as 2.
    void textWindowSettings_data()
    {
        QTest::addColumn<bool>("shortForm");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("wordWrap");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("fixedFont");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Qt::ScrollBarPolicy>("horizontal");
        QTest::addColumn<Qt::ScrollBarPolicy>("vertical");

        const auto on = Qt::ScrollBarAlwaysOn;
        const auto off = Qt::ScrollBarAlwaysOff;
        const auto needed = Qt::ScrollBarAsNeeded;
        const QSize size(500, 300);
        QTest::newRow("code 0") << false << 500 << 300 << true << 0 << true << true << size << on
                                << on;
        QTest::newRow("code 1") << false << 500 << 300 << false << 1 << false << false << size << on
                                << off;
        QTest::newRow("code 2") << false << 500 << 300 << true << 2 << false << true << size << off
                                << off;
        QTest::newRow("code 3") << false << 500 << 300 << true << 3 << true << true << size << off
                                << on;
        QTest::newRow("code 4") << false << 500 << 300 << false << 4 << false << true << size
                                << needed << needed;
        QTest::newRow("code 5") << false << 500 << 300 << true << 5 << false << true << size
                                << needed << off;
        QTest::newRow("code 6") << false << 500 << 300 << true << 6 << false << true << size << off
                                << needed;
        QTest::newRow("code 7 as code 2")
            << false << 500 << 300 << true << 7 << false << true << size << off << off;
        QTest::newRow("code 255 as code 2")
            << false << 500 << 300 << true << 255 << false << true << size << off << off;
        // An invalid QSize tells the callback below to skip the size check, since negative width
        // and height set no fixed size.
        QTest::newRow("negative size, no fixed size")
            << false << -5 << -1 << true << 2 << false << true << QSize() << off << off;
        // ShowText passes only the caption, the text and a scrolling flag, so it is expected to
        // give 450 by 250, word wrap, the dialog's own font and a read-only memo, with code 3 when
        // scrolling is asked for and code 2 otherwise.
        QTest::newRow("ShowText with scrolling")
            << true << 0 << 0 << true << 3 << false << true << QSize(450, 250) << off << on;
        QTest::newRow("ShowText without scrolling")
            << true << 0 << 0 << true << 2 << false << true << QSize(450, 250) << off << off;
    }

    void textWindowSettings()
    {
        QFETCH(bool, shortForm);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, wordWrap);
        QFETCH(int, code);
        QFETCH(bool, fixedFont);
        QFETCH(bool, readOnly);
        QString text;
        // A hundred long lines containing markup and & give the memo enough text to wrap and
        // scroll, and show that it is kept as plain text.
        for (int i = 0; i < 100; ++i)
            text += QStringLiteral("Řádek %1 s <b>textem</b> & dost dlouhý, aby se zalomil.\n")
                        .arg(i);
        bool seen = false;
        whenShown("ShowTextEx", [&](QDialog *dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Výpis"));
            // The callback runs while the test function is still executing the current row, so
            // QFETCH here still reads that row's size.
            QFETCH(QSize, size);
            if (size.isValid())
                QCOMPARE(dialog->size(), size);
            auto *memo = dialog->findChild<QPlainTextEdit *>(QStringLiteral("Me_Text"));
            QCOMPARE(memo->toPlainText(), text);
            // The memo fills the whole client area of the dialog, with no margins or other widgets
            // beside it.
            QCOMPARE(memo->geometry(), dialog->rect());
            QCOMPARE(memo->lineWrapMode(),
                     wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            QTEST(memo->horizontalScrollBarPolicy(), "horizontal");
            QTEST(memo->verticalScrollBarPolicy(), "vertical");
            QCOMPARE(memo->isReadOnly(), readOnly);
            if (fixedFont) {
                QCOMPARE(memo->font().family(), QStringLiteral("Courier New"));
                QCOMPARE(memo->font().pointSize(), 10);
            } else {
                QCOMPARE(memo->font(), dialog->font());
            }
            dialog->close();
        });
        if (shortForm)
            ShowText("Výpis", text, code == 3);
        else
            ShowTextEx("Výpis", text, width, height, wordWrap, quint8(code), fixedFont, readOnly);
        QVERIFY(seen);
    }

    // Answer 1 returns the path given in the answer, and answer 2 returns an empty string. A save
    // request carries the preset name and suffix, while an open request leaves both empty and
    // confirmOverwrite false.
    void fileRequestCarriesTheParts_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("confirmOverwrite");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("open") << false << false << 1 << "/data/a.sqlite";
        QTest::newRow("open cancelled") << false << false << 2 << "";
        QTest::newRow("save") << true << true << 1 << "/data/a.sqlite";
        QTest::newRow("save without asking") << true << false << 1 << "/data/a.sqlite";
        QTest::newRow("save cancelled") << true << true << 2 << "";
    }

    void fileRequestCarriesTheParts()
    {
        QFETCH(bool, save);
        QFETCH(bool, confirmOverwrite);
        QFETCH(int, answer);
        Interceptor interceptor;
        interceptor.answer = {answer, QStringLiteral("/data/a.sqlite")};
        const QString filter = QStringLiteral("Databáze (*.sqlite);;Všechny soubory (*)");
        const QString chosen = save
            ? ChooseSaveFile(nullptr, "Nový soubor", "/data", "revize.sqlite", filter, "sqlite",
                             confirmOverwrite)
            : ChooseOpenFile(nullptr, "Otevřít soubor", "/data", filter);
        QTEST(chosen, "result");

        QCOMPARE(interceptor.requests.size(), 1);
        const DialogRequest &request = interceptor.requests.first();
        QCOMPARE(request.kind,
                 save ? DialogRequest::Kind::SaveFile : DialogRequest::Kind::OpenFile);
        QCOMPARE(request.name,
                 save ? QStringLiteral("ChooseSaveFile") : QStringLiteral("ChooseOpenFile"));
        QCOMPARE(request.caption,
                 save ? QStringLiteral("Nový soubor") : QStringLiteral("Otevřít soubor"));
        QCOMPARE(request.directory, QStringLiteral("/data"));
        QCOMPARE(request.filter, filter);
        QCOMPARE(request.defaultText, save ? QStringLiteral("revize.sqlite") : QString());
        QCOMPARE(request.defaultSuffix, save ? QStringLiteral("sqlite") : QString());
        QCOMPARE(request.confirmOverwrite, confirmOverwrite);
    }

    void saveFileWindow_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("confirmOverwrite");
        QTest::newRow("accepted") << true << true;
        QTest::newRow("accepted, not asking") << true << false;
        QTest::newRow("cancelled") << false << true;
    }

    void saveFileWindow()
    {
        QFETCH(bool, accept);
        QFETCH(bool, confirmOverwrite);
        // A fresh temporary directory means spotrebice.csv does not exist yet, so accepting never
        // meets an overwrite question, even when confirmOverwrite is set.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        bool seen = false;
        whenShown("ChooseSaveFile", [&](QDialog *dialog) {
            seen = true;
            // The cast checks that the routine shows a QFileDialog widget, not just any QDialog,
            // so its accept mode, suffix and options can be read.
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            QCOMPARE(files->windowTitle(), QStringLiteral("Export"));
            QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(files->defaultSuffix(), QStringLiteral("csv"));
            // Qt's option is the inverse of the routine's flag: confirmOverwrite true means
            // DontConfirmOverwrite is off.
            QCOMPARE(files->testOption(QFileDialog::DontConfirmOverwrite), !confirmOverwrite);
            if (accept)
                dialog->accept();
            else
                pressKey(files, Qt::Key_Escape);
        });
        const QString chosen = ChooseSaveFile(nullptr, "Export", dir.path(), "spotrebice.csv",
                                              "Text (*.csv)", "csv", confirmOverwrite);
        QVERIFY(seen);
        // Accepting with the preset name gives that name inside the start directory, while Escape
        // gives an empty string.
        QCOMPARE(chosen, accept ? dir.filePath("spotrebice.csv") : QString());
    }

    // Choosing another file type gives a bare name that type's extension, not the preset one.
    void saveFileTypeGivesTheExtension()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        whenShown("ChooseSaveFile", [&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            // As the user does: through the dialog's file-type list.
            auto *types = files->findChild<QComboBox *>("fileTypeCombo");
            QVERIFY(types);
            types->setCurrentIndex(1);
            emit types->activated(1);
            emit types->textActivated(types->currentText());
            files->selectFile("vystup");
            dialog->accept();
        });
        QString filter;
        // Trace: the default suffix is xml, but the second filter is chosen and the bare name
        // vystup is entered, so the result is vystup.json. The filter output receives the JSON
        // entry exactly as it is written in the filter string.
        const QString chosen
            = ChooseSaveFile(nullptr, "Export", dir.path(), "spotrebice",
                             "Dokument XML (*.xml);;Dokument JSON (*.json)", "xml", true, &filter);
        QCOMPARE(chosen, dir.filePath("vystup.json"));
        QCOMPARE(filter, QString("Dokument JSON (*.json)"));
    }
};

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
