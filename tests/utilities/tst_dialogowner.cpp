#include "modalhelper.h"
#include "utilities/about.h"
#include "utilities/dialogrun.h"
#include "utilities/filedialogs.h"
#include "utilities/messages.h"
#include "utilities/textdialogs.h"
#include "utilities/uconfirmedit.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The program's two kinds of window: the main window and a tool window that stays on top of it,
// as the record editor does; each holds two edits, so it is seen where the focus comes back.
class Windows
{
public:
    Windows()
    {
        main.setObjectName(QStringLiteral("hlavni"));
        main.setGeometry(20, 20, 760, 560);
        auto *mainPanel = new QWidget(&main);
        mainEdit = new QLineEdit(mainPanel);
        mainEdit->setObjectName(QStringLiteral("Ed_Hlavni"));
        new QVBoxLayout(mainPanel);
        mainPanel->layout()->addWidget(mainEdit);
        main.setCentralWidget(mainPanel);

        tool.setObjectName(QStringLiteral("editace"));
        tool.setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        tool.setGeometry(250, 150, 300, 300);
        auto *layout = new QVBoxLayout(&tool);
        toolFirst = new QLineEdit(&tool);
        toolFirst->setObjectName(QStringLiteral("Ed_Prvni"));
        toolSecond = new QLineEdit(&tool);
        toolSecond->setObjectName(QStringLiteral("Ed_Druhy"));
        layout->addWidget(toolFirst);
        layout->addWidget(toolSecond);

        main.show();
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));
    }

    QWidget *window(const QString &name) { return name == main.objectName() ? &main : &tool; }

    QMainWindow main;
    QWidget tool;
    QLineEdit *mainEdit = nullptr;
    QLineEdit *toolFirst = nullptr;
    QLineEdit *toolSecond = nullptr;
};

// Activation as the window system delivers it.
QWidget *activate(QWidget *window)
{
    window->activateWindow();
    QCoreApplication::processEvents();
    return QApplication::activeWindow();
}

void runRoutine(const QString &routine)
{
    QString value;
    if (routine == QLatin1String("ShowInfo"))
        ShowInfo(QStringLiteral("Schází údaj v kolonce Název"),
                 QStringLiteral("Tato kolonka musí být vyplněna!"));
    else if (routine == QLatin1String("AskYesNoCancel"))
        AskYesNoCancel(QStringLiteral("Editace - spotřebiče"), QStringLiteral("Pozor!"),
                       QStringLiteral("Uložit?"));
    else if (routine == QLatin1String("InputDialog"))
        InputDialog(QStringLiteral("Otevřít kartu"), QStringLiteral("Evidenční číslo:"), QString(),
                    false, value);
    else if (routine == QLatin1String("ShowTextEx"))
        ShowText(QStringLiteral("Statistika"), QStringLiteral("Spotřebičů: 3"), false);
    else if (routine == QLatin1String("TConfirmEditForm"))
        TConfirmEditForm::Execute(QStringLiteral("Záznam byl změněn"), QStringLiteral("Uložit?"));
    else if (routine == QLatin1String("ShowAbout"))
        ShowAbout(QStringLiteral("Revize"), QStringLiteral("1.0.0"));
    else if (routine == QLatin1String("ChooseOpenFile"))
        ChooseOpenFile(nullptr, QStringLiteral("Vyberte soubor"), QString(), QString());
    else
        QFAIL(qPrintable(routine));
}

} // namespace

class TstDialogOwner : public QObject
{
    Q_OBJECT
private slots:
    // Whichever window is active owns the dialog, which is centred on it; when the dialog has
    // gone, that window is active again and its focus is where it was, even though the window
    // manager activated the other window as the dialog closed.
    void dialogBelongsToTheActiveWindow_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("centred");

        for (const char *active : {"editace", "hlavni"}) {
            const auto row = [active](const char *routine) -> QTestData & {
                return QTest::addRow("%s from %s", routine, active)
                    << QString::fromLatin1(routine) << QString::fromLatin1(active);
            };
            row("ShowInfo") << true;
            row("AskYesNoCancel") << true;
            row("InputDialog") << true;
            row("ShowTextEx") << true;
            // Built as a child of the main window; run, it belongs to the active one.
            row("ShowAbout") << true;
            // Placed at the centre of the screen, as it always was.
            row("TConfirmEditForm") << false;
            row("ChooseOpenFile") << false;
        }
    }

    void dialogBelongsToTheActiveWindow()
    {
        QFETCH(QString, routine);
        QFETCH(QString, active);
        QFETCH(bool, centred);

        Windows w;
        QWidget *owner = w.window(active);
        QWidget *other = owner == &w.main ? static_cast<QWidget *>(&w.tool) : &w.main;
        QWidget *focused = owner == &w.main ? static_cast<QWidget *>(w.mainEdit) : w.toolSecond;
        QCOMPARE(activate(owner), owner);
        focused->setFocus();
        QCOMPARE(QApplication::focusWidget(), focused);

        QPointer<QWidget> parent;
        QPoint offCentre;
        whenShown(routine, [&](QDialog *dialog) {
            parent = dialog->parentWidget();
            offCentre = dialog->geometry().center() - owner->geometry().center();
            QVERIFY(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            other->activateWindow(); // the window manager's choice once the dialog is gone
            dialog->done(ModalResult::Cancel);
        });
        runRoutine(routine);
        QCoreApplication::processEvents();

        QCOMPARE(parent.data(), owner);
        if (centred)
            QVERIFY2(offCentre.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
        QCOMPARE(QApplication::activeWindow(), owner);
        QCOMPARE(QApplication::focusWidget(), focused);
    }

    // A dialog about another window's data than the active one's (the editor's record, asked as
    // the user enters the main window) belongs to that window, also as a real dialog, and a
    // message from it still belongs to it. Without the owner named, the active window is the
    // owner again.
    void dialogBelongsToTheWindowItIsAbout_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::newRow("TConfirmEditForm") << "TConfirmEditForm";
        QTest::newRow("ShowInfo") << "ShowInfo";
    }
    void dialogBelongsToTheWindowItIsAbout()
    {
        QFETCH(QString, routine);
        Windows w;
        QCOMPARE(activate(&w.main), &w.main);
        QPointer<QWidget> parent;
        const auto note = [&parent](QDialog *dialog) {
            parent = dialog->parentWidget();
            dialog->done(ModalResult::Cancel);
        };
        {
            const DialogOwner owner(&w.tool);
            whenShown(routine, note);
            runRoutine(routine);
            QCOMPARE(parent.data(), &w.tool);
        }
        QTest::mouseClick(w.mainEdit, Qt::LeftButton); // the user goes to the main window
        QCOMPARE(activate(&w.main), &w.main);
        whenShown(routine, note);
        runRoutine(routine);
        QCOMPARE(parent.data(), &w.main);
    }

    // The request tells a test which window the dialog belongs to. While the program is in the
    // background that is the window the user left, not the main window.
    void requestNamesTheWindowLeftLast()
    {
        Windows w;
        Interceptor interceptor;
        interceptor.answer.result = ModalResult::Ok;
        QCOMPARE(activate(&w.tool), &w.tool);
        ShowInfo(QString(), QStringLiteral("a"));
        QApplication::setActiveWindow(nullptr);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeWindow());
        ShowInfo(QString(), QStringLiteral("b"));
        w.tool.hide();
        ShowInfo(QString(), QStringLiteral("c"));

        QCOMPARE(interceptor.requests.size(), 3);
        QCOMPARE(interceptor.requests[0].parent, &w.tool);
        QCOMPARE(interceptor.requests[1].parent, &w.tool);
        QCOMPARE(interceptor.requests[2].parent, &w.main); // the window left has gone
    }

    // A message from an open modal dialog belongs to it, and that dialog gets the keys again.
    void messageFromAModalDialogGivesItBackTheKeys()
    {
        Windows w;
        QCOMPARE(activate(&w.tool), &w.tool);
        bool ownedByInput = false;
        bool inputActiveAfter = false;
        QString focusAfter;
        QString typed;
        whenShown(QStringLiteral("InputDialog"), [&](QDialog *input) {
            whenShown(QStringLiteral("ShowInfo"), [&](QDialog *message) {
                ownedByInput = message->parentWidget() == input;
                QVERIFY(
                    QTest::qWaitFor([message] { return QApplication::activeWindow() == message; }));
                w.main.activateWindow();
                message->done(ModalResult::Ok);
            });
            ShowInfo(QString(), QStringLiteral("Karta nenalezena."));
            QCoreApplication::processEvents();
            inputActiveAfter = QApplication::activeWindow() == input;
            focusAfter = QApplication::focusWidget()->objectName();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
            pressKey(input, Qt::Key_Return);
        });
        InputDialog(QStringLiteral("Otevřít kartu"), QStringLiteral("Evidenční číslo:"), QString(),
                    true, typed);
        QVERIFY(ownedByInput);
        QVERIFY(inputActiveAfter);
        QCOMPARE(focusAfter, QString("Ed_Vstup"));
        QCOMPARE(typed, QString("12"));
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &w.tool);
    }

    // A modal window that the program runs itself (the report preview) opens above the window
    // that stays on top, not hidden behind it; without that window it is an ordinary window.
    void ownModalWindowOpensAboveTheStayOnTopWindow()
    {
        bool aboveWithTool = false;
        bool aboveWithoutTool = true;
        {
            Windows w;
            QDialog preview(&w.main);
            QTimer::singleShot(0, &preview, [&preview, &aboveWithTool] {
                aboveWithTool = preview.windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                    && preview.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
                preview.reject();
            });
            preview.exec();
            w.tool.hide();
            QDialog second(&w.main);
            QTimer::singleShot(0, &second, [&second, &aboveWithoutTool] {
                aboveWithoutTool = second.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                second.reject();
            });
            second.exec();
        }
        QVERIFY(aboveWithTool);
        QVERIFY(!aboveWithoutTool);
    }
};

QTEST_MAIN(TstDialogOwner)
#include "tst_dialogowner.moc"
