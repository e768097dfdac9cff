/*
 * Drives the editor window (Teditace) through a real main window the way a user would: typing key
 * by key, choosing from pick lists, clicking buttons and activating windows. Each test then checks
 * the tables, the state label, the dialogs raised and what survives closing and reopening the
 * register. Every test builds a Session, which fixes the clock, starts and shows the main window
 * and opens a new register, then adds rows through the main window before opening the editor with
 * one of the two opening actions. Dialogs are recorded in app.dialogs.seen and answered with the
 * code set by answer(), so a test clears the list before the step it checks and sets the answer
 * before the step that asks. Data-driven tests pair a _data function that lays out rows with the
 * test that fetches them.
 */
#include "../utilities/modalhelper.h"
#include "apptestfixture.h"

#include "app/editace_f.h"
#include "app/frame_mereni_f.h"
#include "app/frame_spotr_f.h"
#include "data_controls/datacheckbox.h"
#include "data_controls/datacombobox.h"
#include "data_controls/dataedit.h"
#include "data_controls/datagrid.h"
#include "data_controls/datalabel.h"
#include "data_controls/datalookupcombobox.h"
#include "data_controls/datamemo.h"
#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "utilities/clock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using dataset::MemTable;
using dataset::TableState;

namespace {

// The fixed "today". Session pins the clock to 10:00 on this date, so the year list ends at 2026
// and the new-measurement defaults count from 31 January 2026.
const QDate Dnes(2026, 1, 31);

// Types text key by key, as a user does, replacing what the control held.
void retype(QWidget *control, const QString &text)
{
    // An editable combo box such as the year of manufacture receives its keys in its line edit, so
    // it is typed into like a plain edit.
    QWidget *target = control;
    if (auto *combo = qobject_cast<QComboBox *>(control))
        target = combo->lineEdit();
    // Selecting everything first makes the first typed character replace the old content instead
    // of adding to it.
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->selectAll();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(target))
        memo->selectAll();
    // Typing nothing still deletes the selection, so a required field ends up empty the way a user
    // would leave it, and the save checks see an empty control.
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Backspace);
    // Each character is its own key click with Key_unknown and the character as text. Every
    // keystroke therefore passes through the widget's normal key handling and any data binding,
    // including characters such as 'ř' that have no key code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Activation as the window system delivers it, so the windows see it as they would on a desktop.
QWidget *activate(QWidget *window)
{
    // activateWindow only requests activation. processEvents delivers the resulting activation and
    // deactivation events, so any handler tied to them, such as the editor's leave question, runs
    // before the result is read.
    window->activateWindow();
    QCoreApplication::processEvents();
    // Returns the window Qt considers active afterwards. Callers use it to see whether the request
    // was honoured or whether another window, such as the editor after a refused leave, took
    // activation back.
    return QApplication::activeWindow();
}

// Chooses an item of a pick list as the user does in its drop-down list.
void choose(QComboBox *combo, const QString &itemText)
{
    // findText with default flags needs an exact, case-sensitive match, so the item text must be
    // written in full, including any number prefix like "2. ".
    const int index = combo->findText(itemText);
    QVERIFY2(index >= 0, qPrintable(itemText));
    // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice.
    // Emitting it by hand reaches handlers connected only to user choices, the same as picking
    // from the drop-down list.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Lists every item text in order, so a test can compare the whole content of a pick list at once.
QStringList items(const QComboBox *combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// A main window with a fresh register open, today fixed at 31 January 2026.
class Session
{
public:
    // The clock is fixed before the window starts, so anything computed at startup already sees
    // Dnes.
    Session()
    {
        SetFixedNow(QDateTime(Dnes, QTime(10, 0)));
        w = app.start();
        // The window is shown before the register opens. The activation tests rely on it being a
        // real visible top-level window.
        w->show();
        // The register's path is kept in file so reopen() can load the same register again.
        file = app.newRegister();
        w->OtevritDatabazi(file);
    }
    // The window is destroyed while the clock is still fixed, so whatever it does while being torn
    // down sees the same date as the test.
    ~Session()
    {
        app.window.reset();
        // Ends the fixed time with an invalid QDateTime, the same pairing print() in the print
        // support uses.
        SetFixedNow(QDateTime());
    }

    // Adds and saves an appliance; empty texts stay null.
    qint32 addAppliance(const QString &name, const QString &group = QString(),
                        const QString &cls = QString(), int type = 0)
    {
        // Only non-empty texts and a non-zero type are written, so the rest stays null. For
        // example, addAppliance("Vrtačka", "B", QString(), 1) leaves TridaOchrany null, which
        // newMeasurementRefusals uses to get the missing-period refusal.
        MemTable *t = w->MemSpotrebice;
        t->append();
        t->setValue(QStringLiteral("Nazev"), name);
        if (!group.isEmpty())
            t->setValue(QStringLiteral("SkupPouz"), group);
        if (!cls.isEmpty())
            t->setValue(QStringLiteral("TridaOchrany"), cls);
        if (type)
            t->setValue(QStringLiteral("TypNepripevSpotreb"), type);
        // The Id is read after ZapsatSpotrebic because the row is given its Id by the save.
        w->ZapsatSpotrebic();
        return t->asInteger(QStringLiteral("Id"));
    }

    // Runs the main window's opening action and returns the open editor, made the active window.
    Teditace *open(const char *action)
    {
        // The opening action is looked up by its object name, as the main window's menus and grids
        // would trigger it.
        w->Akce(QLatin1String(action))->trigger();
        // Lets the editor show and take activation before it is looked up.
        QCoreApplication::processEvents();
        Teditace *e = editor();
        // Gives null when no editor is visible or when it is not the active window, so QVERIFY(e)
        // in the tests also checks that opening activated the editor.
        return e && QApplication::activeWindow() == e ? e : nullptr;
    }

    // Gives the first visible top-level Teditace, or null. A hidden editor does not count, so a
    // closed editor disappears from this result whether or not it has been destroyed.
    Teditace *editor() const
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            auto *e = qobject_cast<Teditace *>(window);
            if (e && e->isVisible())
                return e;
        }
        return nullptr;
    }

    // Closing and reopening the same file reloads the tables from it, so checks after reopen()
    // show what was written, not what the memory tables still hold.
    void reopen()
    {
        w->ZavritDatabazi();
        w->OtevritDatabazi(file);
    }

    AppFixture app;
    // The main window. app.window owns it, and the destructor releases it through that.
    Thlavni *w = nullptr;
    QString file;
};

// Recursive findChild by object name. Gives null when no child of that type and name exists.
template<class T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// La_Stav shows the editor's mode in brackets. The tests expect "[Prohlížení]" when browsing,
// "[Vkládání]" when inserting and "[Editace]" when editing.
QString stateText(Teditace *e)
{
    return e->La_Stav->text();
}

} // namespace

// Each private slot is one test, and QTEST_MAIN runs them in declaration order. Each slot builds
// its own Session, so no test depends on another's register.
class TstEditace : public QObject
{
    Q_OBJECT
private slots:
    // Checks the captions, the pick-list contents and the tab order of both frames against fixed
    // texts, so any change to a caption or an item shows up here.
    void framesShowCaptionsListsAndTabOrder()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"));
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        TFrameSpotr *f = e->FrameSpotr;

        QCOMPARE(f->La_Nazev->text(), QString("Název"));
        QCOMPARE(child<QLabel>(f, "La_TridaOchrany")->text(), QString("Tř."));
        QCOMPARE(child<QLabel>(f, "La_Poznamka")->text(), QString("Poznámka"));
        QCOMPARE(child<QLabel>(f, "La_JmenProud2")->text(), QString("A"));
        QCOMPARE(child<QLabel>(f, "La_DelkaSitPrivodu2")->text(), QString("M"));
        QCOMPARE(child<QLabel>(f, "La_Id")->text(), QString("Id:"));

        // The years run from 1990 to the fixed current year 2026, one entry each: 2026 − 1990 + 1
        // = 37.
        const QStringList years = items(f->CB_RokVyroby);
        QCOMPARE(years.size(), 37);
        QCOMPARE(years.first(), QString("1990"));
        QCOMPARE(years.last(), QString("2026"));
        // The year list is editable so that a year outside the list can be typed, such as 1985 in
        // newApplianceIsSavedAndReopensExactly. The group list is not, so only its nine items can
        // be chosen.
        QVERIFY(f->CB_RokVyroby->isEditable());
        QCOMPARE(items(f->CB_SkupPouz),
                 QStringList({"A", "B", "C", "D", "E", "B1", "B2", "B3", "B4"}));
        QVERIFY(!f->CB_SkupPouz->isEditable());
        QCOMPARE(items(f->CB_TridaOchrany), QStringList({"I.", "II.", "III."}));
        QCOMPARE(items(f->CB_TypNepripevSpotreb),
                 QStringList({"1. Nepřipevněný spotř.držený v ruce",
                              "2. Ostatní nepřipevněné spotřebiče"}));
        // Only the count and the last assembly item are checked. The assembly value stored is the
        // item's number, so this entry is 4.
        QCOMPARE(items(f->CB_Sestava).size(), 4);
        QCOMPARE(items(f->CB_Sestava).last(), QString("4. Samostatný prodlužovací přívod"));

        TFrameMereni *m = e->FrameMereni;
        QCOMPARE(items(m->CB_TypUkonu), QStringList({"Revize", "Zkouska"}));
        QCOMPARE(child<QCheckBox>(m, "CB_Prohlidka")->text(),
                 QString("Prohlidka (vyhovuje x nevyhovuje)"));
        QCOMPARE(child<QLabel>(m, "La_OdporOchrVodice")->text(),
                 QString("Odpor ochranného vodiče Ω"));
        QCOMPARE(m->La_DatumPristi->text(), QString("Datum příští"));
        QCOMPARE(child<QLabel>(m, "La_Spotrebic_id")->text(), QString("Spotrebic Id:"));

        // Tab order as the frames list their controls.
        const auto tabChain = [](QWidget *first, int count) {
            // Walks nextInFocusChain from first and keeps only named widgets that accept Tab
            // focus, so unnamed helpers such as a combo box's inner line edit are skipped. The
            // focus chain is circular, so count must not exceed the number of qualifying widgets,
            // or the loop does not end.
            QStringList names;
            QWidget *w = first;
            while (names.size() < count) {
                if (!w->objectName().isEmpty() && (w->focusPolicy() & Qt::TabFocus))
                    names << w->objectName();
                w = w->nextInFocusChain();
            }
            return names;
        };
        QCOMPARE(tabChain(f->Ed_Nazev, 5),
                 QStringList({"Ed_Nazev", "Ed_Typ", "Ed_Vyrobce", "Ed_KodRFID", "Ed_CarovyKod"}));
        QCOMPARE(tabChain(f->CB_RokVyroby, 3),
                 QStringList({"CB_RokVyroby", "Ed_JmenNapeti", "Ed_JmenProud"}));
        QCOMPARE(tabChain(f->CB_Sestava, 2), QStringList({"CB_Sestava", "Me_Poznamka"}));
        QCOMPARE(tabChain(m->Ed_DatumPristi, 4),
                 QStringList({"Ed_DatumPristi", "CB_ZkouskaChodu", "CB_CelkoveHodnoceni",
                              "Ed_RevTechnik"}));
        QCOMPARE(tabChain(child<QWidget>(m, "Ed_PznZkouskaChodu"), 2),
                 QStringList({"Ed_PznZkouskaChodu", "DBGridM"}));
    }

    // AktivniPanel is 0 for the appliance panel and 1 for the measurement panel. The action for
    // the panel already shown is disabled, and the chooser action (Akce_InteraktPanel) is enabled
    // only on the appliance panel.
    void panelsAndTheirSwitch()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"), "C", "I.", 1);
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QString("Editace - spotřebiče"));
        QVERIFY(e->FrameSpotr->isVisible());
        QVERIFY(!e->FrameMereni->isVisible());
        QVERIFY(!e->Akce_TypSpotrebice->isEnabled());
        QVERIFY(e->Akce_TypMereni->isEnabled());
        QVERIFY(e->Akce_InteraktPanel->isEnabled());
        QCOMPARE(e->Akce_TypSpotrebice->text(), QString("Spotrebice"));
        QCOMPARE(e->Akce_TypMereni->text(), QString("Revize / zkouška"));
        QCOMPARE(child<QToolButton>(e, "Tl_ZavritForm")->text(), QString("Zrušit"));
        QCOMPARE(stateText(e), QString("[Prohlížení]"));

        // Clicking the tool button must have the same effect as the action: the title, the visible
        // frame and the enabled actions all follow the panel.
        QTest::mouseClick(child<QToolButton>(e, "Tl_TypMereni"), Qt::LeftButton);
        QCOMPARE(e->AktivniPanel, 1);
        QCOMPARE(e->windowTitle(), QString("Editace - revize / zkouška"));
        QVERIFY(e->FrameMereni->isVisible());
        QVERIFY(!e->FrameSpotr->isVisible());
        QVERIFY(e->Akce_TypSpotrebice->isEnabled());
        QVERIFY(!e->Akce_TypMereni->isEnabled());
        QVERIFY(!e->Akce_InteraktPanel->isEnabled());

        // An unsaved row keeps the panel.
        e->Akce_Novy->trigger();
        // Akce_Novy on the measurement panel starts a new measurement. The switch that follows is
        // refused with one message, and the panel stays 1 until Storno returns the table to
        // Browse.
        QCOMPARE(s.w->MemMereni->state(), TableState::Insert);
        s.app.dialogs.seen.clear();
        e->Akce_TypSpotrebice->trigger();
        QCOMPARE(e->AktivniPanel, 1);
        QCOMPARE(
            s.app.dialogs.texts(),
            QStringList("Změna panelu | Záznam není uložený. Pro přepnutí na jiný panel musíte "
                        "uložit nebo zrušit provedené změny."));
        e->Akce_Storno->trigger();
        QCOMPARE(s.w->MemMereni->state(), TableState::Browse);
        e->Akce_TypSpotrebice->trigger();
        QCOMPARE(e->AktivniPanel, 0);
    }

    // The opening refusals come in order of their checks: no open register, then no saved
    // appliance, then no saved appliance selected. After each refusal no editor exists.
    void openingRefusalsAndSingleEditor()
    {
        Session s;
        s.w->ZavritDatabazi();
        s.app.dialogs.seen.clear();
        s.w->Akce_Editace_spotrExecute();
        s.w->Akce_Editace_merExecute();
        QCOMPARE(s.app.dialogs.texts(),
                 QStringList({"Editace | Tabulka spotřebiče není aktivní.",
                              "Editace | Tabulka spotřebiče není aktivní."}));
        QVERIFY(!s.editor());

        s.w->OtevritDatabazi(s.file);
        s.app.dialogs.seen.clear();
        // An appended but unsaved appliance still counts as no record. Both calls before and after
        // append get the "at least one record" message.
        s.w->Akce_Editace_merExecute();
        s.w->MemSpotrebice->append();
        s.w->Akce_Editace_merExecute();
        QCOMPARE(s.app.dialogs.texts(),
                 QStringList({"Editace | V tabulce spotřebiče musí být založen alespoň jeden "
                              "záznam.",
                              "Editace | V tabulce spotřebiče musí být založen alespoň jeden "
                              "záznam."}));
        s.w->MemSpotrebice->cancel();
        // With one saved appliance but the cursor on a new unsaved row, the refusal changes to
        // "must select a concrete appliance".
        s.addAppliance(QStringLiteral("Vrtačka"));
        s.w->MemSpotrebice->append();
        s.app.dialogs.seen.clear();
        s.w->Akce_Editace_merExecute();
        QCOMPARE(s.app.dialogs.texts(),
                 QStringList("Editace | V tabulce spotřebiče musí být vybrán záznam konkrétního "
                             "spotřebiče."));
        QVERIFY(!s.editor());
        s.w->MemSpotrebice->cancel();

        Teditace *e = s.open("Akce_Editace_mer");
        QVERIFY(e);
        QCOMPARE(e->AktivniPanel, 1);
        // PocetEditaci counts open editors. It stays at 1 after the repeated requests below, and
        // the open editor keeps panel 1 instead of switching to the panel of the new request.
        QCOMPARE(s.w->PocetEditaci, 1);
        // A second request, from either grid, leaves the open editor as it is.
        s.w->Akce(QStringLiteral("Akce_Editace_spotr"))->trigger();
        s.w->Akce(QStringLiteral("Akce_Editace_mer"))->trigger();
        // Counts visible editors directly among the top-level widgets, since editor() would only
        // find the first one.
        int editors = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            editors += qobject_cast<Teditace *>(window) && window->isVisible();
        QCOMPARE(editors, 1);
        QCOMPARE(e->AktivniPanel, 1);
        QCOMPARE(s.w->PocetEditaci, 1);
    }

    // The first opening places the editor 200 to the right of and 150 below the main window: the
    // window at (100, 60) gives (300, 210). Closing stores the editor's last position in
    // EditaceLeft and EditaceTop, and the next opening uses it.
    void positionIsRememberedDuringTheRun()
    {
        Session s;
        s.w->move(100, 60);
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        QCOMPARE(e->pos(), QPoint(300, 210));
        e->move(420, 330);
        QVERIFY(e->close());
        QCOMPARE(s.w->PocetEditaci, 0);
        QCOMPARE(QPoint(s.w->EditaceLeft, s.w->EditaceTop), QPoint(420, 330));

        e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        QCOMPARE(e->pos(), QPoint(420, 330));
        QVERIFY(e->close());

        // A stored edge of 0 or less falls back to the default for that edge alone.
        s.w->EditaceLeft = 0;
        // With EditaceLeft set to 0, x falls back to 100 + 200 = 300 while the stored y of 330 is
        // kept.
        e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        QCOMPARE(e->pos(), QPoint(300, 330));
    }

    // Enters a new appliance through the controls only, saves it with Ctrl+S, and checks after
    // reopening that every value came back exactly, with untouched fields still null.
    void newApplianceIsSavedAndReopensExactly()
    {
        Session s;
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        TFrameSpotr *f = e->FrameSpotr;
        e->Akce_Novy->trigger();
        QCOMPARE(s.w->MemSpotrebice->state(), TableState::Insert);
        QCOMPARE(stateText(e), QString("[Vkládání]"));

        // The name mixes quotes, a backslash, an en dash and diacritics, and the note is 300
        // characters long with 150 apostrophes, so the text must survive any quoting on the way to
        // the file.
        const QString name = QStringLiteral("Pila \"Žlutá\" č.\\3 – ü");
        const QString note = QString(150, QChar(u'ř')) + QString(150, QLatin1Char('\''));
        retype(f->Ed_Nazev, name);
        retype(child<QWidget>(f, "Ed_Typ"), QStringLiteral("O'Brien"));
        retype(f->CB_RokVyroby, QStringLiteral("1985"));
        retype(child<QWidget>(f, "Ed_JmenNapeti"), QStringLiteral("230"));
        retype(child<QWidget>(f, "Ed_JmenProud"), QStringLiteral("2,5"));
        retype(child<QWidget>(f, "Ed_DelkaSitPrivodu"), QStringLiteral("0,75"));
        choose(f->CB_SkupPouz, QStringLiteral("B2"));
        choose(f->CB_TridaOchrany, QStringLiteral("II."));
        choose(f->CB_TypNepripevSpotreb, QStringLiteral("2. Ostatní nepřipevněné spotřebiče"));
        choose(f->CB_Sestava, QStringLiteral("4. Samostatný prodlužovací přívod"));
        retype(f->Me_Poznamka, note);
        // The type and assembly lists store the number their item starts with: "2. Ostatní…" gives
        // 2 and "4. Samostatný…" gives 4.
        QCOMPARE(s.w->MemSpotrebice->asInteger(QStringLiteral("TypNepripevSpotreb")), 2);
        QCOMPARE(s.w->MemSpotrebice->asInteger(QStringLiteral("Sestava")), 4);

        s.app.dialogs.seen.clear();
        QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
        // No dialog may appear during the save. On failure the message lists whatever was shown.
        QVERIFY2(s.app.dialogs.seen.isEmpty(), qPrintable(s.app.dialogs.texts().join('\n')));
        MemTable *t = s.w->MemSpotrebice;
        QCOMPARE(t->state(), TableState::Browse);
        const qint32 id = t->asInteger(QStringLiteral("Id"));
        QVERIFY(id >= 1);
        QCOMPARE(f->DB_Id->text(), QString::number(id));
        QCOMPARE(stateText(e), QString("[Prohlížení]"));
        // In the main window's grid, column 0 holds the Id and column 1 the name.
        QAbstractItemModel *grid = s.w->DBGrid_Spotrebice->model();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->data(grid->index(0, 0)).toString(), QString::number(id));
        QCOMPARE(grid->data(grid->index(0, 1)).toString(), name);

        QVERIFY(e->close());
        s.reopen();
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(t->asInteger(QStringLiteral("Id")), id);
        QCOMPARE(t->asString(QStringLiteral("Nazev")), name);
        QCOMPARE(t->asString(QStringLiteral("Typ")), QString("O'Brien"));
        QCOMPARE(t->asInteger(QStringLiteral("RokVyroby")), 1985);
        QCOMPARE(t->asInteger(QStringLiteral("JmenNapeti")), 230);
        QCOMPARE(t->asFloat(QStringLiteral("JmenProud")), 2.5);
        QCOMPARE(t->asFloat(QStringLiteral("DelkaSitPrivodu")), 0.75);
        QCOMPARE(t->asString(QStringLiteral("SkupPouz")), QString("B2"));
        QCOMPARE(t->asString(QStringLiteral("TridaOchrany")), QString("II."));
        QCOMPARE(t->asInteger(QStringLiteral("TypNepripevSpotreb")), 2);
        QCOMPARE(t->asInteger(QStringLiteral("Sestava")), 4);
        QCOMPARE(t->asString(QStringLiteral("Poznamka")), note);
        // Vyrobce was never typed into, so it stays null rather than becoming an empty text.
        QVERIFY(t->isNull(QStringLiteral("Vyrobce")));

        // The frame shows the numbers with the decimal comma.
        e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        // The frame formats the current with two decimals and the cord length with one. 0.75
        // therefore displays as "0,8", while the file still holds 0.75, as checked above.
        QCOMPARE(child<QLineEdit>(e->FrameSpotr, "Ed_JmenProud")->text(), QString("2,50"));
        QCOMPARE(child<QLineEdit>(e->FrameSpotr, "Ed_DelkaSitPrivodu")->text(), QString("0,8"));
        QCOMPARE(e->FrameSpotr->CB_RokVyroby->currentText(), QString("1985"));
        QCOMPARE(e->FrameSpotr->CB_TypNepripevSpotreb->currentText(),
                 QString("2. Ostatní nepřipevněné spotřebiče"));
    }

    // Each row gives the panel (0 appliance, 1 measurement), the object name of the control, the
    // text typed into it and the single message the save must show. The rows cover required
    // fields, the decimal comma, integer-only fields, the 32-bit range and the strict RRRR-MM-DD
    // date form.
    void refusedInputSavesNothing_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty name") << 0 << "Ed_Nazev"
                                    << ""
                                    << "Schází údaj v kolonce Název | Tato kolonka musí být "
                                       "vyplněna!";
        QTest::newRow("text as current") << 0 << "Ed_JmenProud"
                                         << "deset"
                                         << "Chybný vstup | \"deset\" není platné číslo.";
        // Only the decimal comma is accepted, so "2.5" is refused as not a number.
        QTest::newRow("decimal point") << 0 << "Ed_DelkaSitPrivodu"
                                       << "2.5"
                                       << "Chybný vstup | \"2.5\" není platné číslo.";
        QTest::newRow("fraction as voltage") << 0 << "Ed_JmenNapeti"
                                             << "230,5"
                                             << "Chybný vstup | \"230,5\" není platné celé číslo.";
        QTest::newRow("text as year") << 0 << "CB_RokVyroby"
                                      << "19x5"
                                      << "Chybný vstup | \"19x5\" není platné celé číslo.";
        // 99999999999 is beyond the 32-bit integer range, and the message quotes that range.
        QTest::newRow("huge power") << 0 << "Ed_JmenPrikon"
                                    << "99999999999"
                                    << "Chybný vstup | Hodnota \"99999999999\" je mimo rozsah "
                                       "-2147483648 až 2147483647.";
        QTest::newRow("empty date") << 1 << "Ed_Datum"
                                    << ""
                                    << "Schází údaj v kolonce Datum | Tato kolonka musí být "
                                       "vyplněna!";
        QTest::newRow("no such month")
            << 1 << "Ed_Datum"
            << "2026-13-01"
            << "Chybný vstup | \"2026-13-01\" v kolonce Datum není platné datum. Datum se "
               "zapisuje ve tvaru RRRR-MM-DD, například 2024-03-05.";
        QTest::newRow("Czech date form")
            << 1 << "Ed_DatumPristi"
            << "31.1.2027"
            << "Chybný vstup | \"31.1.2027\" v kolonce Datum příští není platné datum. Datum se "
               "zapisuje ve tvaru RRRR-MM-DD, například 2024-03-05.";
        // The month and day need two digits each, so "2026-1-5" is refused although the date
        // exists.
        QTest::newRow("short date") << 1 << "Ed_Datum"
                                    << "2026-1-5"
                                    << "Chybný vstup | \"2026-1-5\" v kolonce Datum není platné "
                                       "datum. Datum se zapisuje ve tvaru RRRR-MM-DD, například "
                                       "2024-03-05.";
        QTest::newRow("text as resistance")
            << 1 << "Ed_IzOdpor"
            << "nekonečno"
            << "Chybný vstup | \"nekonečno\" není platné celé číslo.";
        QTest::newRow("text as current in mA") << 1 << "Ed_NahradUnikProud"
                                               << "0,2x"
                                               << "Chybný vstup | \"0,2x\" není platné číslo.";
    }

    // Starts a new row, types the refused value and saves. The save must show exactly the row's
    // message, stay in Insert without adding a row, and put the focus on the refused control.
    void refusedInputSavesNothing()
    {
        QFETCH(int, panel);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, message);

        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"), "B", "I.", 1);
        Teditace *e = s.open(panel == 0 ? "Akce_Editace_spotr" : "Akce_Editace_mer");
        QVERIFY(e);
        MemTable *t = panel == 0 ? s.w->MemSpotrebice : s.w->MemMereni;
        const int rows = t->recordCount();
        e->Akce_Novy->trigger();
        QCOMPARE(t->state(), TableState::Insert);
        // The name is filled in first so that the missing-name check does not come before the
        // tested control. In the empty-name row, the retype that follows clears it again.
        if (panel == 0)
            retype(e->FrameSpotr->Ed_Nazev, QStringLiteral("Pila"));
        QWidget *c = e->findChild<QWidget *>(control);
        QVERIFY(c);
        retype(c, typed);

        s.app.dialogs.seen.clear();
        e->Akce_Ulozit->trigger();
        QCOMPARE(s.app.dialogs.texts(), QStringList(message));
        QCOMPARE(t->state(), TableState::Insert);
        QCOMPARE(t->recordCount(), rows);
        QCOMPARE(QApplication::focusWidget(), c);

        // Nothing reached the file either.
        e->Akce_Storno->trigger();
        // After Storno the editor closes without a question. Reopening must show only the
        // appliance added at the start and no measurement.
        QVERIFY(e->close());
        s.reopen();
        QCOMPARE(s.w->MemSpotrebice->recordCount(), 1);
        QCOMPARE(s.w->MemMereni->recordCount(), 0);
    }

    // Checks that a measurement with no appliance reference cannot be saved.
    void measurementWithoutApplianceReferenceIsRefused()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"), "B", "I.", 1);
        Teditace *e = s.open("Akce_Editace_mer");
        QVERIFY(e);
        // Typing into an empty list starts a row that belongs to no appliance.
        retype(child<QWidget>(e->FrameMereni, "Ed_PznKProhlidce"), QStringLiteral("kryt"));
        // Typing into the empty measurement list puts the table in Insert without Akce_Novy, so
        // Spotrebic_id is not filled in. The save refuses and the row stays in Insert.
        QCOMPARE(s.w->MemMereni->state(), TableState::Insert);
        s.app.dialogs.seen.clear();
        e->Akce_Ulozit->trigger();
        QCOMPARE(s.app.dialogs.texts(),
                 QStringList("Chyba v identifikaci záznamu spotřebiče | V kolonce Spotrebic_id "
                             "musí být Id záznamu konkrétního spotřebiče."));
        QCOMPARE(s.w->MemMereni->state(), TableState::Insert);
    }

    // VychoziDatum chooses the new measurement's date: 0 is today, 1 is DatumPosledniho, and an
    // unknown value (7) falls back to today. DatumPristi follows from the appliance's group, class
    // and type. For group B the test expects 31 January plus 3 months clamped to 30 April, since
    // April has 30 days. For group A it expects the same day, and for D with 2025-03-05 it expects
    // 2027-03-05.
    void newMeasurementDefaults_data()
    {
        QTest::addColumn<int>("vychoziDatum");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("technik");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<QString>("datumPristi");

        QTest::newRow("today, 12 months") << 0 << "C"
                                          << "II." << 1 << ""
                                          << "2026-01-31"
                                          << "2027-01-31";
        QTest::newRow("end of month clamped") << 0 << "B"
                                              << "I." << 1 << "Ing. Šťastný"
                                              << "2026-01-31"
                                              << "2026-04-30";
        QTest::newRow("group A, same day") << 0 << "A"
                                           << "III." << 2 << ""
                                           << "2026-01-31"
                                           << "2026-01-31";
        QTest::newRow("last inserted date") << 1 << "D"
                                            << "I." << 2 << ""
                                            << "2025-03-05"
                                            << "2027-03-05";
        QTest::newRow("unknown setting means today") << 7 << "E"
                                                     << "II." << 1 << ""
                                                     << "2026-01-31"
                                                     << "2027-01-31";
    }

    void newMeasurementDefaults()
    {
        QFETCH(int, vychoziDatum);
        QFETCH(QString, group);
        QFETCH(QString, cls);
        QFETCH(int, type);
        QFETCH(QString, technik);
        QFETCH(QString, datum);
        QFETCH(QString, datumPristi);

        Session s;
        // The settings and DatumPosledniho are set before the appliance and the editor exist, so
        // the new row is filled from them.
        s.w->NastavProgramu.VychoziDatum = vychoziDatum;
        s.w->NastavProgramu.VychoziRevTechnik = technik;
        s.w->NastavProgramu.VychoziMerPristroj1 = QStringLiteral("Revex 2051");
        s.w->DatumPosledniho = QDate(2025, 3, 5);
        const qint32 id = s.addAppliance(QStringLiteral("Vrtačka"), group, cls, type);
        Teditace *e = s.open("Akce_Editace_mer");
        QVERIFY(e);

        s.app.dialogs.seen.clear();
        // Insert on the editor starts a new measurement like Akce_Novy. It must succeed without
        // any dialog, since the appliance has group, class and type filled in.
        QTest::keyClick(e, Qt::Key_Insert);
        QVERIFY(s.app.dialogs.seen.isEmpty());
        MemTable *m = s.w->MemMereni;
        QCOMPARE(m->state(), TableState::Insert);
        QCOMPARE(stateText(e), QString("[Vkládání]"));
        QCOMPARE(m->asInteger(QStringLiteral("Spotrebic_id")), id);
        QCOMPARE(m->asString(QStringLiteral("TypUkonu")), QString("Revize"));
        QCOMPARE(e->FrameMereni->CB_TypUkonu->currentText(), QString("Revize"));
        QCOMPARE(m->asString(QStringLiteral("Datum")), datum);
        QCOMPARE(e->FrameMereni->Ed_Datum->text(), datum);
        QCOMPARE(m->asString(QStringLiteral("DatumPristi")), datumPristi);
        // An empty default technician leaves RevTechnik null, and a filled one is copied
        // unchanged.
        QCOMPARE(m->isNull(QStringLiteral("RevTechnik")), technik.isEmpty());
        QCOMPARE(m->asString(QStringLiteral("RevTechnik")), technik);
        // The first instrument comes from the settings and the second one stays null.
        QCOMPARE(m->asString(QStringLiteral("MerPristroj")), QString("Revex 2051"));
        QVERIFY(m->isNull(QStringLiteral("MerPristroj2")));

        // Check boxes write 1 and 0.
        auto *verdict = child<dc::DataCheckBox>(e->FrameMereni, "CB_CelkoveHodnoceni");
        // One click writes 1. Two clicks write 0 rather than returning to null, while Prohlidka,
        // never clicked, stays null after reopening.
        QTest::mouseClick(verdict, Qt::LeftButton);
        QCOMPARE(m->value(QStringLiteral("CelkoveHodnoceni")).toInt(), 1);
        auto *run = child<dc::DataCheckBox>(e->FrameMereni, "CB_ZkouskaChodu");
        QTest::mouseClick(run, Qt::LeftButton);
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(m->value(QStringLiteral("ZkouskaChodu")).toInt(), 0);
        retype(child<QWidget>(e->FrameMereni, "Ed_OdporOchrVodice"), QStringLiteral("0,12"));

        e->Akce_Ulozit->trigger();
        QVERIFY2(s.app.dialogs.seen.isEmpty(), qPrintable(s.app.dialogs.texts().join('\n')));
        QCOMPARE(m->state(), TableState::Browse);
        QVERIFY(m->asInteger(QStringLiteral("Id")) >= 1);
        // Saving records the measurement's date in DatumPosledniho, which is what VychoziDatum 1
        // uses for the next new measurement.
        QCOMPARE(s.w->DatumPosledniho, QDate::fromString(datum, Qt::ISODate));
        QCOMPARE(s.w->DBGrid_Mereni->model()->rowCount(), 1);
        // With an overall verdict of 1, the main window's label shows the date, two spaces and
        // "VYHOVUJE".
        QCOMPARE(s.w->findChild<QLabel *>("La_MereniStav")->text(), datum + "  VYHOVUJE");

        QVERIFY(e->close());
        s.reopen();
        QCOMPARE(m->recordCount(), 1);
        QCOMPARE(m->asString(QStringLiteral("DatumPristi")), datumPristi);
        QCOMPARE(m->asFloat(QStringLiteral("OdporOchrVodice")), 0.12);
        QCOMPARE(m->asInteger(QStringLiteral("CelkoveHodnoceni")), 1);
        QCOMPARE(m->asInteger(QStringLiteral("ZkouskaChodu")), 0);
        QVERIFY(m->isNull(QStringLiteral("Prohlidka")));
    }

    // The appliance has no protection class, so a new measurement is refused with a message and no
    // row is started.
    void newMeasurementRefusals()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"), "B", QString(), 1);
        Teditace *e = s.open("Akce_Editace_mer");
        QVERIFY(e);
        s.app.dialogs.seen.clear();
        e->Akce_Novy->trigger();
        QCOMPARE(s.app.dialogs.texts(),
                 QStringList("Nové měření | Pozor, karta tohoto spotřebiče nemá vyplněné kolonky "
                             "pro určení lhůty! Nejprve na kartě spotřebiče doplňte požadované "
                             "údaje."));
        QCOMPARE(s.w->MemMereni->state(), TableState::Browse);
        QCOMPARE(s.w->MemMereni->recordCount(), 0);

        // The editor's own "new" refuses while the shown row is unsaved.
        e->Akce_TypSpotrebice->trigger();
        // On the appliance panel, the first Novy starts an unsaved appliance and the second is
        // refused with the "Nový spotřebič" message.
        e->Akce_Novy->trigger();
        s.app.dialogs.seen.clear();
        e->Akce_Novy->trigger();
        QCOMPARE(s.app.dialogs.texts(),
                 QStringList("Nový spotřebič | Záznam není uložený. Nejprve musíte uložit nebo "
                             "zrušit provedené změny."));
    }

    // The row names pair the answer codes with the buttons: 2 Zrušit, 7 Ne, 6 Ano. In the last row
    // the name is typed empty, so the save that Ano asks for is refused and the editor stays open
    // with the old name in the file.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("nameInFile");

        QTest::newRow("Zrušit keeps editing") << 2 << "Pila" << true << "Vrtačka";
        QTest::newRow("Ne drops the changes") << 7 << "Pila" << false << "Vrtačka";
        QTest::newRow("Ano saves") << 6 << "Pila" << false << "Pila";
        QTest::newRow("Ano with a refused save stays") << 6 << "" << true << "Vrtačka";
    }

    // Escape while editing asks one Yes/No/Cancel question captioned with the editor's title. The
    // answer decides whether the editor stays, what the table state is and which name reaches the
    // file.
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QString, typed);
        QFETCH(bool, staysOpen);
        QFETCH(QString, nameInFile);

        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"));
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        retype(e->FrameSpotr->Ed_Nazev, typed);
        QCOMPARE(s.w->MemSpotrebice->state(), TableState::Edit);

        s.app.dialogs.seen.clear();
        s.app.dialogs.answer(answer);
        QTest::keyClick(e, Qt::Key_Escape);
        const DialogRequest &q = s.app.dialogs.seen.first();
        QCOMPARE(q.name, QString("AskYesNoCancel"));
        QCOMPARE(q.caption, QString("Editace - spotřebiče"));
        QCOMPARE(q.title, QString("Pozor!"));
        QCOMPARE(q.text,
                 QString("Formulář je v režimu editace. Pokud byly hodnoty záznamu "
                         "změněny, chcete je uložit?"));
        // The editor stays exactly when the answer keeps editing or the save fails, and
        // PocetEditaci follows it.
        QCOMPARE(s.editor() == e, staysOpen);
        QCOMPARE(s.w->PocetEditaci, staysOpen ? 1 : 0);
        if (staysOpen) {
            QCOMPARE(s.w->MemSpotrebice->state(), TableState::Edit);
            QCOMPARE(e->FrameSpotr->Ed_Nazev->text(), typed);
            // Storno leaves the table in Browse so that reopen() below reads the file and not the
            // pending edit.
            e->Akce_Storno->trigger();
        } else {
            QCOMPARE(s.w->MemSpotrebice->state(), TableState::Browse);
        }
        s.reopen();
        QCOMPARE(s.w->MemSpotrebice->asString(QStringLiteral("Nazev")), nameInFile);
    }

    // With nothing changed, the close button closes the editor with no question and the count of
    // editors drops to 0.
    void closingWithoutChangesAsksNothing()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"));
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        s.app.dialogs.seen.clear();
        QTest::mouseClick(child<QToolButton>(e, "Tl_ZavritForm"), Qt::LeftButton);
        QVERIFY(s.app.dialogs.seen.isEmpty());
        QVERIFY(!s.editor());
        QCOMPARE(s.w->PocetEditaci, 0);
    }

    // Switching to another program and from there straight to the main window: the editor
    // gets no deactivation on the way back, yet the question must come.
    void leaveQuestionThroughAnotherProgram()
    {
        // Leaving the application and coming back straight to the main window gives the editor no
        // deactivation on return, yet the question must still come.
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"));
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        retype(e->FrameSpotr->Ed_Nazev, QStringLiteral("Pila"));
        s.app.dialogs.seen.clear();
        // A null active window stands in for the focus going to another program. Nothing may be
        // asked at that point.
        QApplication::setActiveWindow(nullptr);
        QCoreApplication::processEvents();
        QVERIFY(s.app.dialogs.seen.isEmpty()); // nothing asked while away
        s.app.dialogs.answer(6);
        activate(s.w);
        // Activating the main window must now bring the confirmation. The answer 6 saves, so
        // "Pila" is in the file after reopening.
        QVERIFY(s.app.dialogs.find(DialogRequest::Kind::Confirm));
        QCOMPARE(s.w->MemSpotrebice->state(), TableState::Browse);
        s.reopen();
        QCOMPARE(s.w->MemSpotrebice->asString(QStringLiteral("Nazev")), QString("Pila"));
    }

    // The same answers as in closeQuestion, now for the question asked when the main window is
    // entered with an unsaved record. backInEditor tells whether the editor must take activation
    // back.
    void leaveQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("backInEditor");
        QTest::addColumn<QString>("nameInFile");

        QTest::newRow("Zrušit") << 2 << "Pila" << true << "Vrtačka";
        QTest::newRow("Ne") << 7 << "Pila" << false << "Vrtačka";
        QTest::newRow("Ano") << 6 << "Pila" << false << "Pila";
        QTest::newRow("Ano, save refused") << 6 << "" << true << "Vrtačka";
    }

    void leaveQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QString, typed);
        QFETCH(bool, backInEditor);
        QFETCH(QString, nameInFile);

        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"));
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        retype(e->FrameSpotr->Ed_Nazev, typed);
        QCOMPARE(stateText(e), QString("[Editace]"));

        s.app.dialogs.seen.clear();
        s.app.dialogs.answer(answer);
        // Entering the main window while the name is edited must ask the leave question, captioned
        // "Záznam byl změněn".
        activate(s.w);
        const DialogRequest *q = s.app.dialogs.find(DialogRequest::Kind::Confirm);
        QVERIFY(q);
        QCOMPARE(q->caption, QString("Záznam byl změněn"));
        QCOMPARE(q->text,
                 QString("Při vstupu na hlavní formulář musí být záznam uložen. Chcete "
                         "uložit změny?"));
        // The editor stays open after every answer. Only the active window and the table state
        // differ.
        QCOMPARE(s.editor(), e);
        QCoreApplication::processEvents();
        // After Zrušit, or after a refused save, the editor is active again with the typed text.
        // Otherwise the main window stays active and the record is saved or dropped.
        QCOMPARE(QApplication::activeWindow(), backInEditor ? static_cast<QWidget *>(e) : s.w);
        if (backInEditor) {
            QCOMPARE(s.w->MemSpotrebice->state(), TableState::Edit);
            QCOMPARE(e->FrameSpotr->Ed_Nazev->text(), typed);
            QCOMPARE(stateText(e), QString("[Editace]"));
            e->Akce_Storno->trigger();
        } else {
            QCOMPARE(s.w->MemSpotrebice->state(), TableState::Browse);
            QCOMPARE(stateText(e), QString("[Prohlížení]"));
        }
        QCOMPARE(s.w->MemSpotrebice->asString(QStringLiteral("Nazev")), nameInFile);

        // Leaving without changes asks nothing (the user clicks into the main window: right
        // after a dialog, only that counts as leaving, not a window manager's choice).
        s.app.dialogs.seen.clear();
        // With no unsaved record, going to the main window must ask nothing. A click into the main
        // window comes first because, right after a dialog, only the user's click counts as
        // leaving.
        QCOMPARE(activate(e), e);
        QTest::mouseClick(s.w->La_SpotrebPocitadlo, Qt::LeftButton);
        QCOMPARE(activate(s.w), s.w);
        QVERIFY(s.app.dialogs.seen.isEmpty());
        s.reopen();
        QCOMPARE(s.w->MemSpotrebice->asString(QStringLiteral("Nazev")), nameInFile);
    }

    // A dialog belongs to the window it is asked from, or whose record it is about: the editor's
    // own messages and questions to the editor, which is then the active window again with the
    // focus where it was or where the message sends the user. The question asked as the user
    // enters the main window with a record unsaved is about the editor's record, and so is what
    // saving it says: they belong to the editor too, which stays on top and would otherwise
    // cover them at the next click. A refusal of the main window's own belongs to that.
    void dialogsBelongToTheWindowTheyAreAskedFrom_data()
    {
        // Each row gives the scenario, the preset answer, the names of the dialogs expected in
        // order, the object name every one of them must have as parent, and the focused control
        // afterwards. An empty focusAfter goes with the refusal row, where no editor is opened.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("focusAfter");

        // The main window refuses to open the measurement editor because there is no appliance, so
        // its message belongs to "hlavni".
        QTest::newRow("refusal of the main window")
            << "refusal" << 1 << QStringList {"ShowInfo"} << "hlavni"
            << "";
        QTest::newRow("missing name") << "save" << 1 << QStringList {"ShowInfo"} << "editace"
                                      << "Ed_Nazev";
        QTest::newRow("close question, Zrušit")
            << "close" << 2 << QStringList {"AskYesNoCancel"} << "editace"
            << "Ed_Typ";
        QTest::newRow("chooser, Zrušit")
            << "chooser" << 2 << QStringList {"interak_panel"} << "editace"
            << "Ed_Typ";
        QTest::newRow("leave question, Zrušit")
            << "leave" << 2 << QStringList {"TConfirmEditForm"} << "editace"
            << "Ed_Typ";
        QTest::newRow("leave question, measurement, Zrušit")
            << "leave measurement" << 2 << QStringList {"TConfirmEditForm"} << "editace"
            << "Ed_RevTechnik";
        // Ano on the leave question tries to save a record without a name, so the missing-name
        // message follows, also parented to the editor, and the focus goes to Ed_Nazev.
        QTest::newRow("leave question, Ano, name missing")
            << "leave without name" << 6 << QStringList {"TConfirmEditForm", "ShowInfo"}
            << "editace"
            << "Ed_Nazev";
    }

    void dialogsBelongToTheWindowTheyAreAskedFrom()
    {
        QFETCH(QString, scenario);
        QFETCH(int, answer);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, parent);
        QFETCH(QString, focusAfter);

        Session s;
        Teditace *e = nullptr;
        // All the leave scenarios share the checks on the first dialog's caption below.
        const bool leave = scenario.startsWith(QLatin1String("leave"));
        if (scenario == QLatin1String("refusal")) {
            // The refusal scenario opens no editor and only makes sure the main window is active.
            QCOMPARE(activate(s.w), s.w);
        } else if (scenario == QLatin1String("leave measurement")) {
            s.addAppliance(QStringLiteral("Vrtačka"), "C", "I.", 1);
            e = s.open("Akce_Editace_mer");
            QVERIFY(e);
            // Typing into the empty measurement list starts an unsaved row. The focus is then put
            // on Ed_RevTechnik to see whether it returns there.
            retype(child<QWidget>(e->FrameMereni, "Ed_PznKProhlidce"), QStringLiteral("kryt"));
            QCOMPARE(s.w->MemMereni->state(), TableState::Insert);
            child<QWidget>(e->FrameMereni, "Ed_RevTechnik")->setFocus();
        } else {
            s.addAppliance(QStringLiteral("Vrtačka"));
            e = s.open("Akce_Editace_spotr");
            QVERIFY(e);
            // The save scenario starts a new appliance with no name, so Ctrl+S brings the
            // missing-name message. The chooser scenario leaves the record unchanged, and the
            // others type a name or clear it.
            if (scenario == QLatin1String("save"))
                e->Akce_Novy->trigger();
            else if (scenario != QLatin1String("chooser"))
                retype(e->FrameSpotr->Ed_Nazev,
                       scenario == QLatin1String("leave without name") ? QString()
                                                                       : QStringLiteral("Pila"));
            // The focus is put on Ed_Typ so that focusAfter tells whether it came back there or
            // was sent to Ed_Nazev by a message.
            child<QWidget>(e->FrameSpotr, "Ed_Typ")->setFocus();
        }

        s.app.dialogs.seen.clear();
        s.app.dialogs.answer(answer);
        // Keys go to QGuiApplication::focusWindow(), the window the keyboard would reach, not to a
        // chosen widget.
        if (scenario == QLatin1String("refusal"))
            s.w->Akce(QStringLiteral("Akce_Editace_mer"))->trigger();
        else if (scenario == QLatin1String("save"))
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_S, Qt::ControlModifier);
        else if (scenario == QLatin1String("close"))
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        else if (scenario == QLatin1String("chooser"))
            QTest::mouseClick(e->FrameSpotr->SB_Pomocnik, Qt::LeftButton);
        else
            activate(s.w);
        // Lets re-activation and focus changes settle after the dialogs before anything is
        // checked.
        QCoreApplication::processEvents();

        QStringList names;
        // Every recorded dialog must have a parent, and each parent must carry the object name the
        // row expects.
        for (const DialogRequest &r : std::as_const(s.app.dialogs.seen)) {
            names << r.name;
            QVERIFY(r.parent);
            QCOMPARE(r.parent->objectName(), parent);
        }
        QCOMPARE(names, dialogs);
        // Without an editor, only the main window staying active is checked.
        if (!e) {
            QCOMPARE(QApplication::activeWindow(), s.w);
            return;
        }
        if (leave)
            QCOMPARE(s.app.dialogs.seen.first().caption, QString("Záznam byl změněn"));
        // In every editor scenario the editor is still open, active and has the focus where the
        // row says.
        QCOMPARE(s.editor(), e);
        QCOMPARE(QApplication::activeWindow(), e);
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        // Storno ends any pending edit so that the Session can be torn down without another
        // question.
        e->Akce_Storno->trigger();
    }

    // The user's report: Ctrl+S on a new appliance without a name, Enter on the message, then
    // typing the name. As the message closed, the window manager activated the main window, and
    // the keys went there (a space pressed its focused "Konec" button).
    void typingAfterTheMessageGoesToTheName()
    {
        // Here the message is really shown, while the main window is activated the moment the
        // message is active, as a window manager would do. Afterwards the typed keys must reach
        // the name field and not the main window.
        Session s;
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        // Insert on the editor's window starts a new appliance, whose empty name makes Ctrl+S fail
        // with a message.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Insert);
        QCOMPARE(s.w->MemSpotrebice->state(), TableState::Insert);
        child<QWidget>(e->FrameSpotr, "Ed_Typ")->setFocus();

        // With the interceptor cleared, the message is not answered from the preset list, and the
        // whenShown handler gets the dialog itself.
        setDialogInterceptor({});
        QPointer<QWidget> owner;
        // The handler records the message's parent and waits until the message is the active
        // window. It then activates the main window and presses Return on the message.
        whenShown(QStringLiteral("ShowInfo"), [&](QDialog *message) {
            owner = message->parentWidget();
            // The window manager moves on only once the message has the keys.
            QVERIFY(QTest::qWaitFor([message] { return QApplication::activeWindow() == message; }));
            // Activating the main window while the message is still open imitates the window
            // manager moving activation away as the message closes.
            s.w->activateWindow();
            pressKey(message, Qt::Key_Return);
        });
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // The interceptor is set back so that later dialogs are again recorded and answered
        // through s.app.dialogs.
        setDialogInterceptor([&s](const DialogRequest &r) { return s.app.dialogs.respond(r); });

        // The message must belong to the editor, and the editor must end up active with the focus
        // on the name.
        QCOMPARE(owner.data(), e);
        QCOMPARE(QApplication::activeWindow(), e);
        QCOMPARE(QApplication::focusWidget(), e->FrameSpotr->Ed_Nazev);
        // With a null window, the keys go to whatever window has the focus. A space is sent as
        // Key_Space so it would press a focused button if the keys went to the wrong window.
        for (const QChar c : QStringLiteral("Nová vrtačka"))
            QTest::sendKeyEvent(QTest::Click, static_cast<QWindow *>(nullptr),
                                c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QCOMPARE(e->FrameSpotr->Ed_Nazev->text(), QString("Nová vrtačka"));
        // No dialog was raised and the main window is still visible, so the space did not reach
        // its "Konec" button.
        QVERIFY(s.app.dialogs.seen.isEmpty());
        QVERIFY(s.w->isVisible());
        QCOMPARE(s.editor(), e);
        e->Akce_Storno->trigger();
    }

    // The third row edits the measurement table while the appliance panel is shown, so the refusal
    // must cover the table the panel does not show.
    void navigatorRefusesToMoveWhileEditing_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("editedTable");

        QTest::newRow("appliance") << 0 << "MemSpotrebice";
        QTest::newRow("measurement") << 1 << "MemMereni";
        QTest::newRow("measurement, appliance panel") << 0 << "MemMereni";
    }

    // Two appliances are saved and the cursor stays on the second one (recNo 2). The navigator's
    // First button must be refused while the edited table is not in Browse.
    void navigatorRefusesToMoveWhileEditing()
    {
        QFETCH(int, panel);
        QFETCH(QString, editedTable);

        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"), "C", "I.", 1);
        s.addAppliance(QStringLiteral("Pila"), "C", "I.", 1);
        Teditace *e = s.open(panel == 0 ? "Akce_Editace_spotr" : "Akce_Editace_mer");
        QVERIFY(e);
        QToolButton *first = e->DBNavigator->button(dc::DataNavigator::First);
        QVERIFY(first->isEnabled());

        auto *edited = s.w->findChild<MemTable *>(editedTable);
        // The measurement table is empty, so it is put in Insert by append. The appliance table is
        // put in Edit.
        if (edited == s.w->MemMereni)
            edited->append();
        else
            edited->edit();
        s.app.dialogs.seen.clear();
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(s.app.dialogs.texts(),
                 QStringList("Záznam je rozpracovaný | Nejprve uložte nebo zrušte změny."));
        QCOMPARE(s.w->MemSpotrebice->recNo(), 2);
        QVERIFY(edited->state() != TableState::Browse);

        // After cancel the same click moves to the first appliance.
        edited->cancel();
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(s.w->MemSpotrebice->recNo(), 1);
        QCOMPARE(s.w->MemSpotrebice->asString(QStringLiteral("Nazev")), QString("Vrtačka"));
    }

    // Checks that the state label shows the state of the table behind the shown panel and ignores
    // the other table.
    void stateLabelFollowsTheShownPanel()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"), "C", "I.", 1);
        Teditace *e = s.open("Akce_Editace_mer");
        QVERIFY(e);
        QCOMPARE(stateText(e), QString("[Prohlížení]"));
        // Novy followed straight away by Ulozit saves a measurement with its defaults, giving a
        // row to edit.
        e->Akce_Novy->trigger();
        e->Akce_Ulozit->trigger();
        QCOMPARE(s.w->MemMereni->recordCount(), 1);

        retype(child<QWidget>(e->FrameMereni, "Ed_RevTechnik"), QStringLiteral("Novák"));
        QCOMPARE(stateText(e), QString("[Editace]"));
        // Editing the appliance table while the measurement panel is shown leaves the label as it
        // is.
        s.w->MemSpotrebice->edit();
        QCOMPARE(stateText(e), QString("[Editace]"));
        s.w->MemSpotrebice->cancel();
        e->Akce_Storno->trigger();
        QCOMPARE(stateText(e), QString("[Prohlížení]"));

        // An editor that is not the active window is left as it is.
        s.app.dialogs.seen.clear();
        // While the main window is active, a change of state in the measurement table does not
        // update the editor's label.
        QCOMPARE(activate(s.w), s.w);
        s.w->MemMereni->edit();
        QCOMPARE(stateText(e), QString("[Prohlížení]"));
        s.w->MemMereni->cancel();
    }

    // Clicking a row of the editor's own measurement list moves the measurement table to that row.
    // The editor's fields and the main window's measurement grid follow.
    void measurementListMovesTheMeasurement()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"), "C", "I.", 1);
        Teditace *e = s.open("Akce_Editace_mer");
        QVERIFY(e);
        // Two saved measurements. The later one saved remains the shown row until the list is
        // clicked.
        for (const char *date : {"2025-03-05", "2026-01-31"}) {
            e->Akce_Novy->trigger();
            retype(e->FrameMereni->Ed_Datum, QLatin1String(date));
            e->Akce_Ulozit->trigger();
        }
        dc::DataGrid *list = e->FrameMereni->DBGridM;
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(e->FrameMereni->Ed_Datum->text(), QString("2026-01-31"));
        // A click on the centre of the first row's cell selects it as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(e->FrameMereni->Ed_Datum->text(), QString("2025-03-05"));
        QCOMPARE(s.w->MemMereni->recNo(), 1);
        QCOMPARE(s.w->DBGrid_Mereni->currentIndex().row(), 0);
    }

    // The assembly is set to 3 through the main window before the editor opens, so the frame must
    // show item "3. …".
    void chooserAndClearSetTheApplianceCard()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"));
        MemTable *t = s.w->MemSpotrebice;
        t->edit();
        t->setValue(QStringLiteral("Sestava"), 3);
        s.w->ZapsatSpotrebic();
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        TFrameSpotr *f = e->FrameSpotr;
        QCOMPARE(f->CB_Sestava->currentText(), QString("3. Přístroj měřen samostatně"));

        s.app.dialogs.seen.clear();
        // Answer 2 cancels the chooser dialog. It asks once with caption "Revize" and leaves the
        // record in Browse.
        s.app.dialogs.answer(2);
        QTest::mouseClick(f->SB_Pomocnik, Qt::LeftButton);
        QCOMPARE(s.app.dialogs.seen.size(), 1);
        QCOMPARE(s.app.dialogs.seen.first().name, QString("interak_panel"));
        QCOMPARE(s.app.dialogs.seen.first().caption, QString("Revize"));
        QCOMPARE(t->state(), TableState::Browse);

        // The chosen value carries the group, the class and the type. The checks below expect C,
        // II. and type 2 written into the row and shown in the frame, with the row in Edit.
        s.app.dialogs.answer(1, QStringLiteral("Revize-C-II-2"));
        QTest::mouseClick(f->SB_Pomocnik, Qt::LeftButton);
        QCOMPARE(t->state(), TableState::Edit);
        QCOMPARE(t->asString(QStringLiteral("SkupPouz")), QString("C"));
        QCOMPARE(t->asString(QStringLiteral("TridaOchrany")), QString("II."));
        QCOMPARE(t->asInteger(QStringLiteral("TypNepripevSpotreb")), 2);
        QCOMPARE(f->CB_SkupPouz->currentText(), QString("C"));
        QCOMPARE(f->CB_TypNepripevSpotreb->currentText(),
                 QString("2. Ostatní nepřipevněné spotřebiče"));
        e->Akce_Ulozit->trigger();
        QCOMPARE(t->state(), TableState::Browse);

        // The clear button makes the assembly null and leaves its pick list with no item (index
        // -1). The null survives saving and reopening.
        QTest::mouseClick(f->SB_SestavaNull, Qt::LeftButton);
        QCOMPARE(t->state(), TableState::Edit);
        QVERIFY(t->isNull(QStringLiteral("Sestava")));
        QCOMPARE(f->CB_Sestava->currentIndex(), -1);
        e->Akce_Ulozit->trigger();
        s.reopen();
        QVERIFY(t->isNull(QStringLiteral("Sestava")));
        QCOMPARE(t->asString(QStringLiteral("SkupPouz")), QString("C"));

        // The buttons of a frame that no editor owns do nothing.
        TFrameSpotr loose(nullptr);
        // A frame created without a parent is initialised on its own. Its buttons must neither ask
        // anything nor touch the register's table.
        loose.Inicializace();
        s.app.dialogs.seen.clear();
        QTest::mouseClick(loose.SB_Pomocnik, Qt::LeftButton);
        QTest::mouseClick(loose.SB_SestavaNull, Qt::LeftButton);
        QVERIFY(s.app.dialogs.seen.isEmpty());
        QCOMPARE(t->state(), TableState::Browse);
    }

    // ZavritOtevreny gives false when the open editor refuses to close (answer 2) and true once it
    // closes (answer 6 saves) or when no editor is open.
    void closingTheRegisterClosesTheEditor()
    {
        Session s;
        s.addAppliance(QStringLiteral("Vrtačka"));
        Teditace *e = s.open("Akce_Editace_spotr");
        QVERIFY(e);
        retype(e->FrameSpotr->Ed_Nazev, QStringLiteral("Pila"));

        s.app.dialogs.answer(2);
        QVERIFY(!Teditace::ZavritOtevreny());
        QCOMPARE(s.editor(), e);
        QCOMPARE(s.w->MemSpotrebice->state(), TableState::Edit);

        s.app.dialogs.answer(6);
        QVERIFY(Teditace::ZavritOtevreny());
        QVERIFY(!s.editor());
        QVERIFY(Teditace::ZavritOtevreny());

        // Closed from under it, the editor goes with the tables and a new one can open later.
        e = s.open("Akce_Editace_spotr");
        // Closing the register with an unchanged editor open asks nothing and takes the editor
        // with it, leaving PocetEditaci at 0.
        QVERIFY(e);
        s.app.dialogs.seen.clear();
        s.w->ZavritDatabazi();
        QVERIFY(s.app.dialogs.seen.isEmpty());
        QVERIFY(!s.editor());
        QCOMPARE(s.w->PocetEditaci, 0);
        s.w->OtevritDatabazi(s.file);
        // "Pila" is in the file because the answer 6 above saved it before the editor closed.
        QCOMPARE(s.w->MemSpotrebice->asString(QStringLiteral("Nazev")), QString("Pila"));
        QVERIFY(s.open("Akce_Editace_mer"));
    }
};

// QTEST_MAIN builds the QApplication and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstEditace)
#include "tst_editace.moc"
