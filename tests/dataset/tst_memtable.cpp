/*
 * Tests the in-memory table on its own and through a DataSource. The checks cover bulk loading
 * with the Loader, the append, edit, post and cancel states, removal, cursor walking, locate,
 * rejection of bad values, text formatting, display formats, and the change notifications that
 * bound controls depend on. Record numbers are 1-based with 0 meaning no current row, while textAt
 * and displayTextAt take a 0-based row and a 0-based field index.
 */
#include "dataset/datasource.h"
#include "dataset/memtable.h"

#include <QSignalSpy>
#include <QTest>

using namespace dataset;

namespace {

QList<FieldDef> applianceFields()
{
    // The field order fixes the indices used by setInt, setText and textAt: 0 Id, 1 Nazev, 2
    // JmenProud, 3 RokVyroby.
    return {{"Id", FieldType::AutoInc, 0, true, {}},
            {"Nazev", FieldType::String, 30, false, {}},
            {"JmenProud", FieldType::Float, 0, false, {}},
            {"RokVyroby", FieldType::Integer, 0, false, {}}};
}

// Loads rows of (id, name) through the bulk loader, as the record store does.
void load(MemTable &t, const QList<std::pair<int, QString>> &rows)
{
    // Rows only reach the table when finish() is called, as the abandoned-load test shows.
    MemTable::Loader loader(t, applianceFields());
    for (const auto &[id, name] : rows) {
        loader.addRow();
        loader.setInt(0, id);
        const QByteArray utf8 = name.toUtf8();
        // The name is handed over as UTF-8 bytes with an explicit length. The other two fields are
        // never set and stay null.
        loader.setText(1, utf8.constData(), utf8.size());
    }
    loader.finish();
}

QStringList names(const MemTable &t)
{
    QStringList out;
    // Reads field 1, the name, for each stored record in order.
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.textAt(r, 1);
    return out;
}

} // namespace

class TstMemTable : public QObject
{
    Q_OBJECT
private slots:
    void loadLeavesCursorOnLastRow()
    {
        MemTable t;
        // Emitted once for each completed load.
        QSignalSpy opened(&t, &MemTable::afterOpen);
        load(t, {{1, "Vrtačka"}, {2, "Pila"}, {3, "Fén"}});
        QCOMPARE(t.state(), TableState::Browse);
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.recNo(), 3);
        QCOMPARE(t.asString("nazev"), QString("Fén")); // names ignore letter case
        // A field the loader never set reads as null.
        QVERIFY(t.isNull("JmenProud"));
        QCOMPARE(opened.count(), 1);
    }

    void emptyLoadKeepsFieldsWithoutCurrentRow()
    {
        MemTable t;
        load(t, {{1, "x"}});
        // A second load with no rows replaces the data but keeps the four fields; with no current
        // row, recNo is 0 and both bof and eof hold.
        load(t, {});
        QVERIFY(t.isActive());
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(t.recNo(), 0);
        QCOMPARE(t.fieldCount(), 4);
        QVERIFY(t.eof() && t.bof());
        QVERIFY(t.isNull("Nazev"));
    }

    void abandonedLoadLeavesTableUntouched()
    {
        MemTable t;
        load(t, {{1, "a"}, {2, "b"}});
        {
            MemTable::Loader loader(t, applianceFields());
            loader.addRow();
            loader.setInt(0, 9);
        } // a failing statement never reaches finish()
        // The earlier rows remain as they were.
        QCOMPARE(names(t), QStringList({"a", "b"}));
    }

    void appendThenCancelRemovesRow()
    {
        MemTable t;
        load(t, {{1, "a"}, {2, "b"}});
        t.first();
        t.append();
        QCOMPARE(t.state(), TableState::Insert);
        // During an insert there is no current stored record, so recNo is 0, while the display
        // rows count the pending row.
        QCOMPARE(t.recNo(), 0);
        QCOMPARE(t.displayRowCount(), 3);
        t.setValue("Nazev", "nový");
        // The pending row is shown at display row 2, after the two stored rows.
        QCOMPARE(t.displayTextAt(2, 1), QString("nový"));
        t.cancel();
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.displayRowCount(), 2);
        QCOMPARE(t.recNo(), 1); // back where the insert started
    }

    void postFromInsertKeepsRowAndPosition()
    {
        MemTable t;
        load(t, {{1, "a"}});
        t.append();
        t.setValue("Id", 7);
        t.setValue("Nazev", "b");
        // Text is parsed using a comma as the decimal separator, and asString gives back "12,5".
        t.setValue("JmenProud", "12,5");
        t.post();
        QCOMPARE(t.state(), TableState::Browse);
        QCOMPARE(t.recordCount(), 2);
        // The posted row is appended at the end and becomes the current record, 2 of 2.
        QCOMPARE(t.recNo(), 2);
        QCOMPARE(t.asInteger("Id"), 7);
        QCOMPARE(t.asFloat("JmenProud"), 12.5);
        QCOMPARE(t.asString("JmenProud"), QString("12,5"));
    }

    void editThenCancelRestoresValues()
    {
        MemTable t;
        load(t, {{1, "a"}, {2, "b"}});
        t.first();
        t.edit();
        t.setValue("Nazev", "změna");
        QCOMPARE(t.asString("Nazev"), QString("změna"));
        QCOMPARE(t.textAt(0, 1), QString("změna")); // grids show the edit buffer
        t.cancel();
        QCOMPARE(t.asString("Nazev"), QString("a"));
        t.edit();
        // Assigning an empty QVariant makes the field null, which names() shows as an empty
        // string.
        t.setValue("Nazev", QVariant());
        t.post();
        QVERIFY(t.isNull("Nazev"));
        QCOMPARE(names(t), QStringList({"", "b"}));
    }

    void moveWhileEditingPosts()
    {
        MemTable t;
        load(t, {{1, "a"}, {2, "b"}});
        t.first();
        t.edit();
        t.setValue("Nazev", "A");
        // Moving away while in Edit posts the change rather than discarding it.
        t.next();
        QCOMPARE(t.state(), TableState::Browse);
        QCOMPARE(names(t), QStringList({"A", "b"}));
    }

    void removeMovesToNeighbour_data()
    {
        // recNo is the record removed, after is the cursor position expected afterwards, and left
        // lists the remaining names.
        QTest::addColumn<int>("recNo");
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 1 << 1 << QStringList({"b", "c"});
        QTest::newRow("middle") << 2 << 2 << QStringList({"a", "c"});
        // Removing the last record moves the cursor back to the new last record, 2.
        QTest::newRow("last") << 3 << 2 << QStringList({"a", "b"});
    }
    void removeMovesToNeighbour()
    {
        QFETCH(int, recNo);
        QFETCH(int, after);
        QFETCH(QStringList, left);
        MemTable t;
        load(t, {{1, "a"}, {2, "b"}, {3, "c"}});
        t.setRecNo(recNo);
        t.remove();
        QCOMPARE(t.recNo(), after);
        QCOMPARE(names(t), left);
    }

    void removeLastRowLeavesEmptyTable()
    {
        MemTable t;
        load(t, {{1, "a"}});
        t.remove();
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(t.recNo(), 0);
        // Removing from an empty table throws DatasetError.
        QVERIFY_THROWS_EXCEPTION(DatasetError, t.remove());
    }

    void cursorWalk()
    {
        MemTable t;
        load(t, {{1, "a"}, {2, "b"}, {3, "c"}});
        QStringList seen;
        // eof only becomes true after next steps past the last row, and bof after prior steps
        // before the first, so each loop visits every row exactly once.
        for (t.first(); !t.eof(); t.next())
            seen << t.asString("Nazev");
        QCOMPARE(seen, QStringList({"a", "b", "c"}));
        seen.clear();
        for (t.last(); !t.bof(); t.prior())
            seen << t.asString("Nazev");
        QCOMPARE(seen, QStringList({"c", "b", "a"}));
    }

    void locate()
    {
        MemTable t;
        load(t, {{1, "Pila"}, {2, "pilník"}, {3, "Fén"}});
        QVERIFY(t.locate("Id", 2));
        QCOMPARE(t.recNo(), 2);
        // The match ignores letter case.
        QVERIFY(t.locate("Nazev", "fén", MemTable::CaseInsensitive));
        QCOMPARE(t.recNo(), 3);
        // PartialKey matches a prefix. The default match is case-sensitive, so "pil" skips "Pila"
        // and finds "pilník" at record 2.
        QVERIFY(t.locate("Nazev", "pil", MemTable::PartialKey));
        QCOMPARE(t.recNo(), 2);
        // Without CaseInsensitive, "fén" does not match "Fén".
        QVERIFY(!t.locate("Nazev", "fén"));
        // Text that is not a number never matches an integer field, and the lookup returns false
        // instead of throwing.
        QVERIFY(!t.locate("Id", "x"));
        // Failed lookups leave the cursor on the last successful match.
        QCOMPARE(t.recNo(), 2);
    }

    void badValuesRaise()
    {
        MemTable t;
        load(t, {{1, "a"}});
        QVERIFY_THROWS_EXCEPTION(DatasetError, t.setValue("Nazev", "x")); // not editing
        t.edit();
        // Integer text must parse completely, so "19x8" is rejected.
        QVERIFY_THROWS_EXCEPTION(DatasetError, t.setValue("RokVyroby", "19x8"));
        QVERIFY_THROWS_EXCEPTION(DatasetError, t.setValue("JmenProud", "abc"));
        // Float fields reject non-numeric text, NaN and both infinities.
        QVERIFY_THROWS_EXCEPTION(DatasetError, t.setValue("JmenProud", "nan"));
        QVERIFY_THROWS_EXCEPTION(DatasetError, t.setValue("JmenProud", "-inf"));
        // An unknown field name also throws.
        QVERIFY_THROWS_EXCEPTION(DatasetError, t.setValue("Chybi", 1));
        t.setValue("RokVyroby", "1998");
        QCOMPARE(t.asInteger("RokVyroby"), 1998);
    }

    void fieldText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // A null value gives empty text whatever the field type.
        QTest::newRow("null") << int(FieldType::Integer) << QVariant() << "";
        QTest::newRow("negative integer")
            << int(FieldType::LargeInt) << QVariant(-12345678901LL) << "-12345678901";
        // Reals use a comma separator with no padding zeros.
        QTest::newRow("real") << int(FieldType::Float) << QVariant(0.05) << "0,05";
        QTest::newRow("boolean") << int(FieldType::Boolean) << QVariant(true) << "True";
        // Memo text is returned unchanged, including leading and trailing whitespace.
        QTest::newRow("text kept") << int(FieldType::Memo) << QVariant(" a\tb\n") << " a\tb\n";
    }
    void fieldText()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(MemTable::fieldText(FieldType(type), value), text);
    }

    void displayFormat()
    {
        MemTable t;
        load(t, {{1, "a"}});
        DataSource ds;
        ds.setDataSet(&t);
        QSignalSpy changed(&ds, &DataSource::dataChanged);
        t.setDisplayFormat("JmenProud", "0.00");
        QCOMPARE(changed.count(), 0); // same values: bound controls have nothing to reload
        t.setDisplayFormat("RokVyroby", "0000");
        t.edit();
        t.setValue("JmenProud", 0.5);
        t.setValue("RokVyroby", 998);
        t.post();
        // displayTextAt applies the format; textAt below returns the plain value.
        QCOMPARE(t.displayTextAt(0, 2), QString("0,50"));
        QCOMPARE(t.displayTextAt(0, 3), QString("0998"));
        QCOMPARE(t.textAt(0, 3), QString("998"));
    }

    void manyEditsKeepTextIntact()
    {
        // Edits leave old bytes behind; compaction must not disturb other rows.
        MemTable t;
        QList<std::pair<int, QString>> rows;
        for (int i = 0; i < 50; ++i)
            rows.append({i, QString("řádek %1").arg(i)});
        load(t, rows);
        // Each round writes about 40000 characters, so edits quickly pile up many abandoned bytes.
        const QString big(40000, QChar(u'ž'));
        for (int round = 0; round < 40; ++round) {
            // Rounds 0 to 39 edit records 1 to 40, leaving records 41 to 50 untouched.
            t.setRecNo(round % 50 + 1);
            t.edit();
            t.setValue("Nazev", big + QString::number(round));
            t.post();
        }
        // Row 49 was never edited, so its original text must survive.
        QCOMPARE(t.textAt(49, 1), QString("řádek 49"));
        QCOMPARE(t.textAt(39, 1), big + "39");
        QCOMPARE(t.textAt(0, 1), big + "0");
    }

    void dataSourceNotifiesOncePerChange()
    {
        MemTable t;
        DataSource ds;
        ds.setDataSet(&t);
        QSignalSpy changed(&ds, &DataSource::dataChanged);
        QSignalSpy states(&ds, &DataSource::stateChanged);

        load(t, {{1, "a"}, {2, "b"}});
        // One load brings one data notification and one state notification.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(states.count(), 1);

        changed.clear();
        t.first();
        QCOMPARE(changed.count(), 1);
        t.first(); // no move, no notification
        QCOMPARE(changed.count(), 1);

        changed.clear();
        states.clear();
        t.edit();
        QCOMPARE(states.count(), 1);
        t.setValue("Nazev", "x");
        QCOMPARE(changed.count(), 1);
        // The argument is 1 after setting Nazev, which is field 1, and -1 after the post, which
        // covers the whole record.
        QCOMPARE(changed.last().at(0).toInt(), 1);
        t.post();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toInt(), -1);
        // Entering Edit and posting back to Browse give one state notification each.
        QCOMPARE(states.count(), 2);

        changed.clear();
        t.remove();
        // remove and clear each notify exactly once.
        QCOMPARE(changed.count(), 1);
        t.clear();
        QCOMPARE(changed.count(), 2);
    }

    void disabledControlsHearOnceAtTheEnd()
    {
        MemTable t;
        load(t, {{1, "a"}, {2, "b"}, {3, "c"}});
        DataSource ds;
        ds.setDataSet(&t);
        QSignalSpy changed(&ds, &DataSource::dataChanged);
        t.disableControls();
        // Walks every row with no body, purely to move the cursor.
        for (t.first(); !t.eof(); t.next()) { }
        QCOMPARE(changed.count(), 0);
        t.enableControls();
        // All the moves made while disabled are reported as one notification.
        QCOMPARE(changed.count(), 1);
        t.disableControls();
        t.enableControls();
        QCOMPARE(changed.count(), 1); // nothing happened in between
    }
};

// Only QObject signals are used, so no application object is created.
QTEST_APPLESS_MAIN(TstMemTable)
#include "tst_memtable.moc"
