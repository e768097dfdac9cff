/*
 * Tests the history organiser form Tusporadat_historii and the main window's table export
 * commands, both against a Thlavni started by AppFixture. Each test builds a fresh fixture, writes
 * the settings file before app.start(), and then either drives a Tusporadat_historii created
 * directly on the window or triggers a command through w->Akce(). Dialogs are answered
 * programmatically: app.dialogs queues answers and records every request, or answerOrganiser
 * installs its own interceptor that edits the live organiser before answering it. Only
 * organiserRealWindow removes the interceptor and lets the form run modally. The helpers read
 * state back from the form's list, the window's history and menu, and the raw settings bytes, so a
 * test can check the same slot order in all three.
 */
#include "apptestfixture.h"

#include "app/usporadat_historii_f.h"
#include "dataset/memtable.h"
#include "utilities/application.h"
#include "utilities/exporters.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

using Edit = std::function<void(Tusporadat_historii &)>;

// Collects the text of column 1, the path column, from every top-level row; the organiser has 20
// rows, so a full list has 20 entries and compares directly against noneList().
QStringList column2(const Tusporadat_historii &form)
{
    QStringList out;
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i)
        out << form.ListView1->topLevelItem(i)->text(1);
    return out;
}

// Only the first selected item counts; -1 stands for no selection, which moveButtons and
// buttonsWithoutSelection rely on.
int selectedRow(const Tusporadat_historii &form)
{
    const QList<QTreeWidgetItem *> selected = form.ListView1->selectedItems();
    return selected.isEmpty() ? -1 : form.ListView1->indexOfTopLevelItem(selected.first());
}

// Scrolls first so the item's rectangle lies inside the viewport; a real mouse click then goes
// through the list's own click handling, which is what updates the move buttons, unlike keyboard
// navigation (see moveButtons).
void clickRow(Tusporadat_historii &form, int row)
{
    QTreeWidgetItem *item = form.ListView1->topLevelItem(row);
    form.ListView1->scrollToItem(item);
    QTest::mouseClick(form.ListView1->viewport(), Qt::LeftButton, {},
                      form.ListView1->visualItemRect(item).center());
}

// Twenty copies of "none", the text each empty slot shows, so tests start from this and overwrite
// only the slots they expect to hold a path.
QStringList noneList()
{
    return QStringList(20, QStringLiteral("none"));
}

// Copies the window's in-memory history, HistorieSouboru, so it can be compared with QStringList
// results from column2 and iniHistory.
QStringList history(const Thlavni *w)
{
    return QStringList(w->HistorieSouboru.begin(), w->HistorieSouboru.end());
}

// The shown history items as "<object name>=<caption>".
QStringList shownMenu(const Thlavni *w)
{
    // Hidden items are skipped, so empty slots leave no entry; with every slot empty the result is
    // an empty list, as organiserUnchangedSaveWritesAllSlots expects.
    QStringList out;
    for (const QAction *item : w->HMenu_Historie->actions()) {
        if (item->isVisible())
            out << item->objectName() + QLatin1Char('=') + item->text();
    }
    return out;
}

// Values of the keys "Hist1".."Hist20" as the settings file holds them; a missing key is "?".
QStringList iniHistory(const QByteArray &ini)
{
    // Sections are ignored, so a Hist key anywhere in the file counts, and a later line with the
    // same key replaces an earlier one. For example "Hist3=/data/b.sqlite" becomes key "Hist3"
    // with that path; eq > 0 rejects lines that start with '='.
    QHash<QString, QString> values;
    for (const QByteArray &line : ini.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (text.startsWith(QLatin1String("Hist")) && eq > 0)
            values.insert(text.left(eq), text.mid(eq + 1));
    }
    // Missing keys become "?" rather than "none", so a slot the save did not write is told apart
    // from one written as empty.
    QStringList out;
    for (int k = 1; k <= 20; ++k)
        out << values.value(QStringLiteral("Hist%1").arg(k), QStringLiteral("?"));
    return out;
}

// A folder the program may not write to, for the life of the guard: its mode, or as root (whom
// modes do not stop) the immutable attribute.
class ReadOnlyFolder
{
public:
    // m_path is declared before m_ok, so it is already set when set(true) runs in the initialiser
    // list; m_ok records whether the lock took effect.
    explicit ReadOnlyFolder(const QString &path) : m_path(path), m_ok(set(true)) { }
    // Undoes the lock only if it was applied, so a failed lock never triggers a second chattr or
    // permission change.
    ~ReadOnlyFolder()
    {
        if (m_ok)
            set(false);
    }
    bool ok() const { return m_ok; }

private:
    // Without root the folder gets read and execute for everyone and no write bit; unlocking adds
    // back only WriteOwner, so the folder ends as 0755 whatever its mode was before. As root,
    // modes do not stop writes, so the immutable attribute is toggled with chattr instead; a
    // missing chattr makes waitForFinished fail and the guard report not ok.
    bool set(bool readOnly)
    {
        if (geteuid() != 0) {
            const auto mode = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
            return QFile::setPermissions(m_path, readOnly ? mode : mode | QFile::WriteOwner);
        }
        QProcess chattr;
        chattr.start("chattr", {readOnly ? "+i" : "-i", m_path});
        return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit
            && chattr.exitCode() == 0;
    }

    QString m_path;
    bool m_ok;
};

// An unreadable or missing file yields an empty array, which then fails the startsWith check in
// exportFormats.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the organiser by working on the live form, then closing it with result; every other
// dialog gets its default answer and is recorded.
void answerOrganiser(Thlavni *w, QList<DialogRequest> &seen, int result, const Edit &edit)
{
    // Replaces the interceptor for the whole application; seen is captured by reference, so the
    // caller's list must outlive the triggered command, while edit is copied. The form is looked
    // up as a child of the window at the moment the dialog is requested; if none is found the edit
    // is skipped but result is still returned. Any other dialog gets its own default button, or
    // Cancel when that is zero.
    setDialogInterceptor([w, &seen, result, edit](const DialogRequest &r) {
        seen.append(r);
        if (r.name == QLatin1String("usporadat_historii")) {
            if (auto *form = w->findChild<Tusporadat_historii *>())
                edit(*form);
            return DialogAnswer {result, {}};
        }
        return DialogAnswer {r.defaultButton ? r.defaultButton : ModalResult::Cancel, {}};
    });
}

} // namespace

class TstHistorieExport : public QObject
{
    Q_OBJECT
private slots:
    // Hist2 is absent from the settings, so row 1 shows "none" between the two paths; the first
    // row is selected on opening, so only Tl_Dolu starts enabled.
    void organiserShowsTheList()
    {
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\nHist3=/data/b.sqlite\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QString("Uspořádat historii"));
        QCOMPARE(form.size(), QSize(615, 395));
        QCOMPARE(form.ListView1->headerItem()->text(0), QString("Poř."));
        QCOMPARE(form.ListView1->headerItem()->text(1), QString("Název"));
        QCOMPARE(form.ListView1->columnWidth(0), 35);
        // Column 1 takes the whole viewport width left after the fixed 35 of the order column.
        QCOMPARE(form.ListView1->columnWidth(1), form.ListView1->viewport()->width() - 35);
        QCOMPARE(form.ListView1->topLevelItemCount(), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(form.ListView1->topLevelItem(i)->text(0), QString::number(i + 1) + ".");
        QStringList expected = noneList();
        expected[0] = "/data/a.sqlite";
        expected[2] = "/data/b.sqlite";
        QCOMPARE(column2(form), expected);
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(form.Tl_Dolu->isEnabled());
        QVERIFY(!form.Tl_Nahoru->isEnabled());
        QCOMPARE(form.Tl_SmazatNeexist->text(), QString(" Smazat neexist."));
        // Every push button is checked, so none of them reacts to Enter as a default button.
        for (QPushButton *b : form.findChildren<QPushButton *>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
    }

    // Hist20 fills the last row, so the test can exercise both ends of the list: row 0, where
    // Tl_Nahoru is disabled, and row 19, where Tl_Dolu is.
    void moveButtons()
    {
        AppFixture app;
        app.writeIni("[Historie]\nHist1=A\nHist2=B\nHist20=Z\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Down from row 1: the paths change places, the order numbers stay, the selection follows.
        form.Tl_Dolu->click();
        QCOMPARE(column2(form).mid(0, 2), QStringList({"B", "A"}));
        QCOMPARE(form.ListView1->topLevelItem(0)->text(0), QString("1."));
        QCOMPARE(form.ListView1->topLevelItem(1)->text(0), QString("2."));
        QCOMPARE(selectedRow(form), 1);
        QVERIFY(form.Tl_Nahoru->isEnabled());
        form.Tl_Nahoru->click();
        QCOMPARE(column2(form).mid(0, 2), QStringList({"A", "B"}));
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(!form.Tl_Nahoru->isEnabled());
        form.Tl_Nahoru->click(); // disabled: nothing happens
        QCOMPARE(column2(form).mid(0, 2), QStringList({"A", "B"}));

        // Clicking row 19 with the mouse updates the buttons: Tl_Dolu goes off and Tl_Nahoru on.
        clickRow(form, 19);
        QVERIFY(!form.Tl_Dolu->isEnabled());
        QVERIFY(form.Tl_Nahoru->isEnabled());
        form.Tl_Nahoru->click();
        // From row 19 the move swaps "Z" with the empty slot above, so the last two rows read "Z",
        // "none" and the selection follows to row 18.
        QCOMPARE(column2(form).mid(18), QStringList({"Z", "none"}));
        QCOMPARE(selectedRow(form), 18);

        // The keyboard does not update the buttons; at the last row Down only disables itself.
        clickRow(form, 18);
        QTest::keyClick(form.ListView1, Qt::Key_Down);
        QCOMPARE(selectedRow(form), 19);
        QVERIFY(form.Tl_Dolu->isEnabled());
        const QStringList before = column2(form);
        // The slot is called directly because the button's enabled state is stale after the
        // keyboard move; at row 19 the list stays as it was and the call only turns Tl_Dolu off.
        form.Tl_DoluClick();
        QCOMPARE(column2(form), before);
        QVERIFY(!form.Tl_Dolu->isEnabled());

        // Without a selection the move buttons do nothing.
        form.ListView1->clearSelection();
        form.Tl_DoluClick();
        form.Tl_NahoruClick();
        QCOMPARE(column2(form), before);
        QCOMPARE(selectedRow(form), -1);
    }

    // result 1 accepts the input dialog and 2 cancels it; row is the text expected in the edited
    // slot, where empty or whitespace-only input becomes "none" and surrounding whitespace is
    // trimmed.
    void oprava_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("row");
        QTest::newRow("trimmed") << 1 << " \t/data/new.sqlite  "
                                 << "/data/new.sqlite";
        QTest::newRow("empty") << 1 << ""
                               << "none";
        QTest::newRow("spaces only") << 1 << "   "
                                     << "none";
        QTest::newRow("cancelled") << 2 << "/data/other.sqlite"
                                   << "/data/b.sqlite";
    }
    void oprava()
    {
        QFETCH(int, result);
        QFETCH(QString, typed);
        QFETCH(QString, row);
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\nHist2=/data/b.sqlite\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        // Without showing the form, Tl_DoluClick moves /data/a.sqlite to row 1 and the selection
        // with it, so the input dialog must offer that moved path as its default text.
        form.Tl_DoluClick();
        // The answer is queued before the click because the input dialog is requested inside
        // click() itself.
        app.dialogs.answer(result, typed);
        form.Tl_Oprava->click();
        const DialogRequest *input = app.dialogs.find(DialogRequest::Kind::Input);
        QVERIFY(input);
        QCOMPARE(input->caption, QString("Oprava"));
        QCOMPARE(input->text, QString("Opravte výraz nebo zadejte nový :"));
        QCOMPARE(input->defaultText, QString("/data/a.sqlite"));
        QStringList expected = noneList();
        expected[0] = "/data/b.sqlite";
        expected[1] = result == 1 ? row : QString("/data/a.sqlite");
        QCOMPARE(column2(form), expected);
    }

    void buttonsWithoutSelection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Oprava") << "Tl_Oprava";
        QTest::newRow("Smazat") << "Tl_Smazat";
    }
    // Both buttons need a selected row; without one they only report the missing selection, using
    // their own caption as the message's first part, and the list is left untouched.
    void buttonsWithoutSelection()
    {
        QFETCH(QString, button);
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.ListView1->clearSelection();
        auto *b = form.findChild<QPushButton *>(button);
        b->click();
        QCOMPARE(app.dialogs.texts(), QStringList({b->text() + " | Není vybraná položka"}));
        QCOMPARE(column2(form).first(), QString("/data/a.sqlite"));
    }

    void clearing()
    {
        AppFixture app;
        // Slot 4 holds the register file created by newRegister; slots 1 to 3 hold the path
        // zmizely.sqlite, the Lokalizace path and the literal "None", and none of these three
        // survives Tl_SmazatNeexist.
        const QString existing = app.newRegister();
        const QString gone = app.path("zmizely.sqlite");
        const QString folder = app.path("Lokalizace");
        app.writeIni("[Historie]\nHist1=" + gone.toUtf8() + "\nHist2=" + folder.toUtf8()
                     + "\nHist3=None\nHist4=" + existing.toUtf8() + "\n");
        Thlavni *w = app.start();
        Tusporadat_historii form(w);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        clickRow(form, 19);
        QVERIFY(!form.Tl_Dolu->isEnabled());
        form.Tl_SmazatNeexist->click();
        QStringList expected = noneList();
        expected[3] = existing;
        QCOMPARE(column2(form), expected);
        // Clearing resets the selection to row 0 without touching the button state, so Tl_Dolu
        // stays disabled from the earlier click on row 19.
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(!form.Tl_Dolu->isEnabled()); // kept until the next click in the list

        // Tl_Smazat removes the selected row even though that file exists.
        clickRow(form, 3);
        form.Tl_Smazat->click();
        QCOMPARE(column2(form), noneList());

        // A path is put straight into row 7 and another row is selected, to show that Tl_SmazatVse
        // clears every row regardless of selection or existence; none of the three clears asks
        // anything, so no dialog is recorded.
        form.ListView1->topLevelItem(7)->setText(1, existing);
        clickRow(form, 10);
        form.Tl_SmazatVse->click();
        QCOMPARE(column2(form), noneList());
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(app.dialogs.seen.isEmpty());
    }

    void organiserCommand_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("fileOpen");
        QTest::newRow("Uložit") << 1 << false;
        QTest::newRow("Uložit with a file open") << 1 << true;
        QTest::newRow("Zrušit") << 2 << false;
    }
    // Starting rows are register, a, none, b, c; the edit moves b up one slot and deletes c,
    // giving register, a, b and 17 empty slots. Saving must put that order into memory, the
    // settings file (keeping the unrelated Jmeno key) and the menu; cancelling must leave all
    // three byte for byte as before. The fileOpen row checks that saving still works while the
    // history menu is disabled.
    void organiserCommand()
    {
        QFETCH(int, result);
        QFETCH(bool, fileOpen);
        AppFixture app;
        const QString reg = app.newRegister();
        app.writeIni("[Uzivatel]\nJmeno=Jan\n[Historie]\nHist1=" + reg.toUtf8()
                     + "\nHist2=/data/a.sqlite\nHist3=none\nHist4=/data/b.sqlite\n"
                       "Hist5=/data/c.sqlite\n");
        Thlavni *w = app.start();
        if (fileOpen) {
            w->OtevritDatabazi(reg);
            QVERIFY(!w->HMenu_Historie->menuAction()->isEnabled());
        }
        const QStringList listBefore = history(w);
        const QStringList menuBefore = shownMenu(w);
        const QByteArray iniBefore = app.readIni();

        QList<DialogRequest> seen;
        answerOrganiser(w, seen, result, [](Tusporadat_historii &form) {
            clickRow(form, 3);
            form.Tl_Nahoru->click(); // b.sqlite into slot 3, the empty slot into slot 4
            clickRow(form, 4);
            form.Tl_Smazat->click(); // c.sqlite gone
        });
        w->Akce(QStringLiteral("Akce_UsporadatHistorii"))->trigger();
        // The organiser is the only dialog requested, and it is gone from the window once the
        // command returns.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().kind, DialogRequest::Kind::Other);
        QCOMPARE(seen.first().caption, QString("Uspořádat historii"));
        QVERIFY(!w->findChild<Tusporadat_historii *>());

        if (result != 1) {
            QCOMPARE(history(w), listBefore);
            QCOMPARE(shownMenu(w), menuBefore);
            QCOMPARE(app.readIni(), iniBefore);
            return;
        }
        QStringList expected = noneList();
        expected[0] = reg;
        expected[1] = "/data/a.sqlite";
        expected[2] = "/data/b.sqlite";
        QCOMPARE(history(w), expected);
        const QByteArray ini = app.readIni();
        QVERIFY(ini.contains("Jmeno=Jan"));
        QCOMPARE(iniHistory(ini), expected);
        QCOMPARE(shownMenu(w),
                 QStringList({"Menu_Hist1=1. " + reg, "Menu_Hist2=2. /data/a.sqlite",
                              "Menu_Hist3=3. /data/b.sqlite"}));
    }

    // With no Hist keys in the settings, saving without edits still writes all 20 keys, each as
    // "none".
    void organiserUnchangedSaveWritesAllSlots()
    {
        AppFixture app;
        Thlavni *w = app.start();
        QVERIFY(!app.readIni().contains("Hist"));
        QList<DialogRequest> seen;
        answerOrganiser(w, seen, 1, [](Tusporadat_historii &) {});
        w->Akce(QStringLiteral("Akce_UsporadatHistorii"))->trigger();
        QCOMPARE(iniHistory(app.readIni()), noneList());
        QVERIFY(shownMenu(w).isEmpty());
    }

    // The real window, shown modally, closed with its own button or with Escape.
    void organiserRealWindow_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Uložit") << true;
        QTest::newRow("Escape") << false;
    }
    void organiserRealWindow()
    {
        QFETCH(bool, save);
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\nHist2=/data/b.sqlite\n");
        Thlavni *w = app.start();
        // Removing the interceptor makes the command show the real form; the zero-delay timer,
        // posted before trigger(), fires inside the form's modal loop and closes it with Tl_Ulozit
        // or Escape.
        setDialogInterceptor({});
        bool shownModal = false;
        QTimer::singleShot(0, w, [w, save, &shownModal] {
            auto *form = w->findChild<Tusporadat_historii *>();
            if (!form)
                return;
            // Captured before the click, while the form is still open.
            shownModal = form->isModal() && form->isVisible();
            form->Tl_Dolu->click();
            if (save)
                form->Tl_Ulozit->click();
            else
                QTest::keyClick(form, Qt::Key_Escape);
        });
        w->Akce(QStringLiteral("Akce_UsporadatHistorii"))->trigger();
        QVERIFY(shownModal);
        QVERIFY(!w->findChild<Tusporadat_historii *>());
        const QStringList expected = save ? QStringList({"/data/b.sqlite", "/data/a.sqlite"})
                                          : QStringList({"/data/a.sqlite", "/data/b.sqlite"});
        QCOMPARE(history(w).mid(0, 2), expected);
        // Only a save reaches the settings file; Escape leaves both memory and file in the
        // original order.
        QCOMPARE(app.readIni().contains("Hist1=/data/b.sqlite"), save);
    }

    // A settings file that cannot be written: the error is shown, and the menu still follows the
    // list in memory, so each item opens the file it names.
    void organiserSaveFailure()
    {
        AppFixture app;
        app.writeIni("[Historie]\nHist1=/data/a.sqlite\nHist2=/data/b.sqlite\n");
        Thlavni *w = app.start();
        // A program directory below a plain file can hold no settings file.
        QFile blocker(app.path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w->AdresarProgramu = app.path("blocker") + "/";
        QList<DialogRequest> seen;
        answerOrganiser(w, seen, 1, [](Tusporadat_historii &form) { form.Tl_Dolu->click(); });
        w->Akce(QStringLiteral("Akce_UsporadatHistorii"))->trigger();
        // Two requests: the organiser, then the error shown when the settings file cannot be
        // written.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last().kind, DialogRequest::Kind::Error);
        QVERIFY(!seen.last().text.isEmpty());
        QCOMPARE(history(w).mid(0, 2), QStringList({"/data/b.sqlite", "/data/a.sqlite"}));
        QCOMPARE(shownMenu(w),
                 QStringList({"Menu_Hist1=1. /data/b.sqlite", "Menu_Hist2=2. /data/a.sqlite"}));
    }

    // The chosen entry of the save dialog decides the format, whatever the name's extension; a
    // bare name gets the entry's extension. "" is an answer that leaves the preselected entry.
    void exportFormats_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        // These captions must match the save dialog's filter entries exactly, since the chosen
        // entry is compared by text; the "Database CSV" entry produces tab-separated output.
        const QString xml = "Dokument XML (*.xml)";
        const QString json = "Dokumnet JSON (*.json)";
        const QString csv = "Database CSV (*.csv)";
        const QString html = "Tabulka html (*.html)";
        // Each expected start begins with the UTF-8 byte order mark EF BB BF and uses CRLF line
        // ends.
        const QByteArray xmlStart = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<data>\r\n  <zaznam>\r\n    <Id>";
        const QByteArray jsonStart = "\xEF\xBB\xBF[{ \"Id\" : ";
        const QByteArray tsvStart = "\xEF\xBB\xBFId\t";
        const QByteArray htmlStart = "\xEF\xBB\xBF<!DOCTYPE HTML>\r\n<html lang=\"cs-CZ\">\r\n"
                                     "<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
        const QString a = "Akce_ExportSpotrebice";
        const QString m = "Akce_ExportMereni";
        QTest::newRow("xml, bare name") << a << xml << "spotrebice"
                                        << "spotrebice.xml" << xmlStart;
        QTest::newRow("json, bare name") << a << json << "seznam"
                                         << "seznam.json" << jsonStart;
        QTest::newRow("csv, bare name") << a << csv << "seznam"
                                        << "seznam.csv" << tsvStart;
        QTest::newRow("html, bare name") << a << html << "seznam"
                                         << "seznam.html" << htmlStart;
        QTest::newRow("html named .txt") << a << html << "seznam.txt"
                                         << "seznam.txt" << htmlStart;
        QTest::newRow("json named .xml") << a << json << "seznam.xml"
                                         << "seznam.xml" << jsonStart;
        QTest::newRow("xml named .JSON") << a << xml << "OUT.JSON"
                                         << "OUT.JSON" << xmlStart;
        QTest::newRow("csv named .html") << a << csv << "seznam.html"
                                         << "seznam.html" << tsvStart;
        // An empty filter answer keeps the preselected entry, which is XML, so a bare name gets
        // ".xml".
        QTest::newRow("preselected entry") << a << ""
                                           << "seznam"
                                           << "seznam.xml" << xmlStart;
        QTest::newRow("measurements xml") << m << xml << "mereni"
                                          << "mereni.xml" << xmlStart;
        QTest::newRow("measurements json") << m << json << "mereni.txt"
                                           << "mereni.txt" << jsonStart;
        QTest::newRow("measurements csv") << m << csv << "mereni"
                                          << "mereni.csv" << tsvStart;
        QTest::newRow("measurements html") << m << html << "mereni"
                                           << "mereni.html" << htmlStart;
    }
    void exportFormats()
    {
        QFETCH(QString, action);
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        // addMeasurement attaches to the current appliance: 2024-05-01 to Vrtačka (Id 1),
        // 2023-01-15 to Pila (Id 2), and after first() moves back to Vrtačka, 2023-09-30 to it as
        // well, as the expected CSV's Spotrebic_id column shows.
        app.addAppliance("Vrtačka");
        app.addMeasurement("2024-05-01", 1);
        app.addAppliance("Pila & <spol>");
        app.addMeasurement("2023-01-15", 0);
        app.addAppliance("Lampa");
        w->MemSpotrebice->first();
        app.addMeasurement("2023-09-30", 1);
        const bool appliances = action == "Akce_ExportSpotrebice";
        if (appliances) {
            // Only the shown rows, in the shown order.
            w->ParamTridFiltr.Sorts[1].FieldName = "Nazev";
            w->ParamTridFiltr.Filters[1].FieldName = "Nazev";
            w->ParamTridFiltr.Filters[1].Value = "p";
            w->DBModel->LoadAppliancesFiltered(*w->MemSpotrebice, w->ParamTridFiltr);
            QCOMPARE(w->MemSpotrebice->recordCount(), 2);
            w->MemSpotrebice->first();
        }
        const int shownMeasurements = w->MemMereni->recordCount();
        // Every dialog gets the same answer, including the final completion message, which ignores
        // the path and filter.
        app.dialogs.answerBy([&](const DialogRequest &) {
            return DialogAnswer {1, app.path(typed), filter};
        });
        w->Akce(action)->trigger();

        const QString table = appliances ? "spotrebice" : "mereni";
        const DialogRequest *save = app.dialogs.find(DialogRequest::Kind::SaveFile);
        QVERIFY(save);
        QCOMPARE(save->caption, "Export tabulky " + table);
        QCOMPARE(save->defaultText, table);
        QCOMPARE(save->defaultSuffix, QString("xml"));
        QCOMPARE(save->directory, QString());
        QVERIFY(save->confirmOverwrite);
        QCOMPARE(save->filter,
                 QString("Dokument XML (*.xml);;Dokumnet JSON (*.json);;"
                         "Database CSV (*.csv);;Tabulka html (*.html)"));
        QCOMPARE(app.dialogs.seen.last().title, w->Akce(action)->text());
        QCOMPARE(app.dialogs.seen.last().text, QString("Export je dokončený."));
        // Exactly one file appears, named as typed or with the entry's extension added, so no
        // second file is written under another name.
        QCOMPARE(
            QDir(app.dir.path())
                .entryList({"*.xml", "*.json", "*.csv", "*.html", "*.txt", "*.JSON"}, QDir::Files),
            QStringList {written});

        const QByteArray bytes = fileBytes(app.path(written));
        QVERIFY2(bytes.startsWith(start), bytes.left(200).constData());
        if (filter == "Tabulka html (*.html)")
            QVERIFY(bytes.contains("\r\n<title>" + table.toUtf8() + "</title>\r\n"));
        if (appliances) {
            // The walk leaves the grid on the last row, whose measurements are then shown.
            QCOMPARE(w->MemSpotrebice->recNo(), 2);
            QCOMPARE(w->MemSpotrebice->asString("Nazev"), QString("Pila & <spol>"));
            QCOMPARE(w->MemMereni->recordCount(), 1);
            QCOMPARE(w->MemMereni->asString("Datum"), QString("2023-01-15"));
            QVERIFY(bytes.indexOf("Lampa") >= 0);
            QVERIFY(bytes.indexOf("Lampa") < bytes.indexOf("Pila"));
            QVERIFY(!bytes.contains("Vrtačka"));
        } else {
            // The measurement export leaves the grid's row count alone and writes rows by date,
            // not by Id: 2023-01-15 (Id 2), 2023-09-30 (Id 3), 2024-05-01 (Id 1).
            QCOMPARE(w->MemMereni->recordCount(), shownMeasurements);
            QVERIFY(bytes.indexOf("2023-01-15") >= 0);
            QVERIFY(bytes.indexOf("2023-01-15") < bytes.indexOf("2023-09-30"));
            QVERIFY(bytes.indexOf("2023-09-30") < bytes.indexOf("2024-05-01"));
        }
        if (filter == "Database CSV (*.csv)") {
            // Tab-separated with the header line; nulls are empty between the tabs.
            const QByteArray expected = appliances
                ? QByteArray(
                      "\xEF\xBB\xBFId\tNazev\tTyp\tVyrobce\tKodRFID\tCarovyKod\tInventarniCislo\t"
                      "VyrobniCislo\tBudova\tMistnost\tHmotnaOdpoved\tRokVyroby\tJmenNapeti\t"
                      "JmenProud\tJmenPrikon\tDelkaSitPrivodu\tSkupPouz\tTridaOchrany\t"
                      "TypNepripevSpotreb\tSestava\tPoznamka\r\n")
                    + "3\tLampa" + QByteArray(19, '\t') + "\r\n" + "2\tPila & <spol>"
                    + QByteArray(19, '\t') + "\r\n"
                : "\xEF\xBB\xBFId\tSpotrebic_id\tTypUkonu\tProhlidka\tPznKProhlidce\tIzOdpor\t"
                  "OdporOchrVodice\tDotykProud\tRozdilProud\tNahradUnikProud\tDatum\t"
                  "DatumPristi\tZkouskaChodu\tPznZkouskaChodu\tRevTechnik\tMerPristroj\t"
                  "MerPristroj2\tCelkoveHodnoceni\r\n"
                  "2\t2\tRevize\t\t\t\t\t\t\t\t2023-01-15\t\t\t\t\t\t\t0\r\n"
                  "3\t1\tRevize\t\t\t\t\t\t\t\t2023-09-30\t\t\t\t\t\t\t1\r\n"
                  "1\t1\tRevize\t\t\t\t\t\t\t\t2024-05-01\t\t\t\t\t\t\t1\r\n";
            QCOMPARE(bytes, expected);
        }
    }

    void exportRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fileOpen");
        QTest::addColumn<QString>("message");
        // An open register with no appliances, or with one appliance but no measurements, is
        // refused as empty; without an open register the dataset is refused as inactive.
        QTest::newRow("no appliances")
            << "Akce_ExportSpotrebice" << true << "Export | Dataset neobsahuje žádný záznam.";
        QTest::newRow("no measurements")
            << "Akce_ExportMereni" << true << "Export | Dataset neobsahuje žádný záznam.";
        QTest::newRow("table not open")
            << "Akce_ExportSpotrebice" << false << "Export | Dataset není aktivní.";
    }
    void exportRefused()
    {
        QFETCH(QString, action);
        QFETCH(bool, fileOpen);
        QFETCH(QString, message);
        AppFixture app;
        Thlavni *w = app.start();
        if (fileOpen) {
            w->OtevritDatabazi(app.newRegister());
            if (action == "Akce_ExportMereni")
                app.addAppliance("Vrtačka");
            w->Akce(action)->trigger();
        } else {
            QVERIFY(!w->MemSpotrebice->isActive());
            // The handler is called directly rather than through the action when no register is
            // open.
            w->Akce_ExportSpotrebiceExecute();
        }
        QCOMPARE(app.dialogs.texts(), QStringList({message}));
    }

    void exportWhileEditing()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("Vrtačka");
        // The export is refused while a record is being edited, and the unsaved change stays in
        // place, still in edit mode.
        w->MemSpotrebice->edit();
        w->MemSpotrebice->setValue("Nazev", "Změna");
        w->Akce(QStringLiteral("Akce_ExportSpotrebice"))->trigger();
        QCOMPARE(app.dialogs.texts(),
                 QStringList({"Záznam je rozpracovaný | Nejprve uložte nebo zrušte změny."}));
        QVERIFY(w->MemSpotrebice->isEditing());
        QCOMPARE(w->MemSpotrebice->asString("Nazev"), QString("Změna"));
    }

    void exportCancelled()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("Vrtačka");
        const QStringList before = QDir(app.dir.path()).entryList(QDir::Files);
        // Answer 2 cancels the save dialog, so the command stops there: no further dialog and no
        // new file in the directory.
        app.dialogs.answer(2, app.path("nic.xml"));
        w->Akce(QStringLiteral("Akce_ExportSpotrebice"))->trigger();
        QCOMPARE(app.dialogs.seen.size(), 1);
        QCOMPARE(app.dialogs.seen.first().kind, DialogRequest::Kind::SaveFile);
        QCOMPARE(QDir(app.dir.path()).entryList(QDir::Files), before);
    }

    // A file that cannot be written gives a warning in Czech that names it and says what to
    // do; the system's own words are under the details.
    void exportFailure_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        // %1 is filled with the full target path and %2, where present, with its absolute folder
        // path.
        QTest::addColumn<QString>("message"); // %1 the file, %2 its folder
        const QString missing
            = "Soubor \"%1\" nelze vytvořit: složka \"%2\" neexistuje. Zvolte existující složku.";
        QTest::newRow("missing folder") << "Akce_ExportSpotrebice"
                                        << "chybi/out.xml" << missing;
        QTest::newRow("missing folder, measurements") << "Akce_ExportMereni"
                                                      << "chybi/out.csv" << missing;
        // slozka.xml is created as a directory by the test, so the export's target exists but is
        // not a file.
        QTest::newRow("a folder in the way")
            << "Akce_ExportSpotrebice"
            << "slozka.xml"
            << "\"%1\" je složka, ne soubor. Zvolte jiný název souboru.";
        QTest::newRow("read-only folder")
            << "Akce_ExportMereni"
            << "jen_cteni/out.xml"
            << "Soubor \"%1\" nelze zapsat: složka je jen pro čtení. Zvolte jinou složku.";
    }
    void exportFailure()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(QString, message);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        app.addAppliance("Vrtačka");
        app.addMeasurement("2024-05-01", 1);
        QVERIFY(QDir(app.dir.path()).mkdir("slozka.xml"));
        QVERIFY(QDir(app.dir.path()).mkdir("jen_cteni"));
        const QString path = app.path(target);
        // The lock releases the folder when the test ends; a failed lock skips the test instead of
        // testing a writable folder.
        std::unique_ptr<ReadOnlyFolder> locked;
        if (target.startsWith("jen_cteni/")) {
            locked = std::make_unique<ReadOnlyFolder>(app.path("jen_cteni"));
            if (!locked->ok())
                QSKIP("a folder cannot be made read-only here (root without chattr)");
        }
        app.dialogs.answer(1, path);
        w->Akce(action)->trigger();

        // Two requests: the save dialog, then the warning; expandedText holds the system's own
        // wording and must not be empty.
        QCOMPARE(app.dialogs.seen.size(), 2);
        const DialogRequest &warning = app.dialogs.seen.last();
        QCOMPARE(warning.name, QString("ShowWarning"));
        QCOMPARE(warning.caption, w->Akce(action)->text());
        QCOMPARE(warning.title, QString("Export se nezdařil."));
        // Paths are compared in native separators; for "chybi/out.xml" the %2 value is the fixture
        // directory plus "/chybi".
        const QString shown = QDir::toNativeSeparators(path);
        QCOMPARE(warning.text,
                 message.contains("%2")
                     ? message.arg(shown, QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
                     : message.arg(shown));
        QVERIFY(!warning.expandedText.isEmpty());
        // The failed export leaves no file at the target and does not create the missing folder,
        // and the database model survives.
        QVERIFY(!QFileInfo(path).isFile());
        QVERIFY(!QDir(app.path("chybi")).exists());
        QVERIFY(w->DBModel);
    }
};

// The program's own application object, so errors escaping a command reach its handler.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TstHistorieExport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_historie_export.moc"
