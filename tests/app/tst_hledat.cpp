/*
 * Tests the main window's text search over appliance rows and its lookup of an appliance card by
 * identifier. Each test builds a new register through AppFixture and saves rows with addRow. It
 * then drives the window through its named actions, whose dialogs the fixture records and answers
 * from a queue, or calls the search methods directly. FindParam.Text holds the last search text,
 * which the next and previous searches reuse. The identifier lookup fills a separate MemTable
 * through HledatPodleIdentifikatoru; the tests expect one hit to open directly and several to go
 * through the Totevrit_kartu pick list.
 */
#include "apptestfixture.h"

#include "app/otevrit_kartu_f.h"
#include "data_controls/datagrid.h"
#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "utilities/application.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <utility>

namespace {

using Values = QList<std::pair<const char *, QVariant>>;

// Saves one appliance row as the record editor does; the new row stays current.
qint32 addRow(AppFixture &app, const Values &values)
{
    // MemSpotrebice is the window's table of appliance rows; append starts a new row, which the
    // loop below fills field by field.
    dataset::MemTable *t = app.window->MemSpotrebice;
    t->append();
    for (const auto &[name, value] : values)
        t->setValue(QLatin1String(name), value);
    // Id is read only after ZapsatSpotrebic has saved the row, so callers get the key the saved
    // row carries, and that row is left current.
    app.window->ZapsatSpotrebic();
    return t->asInteger(QStringLiteral("Id"));
}

void trigger(Thlavni *w, const char *action)
{
    // The action is looked up by name and triggered, so the command runs the same way as from the
    // menu, dialogs included.
    w->Akce(QLatin1String(action))->trigger();
}

int current(Thlavni *w)
{
    // recNo counts from 1, so in the tests the row numbers match the order in which the rows were
    // added.
    return w->MemSpotrebice->recNo();
}

QString lastMessage(const AppFixture &app)
{
    // Indexes texts() by the size of seen, so it reads the text of the most recent dialog;
    // QList::value gives an empty string when nothing has been shown.
    return app.dialogs.texts().value(app.dialogs.seen.size() - 1);
}

// Four appliances, in this order in the grid:
// 1 "Vrtačka" by "MAKITA"; 2 "Pila" by "Bosch", made 1998, noted "Servis"; 3 "Vrtačka příklepová"
// by "Makita"; 4 "Lampa" of type "X" by "Makita", made in the year 7.
class SearchFixture : public AppFixture
{
public:
    // Each test using this fixture gets its own register file and window, so rows and the
    // remembered search text start fresh.
    SearchFixture()
    {
        const QString file = newRegister();
        start()->OtevritDatabazi(file);
        addRow(*this, {{"Nazev", "Vrtačka"}, {"Vyrobce", "MAKITA"}});
        addRow(
            *this,
            {{"Nazev", "Pila"}, {"Vyrobce", "Bosch"}, {"RokVyroby", 1998}, {"Poznamka", "Servis"}});
        addRow(*this, {{"Nazev", "Vrtačka příklepová"}, {"Vyrobce", "Makita"}});
        addRow(*this, {{"Nazev", "Lampa"}, {"Typ", "X"}, {"Vyrobce", "Makita"}, {"RokVyroby", 7}});
        // Dialogs raised while the rows were being saved are dropped, so the tests count only the
        // ones their own steps cause.
        dialogs.seen.clear();
    }
};

} // namespace

class TstHledat : public QObject
{
    Q_OBJECT
private slots:
    // The cases pin the matching rule: letters compare without case, Czech ones included; a space
    // matches a word start or the step to the next column, but not across a filled column in
    // between; years match as plain digits and not in a display form; and a column not shown in
    // the list is never searched.
    void rowTextMatching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row"); // 0: no row matches
        QTest::newRow("maker in other letter case") << "makita" << 1;
        QTest::newRow("Czech letters in other case") << "VRTAČKA" << 1;
        QTest::newRow("name and maker across two columns") << "vrtačka makita" << 1;
        QTest::newRow("not across a filled column between") << "lampa makita" << 0;
        QTest::newRow("leading space at the start of a value") << " bos" << 2;
        QTest::newRow("leading space at a word inside a value") << " příklep" << 3;
        QTest::newRow("leading space inside a word") << " kita" << 0;
        QTest::newRow("year as its plain number") << "1998" << 2;
        QTest::newRow("display format not searched") << "0007" << 0;
        QTest::newRow("short year as typed") << " 7" << 4;
        QTest::newRow("column outside the list") << "Servis" << 0;
    }
    void rowTextMatching()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        SearchFixture app;
        Thlavni *w = app.window.get();
        // Row 2 is made current so that a hit on row 1 proves the first search starts at the top,
        // not at the current row.
        w->MemSpotrebice->setRecNo(2);
        // NajitPrvni returns whether a row matched, and it records the text in FindParam.Text
        // whether or not it found one.
        QCOMPARE(w->NajitPrvni(text), row > 0);
        QCOMPARE(w->FindParam.Text, text);
        // A miss leaves the last row current.
        QCOMPARE(current(w), row > 0 ? row : 4);
    }

    // Trimmed, " kita" would find row 1 and "makita " row 1 too.
    void searchUsesTheTextAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row"); // 0: no row matches
        QTest::newRow("leading blank kept") << " kita" << 0;
        // The row with the trailing blank expects row 4, the only row in which a filled column
        // follows the maker, so the kept blank has something to match.
        QTest::newRow("trailing blank kept") << "makita " << 4;
    }
    void searchUsesTheTextAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, row);
        SearchFixture app;
        Thlavni *w = app.window.get();
        w->MemSpotrebice->setRecNo(2);
        // The reply is queued for the input dialog the action opens: code 1 with the typed text
        // confirms, while searchInputRefusals uses code 2 for a cancel.
        app.dialogs.answer(1, typed);
        trigger(w, "Akce_Hledat");
        QCOMPARE(current(w), row > 0 ? row : 4);
        QCOMPARE(w->FindParam.Text, typed);
    }

    void firstNextAndPrevious()
    {
        SearchFixture app;
        Thlavni *w = app.window.get();
        w->MemSpotrebice->setRecNo(2);

        app.dialogs.answer(1, "makita");
        trigger(w, "Akce_Hledat");
        // find returns the first recorded dialog of that kind, or null when none was shown, which
        // QVERIFY then reports.
        const DialogRequest *input = app.dialogs.find(DialogRequest::Kind::Input);
        QVERIFY(input);
        QCOMPARE(input->caption, QString("Hledat"));
        QCOMPARE(input->text, QString("Zadejte výraz pro vyhledávání"));
        // The default text is empty because nothing has been searched for yet in this window.
        QCOMPARE(input->defaultText, QString());
        QCOMPARE(current(w), 1); // from the first row, not from the current one
        QCOMPARE(app.dialogs.seen.size(), 1);

        // A next search goes on from the current row, so from row 1 it skips the Bosch row 2 and
        // lands on row 3.
        trigger(w, "Akce_HledatDalsi");
        QCOMPARE(current(w), 3);
        trigger(w, "Akce_HledatDalsi");
        QCOMPARE(current(w), 4);
        QCOMPARE(app.dialogs.seen.size(), 1);

        // On the last row: the miss is reported at once, without wrapping.
        trigger(w, "Akce_HledatDalsi");
        QCOMPARE(current(w), 4);
        QCOMPARE(app.dialogs.seen.size(), 2);
        QCOMPARE(app.dialogs.seen.last().caption, QString(" "));
        QCOMPARE(lastMessage(app),
                 QString("Hledat další | Žádný další výskyt \"makita\" nebyl nenalezen."));

        // Going back from row 4, the previous search stops on row 3 and then on row 1; a further
        // step reports a miss and stays on row 1.
        trigger(w, "Akce_HledatPredchozi");
        QCOMPARE(current(w), 3);
        trigger(w, "Akce_HledatPredchozi");
        QCOMPARE(current(w), 1);
        trigger(w, "Akce_HledatPredchozi");
        QCOMPARE(current(w), 1);
        QCOMPARE(lastMessage(app),
                 QString("Hledat předchozí | Žádný předchozí výskyt \"makita\" nebyl nenalezen."));

        // The dialog offers the last text again.
        app.dialogs.answer(1, "Pila");
        trigger(w, "Akce_Hledat");
        // The input dialog offers the previous search text as its default.
        QCOMPARE(app.dialogs.seen.last().defaultText, QString("makita"));
        QCOMPARE(current(w), 2);

        // A miss in the middle walks to the end of its direction.
        trigger(w, "Akce_HledatDalsi");
        QCOMPARE(current(w), 4);
        // From row 4, the previous search finds "Pila" on row 2; this shows that a miss moves to
        // the end of its direction without changing the remembered text.
        QVERIFY(w->NajitPredchozi());
        QCOMPARE(current(w), 2);
        w->MemSpotrebice->setRecNo(3);
        // The text is set directly, without the dialog, so a direct call to NajitPredchozi runs
        // the search.
        w->FindParam.Text = "nic takového";
        QVERIFY(!w->NajitPredchozi());
        QCOMPARE(current(w), 1);
    }

    void missesAreReportedAndRemembered()
    {
        SearchFixture app;
        Thlavni *w = app.window.get();
        w->MemSpotrebice->setRecNo(2);

        app.dialogs.answer(1, "Hilti");
        trigger(w, "Akce_Hledat");
        QCOMPARE(lastMessage(app), QString("Hledat | Výraz \"Hilti\" nebyl nalezen."));
        // A miss on a first search leaves the last row current, as in rowTextMatching.
        QCOMPARE(current(w), 4);
        QCOMPARE(w->FindParam.Text, QString("Hilti"));

        // From row 1, a next search for the remembered text reports its own miss message, without
        // showing the input dialog again.
        w->MemSpotrebice->setRecNo(1);
        trigger(w, "Akce_HledatDalsi");
        QCOMPARE(lastMessage(app),
                 QString("Hledat další | Žádný další výskyt \"Hilti\" nebyl nenalezen."));
        trigger(w, "Akce_HledatPredchozi");
        QCOMPARE(lastMessage(app),
                 QString("Hledat předchozí | Žádný předchozí výskyt \"Hilti\" nebyl nenalezen."));

        // The text outlives the file: another register searches for it at once.
        const QString other = app.newRegister("druhy.sqlite");
        w->ZavritDatabazi();
        w->OtevritDatabazi(other);
        addRow(app, {{"Nazev", "Kladivo"}, {"Vyrobce", "HILTI"}});
        addRow(app, {{"Nazev", "Hoblík"}});
        const qsizetype shown = app.dialogs.seen.size();
        // addRow left the second row current, so the previous search starts there and finds the
        // HILTI row 1; since no dialog is added, the text still counts as given after the other
        // file was opened.
        trigger(w, "Akce_HledatPredchozi");
        QCOMPARE(current(w), 1);
        QCOMPARE(app.dialogs.seen.size(), shown);
    }

    void searchInputRefusals_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: nothing shown after the input
        // With an empty table no input dialog is shown at all; the message comes at once.
        QTest::newRow("empty table") << true << 1 << "x"
                                     << "Hledat | Tabulka je prázdná.";
        // Spaces alone are refused after the input dialog, with their own message.
        QTest::newRow("spaces only") << false << 1 << "   "
                                     << "Chybný vstup | Není zadaný výraz pro vyhledávání.";
        // Code 2 cancels the dialog, and nothing is shown after it.
        QTest::newRow("cancelled") << false << 2 << "makita"
                                   << "";
    }
    void searchInputRefusals()
    {
        QFETCH(bool, empty);
        QFETCH(int, answer);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        if (!empty) {
            addRow(app, {{"Nazev", "Vrtačka"}, {"Vyrobce", "Makita"}});
            addRow(app, {{"Nazev", "Pila"}});
        }
        app.dialogs.answer(answer, typed);
        trigger(w, "Akce_Hledat");
        QCOMPARE(app.dialogs.find(DialogRequest::Kind::Input) != nullptr, !empty);
        // The input dialog is taken off the count when it was shown, so the count that remains
        // holds only the messages that followed it.
        const int shown = app.dialogs.seen.size() - (empty ? 0 : 1);
        QCOMPARE(shown, message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(lastMessage(app), message);
        // A refused or cancelled search leaves no remembered text.
        QVERIFY(w->FindParam.Text.isEmpty());
        if (!empty)
            QCOMPARE(current(w), 2);
    }

    void nextAndPreviousBeforeAnySearchAsk_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("next") << "Akce_HledatDalsi";
        QTest::newRow("previous") << "Akce_HledatPredchozi";
    }
    void nextAndPreviousBeforeAnySearchAsk()
    {
        QFETCH(QString, action);
        SearchFixture app;
        Thlavni *w = app.window.get();
        app.dialogs.answer(1, "bosch");
        w->Akce(action)->trigger();
        QCOMPARE(app.dialogs.seen.size(), 1);
        QCOMPARE(app.dialogs.seen.first().kind, DialogRequest::Kind::Input);
        QCOMPARE(app.dialogs.seen.first().caption, QString("Hledat"));
        // The fixture left row 4 current, so landing on row 2 shows that the search the action
        // asks for runs from the top, whichever direction was asked.
        QCOMPARE(current(w), 2);
        QCOMPARE(w->FindParam.Text, QString("bosch"));
        // Without a text the operations themselves do nothing.
        w->FindParam.Text.clear();
        w->MemSpotrebice->setRecNo(3);
        QVERIFY(!w->NajitDalsi());
        QVERIFY(!w->NajitPredchozi());
        QCOMPARE(current(w), 3);
    }

    // The identifier is matched without case against the inventory number, serial number, bar code
    // and RFID code; "_" and "%" match only themselves, and the appliance name is not searched.
    void openCardByIdentifier_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // name of the appliance made current; empty: none
        QTest::addColumn<QString>("message"); // empty: no message
        QTest::newRow("inventory number, other case") << "inv_01"
                                                      << "A"
                                                      << "";
        QTest::newRow("underscore is no wildcard") << "V_0"
                                                   << "A"
                                                   << "";
        QTest::newRow("percent sign is no wildcard") << "0%"
                                                     << "C"
                                                     << "";
        QTest::newRow("percent sign alone") << "%"
                                            << "C"
                                            << "";
        QTest::newRow("serial number") << "sn 77"
                                       << "E"
                                       << "";
        QTest::newRow("leading space kept") << " 77"
                                            << "E"
                                            << "";
        QTest::newRow("bar code") << "8590"
                                  << "D"
                                  << "";
        QTest::newRow("name is no identifier")
            << "Fén"
            << ""
            << "Otevřít kartu spotřebiče | Karta spotřebiče podle identifikátoru \"Fén\"nebyla "
               "nalezena.";
        QTest::newRow("wildcards match nothing literal")
            << "INV%1"
            << ""
            << "Otevřít kartu spotřebiče | Karta spotřebiče podle identifikátoru \"INV%1\"nebyla "
               "nalezena.";
        QTest::newRow("spaces only") << "  "
                                     << ""
                                     << "Chybný vstup | Není zadaný identifikátor spotřebiče.";
    }
    void openCardByIdentifier()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QFETCH(QString, message);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        addRow(app, {{"Nazev", "A"}, {"InventarniCislo", "INV_01"}});
        addRow(app, {{"Nazev", "B"}, {"InventarniCislo", "INVX01"}});
        addRow(app, {{"Nazev", "C"}, {"KodRFID", "RF-50%"}});
        addRow(app, {{"Nazev", "D"}, {"CarovyKod", "8590001"}, {"KodRFID", "RF-500"}});
        addRow(app, {{"Nazev", "E"}, {"VyrobniCislo", "SN 777"}});
        addRow(app, {{"Nazev", "Fén"}, {"VyrobniCislo", "SN777"}});
        app.dialogs.seen.clear();

        app.dialogs.answer(1, typed);
        trigger(w, "Akce_OtevritKartu");
        // The input dialog always comes first, with an empty default whatever was typed.
        const DialogRequest &input = app.dialogs.seen.first();
        QCOMPARE(input.kind, DialogRequest::Kind::Input);
        QCOMPARE(input.caption, QString("Otevřít kartu spotřebiče"));
        QCOMPARE(input.text, QString("Zadejte identifikátor spotřebiče"));
        QCOMPARE(input.defaultText, QString());
        // A single hit opens the card directly, so no pick list is added to the dialogs seen.
        QCOMPARE(app.dialogs.seen.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QCOMPARE(lastMessage(app), message);
        // When no card is found, the row added last, "Fén", stays current.
        QCOMPARE(w->MemSpotrebice->asString("Nazev"), found.isEmpty() ? QString("Fén") : found);
    }

    void openCardPickList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("found");
        QTest::newRow("picked") << 1 << "C";
        QTest::newRow("cancelled") << 2 << "Fén";
    }
    void openCardPickList()
    {
        QFETCH(int, answer);
        QFETCH(QString, found);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        addRow(app, {{"Nazev", "C"}, {"KodRFID", "RF-50%"}});
        const qint32 c = w->MemSpotrebice->asInteger("Id");
        addRow(app, {{"Nazev", "D"}, {"KodRFID", "RF-500"}});
        addRow(app, {{"Nazev", "Fén"}});
        app.dialogs.seen.clear();

        // "rf-50" matches both C ("RF-50%") and D ("RF-500"), so the lookup shows the pick list,
        // which the callback below answers.
        app.dialogs.answer(1, "rf-50");
        // The user picks the first row of the real pick list, then answers.
        app.dialogs.answerBy([w, c, answer](const DialogRequest &) {
            auto *picker = w->findChild<Totevrit_kartu *>("otevrit_kartu");
            // If the pick list's grid does not have the expected six columns and title, the
            // callback cancels, which leaves "Fén" current so the picked case fails.
            if (!picker || picker->DBGrid->columnCount() != 6
                || picker->DBGrid->column(3).title != QString("Čár. kód"))
                return DialogAnswer {2, {}};
            dataset::MemTable *list = picker->DataSource1->dataSet();
            list->first();
            // The list's first row must be C, whose Id was taken when it was saved.
            if (list->asInteger("Id") != c)
                return DialogAnswer {2, {}};
            if (answer == 1)
                picker->Tl_OkClick();
            return DialogAnswer {answer, {}};
        });
        trigger(w, "Akce_OtevritKartu");
        QCOMPARE(app.dialogs.seen.size(), 2);
        const DialogRequest &picker = app.dialogs.seen.last();
        QCOMPARE(picker.kind, DialogRequest::Kind::Other);
        QCOMPARE(picker.name, QString("otevrit_kartu"));
        QCOMPARE(picker.caption, QString("Otevřít kartu spotřebiče"));
        QCOMPARE(w->MemSpotrebice->asString("Nazev"), found);
    }

    void twentyHitsPickTwentyOneAreTooMany_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: the pick list is shown
        // Twenty hits still get a pick list, which the queued code 2 cancels; a twenty-first hit
        // makes the lookup refuse, with a message.
        QTest::newRow("twenty") << "HROMADA"
                                << "";
        QTest::newRow("twenty-one")
            << "hromad"
            << "Otevřít kartu spotřebiče | Zadanému identifikátoru \"hromad\" vyhovuje je "
               "příliš velký počet spotřebičů. Zadejte přesnější výraz.";
    }
    void twentyHitsPickTwentyOneAreTooMany()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        for (int i = 1; i <= 20; ++i)
            addRow(app, {{"Nazev", "Kus"}, {"InventarniCislo", QString("HROMADA-%1").arg(i)}});
        // The twenty-first row matches "hromad" through its bar code but does not match "HROMADA".
        addRow(app, {{"Nazev", "Poslední"}, {"CarovyKod", "HROMADB-21"}});
        app.dialogs.seen.clear();

        app.dialogs.answer(1, typed);
        app.dialogs.answer(2);
        trigger(w, "Akce_OtevritKartu");
        QCOMPARE(app.dialogs.seen.size(), 2);
        if (message.isEmpty())
            QCOMPARE(app.dialogs.seen.last().name, QString("otevrit_kartu"));
        else
            QCOMPARE(lastMessage(app), message);
        // Row 21, the row added last, stays current in both cases: the pick list is cancelled, or
        // no list is shown.
        QCOMPARE(current(w), 21);
    }

    void hitsTableHoldsLiteralMatchesOnly()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        addRow(app, {{"Nazev", "A"}, {"InventarniCislo", "INV_01"}, {"CarovyKod", "x"}});
        addRow(app, {{"Nazev", "B"}, {"InventarniCislo", "INVX01"}});
        addRow(app, {{"Nazev", "C"}, {"VyrobniCislo", "inv_015"}});

        dataset::MemTable hits;
        // "INV_01" matches A exactly and C's "inv_015" without case, but not B, because "_" is
        // taken literally.
        HledatPodleIdentifikatoru(*w->DBModel, hits, "INV_01");
        QCOMPARE(hits.recordCount(), 2);
        // Each hit holds six fields, as many as the pick list's grid shows.
        QCOMPARE(hits.fieldCount(), 6);
        hits.first();
        QCOMPARE(hits.asString("Nazev"), QString("A"));
        QCOMPARE(hits.asString("CarovyKod"), QString("x"));
        // A field the saved row left empty reads as null in the hits.
        QVERIFY(hits.isNull("KodRFID"));
        // first() moves to recNo 1, which shows the hits are numbered from 1 like the window's
        // table.
        QCOMPARE(hits.recNo(), 1);
        hits.last();
        QCOMPARE(hits.asString("Nazev"), QString("C"));

        // Nothing to narrow: the file's own result, last row current.
        HledatPodleIdentifikatoru(*w->DBModel, hits, "inv");
        QCOMPARE(hits.recordCount(), 3);
        QCOMPARE(hits.recNo(), 3);
        HledatPodleIdentifikatoru(*w->DBModel, hits, "_");
        QCOMPARE(hits.recordCount(), 2);
        QCOMPARE(hits.recNo(), 2);
        HledatPodleIdentifikatoru(*w->DBModel, hits, "%");
        // The same table is filled again by each call; a literal "%" matches nothing here, and the
        // table stays active with no rows.
        QCOMPARE(hits.recordCount(), 0);
        QVERIFY(hits.isActive());
    }

    void pickerForm()
    {
        AppFixture app;
        Thlavni *w = app.start();
        w->OtevritDatabazi(app.newRegister());
        addRow(app, {{"Nazev", "A"}, {"KodRFID", "R1"}});
        addRow(app, {{"Nazev", "B"}, {"KodRFID", "R2"}});
        app.dialogs.seen.clear();

        dataset::MemTable hits;
        HledatPodleIdentifikatoru(*w->DBModel, hits, "R");
        Totevrit_kartu form(w);
        QCOMPARE(form.objectName(), QString("otevrit_kartu"));
        QCOMPARE(form.size(), QSize(812, 389));
        // The grid is a named child of the form, so findChild finds the same object as the DBGrid
        // member.
        QCOMPARE(form.DBGrid, form.findChild<dc::DataGrid *>("DBGrid"));
        QCOMPARE(form.DBGrid->geometry(), QRect(8, 8, 792, 322));
        QCOMPARE(form.DBGrid->dataSource(), form.DataSource1);
        QCOMPARE(form.Tl_Ok->text(), QString("Vybrat"));
        QVERIFY(form.Tl_Ok->isDefault());
        QCOMPARE(form.Tl_Ok->geometry(), QRect(568, 344, 91, 30));
        QCOMPARE(form.Tl_Storno->text(), QString("Zrušit"));
        QCOMPARE(form.Tl_Storno->geometry(), QRect(664, 344, 88, 30));

        // No table, or one without a current row: nothing to choose.
        form.setResult(0);
        // With no table set, Tl_OkClick shows a message and leaves the result at 0.
        form.Tl_OkClick();
        QCOMPARE(form.result(), 0);
        QCOMPARE(app.dialogs.seen.last().name, QString("ShowMsg"));
        QCOMPARE(app.dialogs.seen.last().text, QString("Není vybraný záznam."));

        // Once the hits table is attached and the form is shown, the grid lists both hits.
        form.DataSource1->setDataSet(&hits);
        form.show();
        QCOMPARE(form.DBGrid->gridModel()->rowCount(), 2);
        // A double-click on the first row accepts the form with result 1 and raises no new
        // message.
        QTest::mouseDClick(form.DBGrid->viewport(), Qt::LeftButton, {},
                           form.DBGrid->visualRect(form.DBGrid->model()->index(0, 0)).center());
        QCOMPARE(form.result(), 1);
        QCOMPARE(app.dialogs.seen.size(), 1);

        form.setResult(0);
        // The cancel button sets the result to 2, the code the tests use for a cancel.
        form.Tl_Storno->click();
        QCOMPARE(form.result(), 2);
    }
};

int main(int argc, char *argv[])
{
    // The program's own Application object is created before any widget, since the window and its
    // dialogs need it.
    Application app(argc, argv);
    TstHledat test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hledat.moc"
