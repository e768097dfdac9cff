/*
 * Checks that OpenWebPage hands an https address to the desktop unchanged, by routing the https
 * scheme to UrlCatcher through QDesktopServices and comparing what it recorded.
 */
#include "utilities/webpage.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>

// Stands in for the browser: records what the desktop would have opened.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Each URL the handler received, in order.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class TstWebPage : public QObject
{
    Q_OBJECT
private slots:
    void addressReachesTheBrowserUnchanged()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        const QString address
            = QStringLiteral("https://lumeta.invalid/help/lumeta/index.php?a=1&b=2");
        QVERIFY(OpenWebPage(address));
        // Unregistered before the comparisons, so a failing QCOMPARE, which returns early, cannot
        // leave the handler in place.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first().toString(), address);
    }
};

QTEST_MAIN(TstWebPage)
#include "tst_webpage.moc"
