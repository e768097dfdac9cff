/*
 * Tests the report-printing queries of TDBModel against a fresh register file, with a
 * RecordingRunner in place of the report runner. init seeds three appliances into spotrebice and
 * four rows into mereni, opens the model and only then installs the runner. Each test calls
 * PrintWithLatestMeasurement or PrintMasterDetail with a kind number and reads back what the
 * runner captured: field names, rows as pipe-joined text, the template path, the first variable
 * and the run mode. cleanup detaches the runner before the model and directory go. The failure
 * test checks that unknown kinds and a throwing runner raise errors while the file stays readable.
 */
#include "register_fixture.h"

#include <record_store/report_runner.h>

#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the report module: copies what it is handed while the datasets are alive.
class RecordingRunner : public TReportRunner
{
public:
    // Every argument is copied into fields before anything else, because the datasets live only
    // for this call. The throw comes after the copies, so a failing run still leaves its arguments
    // for the test to inspect.
    bool SpustitTisk(dataset::MemTable &first, dataset::MemTable *second,
                     const QString &templateFile, const TReportVariables &vars,
                     TReportRunMode runMode) override
    {
        ++calls;
        // The record the first dataset stands on when the runner gets it; latestMeasurementOfOne
        // expects 1 whenever a row exists.
        firstRecNo = first.recNo();
        firstFields.clear();
        for (const dataset::FieldDef &f : first.fields())
            firstFields << f.name;
        firstRows = rows(first);
        // A null second dataset is recorded as the single entry "none", while an empty one gives
        // an empty list; masterDetailOnAFileWithoutMeasurements relies on that difference.
        secondRows = second ? rows(*second) : QStringList {QStringLiteral("none")};
        this->templateFile = templateFile;
        // Only the first variable is kept, as key=value. With Uzivatel set to 'Jan''s' this gives
        // "Uzivatel='Jan''s'"; an empty set gives an empty string.
        variables = vars.Count() ? vars.Keys(0) + "=" + vars.Data(0) : QString();
        mode = runMode;
        if (fail)
            throw std::runtime_error("report failed");
        return true;
    }

    // Each row as "name|field|field", the columns given.
    static QStringList rows(const dataset::MemTable &t)
    {
        QStringList out;
        for (int r = 0; r < t.recordCount(); ++r) {
            QStringList values;
            // A value whose QVariant is invalid is written as NULL, so a missing joined value is
            // told apart from empty text.
            for (int f = 0; f < t.fieldCount(); ++f)
                values << (t.valueAt(r, f).isValid() ? t.textAt(r, f) : QStringLiteral("NULL"));
            out << values.join('|');
        }
        return out;
    }

    // Compared against 1 after a print and against 0 when a query fails before the runner is
    // reached.
    int calls = 0;
    int firstRecNo = -1;
    QStringList firstFields;
    QStringList firstRows;
    QStringList secondRows;
    QString templateFile;
    QString variables;
    TReportRunMode mode = rmPreview;
    bool fail = false;
};

// indexOf gives -1 for an absent name, and QStringList::value(-1) returns an empty string, so an
// unknown column reads as "".
QString column(const QStringList &fields, const QString &row, const QString &name)
{
    return row.split('|').value(int(fields.indexOf(name)));
}

} // namespace

class TestReportQueries : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = fixture::newRegister(*m_dir);
        // Vrtačka is in building B and is the only appliance with a JmenPrikon; Fén and Pila are
        // in A, with kancelář sorting after dílna.
        fixture::exec(m_path,
                      "INSERT INTO spotrebice (Id, Nazev, Budova, Mistnost, JmenPrikon) VALUES "
                      "(1, 'Vrtačka', 'B', 'dílna', 6000), (2, 'Fén', 'A', 'kancelář', NULL), "
                      "(3, 'Pila', 'A', 'dílna', NULL)");
        // Appliance 1 has three dated measurements, the latest being 11 (2024-06-01). Appliance 2
        // has only the undated 13, and appliance 3 has none.
        fixture::exec(m_path,
                      "INSERT INTO mereni (Id, Spotrebic_id, TypUkonu, Datum) VALUES "
                      "(10, 1, 'Revize', '2023-01-10'), (11, 1, 'Revize', '2024-06-01'), "
                      "(12, 1, 'Zkouska', '2022-12-31'), (13, 2, 'Revize', NULL)");
        m_model = std::make_unique<TDBModel>();
        m_model->OpenDatabase(m_path);
        SetReportRunner(&m_runner);
    }
    // The runner is detached before the model and directory are released. Assigning a fresh
    // RecordingRunner resets calls and fail for the next test.
    void cleanup()
    {
        SetReportRunner(nullptr);
        m_model.reset();
        m_dir.reset();
        m_runner = RecordingRunner();
    }

    void latestMeasurementOfOne_data()
    {
        QTest::addColumn<int>("appliance");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("measurement"); // the joined measurement's Id, or NULL
        QTest::newRow("greatest date wins") << 1 << 1 << "11";
        QTest::newRow("undated counts when nothing is dated") << 2 << 1 << "13";
        QTest::newRow("no measurements") << 3 << 1 << "NULL";
        // Appliance 99 yields no row, so the expected measurement is never read.
        QTest::newRow("no such appliance") << 99 << 0 << "";
    }
    void latestMeasurementOfOne()
    {
        QFETCH(int, appliance);
        QFETCH(int, rows);
        QFETCH(QString, measurement);
        TReportVariables vars;
        // The value holds doubled quotes; the runner must receive it unchanged.
        vars.Add("Uzivatel", "'Jan''s'");
        m_model->PrintWithLatestMeasurement(1, appliance, "/t/ProtokolORevizi01.fr3", vars,
                                            rmDesigner);
        QCOMPARE(m_runner.calls, 1);
        QCOMPARE(m_runner.firstRows.size(), rows);
        QCOMPARE(m_runner.secondRows, QStringList {"none"});
        QCOMPARE(m_runner.templateFile, QString("/t/ProtokolORevizi01.fr3"));
        QCOMPARE(m_runner.variables, QString("Uzivatel='Jan''s'"));
        QCOMPARE(m_runner.mode, rmDesigner);
        // Appliance columns, then the measurement's (its Id renamed), then the row number.
        QCOMPARE(m_runner.firstFields.first(), QString("Id"));
        // Both tables have an Id column, so the measurement's copy appears as "Id:1".
        QVERIFY(m_runner.firstFields.contains("Id:1"));
        QCOMPARE(m_runner.firstFields.last(), QString("rn"));
        // With no row, only the column layout is checked.
        if (rows) {
            QCOMPARE(m_runner.firstRecNo, 1);
            QCOMPARE(column(m_runner.firstFields, m_runner.firstRows[0], "Id"),
                     QString::number(appliance));
            QCOMPARE(column(m_runner.firstFields, m_runner.firstRows[0], "Id:1"), measurement);
        }
    }

    void everyApplianceAndTheShortList()
    {
        // Kind 21 with appliance 0 prints every appliance. The order A/dílna (Pila), A/kancelář
        // (Fén), B/dílna (Vrtačka) follows from building, then room.
        m_model->PrintWithLatestMeasurement(21, 0, "p.fr3", {}, rmPreview);
        QCOMPARE(m_runner.firstRows.size(), 3);
        // Ordered by building, room, person responsible, name.
        QStringList names;
        for (const QString &row : m_runner.firstRows)
            names << column(m_runner.firstFields, row, "Nazev");
        QCOMPARE(names, (QStringList {"Pila", "Fén", "Vrtačka"}));

        // Kind 23 starts with seven appliance columns. Row 2 is Vrtačka, so it carries the latest
        // date 2024-06-01 and the power 6000.
        m_model->PrintWithLatestMeasurement(23, 0, "z.fr3", {}, rmPreview);
        QCOMPARE(m_runner.firstFields.mid(0, 7),
                 (QStringList {"Budova", "Mistnost", "Nazev", "InventarniCislo", "VyrobniCislo",
                               "SkupPouz", "TridaOchrany"}));
        QCOMPARE(column(m_runner.firstFields, m_runner.firstRows[2], "Datum"),
                 QString("2024-06-01"));
        // The rated power follows the measurement's columns and its row number.
        QCOMPARE(m_runner.firstFields.mid(7, 2), (QStringList {"Id", "Spotrebic_id"}));
        QCOMPARE(m_runner.firstFields.mid(m_runner.firstFields.size() - 2),
                 (QStringList {"rn", "JmenPrikon"}));
        QCOMPARE(column(m_runner.firstFields, m_runner.firstRows[2], "JmenPrikon"),
                 QString("6000"));
    }

    void masterAndDetail()
    {
        // Kind 2 with appliance 1 gives one master row and its three measurements. Measurement 12
        // (2022-12-31) comes first, and its row begins with Id 12 and Spotrebic_id 1.
        m_model->PrintMasterDetail(2, 1, "k.fr3", {}, rmPreview);
        QCOMPARE(m_runner.firstRows.size(), 1);
        QCOMPARE(m_runner.secondRows.size(), 3);
        QVERIFY(m_runner.secondRows[0].startsWith("12|1|")); // in date order

        // Kind 22 with appliance 0 gives all three appliances as masters, Pila (Id 3) first.
        m_model->PrintMasterDetail(22, 0, "k.fr3", {}, rmPreview);
        QCOMPARE(m_runner.firstRows.size(), 3);
        QVERIFY(m_runner.firstRows[0].startsWith("3|Pila|")); // A, dílna first
        QCOMPARE(m_runner.secondRows.size(), 4); // every measurement, not only the master's
        // In SQLite's ascending order NULL comes before any value, so the undated measurement 13
        // leads.
        QVERIFY(m_runner.secondRows[0].startsWith("13|")); // the undated one sorts first
    }

    void masterDetailOnAFileWithoutMeasurements()
    {
        fixture::exec(m_path, "DELETE FROM mereni");
        m_model->PrintMasterDetail(22, 0, "k.fr3", {}, rmPreview);
        QCOMPARE(m_runner.firstRows.size(), 3);
        // An empty list, not "none", shows that a second dataset is still passed when it has no
        // rows.
        QVERIFY(m_runner.secondRows.isEmpty());
    }

    // Kind 5 has no latest-measurement statement and kind 1 no master-detail statement.
    void failures()
    {
        // An unknown kind has no statement: the SQL layer's error, and no report runs.
        QVERIFY_THROWS_EXCEPTION(record_store::DatabaseError,
                                 m_model->PrintWithLatestMeasurement(5, 0, "x.fr3", {}, rmPreview));
        QVERIFY_THROWS_EXCEPTION(record_store::DatabaseError,
                                 m_model->PrintMasterDetail(1, 0, "x.fr3", {}, rmPreview));
        QCOMPARE(m_runner.calls, 0);

        // The report module's own error passes on; the file stays usable.
        m_runner.fail = true;
        // The runner's std::runtime_error comes through unchanged, not wrapped in DatabaseError.
        // LoadAppliances afterwards still finds all three rows.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 m_model->PrintMasterDetail(22, 0, "k.fr3", {}, rmPreview));
        dataset::MemTable all;
        m_model->LoadAppliances(all);
        QCOMPARE(all.recordCount(), 3);

        // With no runner installed, printing fails with a DatabaseError.
        SetReportRunner(nullptr);
        QVERIFY_THROWS_EXCEPTION(
            record_store::DatabaseError,
            m_model->PrintWithLatestMeasurement(21, 0, "p.fr3", {}, rmPreview));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<TDBModel> m_model;
    RecordingRunner m_runner;
};

// No application object is created, since the test needs no widgets or event loop.
QTEST_APPLESS_MAIN(TestReportQueries)
#include "tst_report_queries.moc"
