/*
 * Runs under QTEST_GUILESS_MAIN, so there is no widget application, and the checks pin each
 * fallback result: 0 from the yes/no questions and the confirm form, false and a cleared value
 * from InputDialog, and empty paths from both file choosers.
 */
#include "utilities/about.h"
#include "utilities/application.h"
#include "utilities/filedialogs.h"
#include "utilities/messages.h"
#include "utilities/textdialogs.h"
#include "utilities/uconfirmedit.h"

#include <QTest>
#include <stdexcept>

// Without a widget application no window can be shown: the routines give their "no answer"
// results instead of ending the process.
class TstDialogFallback : public QObject
{
    Q_OBJECT
private slots:
    void routinesAnswerNone()
    {
        ShowMsg("a");
        ShowInfo("", "a");
        ShowInfoEx("c", "t", "a", "e");
        ShowWarning("c", "t", "a", "e");
        QCOMPARE(AskYesNo("c", "t", "a", "e"), 0);
        QCOMPARE(AskYesNoCancel("c", "t", "a", "e"), 0);
        QCOMPARE(TConfirmEditForm::Execute("c", "a"), 0);

        // Seeded with non-empty text so the check below proves that InputDialog clears the value.
        QString value = QStringLiteral("x");
        QVERIFY(!InputDialog("c", "p", "d", false, value));
        QCOMPARE(value, QString());
        ShowText("c", "a", true);
        ShowAbout("Lumeta", "1.0.0");

        QCOMPARE(ChooseOpenFile(nullptr, "c", "/", "*"), QString());
        QCOMPARE(ChooseSaveFile(nullptr, "c", "/", "a.csv", "*.csv", "csv"), QString());
        // HandleException is expected to return true even with no window to show the error in.
        QVERIFY(HandleException(std::runtime_error("x")));
    }
};

QTEST_GUILESS_MAIN(TstDialogFallback)
#include "tst_dialogfallback.moc"
