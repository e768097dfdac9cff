/*
 * Checks the message routines in two ways. In the first, an Interceptor is alive, and each call
 * must produce exactly one DialogRequest carrying the right parts, while the question routines
 * return whatever answer the interceptor holds. In the second, whenShown hands a callback the real
 * dialog, which it inspects for labels, buttons, default button and width, and then ends by key,
 * click or close. callRoutine lets data rows name a routine as a string. The short forms ShowMsg
 * and ShowInfo ignore the caption and the expanded text they are given.
 */
#include "modalhelper.h"
#include "utilities/messages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

// Calls the message routine called routine; the two short forms take only what they need.
int callRoutine(const QString &routine, const QString &caption, const QString &title,
                const QString &text, const QString &expanded)
{
    // The four show-only routines return nothing and fall through to -1, as does an unknown name.
    // Only AskYesNo and AskYesNoCancel yield a result, so only rows naming them compare the return
    // value.
    if (routine == QLatin1String("ShowMsg"))
        ShowMsg(text);
    else if (routine == QLatin1String("ShowInfo"))
        ShowInfo(title, text);
    else if (routine == QLatin1String("ShowInfoEx"))
        ShowInfoEx(caption, title, text, expanded);
    else if (routine == QLatin1String("ShowWarning"))
        ShowWarning(caption, title, text, expanded);
    else if (routine == QLatin1String("AskYesNo"))
        return AskYesNo(caption, title, text, expanded);
    else if (routine == QLatin1String("AskYesNoCancel"))
        return AskYesNoCancel(caption, title, text, expanded);
    return -1;
}

// findChild returns null when no QLabel has that object name, so callers rely on the dialog's
// layout using names such as La_Nadpis, La_Text, La_Podrobnosti and Im_Ikona.
QLabel *label(QDialog *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name));
}

// Assumes the dialog holds a QDialogButtonBox, since findChild takes the first one found. button()
// gives null for a standard button the box lacks, so calling it for Cancel on an AskYesNo dialog
// would crash.
QPushButton *button(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox *>()->button(which);
}

} // namespace

// QtTest runs the private slots in declaration order. Each slot ending in _data fills the table
// for the test of the same name, which then runs once per row.
class TstMessages : public QObject
{
    Q_OBJECT
private slots:
    // The first five columns are what callRoutine receives. The rest are what the recorded request
    // must carry: the caption and title actually shown, the icon name, the result codes of the
    // buttons and the default one.
    void requestCarriesTheParts_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::addColumn<QString>("shownCaption");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<int>("defaultButton");

        const QList<int> ok {ModalResult::Ok};
        // Quotes, an ampersand, markup and a line break. Rows using it expect the text to reach
        // the request unchanged, with nothing escaped or stripped.
        const QString odd = QStringLiteral("Soubor \"a&b.sqlite\" <b>nelze</b>\notevřít.");
        // The caption "x", title "y" and expanded "z" are supplied but ShowMsg takes only the
        // text. So the expected caption is " ", the title empty and there is no icon.
        QTest::newRow("ShowMsg") << "ShowMsg"
                                 << "x"
                                 << "y"
                                 << "Hotovo."
                                 << "z"
                                 << " "
                                 << ""
                                 << "none" << ok << 1;
        QTest::newRow("ShowMsg, markup and line breaks kept") << "ShowMsg"
                                                              << ""
                                                              << "" << odd << ""
                                                              << " "
                                                              << ""
                                                              << "none" << ok << 1;
        // An empty title falls back to "Informace", while the next row shows that a title of three
        // spaces is kept as it is. The fallback therefore fires only on an empty string, not on
        // blank ones.
        QTest::newRow("ShowInfo, empty title") << "ShowInfo"
                                               << ""
                                               << ""
                                               << "Text"
                                               << ""
                                               << " "
                                               << "Informace"
                                               << "information" << ok << 1;
        QTest::newRow("ShowInfo, title of spaces") << "ShowInfo"
                                                   << ""
                                                   << "   "
                                                   << "Text"
                                                   << ""
                                                   << " "
                                                   << "   "
                                                   << "information" << ok << 1;
        QTest::newRow("ShowInfo") << "ShowInfo"
                                  << ""
                                  << "Pozor"
                                  << "Záznam se nepodařilo uložit."
                                  << ""
                                  << " "
                                  << "Pozor"
                                  << "information" << ok << 1;
        // ShowInfoEx is the long form of ShowInfo and keeps all four parts it is given.
        QTest::newRow("ShowInfoEx") << "ShowInfoEx"
                                    << "Statistika"
                                    << "Souhrn"
                                    << "Text"
                                    << "Podrobnosti"
                                    << "Statistika"
                                    << "Souhrn"
                                    << "information" << ok << 1;
        // Unlike ShowInfo, an empty title stays empty here, with no fallback text.
        QTest::newRow("ShowWarning") << "ShowWarning"
                                     << "Upozornění"
                                     << "" << odd << odd << "Upozornění"
                                     << ""
                                     << "warning" << ok << 1;
        // By the rows of questionWindowResults, 6 is Yes, 7 is No and 2 is Escape, close or
        // Cancel. Both questions therefore default to No.
        QTest::newRow("AskYesNo") << "AskYesNo"
                                  << "Smazat"
                                  << "Smazat záznam?"
                                  << ""
                                  << ""
                                  << "Smazat"
                                  << "Smazat záznam?"
                                  << "question" << QList<int> {6, 7} << 7;
        QTest::newRow("AskYesNoCancel") << "AskYesNoCancel"
                                        << "Konec"
                                        << "Uložit změny?"
                                        << "Text"
                                        << "Více"
                                        << "Konec"
                                        << "Uložit změny?"
                                        << "question" << QList<int> {6, 7, 2} << 7;
        // 100000 characters, to check that a very long text reaches the request whole.
        const QString longText = QString(100000, QLatin1Char('x'));
        QTest::newRow("AskYesNo, very long text") << "AskYesNo"
                                                  << ""
                                                  << "" << longText << ""
                                                  << ""
                                                  << ""
                                                  << "question" << QList<int> {6, 7} << 7;
    }

    void requestCarriesTheParts()
    {
        QFETCH(QString, routine);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        // Must exist before the call so the call is recorded. interceptor.requests holds one entry
        // per routine call made while it lives.
        Interceptor interceptor;
        callRoutine(routine, caption, title, text, expanded);

        QCOMPARE(interceptor.requests.size(), 1);
        const DialogRequest &request = interceptor.requests.first();
        // The short forms take no expanded text, so their request must carry a null QString rather
        // than the row's "z" or empty value.
        const bool shortForm
            = routine == QLatin1String("ShowMsg") || routine == QLatin1String("ShowInfo");
        QCOMPARE(request.kind, DialogRequest::Kind::Message);
        QCOMPARE(request.name, routine);
        QTEST(request.caption, "shownCaption");
        QTEST(request.title, "shownTitle");
        QCOMPARE(request.text, text);
        QCOMPARE(request.expandedText, shortForm ? QString() : expanded);
        QTEST(request.icon, "icon");
        QTEST(request.buttons, "buttons");
        QTEST(request.defaultButton, "defaultButton");
        // None of these routines renames its buttons, so the request lists no custom button texts.
        QVERIFY(request.buttonTexts.isEmpty());
    }

    void questionsReturnTheAnswer_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("answer");
        for (const QString &routine :
             {QStringLiteral("AskYesNo"), QStringLiteral("AskYesNoCancel")}) {
            // The answers include 0, which matches no button, and 2 for AskYesNo, which has no
            // Cancel button. The routine must pass back whatever the interceptor returns,
            // unchecked. Row names read, for example, "AskYesNo 6".
            for (int answer : {6, 7, 2, 0}) {
                const QByteArray row = routine.toLatin1() + ' ' + QByteArray::number(answer);
                QTest::newRow(row.constData()) << routine << answer;
            }
        }
    }

    void questionsReturnTheAnswer()
    {
        QFETCH(QString, routine);
        QFETCH(int, answer);
        Interceptor interceptor;
        // The value every recorded question returns while this interceptor lives.
        interceptor.answer.result = answer;
        QCOMPARE(callRoutine(routine, "c", "t", "x", ""), answer);
    }

    // Enter answers the default No, giving 7. Escape and the close box both give 2, even for
    // AskYesNo, which has no Cancel button.
    void questionWindowResults_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("AskYesNo, Enter answers the default No") << "AskYesNo"
                                                                << "enter" << 7;
        QTest::newRow("AskYesNo, Escape") << "AskYesNo"
                                          << "escape" << 2;
        QTest::newRow("AskYesNo, close box") << "AskYesNo"
                                             << "close" << 2;
        QTest::newRow("AskYesNo, Yes") << "AskYesNo"
                                       << "yes" << 6;
        QTest::newRow("AskYesNo, No") << "AskYesNo"
                                      << "no" << 7;
        QTest::newRow("AskYesNoCancel, Enter") << "AskYesNoCancel"
                                               << "enter" << 7;
        QTest::newRow("AskYesNoCancel, Escape") << "AskYesNoCancel"
                                                << "escape" << 2;
        QTest::newRow("AskYesNoCancel, close box") << "AskYesNoCancel"
                                                   << "close" << 2;
        QTest::newRow("AskYesNoCancel, Cancel") << "AskYesNoCancel"
                                                << "cancel" << 2;
        QTest::newRow("AskYesNoCancel, Yes") << "AskYesNoCancel"
                                             << "yes" << 6;
    }

    void questionWindowResults()
    {
        QFETCH(QString, routine);
        QFETCH(QString, action);
        // The lambda captures action by value and runs with the dialog the routine shows. It first
        // confirms that No is the default for both routines.
        whenShown(routine, [action](QDialog *dialog) {
            QVERIFY(button(dialog, QDialogButtonBox::No)->isDefault());
            if (action == QLatin1String("enter"))
                pressKey(dialog, Qt::Key_Return);
            else if (action == QLatin1String("escape"))
                pressKey(dialog, Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                dialog->close();
            else if (action == QLatin1String("yes"))
                button(dialog, QDialogButtonBox::Yes)->click();
            else if (action == QLatin1String("no"))
                button(dialog, QDialogButtonBox::No)->click();
            else
                button(dialog, QDialogButtonBox::Cancel)->click();
        });
        // The callback's action decides the answer, and QTEST compares it with the row's result
        // column.
        QTEST(callRoutine(routine, "Otázka", "Pokračovat?", "Text", ""), "result");
    }

    // ShowInfoEx shows its caption as the window title and its title, text and details as plain
    // text, so "&", "<i>" and "<b>" appear literally. The details stay hidden until the expand
    // button is toggled.
    void windowShowsThePartsAsPlainText()
    {
        const QString text = QStringLiteral("a & b <b>tučně</b>\ndruhý řádek");
        // Set inside the callback, so the test fails if the dialog never appeared, rather than
        // passing with no checks run.
        bool seen = false;
        whenShown("ShowInfoEx", [&](QDialog *dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Titulek"));
            QCOMPARE(label(dialog, "La_Nadpis")->text(), QStringLiteral("Nadpis <i>"));
            QCOMPARE(label(dialog, "La_Text")->text(), text);
            for (const char *name : {"La_Nadpis", "La_Text", "La_Podrobnosti"})
                QCOMPARE(label(dialog, name)->textFormat(), Qt::PlainText);
            QVERIFY(label(dialog, "Im_Ikona")->isVisible());

            auto *expand = dialog->findChild<QToolButton *>("Tl_Podrobnosti");
            QLabel *details = label(dialog, "La_Podrobnosti");
            QVERIFY(expand->isVisible());
            QVERIFY(!expand->isChecked());
            QVERIFY(!details->isVisible());
            QCOMPARE(details->text(), QStringLiteral("podrobnosti & <další>"));
            // The expand button is checkable: one click shows the details and the second hides
            // them again.
            expand->click();
            QVERIFY(details->isVisible());
            expand->click();
            QVERIFY(!details->isVisible());
            // Clicking Ok ends the dialog so that ShowInfoEx returns and seen can be checked.
            button(dialog, QDialogButtonBox::Ok)->click();
        });
        ShowInfoEx("Titulek", "Nadpis <i>", text, "podrobnosti & <další>");
        QVERIFY(seen);
    }

    // ShowMsg hides both the title label and the icon. ShowInfo, given an empty title, shows
    // "Informace" and the information icon.
    void shortFormsInTheWindow_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<bool>("iconShown");
        QTest::newRow("ShowMsg: no title, no icon") << "ShowMsg"
                                                    << "" << false << false;
        QTest::newRow("ShowInfo falls back to Informace") << "ShowInfo"
                                                          << "Informace" << true << true;
    }

    void shortFormsInTheWindow()
    {
        QFETCH(QString, routine);
        QFETCH(QString, title);
        QFETCH(bool, titleShown);
        QFETCH(bool, iconShown);
        bool seen = false;
        whenShown(routine, [&](QDialog *dialog) {
            seen = true;
            // Both short forms use " " as the window title, matching the shownCaption " " expected
            // of their requests.
            QCOMPARE(dialog->windowTitle(), QStringLiteral(" "));
            QCOMPARE(label(dialog, "La_Nadpis")->text(), title);
            QCOMPARE(label(dialog, "La_Nadpis")->isVisible(), titleShown);
            QCOMPARE(label(dialog, "Im_Ikona")->isVisible(), iconShown);
            QCOMPARE(label(dialog, "La_Text")->text(), QStringLiteral("Tělo"));
            QVERIFY(!dialog->findChild<QToolButton *>("Tl_Podrobnosti")->isVisible());
            QVERIFY(button(dialog, QDialogButtonBox::Ok)->isDefault());
            // Return activates Ok, which is checked just above to be the default button.
            pressKey(dialog, Qt::Key_Return);
        });
        callRoutine(routine, "", "", "Tělo", "");
        QVERIFY(seen);
    }

    // 200 lines of 300 characters each, 60200 characters in all, passed as all four parts. The
    // dialog's width must still stay below the screen's available width.
    void longTextKeepsTheWindowOnTheScreen()
    {
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QString(300, QLatin1Char('x')) + QLatin1Char('\n');
        int width = 0;
        int screenWidth = 0;
        whenShown("AskYesNo", [&](QDialog *dialog) {
            width = dialog->width();
            screenWidth = dialog->screen()->availableGeometry().width();
            pressKey(dialog, Qt::Key_Escape);
        });
        // Escape gives 2, the same as in questionWindowResults.
        QCOMPARE(AskYesNo(text, text, text, text), 2);
        QVERIFY(width > 0);
        // width > 0 also proves the callback ran, since width stays 0 otherwise.
        QVERIFY(width < screenWidth);
    }

    // whenShown is keyed by object name here ("Outer"), not only by routine name. The nested
    // ShowMsg is called while the outer dialog is open, and its parent widget must be that dialog.
    void messageBelongsToTheOpenDialog()
    {
        QDialog outer;
        outer.setObjectName("Outer");
        QWidget *owner = nullptr;
        whenShown("Outer", [&](QDialog *shown) {
            whenShown("ShowMsg", [&](QDialog *message) {
                owner = message->parentWidget();
                pressKey(message, Qt::Key_Escape);
            });
            ShowMsg("Uvnitř");
            // Accepting ends outer.exec(). This runs only after the inner ShowMsg has returned,
            // closed by Escape.
            shown->accept();
        });
        // Blocks until accepted, and the callbacks registered above run inside it.
        outer.exec();
        QCOMPARE(owner, &outer);
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because a Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TstMessages)
#include "tst_messages.moc"
