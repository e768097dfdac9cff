/*
 * Tests the navigator widget, whose tool buttons are looked up by object name, against a bound
 * in-memory table. The checks cover which of first, prior, next and last are enabled for each
 * cursor position and table state, that clicking a button moves the cursor, that a before-action
 * callback can stop a move, and that only the chosen buttons are shown.
 */
#include "data_controls/datanavigator.h"
#include "tablefixture.h"

#include <QTest>
#include <QToolButton>
#include <functional>

using namespace dataset;
using dc::DataNavigator;

using Setup = std::function<void(BoundTable &)>;
// Registered so setup callables can be stored in test data rows and fetched with QFETCH.
Q_DECLARE_METATYPE(Setup)

namespace {

QToolButton *buttonNamed(const DataNavigator &nav, const char *name)
{
    // Searches the navigator's descendants for a tool button with this object name.
    return nav.findChild<QToolButton *>(QLatin1String(name));
}

// Enabled states of first, prior, next and last as "1" and "0".
QString enabledStates(const DataNavigator &nav)
{
    QString out;
    // The order is fixed, so "0011" means only next and last are enabled.
    for (const char *name : {"First", "Prior", "Next", "Last"})
        out += buttonNamed(nav, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

class TstDataNavigator : public QObject
{
    Q_OBJECT
private slots:
    void enabledStatesFollowCursor_data()
    {
        // The names are loaded before the navigator is attached, and setup runs after it is
        // attached.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("enabled");

        const QStringList three {"a", "b", "c"};
        QTest::newRow("closed table")
            << three << Setup([](BoundTable &b) { b.table.close(); }) << "0000";
        QTest::newRow("empty table") << QStringList {} << Setup([](BoundTable &) {}) << "0000";
        // A single row offers nowhere to move, so all four buttons are disabled.
        QTest::newRow("one row") << QStringList {"a"} << Setup([](BoundTable &) {}) << "0000";
        QTest::newRow("first row")
            << three << Setup([](BoundTable &b) { b.table.first(); }) << "0011";
        QTest::newRow("middle row")
            << three << Setup([](BoundTable &b) { b.table.setRecNo(2); }) << "1111";
        // Loading leaves the cursor on the last row, so only first and prior are enabled.
        QTest::newRow("last row") << three << Setup([](BoundTable &) {}) << "1100";
        QTest::newRow("prior onto the first row") << three << Setup([](BoundTable &b) {
            b.table.setRecNo(2);
            b.table.prior();
        }) << "0011";
        // A pending new row counts as the end of the table, whatever row the cursor was on before.
        QTest::newRow("new row after the last") << three << Setup([](BoundTable &b) {
            b.table.first();
            b.table.append();
        }) << "1100";
        // A new row in an empty table still leaves all four buttons disabled.
        QTest::newRow("new row in an empty table")
            << QStringList {} << Setup([](BoundTable &b) { b.table.append(); }) << "0000";
        // Detaching the data set from the source disables everything.
        QTest::newRow("data set removed")
            << three << Setup([](BoundTable &b) { b.source.setDataSet(nullptr); }) << "0000";
    }

    void enabledStatesFollowCursor()
    {
        QFETCH(QStringList, names);
        QFETCH(Setup, setup);
        QFETCH(QString, enabled);
        BoundTable bound;
        loadNames(bound.table, names);
        DataNavigator nav;
        nav.setDataSource(&bound.source);

        setup(bound);

        QCOMPARE(enabledStates(nav), enabled);
    }

    void buttonsMoveCursor_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");

        // From and to are 1-based record numbers in a four-row table; for example, prior from 3
        // lands on 2.
        QTest::newRow("first") << "First" << 3 << 1;
        QTest::newRow("prior") << "Prior" << 3 << 2;
        QTest::newRow("next") << "Next" << 2 << 3;
        QTest::newRow("last") << "Last" << 1 << 4;
    }

    void buttonsMoveCursor()
    {
        QFETCH(QString, button);
        QFETCH(int, from);
        QFETCH(int, to);
        BoundTable bound;
        loadNames(bound.table, {"a", "b", "c", "d"});
        bound.table.setRecNo(from);
        DataNavigator nav;
        nav.setDataSource(&bound.source);

        // buttonNamed takes a C string, so the fetched name is converted to Latin-1.
        QTest::mouseClick(buttonNamed(nav, button.toLatin1().constData()), Qt::LeftButton);

        QCOMPARE(bound.table.recNo(), to);
    }

    void beforeActionCanAbort()
    {
        BoundTable bound;
        loadNames(bound.table, {"a", "b", "c"});
        bound.table.setRecNo(2);
        DataNavigator nav;
        nav.setDataSource(&bound.source);
        QList<DataNavigator::Button> asked;
        // The callback is told which button was pressed and returns whether to go ahead; here it
        // allows moves only while the table is in Browse.
        nav.setBeforeAction([&](DataNavigator::Button button) {
            asked << button;
            return bound.table.state() == TableState::Browse;
        });
        bound.table.edit();
        bound.table.setValue("Nazev", "B");

        // In Edit state the callback refuses, so the table neither moves nor leaves Edit, and the
        // callback is asked exactly once.
        QTest::mouseClick(buttonNamed(nav, "Next"), Qt::LeftButton);
        QCOMPARE(asked, QList<DataNavigator::Button> {DataNavigator::Next});
        QCOMPARE(bound.table.state(), TableState::Edit);
        QCOMPARE(bound.table.recNo(), 2);

        // After the cancel the table is in Browse, so First is allowed.
        bound.table.cancel();
        QTest::mouseClick(buttonNamed(nav, "First"), Qt::LeftButton);
        QCOMPARE(bound.table.recNo(), 1);
    }

    void showsOnlyChosenButtons()
    {
        DataNavigator nav;
        nav.setVisibleButtons(DataNavigator::First | DataNavigator::Last);
        // isHidden is used rather than isVisible because the navigator is never shown.
        QVERIFY(!buttonNamed(nav, "First")->isHidden());
        QVERIFY(buttonNamed(nav, "Prior")->isHidden());
        QVERIFY(buttonNamed(nav, "Next")->isHidden());
        QVERIFY(!buttonNamed(nav, "Last")->isHidden());
    }
};

QTEST_MAIN(TstDataNavigator)
#include "tst_datanavigator.moc"
