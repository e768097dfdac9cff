/*
 * Exercises the data-aware widgets bound through a DataSource to an in-memory appliance table:
 * edit, memo, label, check box, pick list and lookup combo. Each test builds a BoundTable, binds
 * controls with setDataSource and then setDataField, and drives them with simulated keys. It then
 * checks both what the control shows and what the table holds, along with the table's state. init
 * installs a FieldLink handler that records every refused value in m_refusals, and cleanup removes
 * it, so each test starts counting refusals from zero. Tests that depend on keyboard focus first
 * show an active window through Form.
 */
#include "data_controls/datacheckbox.h"
#include "data_controls/datacombobox.h"
#include "data_controls/dataedit.h"
#include "data_controls/datalabel.h"
#include "data_controls/datalookupcombobox.h"
#include "data_controls/datamemo.h"
#include "tablefixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace dataset;
using dc::FieldLink;

namespace {

// One appliance row: Id 1, "Vrtačka", 16 A, made 2001, with a note.
void loadOneRow(MemTable &table)
{
    // Positional values for Id, Nazev, JmenProud, RokVyroby and Poznamka; the last three columns
    // stay unset.
    load(table, {{1, "Vrtačka", 16.0, 2001, "pozn."}});
}

// Replaces the whole text of an edit the way a user does: select all, then type.
void retype(QLineEdit *edit, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old value. Empty text cannot be
    // typed, so a single Backspace deletes the selection and leaves the edit empty.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// One call of the invalid-value handler: the control that refused the text, and the message it
// gave.
struct Refusal
{
    QWidget *control;
    QString message;
};

// A window with a bound control and a plain edit to move the focus to.
template<class Control> struct Form
{
    QWidget window;
    // Default member initializers run in declaration order, so window exists before the control
    // and the plain edit are parented to it. The window then deletes both.
    Control *control = new Control(&window);
    QLineEdit *other = new QLineEdit(&window);
    explicit Form(BoundTable &bound, const QString &field)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        layout->addWidget(other);
        control->setDataSource(&bound.source);
        control->setDataField(field);
    }
    // Returns false if the window never becomes active or the focus does not land on the control.
    // Tests QVERIFY this so that a later Tab or focus check means something.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        control->setFocus();
        return QApplication::focusWidget() == control;
    }
};

} // namespace

class TstDataControls : public QObject
{
    Q_OBJECT
private:
    QList<Refusal> m_refusals;

private slots:
    void init()
    {
        m_refusals.clear();
        // Captures this, so every refusal during a test lands in this object's list.
        FieldLink::setInvalidValueHandler([this](QWidget *control, const QString &message) {
            m_refusals.append({control, message});
        });
    }

    // An empty handler stops later code from reporting into this test object.
    void cleanup() { FieldLink::setInvalidValueHandler({}); }

    void controlsShowCurrentRecord()
    {
        BoundTable bound;
        load(bound.table, {{1, "Vrtačka", 16.0, 7, "pozn."}, {2, "Pila", {}, 2015}});
        dc::DataEdit name, current;
        dc::DataMemo note;
        dc::DataLabel year;
        dc::DataComboBox years;
        years.setEditable(true);
        years.addItems({"2014", "2015"});
        const QList<std::pair<dc::DataBound *, QString>> bindings {{&name, "Nazev"},
                                                                   {&current, "JmenProud"},
                                                                   {&note, "Poznamka"},
                                                                   {&year, "RokVyroby"},
                                                                   {&years, "RokVyroby"}};
        for (const auto &[control, field] : bindings) {
            control->setDataSource(&bound.source);
            control->setDataField(field);
        }
        auto shown = [&] {
            return QStringList {name.text(), current.text(), note.toPlainText(), year.text(),
                                years.currentText()};
        };

        // load leaves the cursor on the last row, "Pila". Its null JmenProud and Poznamka show as
        // empty text. 2015 under the "0000" format shows as "2015", which the editable combo finds
        // at index 1.
        QCOMPARE(shown(), (QStringList {"Pila", "", "", "2015", "2015"}));
        QCOMPARE(years.currentIndex(), 1);
        bound.table.first();
        // 16.0 under "0.00" shows with a decimal comma as "16,00", and 7 under "0000" pads to
        // "0007". The editable combo shows "0007" even though that is not one of its items.
        QCOMPARE(shown(), (QStringList {"Vrtačka", "16,00", "pozn.", "0007", "0007"}));
        bound.table.close();
        // A closed table empties every control.
        QCOMPARE(shown(), (QStringList {"", "", "", "", ""}));
    }

    // stored is the field's text right after typing. shownAfterEnter is the control's text once
    // Return has reformatted it from the field, e.g. "2,5" is stored as "2,5" but shown as "2,50"
    // through the "0.00" format.
    void typingWritesField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownAfterEnter");

        QTest::newRow("text") << "Nazev"
                              << "Pila"
                              << "Pila"
                              << "Pila";
        QTest::newRow("decimal comma") << "JmenProud"
                                       << "2,5"
                                       << "2,5"
                                       << "2,50";
        QTest::newRow("whole number") << "RokVyroby"
                                      << "1998"
                                      << "1998"
                                      << "1998";
        QTest::newRow("cleared number") << "JmenProud"
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("cleared text") << "Nazev"
                                      << ""
                                      << ""
                                      << "";
    }

    void typingWritesField()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shownAfterEnter);
        BoundTable bound;
        loadOneRow(bound.table);
        dc::DataEdit edit;
        edit.setDataSource(&bound.source);
        edit.setDataField(field);
        QList<TableState> states;
        // Records every state change. Typing "1998" is four key presses, yet the table is expected
        // to report Edit exactly once.
        connect(&bound.source, &DataSource::stateChanged, this,
                [&] { states << bound.source.state(); });

        retype(&edit, typed);

        QCOMPARE(states, QList<TableState> {TableState::Edit});
        // The field is written while typing, before Return is pressed.
        QCOMPARE(bound.table.asString(field), stored);
        // Clearing the text stores null, not an empty string.
        QCOMPARE(bound.table.isNull(field), stored.isEmpty());
        QCOMPARE(edit.text(), typed);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.text(), shownAfterEnter);
        QVERIFY(m_refusals.isEmpty());
    }

    // Four texts the field must refuse: letters, a decimal point where only a comma is accepted, a
    // fraction in a whole-number field, and a number beyond the 32-bit range.
    void refusedTextKeepsFieldAndFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");

        QTest::newRow("letters in a real number") << "JmenProud"
                                                  << "abc"
                                                  << "\"abc\" není platné číslo.";
        QTest::newRow("decimal point") << "JmenProud"
                                       << "12.5"
                                       << "\"12.5\" není platné číslo.";
        QTest::newRow("fraction in a whole number") << "RokVyroby"
                                                    << "1,5"
                                                    << "\"1,5\" není platné celé číslo.";
        QTest::newRow("beyond a 32-bit field")
            << "RokVyroby"
            << "3000000000"
            << "Hodnota \"3000000000\" je mimo rozsah -2147483648 až 2147483647.";
    }

    void refusedTextKeepsFieldAndFocus()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        BoundTable bound;
        loadOneRow(bound.table);
        const QString before = bound.table.asString(field);
        Form<dc::DataEdit> form(bound, field);
        const QString shownBefore = form.control->text();
        QVERIFY(form.showActive());

        retype(form.control, typed);
        // Leaving the control with Tab is what checks the text, so exactly one refusal comes from
        // it.
        QTest::keyClick(form.control, Qt::Key_Tab);

        QCOMPARE(m_refusals.size(), 1);
        QCOMPARE(m_refusals[0].control, form.control);
        QCOMPARE(m_refusals[0].message, message);
        // After a refusal, focus stays on the control and the typed text stays in it. The table
        // remains in Edit but still holds the value it had before typing.
        QCOMPARE(QApplication::focusWidget(), form.control);
        QCOMPARE(form.control->text(), typed);
        QCOMPARE(bound.table.state(), TableState::Edit);
        QCOMPARE(bound.table.asString(field), before);

        // updateRecord fails while the control holds invalid text. Together with the Return that
        // follows, it brings the count to three refusals.
        QVERIFY(!FieldLink::updateRecord(&bound.source));
        QTest::keyClick(form.control, Qt::Key_Return);
        QCOMPARE(m_refusals.size(), 3);

        // cancel puts the field's old value back into the control. After that, updateRecord
        // succeeds and Tab leaves the control without a new refusal.
        bound.table.cancel();
        QCOMPARE(form.control->text(), shownBefore);
        QVERIFY(FieldLink::updateRecord(&bound.source));
        QTest::keyClick(form.control, Qt::Key_Tab);
        QCOMPARE(m_refusals.size(), 3);
        QCOMPARE(QApplication::focusWidget(), form.other);
    }

    void readOnlyAndClosedNeverEdit()
    {
        BoundTable bound;
        loadOneRow(bound.table);
        dc::DataEdit edit;
        edit.setDataSource(&bound.source);
        edit.setDataField("Nazev");
        edit.setReadOnly(true);
        dc::DataCheckBox box;
        box.setDataSource(&bound.source);
        box.setDataField("ZkouskaChodu");
        box.setReadOnly(true);

        // Read-only controls ignore keys, so the table stays in Browse.
        QTest::keyClicks(&edit, "x");
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(bound.table.state(), TableState::Browse);
        QCOMPARE(edit.text(), QString("Vrtačka"));
        // ZkouskaChodu is unset in this row, which a check box shows as PartiallyChecked.
        QCOMPARE(box.checkState(), Qt::PartiallyChecked);

        edit.setReadOnly(false);
        // Once the table is closed, even a writable edit ignores typing: it stays empty and the
        // table stays Inactive.
        bound.table.close();
        QTest::keyClicks(&edit, "x");
        QCOMPARE(edit.text(), QString());
        QCOMPARE(bound.table.state(), TableState::Inactive);
    }

    // A table hook may give the user a new row in place of the edited one, as the measurement
    // table does for a row without its keys; the typed text belongs to that new row.
    void typingFollowsRowReplacedOnEdit()
    {
        BoundTable bound;
        loadOneRow(bound.table);
        // On the first edit, the hook throws the edit away and appends a row. The rest of the
        // typing must follow the cursor to that new row.
        connect(&bound.table, &MemTable::afterEdit, this, [&] {
            bound.table.cancel();
            bound.table.append();
        });
        dc::DataEdit name, current;
        name.setDataSource(&bound.source);
        name.setDataField("Nazev");
        current.setDataSource(&bound.source);
        current.setDataField("JmenProud");

        retype(&name, "Novy");

        QCOMPARE(bound.table.state(), TableState::Insert);
        QCOMPARE(bound.table.asString("Nazev"), QString("Novy"));
        QCOMPARE(name.text(), QString("Novy"));
        // The appended row has no JmenProud, so the other bound edit clears.
        QCOMPARE(current.text(), QString());
    }

    // For the Integer field only 1 shows Checked and 0 Unchecked; null and other numbers such as 5
    // show PartiallyChecked. A click from partial or unchecked stores 1, and a click from checked
    // stores 0. The Boolean field stores "True" or "False" instead.
    void checkBoxWritesOneAndZero_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Qt::CheckState>("shown");
        QTest::addColumn<QString>("storedAfterClick");

        QTest::newRow("unset") << "ZkouskaChodu" << QVariant() << Qt::PartiallyChecked << "1";
        QTest::newRow("ticked") << "ZkouskaChodu" << QVariant(1) << Qt::Checked << "0";
        QTest::newRow("unticked") << "ZkouskaChodu" << QVariant(0) << Qt::Unchecked << "1";
        QTest::newRow("other number")
            << "ZkouskaChodu" << QVariant(5) << Qt::PartiallyChecked << "1";
        QTest::newRow("Boolean true") << "Zapojeno" << QVariant(true) << Qt::Checked << "False";
        QTest::newRow("Boolean unset")
            << "Zapojeno" << QVariant() << Qt::PartiallyChecked << "True";
    }

    void checkBoxWritesOneAndZero()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(Qt::CheckState, shown);
        QFETCH(QString, storedAfterClick);
        BoundTable bound;
        loadOneRow(bound.table);
        // The value is posted before binding, so the box reads it from a record in Browse.
        bound.table.edit();
        bound.table.setValue(field, value);
        bound.table.post();
        dc::DataCheckBox box;
        box.setDataSource(&bound.source);
        box.setDataField(field);
        QCOMPARE(box.checkState(), shown);

        QTest::keyClick(&box, Qt::Key_Space);

        QCOMPARE(bound.table.state(), TableState::Edit);
        QCOMPARE(bound.table.asString(field), storedAfterClick);
        // After a click the box is always fully checked or unchecked, never partial.
        QCOMPARE(box.checkState(),
                 storedAfterClick == "1" || storedAfterClick == "True" ? Qt::Checked
                                                                       : Qt::Unchecked);
    }

    void pickListWritesChosenItem()
    {
        BoundTable bound;
        load(bound.table, {{1, "B"}, {2, "X"}});
        dc::DataComboBox combo;
        combo.addItems({"A", "B", "C"});
        combo.setDataSource(&bound.source);
        combo.setDataField("Nazev");
        // An uneditable pick list cannot show a value missing from its items, but binding must not
        // overwrite that value in the table.
        QCOMPARE(combo.currentIndex(), -1); // "X" is not in the list
        QCOMPARE(combo.currentText(), QString());
        QCOMPARE(bound.table.asString("Nazev"), QString("X"));

        bound.table.first();
        QCOMPARE(combo.currentText(), QString("B"));
        // Down from "B" selects "C", which is written into the field and puts the table in Edit.
        QTest::keyClick(&combo, Qt::Key_Down);

        QCOMPARE(bound.table.state(), TableState::Edit);
        QCOMPARE(bound.table.asString("Nazev"), QString("C"));
    }

    void editableComboTakesTypedAndChosenValues()
    {
        BoundTable bound;
        loadOneRow(bound.table);
        Form<dc::DataComboBox> form(bound, "RokVyroby");
        form.control->addItems({"2000", "2001", "2002"});
        form.control->setEditable(true);
        // The field's 2001 selects the matching item before the window is shown.
        QCOMPARE(form.control->currentText(), QString("2001"));
        QVERIFY(form.showActive());

        QTest::keyClick(form.control, Qt::Key_Down);
        // Choosing an item writes it to the field at once.
        QCOMPARE(bound.table.asString("RokVyroby"), QString("2002"));
        retype(form.control->lineEdit(), "1985");
        // Typed text reaches the field while typing, as in a plain edit.
        QCOMPARE(bound.table.asString("RokVyroby"), QString("1985"));
        QTest::keyClick(form.control->lineEdit(), Qt::Key_Return);
        // Return keeps the typed value as the current text.
        QCOMPARE(form.control->currentText(), QString("1985"));

        retype(form.control->lineEdit(), "19x5");
        QTest::keyClick(form.control->lineEdit(), Qt::Key_Tab);
        QCOMPARE(m_refusals.size(), 1);
        QCOMPARE(m_refusals[0].message, QString("\"19x5\" není platné celé číslo."));
        // The refused text leaves the last valid value, 1985, in the field.
        QCOMPARE(bound.table.asString("RokVyroby"), QString("1985"));
        // Neither the Return nor the refused text adds an item, so the list keeps its three.
        QCOMPARE(form.control->count(), 3);
    }

    void lookupStoresKey()
    {
        BoundTable lookup;
        load(
            lookup.table,
            {{1, "1. Nepřipevněný spotř.držený v ruce"}, {2, "2. Ostatní nepřipevněné spotřebiče"}},
            {{"Id", FieldType::Integer, 0, false, {}},
             {"Popis", FieldType::String, 50, false, {}}});
        BoundTable bound;
        // The sixth value of each row is the key in TypNepripevSpotreb: 1 for the first row, 7 for
        // the last.
        load(bound.table, {{1, "a", {}, {}, {}, 1}, {2, "b", {}, {}, {}, 7}});
        dc::DataLookupComboBox combo;
        combo.setListSource(&lookup.source);
        combo.setListField("Popis");
        combo.setKeyField("Id");
        combo.setDataSource(&bound.source);
        combo.setDataField("TypNepripevSpotreb");
        // Items come from the Popis column of the list table; the key comes from Id.
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.currentIndex(), -1); // 7 has no lookup row
        // Filling the combo leaves the list table's cursor on row 2, where load put it.
        QCOMPARE(lookup.table.recNo(), 2);

        bound.table.first();
        QCOMPARE(combo.currentText(), QString("1. Nepřipevněný spotř.držený v ruce"));
        // Down from key 1 stores the next row's key, 2, not its text.
        QTest::keyClick(&combo, Qt::Key_Down);
        QCOMPARE(bound.table.state(), TableState::Edit);
        QCOMPARE(bound.table.asInteger("TypNepripevSpotreb"), 2);

        // A null key selects nothing.
        bound.table.setNull("TypNepripevSpotreb");
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.currentText(), QString());

        // Key 3 is stored before any list row has it. Posting that row to the list table must both
        // add the item and select it.
        bound.table.setValue("TypNepripevSpotreb", 3);
        lookup.table.append();
        lookup.table.setValue("Id", 3);
        lookup.table.setValue("Popis", "3. Třetí");
        lookup.table.post();
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.currentText(), QString("3. Třetí"));
    }

    // The closed box is narrower than its items; the drop-down list shows each whole, and the
    // box's tooltip holds the whole chosen item.
    void lookupListShowsWholeItems()
    {
        BoundTable lookup;
        load(lookup.table, {{1, "1. Přístroj s pevně připojeným přívodem"}, {2, "2. Krátký"}},
             {{"Id", FieldType::Integer, 0, false, {}},
              {"Popis", FieldType::String, 50, false, {}}});
        BoundTable bound;
        load(bound.table, {{1, "a", {}, {}, {}, 1}});
        dc::DataLookupComboBox combo;
        combo.setListSource(&lookup.source);
        combo.setListField("Popis");
        combo.setKeyField("Id");
        combo.setDataSource(&bound.source);
        combo.setDataField("TypNepripevSpotreb");
        combo.resize(120, 23);
        combo.show();
        // The tooltip holds the full text of the item chosen for key 1.
        QCOMPARE(combo.toolTip(), QString("1. Přístroj s pevně připojeným přívodem"));

        combo.showPopup();
        QAbstractItemView *list = combo.view();
        const int widest = list->fontMetrics().horizontalAdvance(combo.itemText(0));
        QVERIFY2(list->viewport()->width() > widest,
                 qPrintable(QString("%1 <= %2").arg(list->viewport()->width()).arg(widest)));
        combo.hidePopup();
    }

    // A record's value is shown from its beginning, wherever the cursor was; typing keeps the
    // cursor where the user types.
    void editShowsBeginningOfValue()
    {
        const QString longName = "Prodlužovací přívod s chráničem a čtyřmi zásuvkami, 25 m";
        BoundTable bound;
        load(bound.table, {{1, longName}, {2, "Vrtačka"}});
        dc::DataEdit edit;
        edit.setDataSource(&bound.source);
        edit.setDataField("Nazev");
        // 80 pixels is far narrower than longName, so where the cursor sits decides which part is
        // visible.
        edit.resize(80, 23);
        edit.show();
        bound.table.first();
        QCOMPARE(edit.text(), longName);
        QCOMPARE(edit.cursorPosition(), 0);

        // Moving to the end and typing must leave the cursor after the typed "x", not reset it to
        // the start.
        edit.end(false);
        QTest::keyClicks(&edit, "x");
        QCOMPARE(edit.cursorPosition(), int(edit.text().size()));

        // Leaving the row and coming back reloads the value with the cursor at 0 again.
        bound.table.cancel();
        bound.table.last();
        bound.table.first();
        QCOMPARE(edit.text(), longName);
        QCOMPARE(edit.cursorPosition(), 0);
    }

    void memoWritesText()
    {
        BoundTable bound;
        // The cursor starts on row 2, whose note is null. Typing into the empty memo gives exactly
        // "radek".
        load(bound.table, {{1, "a", {}, {}, "první"}, {2, "b"}});
        dc::DataMemo memo;
        memo.setDataSource(&bound.source);
        memo.setDataField("Poznamka");

        QTest::keyClicks(&memo, "radek");
        QCOMPARE(bound.table.state(), TableState::Edit);
        QCOMPARE(bound.table.asString("Poznamka"), QString("radek"));

        bound.table.cancel();
        bound.table.first();
        // cancel drops the typed note; row 1 still shows its stored "první".
        QCOMPARE(memo.toPlainText(), QString("první"));
    }

    // The memo always shows plain LF breaks, but when it writes the text back it uses the break
    // the field already had. A CR LF field stays CR LF after Return.
    void memoKeepsTheFieldsLineBreaks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("CR LF from another program") << "první\r\ndruhý"
                                                    << "první\r\ndruhý!\r\ntreti";
        QTest::newRow("LF") << "první\ndruhý"
                            << "první\ndruhý!\ntreti";
    }
    void memoKeepsTheFieldsLineBreaks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        BoundTable bound;
        load(bound.table, {{1, "a", {}, {}, stored}});
        dc::DataMemo memo;
        memo.setDataSource(&bound.source);
        memo.setDataField("Poznamka");
        QCOMPARE(memo.toPlainText(), QString("první\ndruhý"));

        memo.moveCursor(QTextCursor::End);
        QTest::keyClicks(&memo, "!");
        QTest::keyClick(&memo, Qt::Key_Return);
        QTest::keyClicks(&memo, "treti");
        // The newly typed break is written with the stored field's own separator.
        QCOMPARE(bound.table.asString("Poznamka"), written);
        QCOMPARE(memo.toPlainText(), QString("první\ndruhý!\ntreti"));
    }
};

// The tests drive widgets, so QTEST_MAIN needs a QApplication to run them.
QTEST_MAIN(TstDataControls)
#include "tst_datacontrols.moc"
