/*
 * Opens each of the program's windows and dialogs in a fresh session and checks its layout: that
 * no caption is cut by its control's width, that profile forms leave no empty bands, and where the
 * keyboard focus starts and wraps. Each entry of windowCases opens one window and hands it to a
 * Check callback while it is shown. Modal dialogs block the code that opens them, so whenModal is
 * armed first and runs the check from a polling timer inside the dialog's own event loop. The
 * layout and focus tests find their entry by matching the data row's tag against WindowCase::tag,
 * so the two must be spelled alike.
 */
#include "apptestfixture.h"

#include "app/editace_f.h"
#include "utilities/messages.h"
#include "utilities/uconfirmedit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// The text as drawn: "&x" shows "x", "&&" shows "&".
QString withoutMnemonic(QString text)
{
    // Escaped ampersands are parked on \x01 so that removing the single '&' leaves them alone:
    // "Save && E&xit" becomes "Save \x01 E&xit", then "Save \x01 Exit", then "Save & Exit".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// A multi-line caption needs the width of its widest line, not of the whole string; empty text
// splits into one empty line and gives 0.
int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Width that the widget needs to show its whole text: the text's advance plus what the style
// puts around it (frame, margins, icon, check indicator). 0: nothing to check.
int neededWidth(QWidget *widget)
{
    // The widget's own font metrics are used, so per-widget fonts are measured as drawn.
    const QFontMetrics metrics = widget->fontMetrics();
    QStyle *style = widget->style();
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        if (button->text().isEmpty())
            return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        // The flag lets the style add whatever it reserves around auto-default buttons, as it does
        // for the real button.
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        // No text in the option: the style's minimum width of captioned buttons is no margin.
        const int margins
            = style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), button).width();
        // The icon adds its width plus 4 pixels between icon and text, e.g. 16 for a 16-pixel icon
        // gives 20.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return metrics.horizontalAdvance(withoutMnemonic(button->text())) + icon + margins;
    }
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return 0;
        QStyleOptionToolButton option;
        option.initFrom(button);
        const int margins
            = style->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(0, 0), button).width();
        const int text = metrics.horizontalAdvance(withoutMnemonic(button->text()));
        // Only text beside an icon that exists widens the button by the icon; other styles add the
        // text advance and margins alone.
        const bool beside
            = button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button->icon().isNull();
        return text + (beside ? button->iconSize().width() + 4 : 0) + margins;
    }
    if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
        // Both checked types derive from QAbstractButton, so the cast matches the test above it.
        auto *button = static_cast<QAbstractButton *>(widget);
        if (button->text().isEmpty())
            return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        // Here the style gets the text and a content size of text advance by line height, and adds
        // the indicator and its spacing itself.
        option.text = button->text();
        const auto type
            = qobject_cast<QCheckBox *>(widget) ? QStyle::CT_CheckBox : QStyle::CT_RadioButton;
        const QSize content(metrics.horizontalAdvance(withoutMnemonic(button->text())),
                            metrics.height());
        return style->sizeFromContents(type, &option, content, button).width();
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A word-wrapped label can break its text onto more lines, so it has no fixed width to
        // check.
        if (label->text().isEmpty() || label->wordWrap())
            return 0;
        QString text = label->text();
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        } else if (label->buddy()) {
            // A plain label shows '&' literally unless it has a buddy, and only then is it a
            // mnemonic.
            text = withoutMnemonic(text);
        }
        // The frame is the difference between the widget and its contents rectangle; margin counts
        // on both sides, and a negative indent counts as 0.
        const int outside = label->width() - label->contentsRect().width();
        return widestLine(metrics, text) + outside + 2 * label->margin()
            + std::max(0, label->indent());
    }
    return 0;
}

// Every button, label and check box of window whose text its width cuts, as
// "name "text": needs N, has M".
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // findChildren also returns widgets of nested top-level windows, which are skipped, as are
        // widgets hidden within this window.
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        const int needed = neededWidth(widget);
        if (needed > widget->width()) {
            // All four measured kinds expose a "text" property, so the report can quote the
            // caption.
            QString text = widget->property("text").toString();
            cut << QStringLiteral("%1 \"%2\": needs %3, has %4")
                       .arg(widget->objectName(), text)
                       .arg(needed)
                       .arg(widget->width());
        }
    }
    return cut;
}

// Acts on the next modal window named name (any, when empty) once it is shown, then closes it
// if it is still open, so that a failing check cannot hang the test.
void whenModal(const QString &name, std::function<void(QDialog *)> act)
{
    // The timer polls every 5 ms because the caller is about to block in the dialog's exec; it
    // deletes itself only once a matching dialog is found.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A modal window with another name is left alone and polling goes on, which lets nested
        // calls wait for a second dialog opened from the first.
        if (!dialog || (!name.isEmpty() && dialog->objectName() != name))
            return;
        // Stopping before act keeps this timer from firing again while act runs a nested modal
        // loop.
        timer->stop();
        timer->deleteLater();
        // act may finish or destroy the dialog, e.g. the pick-list case calls done(Ok); the
        // QPointer turns null if it is deleted.
        QPointer<QDialog> guard(dialog);
        act(dialog);
        // done() ends the dialog's exec, so the blocked trigger or Execute call returns.
        if (guard && guard->isVisible())
            guard->done(ModalResult::Cancel);
    });
    timer->start(5);
}

using Check = std::function<void(QWidget *)>;

// A main window with a register of three appliances, one with two measurements, whose
// identifiers all hold "INV", so that opening a card offers a pick list.
struct Session
{
    Session()
    {
        w = app.start();
        w->show();
        w->OtevritDatabazi(app.newRegister());
        // Each appliance is appended, filled and written through the main window before the next
        // one.
        for (const char *name : {"Vrtačka", "Prodlužovací přívod 25 m", "Úhlová bruska"}) {
            dataset::MemTable *t = w->MemSpotrebice;
            t->append();
            t->setValue(QStringLiteral("Nazev"), QString::fromUtf8(name));
            t->setValue(QStringLiteral("InventarniCislo"),
                        QStringLiteral("INV-%1").arg(t->recordCount() + 1));
            w->ZapsatSpotrebic();
        }
        app.addMeasurement(QStringLiteral("2025-05-05"), 1);
        app.addMeasurement(QStringLiteral("2026-01-10"), 0);
        // Real dialogs from here on: the checks look at them.
        setDialogInterceptor({});
    }
    // qWait processes pending deferred deletions, such as whenModal's timers, before the fixture
    // goes away.
    ~Session() { QTest::qWait(1); }

    // QAction::trigger runs its handlers synchronously, so an action that opens a modal dialog
    // returns only after that dialog closes.
    void trigger(const char *action) { w->Akce(QLatin1String(action))->trigger(); }

    // The editor is a non-modal top-level window; this returns the first visible one, or nullptr
    // when none is open.
    Teditace *editor() const
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (auto *e = qobject_cast<Teditace *>(window); e && e->isVisible())
                return e;
        }
        return nullptr;
    }

    AppFixture app;
    Thlavni *w = nullptr;
};

void modalFromAction(Session &s, const char *action, const char *name, const Check &check)
{
    // The watcher must be armed before the trigger, which blocks until the dialog is closed.
    whenModal(QLatin1String(name), check);
    s.trigger(action);
}

void editorPanel(Session &s, const char *action, const Check &check)
{
    s.trigger(action);
    // Lets the editor opened by the action be shown before it is looked up.
    QCoreApplication::processEvents();
    Teditace *e = s.editor();
    // On failure QVERIFY records it and returns from editorPanel, so the check is skipped and the
    // calling test's own checks then fail.
    QVERIFY(e);
    check(e);
    e->close();
}

struct WindowCase
{
    const char *tag;
    std::function<void(Session &, const Check &)> open;
};

// The tags double as data row names; renaming one means renaming the matching rows of the layout
// and focus tests.
const WindowCase windowCases[] = {
    {"main window",
     [](Session &s, const Check &check) {
         // Counters of the largest registers the program is used with.
         s.w->La_SpotrebPocitadlo->setText(QStringLiteral("100000 z 100000"));
         // Both counters hold the widest text expected, so their labels are judged at the worst
         // case.
         s.w->La_MereniPocitadlo->setText(QStringLiteral("100000 z 100000"));
         check(s.w);
     }},
    {"editor, appliance panel",
     [](Session &s, const Check &check) { editorPanel(s, "Akce_Editace_spotr", check); }},
    {"editor, measurement panel",
     [](Session &s, const Check &check) { editorPanel(s, "Akce_Editace_mer", check); }},
    {"interval chooser",
     [](Session &s, const Check &check) {
         s.trigger("Akce_Editace_spotr");
         QCoreApplication::processEvents();
         Teditace *e = s.editor();
         QVERIFY(e);
         // The chooser is modal and opened from the editor; trigger blocks until the watcher
         // closes it, and only then is the editor closed.
         whenModal(QStringLiteral("interak_panel"), check);
         e->Akce_InteraktPanel->trigger();
         e->close();
     }},
    {"search",
     [](Session &s, const Check &check) {
         modalFromAction(s, "Akce_Hledat", "InputDialog", check);
     }},
    {"open card pick list",
     [](Session &s, const Check &check) {
         // The search input comes first: "INV" is in every identifier, so confirming it opens the
         // pick list.
         whenModal(QStringLiteral("InputDialog"), [check](QDialog *input) {
             input->findChild<QLineEdit *>(QStringLiteral("Ed_Vstup"))
                 ->setText(QStringLiteral("INV"));
             // The second watcher is armed before done(Ok) so that the pick list opened next is
             // caught; the first watcher then finds the input dialog hidden and leaves it.
             whenModal(QStringLiteral("otevrit_kartu"), check);
             input->done(ModalResult::Ok);
         });
         s.trigger("Akce_OtevritKartu");
     }},
    {"sort and filter",
     [](Session &s, const Check &check) {
         modalFromAction(s, "Akce_RazeniFiltr", "filtr_trideni", check);
     }},
    {"program settings",
     [](Session &s, const Check &check) {
         modalFromAction(s, "Akce_NastavProgramu", "nastav_programu", check);
     }},
    {"technician detail",
     [](Session &s, const Check &check) {
         // The click inside the settings dialog blocks while the detail dialog is open; the inner
         // watcher checks and closes it, then the outer one closes settings.
         whenModal(QStringLiteral("nastav_programu"), [check](QDialog *settings) {
             whenModal(QStringLiteral("detail"), check);
             settings->findChild<QAbstractButton *>(QStringLiteral("SpeedButton1"))->click();
         });
         s.trigger("Akce_NastavProgramu");
     }},
    {"user profile",
     [](Session &s, const Check &check) {
         modalFromAction(s, "Akce_UdajeUzivatele", "nastav_uziv", check);
     }},
    {"owner profile",
     [](Session &s, const Check &check) {
         modalFromAction(s, "Akce_UdajeMajitele", "nastav_majitele", check);
     }},
    {"history organiser",
     [](Session &s, const Check &check) {
         modalFromAction(s, "Akce_UsporadatHistorii", "usporadat_historii", check);
     }},
    {"about box",
     [](Session &s, const Check &check) { modalFromAction(s, "Akce_OProgramu", "", check); }},
    {"question",
     [](Session &s, const Check &check) { modalFromAction(s, "Akce_Smazat_spotr", "", check); }},
    {"warning with details",
     [](Session &, const Check &check) {
         // No name is given, so whatever modal window the call shows is checked.
         whenModal(QString(), check);
         ShowWarning(QStringLiteral("Export DB tabulky Spotrebice"),
                     QStringLiteral("Export se nezdařil."),
                     QStringLiteral("Složka pro export neexistuje nebo do ní nelze zapisovat."),
                     QStringLiteral("Přístup odepřen"));
     }},
    {"confirmation form",
     [](Session &, const Check &check) {
         whenModal(QString(), check);
         TConfirmEditForm::Execute(QStringLiteral("Záznam byl změněn"),
                                   QStringLiteral("Při vstupu na hlavní formulář musí být záznam "
                                                  "uložen. Chcete uložit změny?"));
     }},
    {"text window",
     [](Session &s, const Check &check) { modalFromAction(s, "Akce_Statistika", "", check); }},
};

} // namespace

class TstOkna : public QObject
{
    Q_OBJECT
private slots:
    // Every caption of every window is shown whole at the desktop's default font.
    void textsFitTheirControls_data()
    {
        QTest::addColumn<int>("index");
        // Each row carries an index into windowCases, named by its tag.
        for (int i = 0; i < int(std::size(windowCases)); ++i)
            QTest::newRow(windowCases[i].tag) << i;
    }
    void textsFitTheirControls()
    {
        QFETCH(int, index);
        // A fresh Session per row keeps one window's state from affecting the next.
        Session s;
        bool checked = false;
        QStringList cut;
        // The callback only records; the verdict comes afterwards, once every dialog is closed.
        windowCases[index].open(s, [&](QWidget *window) {
            checked = true;
            cut = cutTexts(window);
        });
        // Fails when the window never appeared, instead of passing with an empty list.
        QVERIFY(checked);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The rows of a profile form share its height: no empty band above the first row or
    // between the last row and the buttons; the postcode and the town edit do not touch.
    void profileRowsFillTheForm_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("user profile") << "Ed_Nazev"
                                      << "Ed_Rezerva2";
        QTest::newRow("owner profile") << "Ed_Nazev"
                                       << "Ed_Poznamka2";
        QTest::newRow("technician detail") << "Edit1"
                                           << "Edit3";
    }
    void profileRowsFillTheForm()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        const WindowCase *shown = nullptr;
        // The row tag must equal a WindowCase tag, or the QVERIFY below fails.
        for (const WindowCase &c : windowCases) {
            if (QLatin1String(c.tag) == QLatin1String(QTest::currentDataTag()))
                shown = &c;
        }
        QVERIFY(shown);
        Session s;
        // above and below start at -1 so that an unrun callback fails their checks; between starts
        // at 6 so forms without Ed_PSC pass the gap check.
        int above = -1, below = -1, between = 6;
        shown->open(s, [&](QWidget *w) {
            // Positions are in parent coordinates, so these differences mean something only while
            // the compared widgets share a parent.
            above = w->findChild<QWidget *>(first)->y();
            const QWidget *lastEdit = w->findChild<QWidget *>(last);
            below = w->findChild<QWidget *>(QStringLiteral("Tl_Ok"))->y()
                - (lastEdit->y() + lastEdit->height());
            if (auto *psc = w->findChild<QWidget *>(QStringLiteral("Ed_PSC")))
                between = w->findChild<QWidget *>(QStringLiteral("Ed_Mesto"))->x()
                    - (psc->x() + psc->width());
        });
        // A band of up to 24 pixels counts as filled.
        QVERIFY2(above >= 0 && above <= 24, qPrintable(QString::number(above)));
        QVERIFY2(below >= 0 && below <= 24, qPrintable(QString::number(below)));
        QVERIFY2(between >= 4, qPrintable(QString::number(between)));
    }

    // A window opens with the focus in its first field, and Tab reaches its buttons last.
    void focusStartsInTheFirstField_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("lastButton");
        QTest::addColumn<QString>("afterLast"); // empty: the first field
        const char *const rows[][5] = {
            {"editor, appliance panel", "editace", "Ed_Nazev", "Tl_ZavritForm", ""},
            {"editor, measurement panel", "editace", "CB_TypUkonu", "Tl_ZavritForm", ""},
            {"program settings", "nastav_programu", "CB_TypUkonu", "Tl_Storno", ""},
            {"technician detail", "detail", "Edit1", "Tl_Storno", ""},
            {"user profile", "nastav_uziv", "Ed_Nazev", "Tl_Storno", ""},
            {"owner profile", "nastav_majitele", "Ed_Nazev", "Tl_Storno", ""},
            // The tabs come first, so that the keyboard reaches them.
            {"sort and filter", "filtr_trideni", "CBox_TridNazev1", "Tl_Storno", "PageControl1"},
            {"history organiser", "usporadat_historii", "ListView1", "Tl_Storno", ""},
            {"open card pick list", "otevrit_kartu", "DBGrid", "Tl_Storno", ""},
            {"search", "InputDialog", "Ed_Vstup", "Tl_Storno", ""},
        };
        for (const auto &row : rows) {
            QTest::newRow(row[0]) << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2])
                                  << QString::fromLatin1(row[3]) << QString::fromLatin1(row[4]);
        }
    }
    void focusStartsInTheFirstField()
    {
        QFETCH(QString, window);
        QFETCH(QString, first);
        QFETCH(QString, lastButton);
        QFETCH(QString, afterLast);
        const WindowCase *shown = nullptr;
        for (const WindowCase &c : windowCases) {
            if (QLatin1String(c.tag) == QLatin1String(QTest::currentDataTag()))
                shown = &c;
        }
        QVERIFY(shown);
        Session s;
        QString focused, next;
        shown->open(s, [&](QWidget *w) {
            // A failing QCOMPARE here returns from the callback only; its failure is still
            // recorded.
            QCOMPARE(w->objectName(), window);
            // What the window system gives the focus to when the window becomes active.
            QWidget *focus = w->focusWidget();
            // Before the window is active there may be no focus widget, so the chain is walked to
            // the first visible, enabled, tab-focusable widget; it stops at the window itself if
            // there is none.
            if (!focus) {
                focus = w->nextInFocusChain();
                while (focus != w
                       && !(focus->focusPolicy() & Qt::TabFocus && focus->isVisibleTo(w)
                            && focus->isEnabled()))
                    focus = focus->nextInFocusChain();
            }
            focused = focus->objectName();
            auto *button = w->findChild<QWidget *>(lastButton);
            QVERIFY(button);
            // After the last button Tab goes round to the start again.
            QWidget *after = button->nextInFocusChain();
            // The walk stops at the button again if no other widget can take the focus.
            while (after != button
                   && !(after->focusPolicy() & Qt::TabFocus && after->isVisibleTo(w)
                        && after->isEnabled()))
                after = after->nextInFocusChain();
            next = after->objectName();
        });
        QCOMPARE(focused, first);
        // An empty afterLast means Tab should wrap back to the first field.
        QCOMPARE(next, afterLast.isEmpty() ? first : afterLast);
    }
};

// QTEST_MAIN creates the application and runs the private slots; the moc include is needed because
// the Q_OBJECT class lives in this source file.
QTEST_MAIN(TstOkna)
#include "tst_okna.moc"
