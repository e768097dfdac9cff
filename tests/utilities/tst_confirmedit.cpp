/*
 * Tests the yes/no/cancel confirmation form and the helper that sets up list view columns. The
 * form is checked once through the dialog interceptor, whose preset answer becomes the return
 * value of Execute. Otherwise the real modal window is used, which whenShown drives with button
 * clicks, the close box and keystrokes. listViewColumns gives a tree widget a caption string and a
 * width string, both split at "|", and checks the resulting headers and widths; Fill and Default
 * stand for widths that depend on the view.
 */
#include "modalhelper.h"
#include "utilities/listviewcolumns.h"
#include "utilities/uconfirmedit.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QPushButton *pushButton(QDialog *dialog, const QString &name)
{
    return dialog->findChild<QPushButton *>(name);
}

// Marks in the expected widths: the rest of the view after the other columns, the default width.
constexpr int Fill = -1;
constexpr int Default = -2;

} // namespace

class TstConfirmEdit : public QObject
{
    Q_OBJECT
private slots:
    void requestCarriesTheParts()
    {
        Interceptor interceptor;
        // The preset result comes straight back from Execute, which shows the intercepted answer
        // is passed through.
        interceptor.answer.result = 6;
        QCOMPARE(TConfirmEditForm::Execute("Editace", "Uložit změny & <záznam>?"), 6);
        QCOMPARE(interceptor.requests.size(), 1);
        const DialogRequest &request = interceptor.requests.first();
        QCOMPARE(request.kind, DialogRequest::Kind::Confirm);
        QCOMPARE(request.name, QStringLiteral("TConfirmEditForm"));
        QCOMPARE(request.caption, QStringLiteral("Editace"));
        QCOMPARE(request.text, QStringLiteral("Uložit změny & <záznam>?"));
        // Codes and captions are listed in the same order, one pair per button.
        QCOMPARE(request.buttons, (QList<int> {6, 7, 2}));
        QCOMPARE(request.buttonTexts, (QStringList {"Ano", "Ne", "Zrušit"}));
        QCOMPARE(request.defaultButton, 0);
    }

    void windowResults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("Ano") << "Tl_Ano" << 6;
        QTest::newRow("Ne") << "Tl_Ne" << 7;
        QTest::newRow("Zrušit") << "Tl_Zrusit" << 2;
        // An empty name means closing the window instead, which must give the same result as
        // Zrušit.
        QTest::newRow("close box") << "" << 2;
    }

    void windowResults()
    {
        QFETCH(QString, button);
        whenShown("TConfirmEditForm", [&](QDialog *dialog) {
            if (button.isEmpty())
                dialog->close();
            else
                pushButton(dialog, button)->click();
        });
        QTEST(TConfirmEditForm::Execute("Editace", "Uložit?"), "result");
    }

    void escapeAndEnterDoNotClose()
    {
        // Escape and Return go to the focused widget; the form must ignore both and stay open
        // until Ne is clicked.
        bool stayedOpen = false;
        whenShown("TConfirmEditForm", [&](QDialog *dialog) {
            pressKey(dialog, Qt::Key_Escape);
            pressKey(dialog, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            pushButton(dialog, "Tl_Ne")->click();
        });
        QCOMPARE(TConfirmEditForm::Execute("Editace", "Uložit?"), 7);
        QVERIFY(stayedOpen);
    }

    void windowLayout()
    {
        // Twenty copies make a text long enough to wrap, and the tags and & must appear verbatim
        // because the label uses plain text.
        const QString message = QStringLiteral("Záznam byl změněn <b>&</b>. ").repeated(20);
        bool seen = false;
        whenShown("TConfirmEditForm", [&](QDialog *dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Editace"));
            QCOMPARE(dialog->size(), QSize(300, 120));
            QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("La_Zprava"));
            QCOMPARE(label->text(), message);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->wordWrap());
            QCOMPARE(label->geometry(), QRect(16, 8, 260, 40));
            const QList<std::pair<QString, QRect>> buttons {
                {"Ano", QRect(16, 70, 75, 30)},
                {"Ne", QRect(110, 70, 75, 30)},
                {"Zrušit", QRect(205, 70, 75, 30)},
            };
            // findChildren lists the buttons in creation order, which the check expects to be Ano,
            // Ne, Zrušit.
            const QList<QPushButton *> found = dialog->findChildren<QPushButton *>();
            QCOMPARE(found.size(), buttons.size());
            for (qsizetype i = 0; i < found.size(); ++i) {
                QCOMPARE(found[i]->text(), buttons[i].first);
                QCOMPARE(found[i]->geometry(), buttons[i].second);
                QVERIFY(!found[i]->isDefault());
            }
            // Clicking Zrušit closes the form so that Execute returns.
            found.last()->click();
        });
        TConfirmEditForm::Execute("Editace", message);
        QVERIFY(seen);
    }

    void listViewColumns_data()
    {
        QTest::addColumn<int>("initialColumns");
        QTest::addColumn<QString>("captions");
        QTest::addColumn<QString>("widths");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<int>>("expected");
        // A width of 0 makes the last column fill the view; any other last width is kept as given.
        QTest::newRow("last column fills")
            << 1 << "Poř.|Název"
            << "35|0" << QStringList {"Poř.", "Název"} << QList<int> {35, Fill};
        QTest::newRow("last width kept")
            << 1 << "Poř.|Název"
            << "35|200" << QStringList {"Poř.", "Název"} << QList<int> {35, 200};
        QTest::newRow("one filling column") << 1 << "Název"
                                            << "0" << QStringList {"Název"} << QList<int> {Fill};
        QTest::newRow("empty captions") << 1 << ""
                                        << "0" << QStringList {""} << QList<int> {Fill};
        // Only the digits are read: "35px" gives 35, and "x0" gives 0, which then fills.
        QTest::newRow("only digits count")
            << 1 << "A|B"
            << "35px|x0" << QStringList {"A", "B"} << QList<int> {35, Fill};
        // Missing widths leave the header's default size, and surplus widths are ignored.
        QTest::newRow("fewer widths keep the default")
            << 1 << "A|B|C"
            << "35" << QStringList {"A", "B", "C"} << QList<int> {35, Default, Default};
        QTest::newRow("extra widths ignored") << 1 << "A"
                                              << "35|50|0" << QStringList {"A"} << QList<int> {35};
        // The captions "||" give three empty columns, which replace the four the view had.
        QTest::newRow("columns replaced")
            << 4 << "||"
            << "40|50|0" << QStringList {"", "", ""} << QList<int> {40, 50, Fill};
    }

    void listViewColumns()
    {
        QFETCH(int, initialColumns);
        QFETCH(QString, captions);
        QFETCH(QString, widths);
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, expected);
        QTreeWidget view;
        view.setColumnCount(initialColumns);
        view.resize(400, 200);
        // The view is shown and exposed first so that its viewport has the real width the Fill
        // case is measured against.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // This is read before the setup call, so Default compares against the header's own
        // default.
        const int defaultWidth = view.header()->defaultSectionSize();

        SetupListViewColumns(&view, captions, widths);

        QCOMPARE(view.columnCount(), headers.size());
        for (int i = 0; i < headers.size(); ++i)
            QCOMPARE(view.headerItem()->text(i), headers[i]);
        int sum = 0;
        for (int i = 0; i < expected.size(); ++i) {
            // Fill expects the viewport width less the earlier columns and 20 more pixels; with
            // columns of 40 and 50 and a viewport of W, the last column is W − 110.
            const int width = expected[i] == Fill ? view.viewport()->width() - sum - 20
                : expected[i] == Default          ? defaultWidth
                                                  : expected[i];
            QCOMPARE(view.columnWidth(i), width);
            sum += width;
        }
        // Besides the columns, the setup must turn off editing, header clicks and root decoration
        // while keeping the header visible.
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!view.header()->sectionsClickable());
        QVERIFY(!view.rootIsDecorated());
        QVERIFY(!view.isHeaderHidden());
    }
};

QTEST_MAIN(TstConfirmEdit)
#include "tst_confirmedit.moc"
