#include "modalhelper.h"
#include "utilities/about.h"
#include "utilities/clock.h"
#include "utilities/programversion.h"
#include "utilities/webbase.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// Both the expected label text and the expected browser address come from here, so they follow any
// change of WebBaseAddress.
QString homePage()
{
    return WebBaseAddress() + QStringLiteral("/lumeta.html");
}

} // namespace

// Takes the addresses the program hands to the web browser.
class BrowserStub : public QObject
{
    Q_OBJECT
public:
    // Every URL received, in order; the link test expects exactly one.
    QList<QUrl> opened;
public slots:
    // This must stay a slot, since QDesktopServices calls it by the name "open".
    void open(const QUrl &url) { opened.append(url); }
};

class TstAbout : public QObject
{
    Q_OBJECT
private slots:
    // An empty date-time is passed after each test, so one test's fixed clock does not carry into
    // the next.
    void cleanup() { SetFixedNow({}); }

    void requestCarriesTheParts()
    {
        SetFixedNow(QDateTime(QDate(2031, 5, 1), QTime(9, 0)));
        Interceptor interceptor;
        ShowAbout("Lumeta", "2026.8.17");
        QCOMPARE(interceptor.requests.size(), 1);
        const DialogRequest &request = interceptor.requests.first();
        QCOMPARE(request.kind, DialogRequest::Kind::Other);
        QCOMPARE(request.name, QStringLiteral("ShowAbout"));
        QCOMPARE(request.caption, QStringLiteral("O programu"));
        QCOMPARE(request.title, QStringLiteral("Lumeta"));
        // The text holds five tab-separated label and value lines; the author and hotline values
        // are checked only by their labels.
        const QStringList lines = request.text.split('\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Verze programu:\t2026.8.17"));
        QVERIFY(lines[1].startsWith(QStringLiteral("Autor programu:\t")));
        QVERIFY(lines[2].startsWith(QStringLiteral("HotLine:\t")));
        QCOMPARE(lines[3], QStringLiteral("Copyright:\t2024-2031 Lumeta software"));
        QCOMPARE(lines[4], QStringLiteral("Domovská stránka:\t") + homePage());
        QCOMPARE(request.buttons, QList<int> {2});
        QCOMPARE(request.buttonTexts, QStringList {"Ok"});
    }

    void windowLayout()
    {
        SetFixedNow(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        bool seen = false;
        // whenShown polls from the event loop, so these checks run while ShowAbout below is still
        // blocking; seen proves that the window appeared at all.
        whenShown("ShowAbout", [&](QDialog *dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("O programu"));
            QCOMPARE(dialog->size(), QSize(550, 261));
            QCOMPARE(dialog->palette().color(QPalette::Window), QColor(Qt::white));

            // A null text skips the text check for that label, while the empty version must match
            // exactly; the title's & and < are expected as typed.
            const QList<std::tuple<QString, QString, QPoint>> labels {
                {"La_Titul", "Lumeta & <spol>", {48, 16}},
                {"La_VerzeProgramu", "Verze programu:", {48, 72}},
                {"La_CisloVerze", "", {188, 72}},
                {"La_AutorProgramu", "Autor programu:", {48, 96}},
                {"La_Autor", {}, {188, 96}},
                {"La_HotLine", "HotLine:", {48, 120}},
                {"La_Telefon", {}, {188, 120}},
                {"La_Copyright", "Copyright:", {48, 144}},
                {"La_AutorskaPrava", "2024-2030 Lumeta software", {188, 144}},
                {"La_DomovskaStranka", "Domovská stránka:", {48, 168}},
                {"La_URL", homePage(), {188, 168}},
            };
            for (const auto &[name, text, pos] : labels) {
                auto *label = dialog->findChild<QLabel *>(name);
                QVERIFY2(label, qPrintable(name));
                QCOMPARE(label->pos(), pos);
                if (!text.isNull())
                    QCOMPARE(label->text(), text);
            }
            auto *title = dialog->findChild<QLabel *>("La_Titul");
            QCOMPARE(title->font().pointSize(), 24);
            QVERIFY(title->font().bold() && title->font().italic());
            QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 0, 128));
            auto *link = dialog->findChild<QLabel *>("La_URL");
            QVERIFY(link->font().underline());
            QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

            auto *ok = dialog->findChild<QPushButton *>("Tl_Ok");
            QCOMPARE(ok->text(), QStringLiteral("Ok"));
            QCOMPARE(ok->pos(), QPoint(380, 212));
            QVERIFY(!ok->isDefault());
            // Clicking Ok closes the box so that ShowAbout returns.
            ok->click();
        });
        ShowAbout("Lumeta & <spol>", "");
        QVERIFY(seen);
    }

    void linkOpensTheHomePageAndFollowsThePointer()
    {
        BrowserStub browser;
        const QString scheme = QUrl(homePage()).scheme();
        // Routing the scheme to the stub keeps a real browser from opening; the handler is removed
        // once ShowAbout returns.
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
        bool stayedOpen = false;
        // Each flag starts at the opposite of its expected value, so a callback that never runs
        // fails the checks.
        bool underlinedOver = true;
        bool underlinedAfter = false;
        whenShown("ShowAbout", [&](QDialog *dialog) {
            auto *link = dialog->findChild<QLabel *>("La_URL");
            // Enter and leave events are sent directly instead of moving the real pointer; the
            // underline must be off while the pointer is over the link and back on after it
            // leaves.
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QApplication::sendEvent(link, &enter);
            underlinedOver = link->font().underline();
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, 2));
            stayedOpen = dialog->isVisible();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(link, &leave);
            underlinedAfter = link->font().underline();
            // Escape ends the modal loop; if it does not, whenShown closes the window itself.
            pressKey(dialog, Qt::Key_Escape);
        });
        ShowAbout("Lumeta", "1.0.0");
        QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(browser.opened, QList<QUrl> {QUrl(homePage())});
        QVERIFY(stayedOpen);
        QVERIFY(!underlinedOver);
        QVERIFY(underlinedAfter);
    }

    void programVersionIsTheBuildVersion()
    {
        // The macro comes from the build, so this ties the reported version to the build's.
        QCOMPARE(GetProgramVersion(), QStringLiteral(LUMETA_TEST_VERSION));
    }
};

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
