/*
 * Checks that an exception escaping an event handler, or passed to HandleException directly,
 * produces one error message request. Each test puts an Interceptor, whenShown or
 * setDialogInterceptor between HandleException and the screen, and then checks what the request
 * carries: caption, title, text, icon and buttons. Thrower raises an exception chosen by its
 * object name when it receives ThrowEvent, and sendThrowEvent delivers that event synchronously.
 * Answering the second button (3) ends the program, and the last test expects that to make the
 * running event loop return 1.
 */
#include "dataset/fieldtype.h"
#include "modalhelper.h"
#include "utilities/application.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

namespace {

// An event type just above QEvent::User, so it cannot be mistaken for any of Qt's own event types.
const QEvent::Type ThrowEvent = QEvent::Type(QEvent::User + 1);

// Throws, from its event handler, the exception its name asks for.
class Thrower : public QObject
{
public:
    using QObject::QObject;
    // Events other than ThrowEvent go to QObject unchanged. ThrowEvent throws a std::runtime_error
    // for "runtime", a DatasetError for "dataset", and a plain int for any other name, which
    // covers an exception that is not a std::exception.
    bool event(QEvent *event) override
    {
        if (event->type() != ThrowEvent)
            return QObject::event(event);
        if (objectName() == QLatin1String("runtime"))
            throw std::runtime_error("Soubor nelze otevřít: <disk I/O error> & konec");
        if (objectName() == QLatin1String("dataset"))
            throw dataset::DatasetError(QStringLiteral("Pole \"Nazev\" neexistuje."));
        throw 42;
    }
};

// sendEvent calls event() directly rather than queueing, so the exception is raised inside this
// call. The tests expect false back, which means the exception was caught during dispatch and did
// not reach the test.
bool sendThrowEvent(QObject *receiver)
{
    QEvent event(ThrowEvent);
    return QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

// Most tests here answer through an Interceptor instead of showing a window.
// errorWindowOffersToContinue is the one that drives the real dialog.
class TstErrorHandler : public QObject
{
    Q_OBJECT
private slots:
    // The answers 1 (the first button), 2 (window closed) and 0 (no window) all count as
    // continuing. Only 3 is expected to end the program, and endingTheProgramLeavesTheEventLoop
    // covers that case.
    void requestCarriesTheMessage_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("continues");
        QTest::newRow("Pokračovat") << 1 << true;
        QTest::newRow("closed") << 2 << true;
        QTest::newRow("no window") << 0 << true;
    }

    void requestCarriesTheMessage()
    {
        QFETCH(int, answer);
        Interceptor interceptor;
        interceptor.answer.result = answer;
        // QTEST compares the value HandleException returns against the "continues" column of the
        // current row.
        QTEST(HandleException(std::runtime_error("Databáze je zamčená & <jiný proces>.")),
              "continues");
        QCOMPARE(interceptor.requests.size(), 1);
        const DialogRequest &request = interceptor.requests.first();
        QCOMPARE(request.kind, DialogRequest::Kind::Error);
        QCOMPARE(request.name, QStringLiteral("HandleException"));
        QCOMPARE(request.caption, QStringLiteral("Chyba"));
        QCOMPARE(request.title, QStringLiteral("Operaci se nepodařilo dokončit."));
        QCOMPARE(request.text, QStringLiteral("Databáze je zamčená & <jiný proces>."));
        QCOMPARE(request.icon, QStringLiteral("error"));
        // The button ids are paired by position with buttonTexts: 1 is the continue button and 3
        // ends the program. The default button is 1.
        QCOMPARE(request.buttons, (QList<int> {1, 3}));
        QCOMPARE(request.buttonTexts, (QStringList {"Pokračovat", "Ukončit program"}));
        QCOMPARE(request.defaultButton, 1);
    }

    void exceptionInAnEventHandlerIsShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("std::runtime_error") << "runtime"
                                            << "Soubor nelze otevřít: <disk I/O error> & konec";
        QTest::newRow("DatasetError") << "dataset"
                                      << "Pole \"Nazev\" neexistuje.";
        QTest::newRow("not a std::exception") << "other"
                                              << "Nastala neznámá chyba.";
    }

    void exceptionInAnEventHandlerIsShown()
    {
        QFETCH(QString, kind);
        Thrower thrower;
        thrower.setObjectName(kind);
        Interceptor interceptor;
        interceptor.answer.result = 1;
        // Besides the text, the test also expects that the exception does not escape sendEvent.
        QVERIFY(!sendThrowEvent(&thrower));
        QCOMPARE(interceptor.requests.size(), 1);
        QTEST(interceptor.requests.first().text, "message");
        QCOMPARE(interceptor.requests.first().kind, DialogRequest::Kind::Error);
    }

    void errorWindowOffersToContinue()
    {
        QStringList captions;
        QString text;
        // The callback runs on the real dialog named "HandleException". It reads the button
        // captions and the La_Text label, then clicks Ok so that HandleException can return.
        whenShown("HandleException", [&](QDialog *dialog) {
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            captions << buttons->button(QDialogButtonBox::Ok)->text()
                     << buttons->button(QDialogButtonBox::Abort)->text();
            QVERIFY(buttons->button(QDialogButtonBox::Ok)->isDefault());
            text = dialog->findChild<QLabel *>("La_Text")->text();
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        // Clicking Ok must make HandleException return true.
        QVERIFY(HandleException(dataset::DatasetError(QStringLiteral("Pole <Id> chybí."))));
        QCOMPARE(captions, (QStringList {"Pokračovat", "Ukončit program"}));
        QCOMPARE(text, QStringLiteral("Pole <Id> chybí."));
    }

    void failureWhileTheMessageIsOpenIsNotStacked()
    {
        Thrower thrower;
        thrower.setObjectName(QStringLiteral("runtime"));
        int shown = 0;
        // The first request raises a second failure while the first message is still being
        // answered. If nested failures were not suppressed, shown would reach 2.
        setDialogInterceptor([&](const DialogRequest &) {
            if (++shown == 1)
                sendThrowEvent(&thrower);
            return DialogAnswer {1, {}};
        });
        sendThrowEvent(&thrower);
        // Removing the interceptor here keeps it from answering dialogs in later tests.
        setDialogInterceptor({});
        QCOMPARE(shown, 1);
    }

    // Ending stops every event loop of the application, so this runs last.
    void endingTheProgramLeavesTheEventLoop()
    {
        Interceptor interceptor;
        interceptor.answer.result = 3;
        bool continues = true;
        QEventLoop loop;
        // The zero-delay timer runs only once loop.exec() has started, so ending the program has a
        // running loop to stop. Answer 3 must make exec() return 1, and HandleException must
        // return false.
        QTimer::singleShot(0, [&] { continues = HandleException(std::runtime_error("x")); });
        QCOMPARE(loop.exec(), 1);
        QVERIFY(!continues);
    }
};

int main(int argc, char **argv)
{
    // The program's own Application object is built here instead of using a QTEST main macro, so
    // the events sent in these tests are dispatched by it.
    Application app(argc, argv);
    TstErrorHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorhandler.moc"
