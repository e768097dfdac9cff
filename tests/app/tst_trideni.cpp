/*
 * Checks the sort and filter dialog Tfiltr_trideni both on its own and as the main window runs it,
 * together with the quick-sort menu and the commands that cancel the sort, the filter or both.
 * Session opens a register of four appliances and reopens the file, so every test starts unsorted
 * and unfiltered. FormDriver intercepts the window's modal run of the dialog, plays one scripted
 * step against the live form on each run, and hands every other dialog to the fixture's
 * DialogScript. Tests then compare ParamTridFiltr, whose sort and filter levels are numbered 1 to
 * 3, the listed names, and the enabled state of the three cancel actions. Other tests fill the
 * form through NastavParametry and call Tl_OkClick to check its validation messages and the
 * parameters it builds.
 */
#include "apptestfixture.h"

#include "app/filtr_trideni_f.h"
#include "dataset/memtable.h"
#include "utilities/application.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

namespace {

// Field names in the order the dialog lists them; joined with CRLF, this is also the list passed
// to NastavParametry.
const QStringList fieldList
    = {"Nazev",        "Typ",    "Vyrobce",  "KodRFID",       "CarovyKod", "InventarniCislo",
       "VyrobniCislo", "Budova", "Mistnost", "HmotnaOdpoved", "RokVyroby"};

// Expected text when a sort level is set while an earlier level is empty.
const QString sortOrderText = QStringLiteral(
    "Podmínka pro seřazení je definovaná v chybném pořadí. Podmínky mohou být zadány postupně, "
    "nesmí být vynechána nadřazená podmínka.");
// The same check for filter conditions.
const QString filterOrderText = QStringLiteral(
    "Podmínka pro filtr je definovaná v chybném pořadí. Podmínky mohou být zadány postupně, nesmí "
    "být vynechána nadřazená podmínka.");

// What the fixture's script does with a dialog: scripted answers first, then the default.
DialogAnswer scripted(DialogScript &script, const DialogRequest &r)
{
    return script.respond(r);
}

// Stands in for the user at the sort and filter dialog: each run of the dialog gets the next
// step, which works the real form's controls; the form's own result is the answer. Every other
// dialog goes to the fixture's script.
class FormDriver
{
public:
    using Step = std::function<void(Tfiltr_trideni &)>;

    explicit FormDriver(AppFixture &fx) : m_fx(fx)
    {
        // Only a request of kind Other named filtr_trideni is the form; messages and other dialogs
        // still reach the script, so tests can check them.
        setDialogInterceptor([this](const DialogRequest &r) -> DialogAnswer {
            if (r.kind != DialogRequest::Kind::Other || r.name != QLatin1String("filtr_trideni"))
                return scripted(m_fx.dialogs, r);
            // Recorded as the script would record it, so dialogs.find can locate the form's
            // request afterwards.
            m_fx.dialogs.seen.append(r);
            auto *form = m_fx.window->findChild<Tfiltr_trideni *>(QStringLiteral("filtr_trideni"));
            // Without a live form no step can be played, and the run counts as cancelled.
            if (!form)
                return {ModalResult::Cancel, {}};
            // The place where the form was shown, one entry per run, used by
            // dialogPlaceIsRemembered.
            openedAt.append(form->pos());
            // Clearing the result first means that a step which presses neither OK nor Storno, or
            // a run with no step at all, ends as Cancel instead of keeping a result from an
            // earlier run.
            form->setResult(0);
            if (!steps.isEmpty())
                steps.takeFirst()(*form);
            // Any result other than Ok, including 0 after a failed check, becomes Cancel.
            return {form->result() == ModalResult::Ok ? ModalResult::Ok : ModalResult::Cancel, {}};
        });
    }
    // Puts back an interceptor that sends everything to the script, so no dialog reaches this
    // driver after it is destroyed.
    ~FormDriver()
    {
        DialogScript &script = m_fx.dialogs;
        setDialogInterceptor([&script](const DialogRequest &r) { return scripted(script, r); });
    }

    // Consumed one per run, in order; an empty list tells a test that the dialog ran at least as
    // often as steps were queued.
    QList<Step> steps;
    QList<QPoint> openedAt;

private:
    AppFixture &m_fx;
};

void select(QComboBox *box, const QString &text)
{
    // Empty text clears the selection to -1; a text not in the list also gives -1 through
    // findText.
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// A window with an open register of four appliances.
struct Session
{
    Session()
    {
        w = fx.start();
        fx.window->OtevritDatabazi(fx.newRegister());
        // Two rooms are dílna and the buildings split two and two, so the quick sorts have ties to
        // break.
        add("Vrtačka", "B", "dílna", "Novák");
        add("Bruska", "A", "sklad", "Svoboda");
        add("O'Neil kabel", "A", "dílna", "Novák");
        add("Pila", "B", "kancelář", "Dvořák");
        // The list as a file opens: loaded from the register, no sort and no filter.
        fx.window->ZavritDatabazi();
        fx.window->OtevritDatabazi(fx.path(QStringLiteral("reg.sqlite")));
    }

    void add(const char *name, const char *building, const char *room, const char *person)
    {
        dataset::MemTable *t = w->MemSpotrebice;
        t->append();
        t->setValue(QStringLiteral("Nazev"), QString::fromUtf8(name));
        t->setValue(QStringLiteral("Budova"), QString::fromUtf8(building));
        t->setValue(QStringLiteral("Mistnost"), QString::fromUtf8(room));
        t->setValue(QStringLiteral("HmotnaOdpoved"), QString::fromUtf8(person));
        // ZapsatSpotrebic stores the appended row in the register, which the reopen below reads
        // back.
        w->ZapsatSpotrebic();
    }

    // The names of the listed appliances in list order.
    QStringList names() const
    {
        QStringList out;
        dataset::MemTable *t = w->MemSpotrebice;
        for (int row = 0; row < t->recordCount(); ++row)
            out << t->textAt(row, t->fieldIndex(QStringLiteral("Nazev")));
        return out;
    }

    // Used where no sort is active, so only which names are listed counts, not their order.
    QStringList sortedNames() const
    {
        QStringList out = names();
        out.sort();
        return out;
    }

    bool enabled(const char *action) const { return w->Akce(QLatin1String(action))->isEnabled(); }

    // The enabled state of "Zrušit seřazení", "Zrušit filtr", "Zrušit seřazení i filtr".
    QList<bool> cancelStates() const
    {
        return {enabled("Akce_RazeniZrusit"), enabled("Akce_FiltrZrusit"),
                enabled("Akce_RazeniFiltrZrusit")};
    }

    void run(const char *action) { w->Akce(QLatin1String(action))->trigger(); }

    // Clicking the button pops the menu up, and the menu is hidden again at once; the returned
    // item is null when the menu has no action by that name.
    QAction *quickSortItem(const char *name)
    {
        w->SB_Setrid->click();
        QAction *item = w->PMenuSetrid->findChild<QAction *>(QLatin1String(name));
        w->PMenuSetrid->hide();
        return item;
    }

    AppFixture fx;
    Thlavni *w = nullptr;
};

// Direction 0 shows as Vzestupně and lists as ASC; 1 shows as Sestupně, and listsTheParameters
// shows that even 5 lists as DESC.
TSortItem sort(const char *field, int direction)
{
    return TSortItem {QLatin1String(field), direction};
}

TFilterItem filter(const char *field, const QString &value)
{
    // The last two members are fixed at 1 and 0, because the equality checks against parameters
    // the dialog builds pass with those values.
    return TFilterItem {QLatin1String(field), value, 1, 0};
}

} // namespace

class TstTrideni : public QObject
{
    Q_OBJECT
private slots:
    void sortAndFilterThroughTheDialog()
    {
        Session s;
        // With a freshly opened file, none of the three cancel actions is enabled.
        QCOMPARE(s.cancelStates(), QList<bool>({false, false, false}));
        FormDriver driver(s.fx);
        driver.steps << [](Tfiltr_trideni &f) {
            QCOMPARE(f.windowTitle(), QString("Seřadit a filtrovat"));
            // Run from this action, the form opens on the sort page.
            QCOMPARE(f.PageControl1->currentIndex(), 0);
            QCOMPARE(f.PageControl1->tabText(0), QString("Seřadit"));
            QCOMPARE(f.PageControl1->tabText(1), QString("Filtr"));
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(items(f.CBox_TridNazev[i]), fieldList);
                QCOMPARE(items(f.CBox_FiltrNazev[i]), fieldList);
                QCOMPARE(items(f.CBox_TridMetoda[i]), QStringList({"Vzestupně", "Sestupně"}));
                QCOMPARE(f.CBox_TridNazev[i]->currentIndex(), -1);
                QCOMPARE(f.CBox_FiltrNazev[i]->currentIndex(), -1);
                QVERIFY(!f.CBox_TridNazev[i]->isEditable());
                QVERIFY(f.Ed_FiltrVyraz[i]->text().isEmpty());
            }
            select(f.CBox_TridNazev[0], "Nazev");
            select(f.CBox_TridMetoda[0], "Sestupně");
            select(f.CBox_FiltrNazev[0], "Budova");
            f.Ed_FiltrVyraz[0]->setText("B");
            f.TL_Ok->click();
        };
        s.run("Akce_RazeniFiltr");
        // The step was taken, so the dialog ran.
        QVERIFY(driver.steps.isEmpty());

        const DialogRequest *request = s.fx.dialogs.find(DialogRequest::Kind::Other);
        QVERIFY(request);
        QCOMPARE(request->caption, QString("Seřadit a filtrovat"));
        TNastavTridFiltr expected;
        // Level 1 comes from the first row of controls, index 0; choosing Sestupně stored
        // direction 1.
        expected.Sorts[1] = sort("Nazev", 1);
        expected.Filters[1] = filter("Budova", "B");
        QVERIFY(s.w->ParamTridFiltr == expected);
        // Building B keeps Vrtačka and Pila, and the descending sort on Nazev puts Vrtačka first.
        QCOMPARE(s.names(), QStringList({"Vrtačka", "Pila"}));
        QCOMPARE(s.cancelStates(), QList<bool>({true, true, true}));

        // The next run starts from the current parameters; cancelling it changes nothing.
        driver.steps << [](Tfiltr_trideni &f) {
            QCOMPARE(f.CBox_TridNazev[0]->currentText(), QString("Nazev"));
            QCOMPARE(f.CBox_TridMetoda[0]->currentText(), QString("Sestupně"));
            QCOMPARE(f.CBox_FiltrNazev[0]->currentText(), QString("Budova"));
            QCOMPARE(f.Ed_FiltrVyraz[0]->text(), QString("B"));
            // Both rows are cleared in the form, but Storno discards that change.
            f.SB_Trid[0]->click();
            f.SB_Filtr[0]->click();
            f.Tl_Storno->click();
        };
        s.run("Akce_RazeniFiltr");
        QVERIFY(s.w->ParamTridFiltr == expected);
        QCOMPARE(s.names(), QStringList({"Vrtačka", "Pila"}));

        // OK with nothing selected empties the parameters and loads the whole list.
        driver.steps << [](Tfiltr_trideni &f) {
            f.SB_Trid[0]->click();
            f.SB_Filtr[0]->click();
            // Calls the OK handler directly instead of clicking TL_Ok as the first step did; both
            // paths apply the dialog.
            f.Tl_OkClick();
        };
        s.run("Akce_RazeniFiltr");
        QVERIFY(s.w->ParamTridFiltr == TNastavTridFiltr());
        // No sort is left, so only the set of names is compared.
        QCOMPARE(s.sortedNames(), QStringList({"Bruska", "O'Neil kabel", "Pila", "Vrtačka"}));
        QCOMPARE(s.cancelStates(), QList<bool>({false, false, false}));
    }

    void dialogPlaceIsRemembered()
    {
        Session s;
        s.w->move(150, 70);
        // A stored place of (-40, 0) is not used: the first opening is 200 to the right of and 150
        // below the window's corner, so (350, 220) for a window at (150, 70).
        s.w->FiltrLeft = -40;
        s.w->FiltrTop = 0;
        FormDriver driver(s.fx);
        // The step moves the form and presses nothing, so this run ends as Cancel.
        driver.steps << [](Tfiltr_trideni &f) { f.move(420, 333); };
        s.run("Akce_RazeniFiltr");
        QCOMPARE(driver.openedAt.value(0), QPoint(s.w->x() + 200, s.w->y() + 150));
        // Where the user left it, after a cancel as after OK.
        QCOMPARE(QPoint(s.w->FiltrLeft, s.w->FiltrTop), QPoint(420, 333));
        s.run("Akce_RazeniFiltr");
        // The second run opens where the first one left the form.
        QCOMPARE(driver.openedAt.value(1), QPoint(420, 333));
    }

    // Each row sets the three sort fields, the three filter fields and the three expressions, and
    // names the single message that OK must show; only the first error found is reported.
    void checksBeforeApplying_data()
    {
        QTest::addColumn<QStringList>("sorts");
        QTest::addColumn<QStringList>("filterFields");
        QTest::addColumn<QStringList>("expressions");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString sortTitle = QStringLiteral("Chybné nastavení řazení");
        const QString filterTitle = QStringLiteral("Chybné nastavení filtru");
        const QStringList none = {"", "", ""};

        QTest::newRow("sort levels 1 and 3")
            << QStringList {"Nazev", "", "Typ"} << none << none << sortTitle << sortOrderText;
        QTest::newRow("sort level 2 alone")
            << QStringList {"", "Nazev", ""} << none << none << sortTitle << sortOrderText;
        // Both the sorts and the filters are out of order here, and the sort message is the one
        // shown, so sorts are checked first.
        QTest::newRow("sort order before filter order")
            << QStringList {"", "", "Typ"} << QStringList {"", "Typ", ""}
            << QStringList {"", "x", ""} << sortTitle << sortOrderText;
        QTest::newRow("filter condition 2 alone")
            << none << QStringList {"", "Typ", ""} << QStringList {"", "x", ""} << filterTitle
            << filterOrderText;
        QTest::newRow("expression without field 1")
            << none << none << QStringList {"x", "", ""} << filterTitle
            << QString("V první podmínce filtru je zadán výraz, ale není vybrané pole (sloupec, "
                       "na který se má filtr uplatnit).");
        // An expression of blanks counts as entered for this check: it has no field, so condition
        // 3 fails.
        QTest::newRow("blanks without field 3")
            << none << QStringList {"Nazev", "Typ", ""} << QStringList {"a", "b", "  "}
            << filterTitle
            << QString("Ve třetí podmínce filtru je zadán výraz, ale není vybrané pole (sloupec, "
                       "na který se má filtr uplatnit).");
        QTest::newRow("field without expression 2")
            << none << QStringList {"Nazev", "Typ", ""} << QStringList {"a", "", ""} << filterTitle
            << QString("Ve druhé podmínce filtru je vybráno pole (název sloupce), ale není "
                       "zadaný výraz.");
        // Every condition lacks an expression, and the message names the first one.
        QTest::newRow("condition 1 before condition 2")
            << none << QStringList {"Nazev", "Typ", "Budova"} << QStringList {"", "", ""}
            << filterTitle
            << QString("V první podmínce filtru je vybráno pole (název sloupce), ale není "
                       "zadaný výraz.");
        QTest::newRow("field without expression 3")
            << none << QStringList {"Nazev", "Typ", "Budova"} << QStringList {"a", "b", ""}
            << filterTitle
            << QString("Ve třetí podmínce filtru je vybráno pole (název sloupce), ale není "
                       "zadaný výraz.");
    }

    void checksBeforeApplying()
    {
        QFETCH(QStringList, sorts);
        QFETCH(QStringList, filterFields);
        QFETCH(QStringList, expressions);
        QFETCH(QString, title);
        QFETCH(QString, text);

        // Catches the messages the form raises while this test runs.
        DialogScript dialogs;
        Tfiltr_trideni f;
        // The last argument 1 opens the form on the filter page, as the next line checks.
        f.NastavParametry(TNastavTridFiltr(), fieldList.join("\r\n"), 1);
        QCOMPARE(f.PageControl1->currentIndex(), 1);
        for (int i = 0; i < 3; ++i) {
            select(f.CBox_TridNazev[i], sorts[i]);
            select(f.CBox_FiltrNazev[i], filterFields[i]);
            f.Ed_FiltrVyraz[i]->setText(expressions[i]);
        }
        f.Tl_OkClick();

        // Exactly one message, in the script's "title | text" form.
        QCOMPARE(dialogs.texts(), QStringList({title + " | " + text}));
        // The result stays 0, so the form does not close, and Parametry keeps its empty value.
        QCOMPARE(f.result(), 0);
        QVERIFY(f.Parametry == TNastavTridFiltr());
        // The dialog stays as the user left it.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.CBox_TridNazev[i]->currentText(), sorts[i]);
            QCOMPARE(f.CBox_FiltrNazev[i]->currentText(), filterFields[i]);
            QCOMPARE(f.Ed_FiltrVyraz[i]->text(), expressions[i]);
        }
    }

    void composesParameters()
    {
        DialogScript dialogs;
        Tfiltr_trideni f;
        TNastavTridFiltr start;
        // Directions 0 and 1 come back as the two method texts checked below.
        start.Sorts[1] = sort("Typ", 0);
        start.Sorts[2] = sort("Budova", 1);
        start.Filters[1] = filter("Mistnost", "x");
        f.NastavParametry(start, fieldList.join("\r\n"), 0);
        QCOMPARE(f.CBox_TridMetoda[0]->currentText(), QString("Vzestupně"));
        QCOMPARE(f.CBox_TridMetoda[1]->currentText(), QString("Sestupně"));
        // Fills the empty third sort level and keeps levels 1 and 2 from the start value.
        select(f.CBox_TridNazev[2], "Nazev");
        select(f.CBox_TridMetoda[2], "Sestupně");
        // Replaces the Mistnost condition loaded at level 1.
        select(f.CBox_FiltrNazev[0], "Nazev");
        f.Ed_FiltrVyraz[0]->setText("  vrt ");
        select(f.CBox_FiltrNazev[1], "Typ");
        // Blanks only: the check passes because a field is chosen, yet no condition is added, so
        // Filters[2] stays empty.
        f.Ed_FiltrVyraz[1]->setText("   ");
        f.Tl_OkClick();

        QVERIFY(dialogs.seen.isEmpty());
        QCOMPARE(f.result(), int(ModalResult::Ok));
        TNastavTridFiltr expected;
        expected.Sorts[1] = sort("Typ", 0);
        expected.Sorts[2] = sort("Budova", 1);
        expected.Sorts[3] = sort("Nazev", 1);
        // The expression is kept as typed; one of blanks only is no condition.
        expected.Filters[1] = filter("Nazev", "  vrt ");
        QVERIFY(f.Parametry == expected);
    }

    // Button b clears level b+1 and every later level, and keeps the b levels before it; SB_Trid2
    // (b = 1) keeps level 1 only.
    void clearButtonsClearTheFollowingLevels_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("filters");
        QTest::addColumn<int>("keptLevels");
        for (int b = 0; b < 3; ++b) {
            QTest::addRow("SB_Trid%d", b + 1) << b << false << b;
            QTest::addRow("SB_Filtr%d", b + 1) << b << true << b;
        }
    }

    void clearButtonsClearTheFollowingLevels()
    {
        QFETCH(int, button);
        QFETCH(bool, filters);
        QFETCH(int, keptLevels);
        Tfiltr_trideni f;
        TNastavTridFiltr all;
        const char *const fields[3] = {"Nazev", "Typ", "Budova"};
        for (int level = 1; level <= 3; ++level) {
            // All three sort levels are descending and all three filters are "v", so a cleared
            // level can be told apart from a kept one.
            all.Sorts[level] = sort(fields[level - 1], 1);
            all.Filters[level] = filter(fields[level - 1], "v");
        }
        f.NastavParametry(all, fieldList.join("\r\n"), 0);
        QToolButton *b = filters ? f.SB_Filtr[button] : f.SB_Trid[button];
        QCOMPARE(b->text(), QString("Zrušit"));
        // Tag encodes the page and the level: 11 to 13 for the sort buttons, 21 to 23 for the
        // filter buttons.
        QCOMPARE(b->property("Tag").toInt(), (filters ? 21 : 11) + button);
        b->click();

        for (int i = 0; i < 3; ++i) {
            const bool kept = i < keptLevels;
            const QString field = QLatin1String(fields[i]);
            if (filters) {
                QCOMPARE(f.CBox_FiltrNazev[i]->currentText(), kept ? field : QString());
                QCOMPARE(f.Ed_FiltrVyraz[i]->text(), kept ? QString("v") : QString());
                // Clearing filters leaves the sort page as it was; the else branch checks the
                // reverse.
                QCOMPARE(f.CBox_TridNazev[i]->currentText(), field);
            } else {
                QCOMPARE(f.CBox_TridNazev[i]->currentText(), kept ? field : QString());
                // A kept level shows its descending method, index 1; a cleared level falls back to
                // index 0.
                QCOMPARE(f.CBox_TridMetoda[i]->currentIndex(), kept ? 1 : 0);
                QCOMPARE(f.Ed_FiltrVyraz[i]->text(), QString("v"));
            }
        }
    }

    // The blank expression at condition 1 is dropped and condition 2 is kept at level 2, so
    // Filters[1] stays empty.
    void blankFirstConditionStillLeavesTheFilterCancellable()
    {
        Session s;
        FormDriver driver(s.fx);
        driver.steps << [](Tfiltr_trideni &f) {
            select(f.CBox_FiltrNazev[0], "Nazev");
            f.Ed_FiltrVyraz[0]->setText("   ");
            select(f.CBox_FiltrNazev[1], "Budova");
            f.Ed_FiltrVyraz[1]->setText("A");
            f.Tl_OkClick();
        };
        s.run("Akce_RazeniFiltr");
        TNastavTridFiltr expected;
        expected.Filters[2] = filter("Budova", "A");
        QVERIFY(s.w->ParamTridFiltr == expected);
        QCOMPARE(s.sortedNames(), QStringList({"Bruska", "O'Neil kabel"}));
        // The filter still counts as active although its first level is empty, so both actions
        // that cancel it are enabled.
        QCOMPARE(s.cancelStates(), QList<bool>({false, true, true}));
        s.run("Akce_FiltrZrusit");
        QCOMPARE(s.sortedNames(), QStringList({"Bruska", "O'Neil kabel", "Pila", "Vrtačka"}));
        QCOMPARE(s.cancelStates(), QList<bool>({false, false, false}));
    }

    // Starting from a descending sort on Nazev and a person filter "Nov" that keeps O'Neil kabel
    // and Vrtačka, each row names which part remains and the names expected.
    void cancelCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("sortKept");
        QTest::addColumn<bool>("filterKept");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Zrušit seřazení")
            << "Akce_RazeniZrusit" << false << true << QStringList {"O'Neil kabel", "Vrtačka"};
        // Without the filter all four are listed, still in descending order by Nazev.
        QTest::newRow("Zrušit filtr") << "Akce_FiltrZrusit" << true << false
                                      << QStringList {"Vrtačka", "Pila", "O'Neil kabel", "Bruska"};
        QTest::newRow("Zrušit seřazení i filtr")
            << "Akce_RazeniFiltrZrusit" << false << false
            << QStringList {"Bruska", "O'Neil kabel", "Pila", "Vrtačka"};
    }

    void cancelCommands()
    {
        QFETCH(QString, action);
        QFETCH(bool, sortKept);
        QFETCH(bool, filterKept);
        QFETCH(QStringList, names);
        Session s;
        TNastavTridFiltr sortOnly;
        sortOnly.Sorts[1] = sort("Nazev", 1);
        TNastavTridFiltr filterOnly;
        filterOnly.Filters[1] = filter("HmotnaOdpoved", "Nov");
        // Copies only the arrays into the window's parameters; NastavAkceRazeniFiltr then sets the
        // cancel actions from them.
        s.w->ParamTridFiltr.Sorts = sortOnly.Sorts;
        s.w->ParamTridFiltr.Filters = filterOnly.Filters;
        s.w->NastavAkceRazeniFiltr();
        QCOMPARE(s.cancelStates(), QList<bool>({true, true, true}));

        s.run(action.toLatin1().constData());
        QVERIFY(s.w->ParamTridFiltr.Sorts
                == (sortKept ? sortOnly.Sorts : TNastavTridFiltr().Sorts));
        QVERIFY(s.w->ParamTridFiltr.Filters
                == (filterKept ? filterOnly.Filters : TNastavTridFiltr().Filters));
        // Where the sort is gone the order is not defined, so sortedNames is compared.
        QCOMPARE(sortKept ? s.names() : s.sortedNames(), names);
        // The combined action stays enabled while either part remains.
        QCOMPARE(s.cancelStates(), QList<bool>({sortKept, filterKept, sortKept || filterKept}));
        // None of the commands asks for confirmation.
        QVERIFY(s.fx.dialogs.seen.isEmpty());
    }

    void closingTheFileForgetsSortAndFilter()
    {
        Session s;
        s.quickSortItem("PMenu_Setrid_Nazev")->trigger();
        QVERIFY(s.w->JeRazeni());
        s.w->ZavritDatabazi();
        s.w->OtevritDatabazi(s.fx.path(QStringLiteral("reg.sqlite")));
        QVERIFY(s.w->ParamTridFiltr == TNastavTridFiltr());
        QCOMPARE(s.cancelStates(), QList<bool>({false, false, false}));
        // Back in the order the rows were added.
        QCOMPARE(s.names(), QStringList({"Vrtačka", "Bruska", "O'Neil kabel", "Pila"}));
    }

    // Each item sorts ascending by one to three fields. For Mistnost, the two dílna rows share a
    // person, so Nazev puts O'Neil kabel before Vrtačka; then comes kancelář (Pila), then sklad
    // (Bruska).
    void quickSort_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Podle názvu") << "PMenu_Setrid_Nazev" << QStringList {"Nazev"}
                                     << QStringList {"Bruska", "O'Neil kabel", "Pila", "Vrtačka"};
        QTest::newRow("Podle budovy")
            << "PMenu_Setrid_Budova" << QStringList {"Budova", "Mistnost", "HmotnaOdpoved"}
            << QStringList {"O'Neil kabel", "Bruska", "Vrtačka", "Pila"};
        QTest::newRow("Podle místnosti")
            << "PMenu_Setrid_Mistnost" << QStringList {"Mistnost", "HmotnaOdpoved", "Nazev"}
            << QStringList {"O'Neil kabel", "Vrtačka", "Pila", "Bruska"};
        QTest::newRow("Podle osoby")
            << "PMenu_Setrid_HmotnaOdpoved" << QStringList {"HmotnaOdpoved", "Nazev"}
            << QStringList {"Pila", "O'Neil kabel", "Vrtačka", "Bruska"};
    }

    void quickSort()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, names);
        Session s;
        // A sort of three levels is replaced as a whole.
        s.w->ParamTridFiltr.Sorts[1] = sort("Typ", 1);
        s.w->ParamTridFiltr.Sorts[2] = sort("Vyrobce", 1);
        s.w->ParamTridFiltr.Sorts[3] = sort("KodRFID", 1);
        s.quickSortItem(item.toLatin1().constData())->trigger();
        TNastavTridFiltr expected;
        for (int i = 0; i < fields.size(); ++i)
            expected.Sorts[i + 1] = TSortItem {fields[i], 0};
        QVERIFY(s.w->ParamTridFiltr == expected);
        QCOMPARE(s.names(), names);
        // A quick sort enables only the sort cancel, because no filter is set.
        QCOMPARE(s.cancelStates(), QList<bool>({true, false, true}));
    }

    void quickSortMenu()
    {
        Session s;
        QVERIFY(s.w->SB_Setrid->isEnabled());
        s.w->SB_Setrid->click();
        QStringList names;
        QStringList captions;
        for (QAction *a : s.w->PMenuSetrid->actions()) {
            names << a->objectName();
            // Separators have no text, so they are listed as "-".
            captions << (a->isSeparator() ? QString("-") : a->text());
        }
        s.w->PMenuSetrid->hide();
        QCOMPARE(names,
                 QStringList({"PMenu_Setrid_RazeniZrusit", "Separator10", "PMenu_Setrid_Nazev",
                              "PMenu_Setrid_Typ", "PMenu_Setrid_Vyrobce", "PMenu_Setrid_Budova",
                              "PMenu_Setrid_Mistnost", "PMenu_Setrid_HmotnaOdpoved"}));
        QCOMPARE(captions,
                 QStringList({"Zrušit seřazení", "-", "Podle názvu", "Podle typu", "Podle výrobce",
                              "Podle budovy", "Podle místnosti", "Podle osoby"}));

        // A filter stays when a quick sort is chosen; the first item cancels the sort only.
        s.w->ParamTridFiltr.Filters[1] = filter("HmotnaOdpoved", "Nov");
        QAction *cancelSort = s.quickSortItem("PMenu_Setrid_RazeniZrusit");
        // Disabled while no sort is set; the same object is enabled later, so the menu keeps its
        // actions between pop-ups.
        QVERIFY(!cancelSort->isEnabled());
        s.quickSortItem("PMenu_Setrid_Budova")->trigger();
        // The filter keeps O'Neil kabel and Vrtačka, and sorting by building puts A before B.
        QCOMPARE(s.names(), QStringList({"O'Neil kabel", "Vrtačka"}));
        QCOMPARE(s.cancelStates(), QList<bool>({true, true, true}));
        QVERIFY(cancelSort->isEnabled());
        cancelSort->trigger();
        QVERIFY(!s.w->JeRazeni());
        QVERIFY(s.w->JeFiltr());
        QCOMPARE(s.sortedNames(), QStringList({"O'Neil kabel", "Vrtačka"}));
        QCOMPARE(s.cancelStates(), QList<bool>({false, true, true}));
        // The menu is built once.
        QCOMPARE(s.w->PMenuSetrid->actions().size(), 8);

        s.w->ZavritDatabazi();
        // With no file open, the quick-sort button is disabled.
        QVERIFY(!s.w->SB_Setrid->isEnabled());
    }

    // The rows show that the value is matched anywhere in Nazev, with % and _ acting as wildcards
    // and quotes taken as plain characters: "P_la" matches only Pila, and " kabel" matches inside
    // "O'Neil kabel".
    void filterValuesAreText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("quote") << "O'Neil" << QStringList {"O'Neil kabel"};
        // A value containing quotes and SQL text only has to match nothing.
        QTest::newRow("quote closing the literal") << "x' OR '1'='1" << QStringList();
        QTest::newRow("statement after a quote") << "'; DROP TABLE spotrebice; --" << QStringList();
        QTest::newRow("percent is a wildcard")
            << "%" << QStringList {"Bruska", "O'Neil kabel", "Pila", "Vrtačka"};
        QTest::newRow("underscore is one character") << "P_la" << QStringList {"Pila"};
        QTest::newRow("blanks around are kept") << " kabel" << QStringList {"O'Neil kabel"};
        QTest::newRow("no match") << "xyz" << QStringList();
    }

    void filterValuesAreText()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        Session s;
        FormDriver driver(s.fx);
        driver.steps << [value](Tfiltr_trideni &f) {
            select(f.CBox_FiltrNazev[0], "Nazev");
            f.Ed_FiltrVyraz[0]->setText(value);
            f.Tl_OkClick();
        };
        s.run("Akce_RazeniFiltr");
        QCOMPARE(s.w->ParamTridFiltr.Filters[1].Value, value);
        QCOMPARE(s.sortedNames(), names);
        // The list stays open even when nothing matches.
        QVERIFY(s.w->MemSpotrebice->isActive());
        // The counter reads "n z n", and "0 z 0" when nothing matches.
        QCOMPARE(s.w->findChild<QLabel *>("La_SpotrebPocitadlo")->text(),
                 names.isEmpty() ? QString("0 z 0") : QString("%1 z %1").arg(names.size()));
        if (names.isEmpty())
            QCOMPARE(s.w->MemMereni->recordCount(), 0);
        // No message or error dialog appears for any of these values.
        QVERIFY(s.fx.dialogs.find(DialogRequest::Kind::Message) == nullptr);
        QVERIFY(s.fx.dialogs.find(DialogRequest::Kind::Error) == nullptr);

        s.run("Akce_FiltrZrusit");
        QCOMPARE(s.sortedNames(), QStringList({"Bruska", "O'Neil kabel", "Pila", "Vrtačka"}));
    }

    // The sort and filter sections each say "none" or "defined" and then list every level, with
    // the name padded to one column; empty levels print blank.
    void listsTheParameters_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << false
                              << QString("Sorts\r\n"
                                         "=====\r\n"
                                         "none\r\n"
                                         "ParamTridFiltr.Sorts[1].FieldName:        \r\n"
                                         "ParamTridFiltr.Sorts[1].Direction:        \r\n"
                                         "ParamTridFiltr.Sorts[2].FieldName:        \r\n"
                                         "ParamTridFiltr.Sorts[2].Direction:        \r\n"
                                         "ParamTridFiltr.Sorts[3].FieldName:        \r\n"
                                         "ParamTridFiltr.Sorts[3].Direction:        \r\n"
                                         "\r\n"
                                         "Filters\r\n"
                                         "=======\r\n"
                                         "none\r\n"
                                         "ParamTridFiltr.Filters[1].FieldName:      \r\n"
                                         "ParamTridFiltr.Filters[1].Value:          \r\n"
                                         "ParamTridFiltr.Filters[2].FieldName:      \r\n"
                                         "ParamTridFiltr.Filters[2].Value:          \r\n"
                                         "ParamTridFiltr.Filters[3].FieldName:      \r\n"
                                         "ParamTridFiltr.Filters[3].Value:          \r\n");
        QTest::newRow("sorts and a filter")
            << true
            << QString("Sorts\r\n"
                       "=====\r\n"
                       "defined\r\n"
                       "ParamTridFiltr.Sorts[1].FieldName:        Budova\r\n"
                       "ParamTridFiltr.Sorts[1].Direction:        ASC\r\n"
                       "ParamTridFiltr.Sorts[2].FieldName:        Nazev\r\n"
                       "ParamTridFiltr.Sorts[2].Direction:        DESC\r\n"
                       "ParamTridFiltr.Sorts[3].FieldName:        \r\n"
                       "ParamTridFiltr.Sorts[3].Direction:        \r\n"
                       "\r\n"
                       "Filters\r\n"
                       "=======\r\n"
                       "defined\r\n"
                       "ParamTridFiltr.Filters[1].FieldName:      Mistnost\r\n"
                       "ParamTridFiltr.Filters[1].Value:           dílna \r\n"
                       "ParamTridFiltr.Filters[2].FieldName:      \r\n"
                       "ParamTridFiltr.Filters[2].Value:          \r\n"
                       "ParamTridFiltr.Filters[3].FieldName:      \r\n"
                       "ParamTridFiltr.Filters[3].Value:          \r\n");
    }

    void listsTheParameters()
    {
        QFETCH(bool, filled);
        QFETCH(QString, expected);
        // No register is opened in this test.
        AppFixture fx;
        Thlavni *w = fx.start();
        if (filled) {
            w->ParamTridFiltr.Sorts[1] = sort("Budova", 0);
            // Direction 5 lists as DESC, the same as 1.
            w->ParamTridFiltr.Sorts[2] = sort("Nazev", 5);
            // The blanks around the value are kept in the listing.
            w->ParamTridFiltr.Filters[1] = filter("Mistnost", " dílna ");
        }
        // Always available, with no file open too.
        QVERIFY(w->Akce("Akce_VypisParamTridFiltr")->isEnabled());
        w->Akce("Akce_VypisParamTridFiltr")->trigger();
        const DialogRequest *shown = fx.dialogs.find(DialogRequest::Kind::Text);
        QVERIFY(shown);
        // Shown through ShowTextEx as a request of kind Text.
        QCOMPARE(shown->name, QString("ShowTextEx"));
        QCOMPARE(shown->caption, QString("Výpis parametru Tridění - filtr"));
        QCOMPARE(shown->text, expected);
    }
};

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TstTrideni test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_trideni.moc"
