/*
 * Tests how TDBModel turns a TNastavTridFiltr, with its numbered Filters and Sorts slots, into
 * WHERE and ORDER BY text with bound values, and how LoadAppliancesFiltered applies them. The
 * clause tests compare the SQL text and parameter list. The matching tests load the sample
 * appliances sorted by Id and compare the Id column. The unknown-column tests check the error
 * message, the earlier table contents and that mereni still exists. init gives each test a new
 * register in a temporary directory filled with fixture::sampleAppliances(), and cleanup drops the
 * model before the directory.
 */
#include "register_fixture.h"

#include <QTest>

using record_store::DatabaseError;

namespace {

// Builds a filter for field and value with match mode mode. As whereClause_data shows, mode 0
// binds %v%, 1 compares with =, 2 binds v% and 3 binds %v.
TFilterItem filter(const QString &field, const QString &value, int mode = 0)
{
    return TFilterItem {field, value, 1, mode};
}

} // namespace

class TestSqlClauses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void whereClause_data();
    void whereClause();
    void orderByClause_data();
    void orderByClause();
    void matching_data();
    void matching();
    void sortAndFilterTogether();
    void noConditionsLoadLikeLoadAppliances();
    void unknownColumns_data();
    void unknownColumns();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<TDBModel> m_model;
};

void TestSqlClauses::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = fixture::newRegister(*m_dir);
    fixture::exec(m_path, fixture::sampleAppliances());
    m_model = std::make_unique<TDBModel>();
    m_model->OpenDatabase(m_path);
}

void TestSqlClauses::cleanup()
{
    m_model.reset();
    m_dir.reset();
}

void TestSqlClauses::whereClause_data()
{
    QTest::addColumn<TNastavTridFiltr>("params");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");

    TNastavTridFiltr p;
    // Empty parameters give an empty string, not a bare WHERE, and no values.
    QTest::newRow("none") << p << QString() << QVariantList();

    p = {};
    p.Filters[1] = filter("Nazev", "vrtačka", 0);
    QTest::newRow("contains") << p << R"(WHERE "Nazev" LIKE ?)" << QVariantList {"%vrtačka%"};
    // The same p is reused with only Mode changed, so these rows differ by mode alone.
    p.Filters[1].Mode = 1;
    QTest::newRow("equals") << p << R"(WHERE "Nazev" = ?)" << QVariantList {"vrtačka"};
    p.Filters[1].Mode = 2;
    QTest::newRow("starts") << p << R"(WHERE "Nazev" LIKE ?)" << QVariantList {"vrtačka%"};
    p.Filters[1].Mode = 3;
    QTest::newRow("ends") << p << R"(WHERE "Nazev" LIKE ?)" << QVariantList {"%vrtačka"};

    p = {};
    // The quote in O'Neil goes into a bound value untouched. The blank-only value drops its
    // condition, " A " keeps its blanks, and "budova" is written with the schema's spelling
    // "Budova". Conditions are joined with AND in slot order.
    p.Filters[1] = filter("Nazev", "O'Neil");
    p.Filters[2] = filter("Mistnost", "   ");
    p.Filters[3] = filter("budova", " A ", 1);
    QTest::newRow("blank skipped, blanks and quote kept, schema spelling")
        << p << R"(WHERE "Nazev" LIKE ? AND "Budova" = ?)" << QVariantList {"%O'Neil%", " A "};

    p = {};
    p.Filters[2] = filter("Nazev", "x", 0);
    // Active = 0 still yields a condition.
    p.Filters[2].Active = 0;
    QTest::newRow("active flag not read") << p << R"(WHERE "Nazev" LIKE ?)" << QVariantList {"%x%"};
}

void TestSqlClauses::whereClause()
{
    QFETCH(TNastavTridFiltr, params);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    const TBoundSQL where = m_model->BuildWhereClause(params);
    QCOMPARE(where.SQL, sql);
    QCOMPARE(where.Params, values);
}

void TestSqlClauses::orderByClause_data()
{
    QTest::addColumn<TNastavTridFiltr>("params");
    QTest::addColumn<QString>("sql");

    TNastavTridFiltr p;
    // No sorts give an empty string.
    QTest::newRow("none") << p << QString();

    p.Sorts[1] = {"Budova", 0};
    QTest::newRow("one ascending") << p << R"(ORDER BY "Budova" ASC)";

    // Direction 5 gives DESC, like any non-zero value. Slot 2 is empty and is simply passed over.
    p.Sorts[3] = {"Nazev", 5};
    QTest::newRow("levels 1 and 3, any non-zero descends")
        << p << R"(ORDER BY "Budova" ASC, "Nazev" DESC)";

    p = {};
    // A blank name skips its level. " mistnost " is trimmed and written as the schema's
    // "Mistnost".
    p.Sorts[1] = {"  ", 1};
    p.Sorts[2] = {" mistnost ", 1};
    QTest::newRow("blank level skipped, name trimmed") << p << R"(ORDER BY "Mistnost" DESC)";
}

void TestSqlClauses::orderByClause()
{
    QFETCH(TNastavTridFiltr, params);
    QFETCH(QString, sql);
    const TBoundSQL orderBy = m_model->BuildOrderByClause(params);
    QCOMPARE(orderBy.SQL, sql);
    // Sorting never binds values.
    QVERIFY(orderBy.Params.isEmpty());
}

// What the loaded rows are, per matching mode; LIKE ignores case for ASCII letters only.
void TestSqlClauses::matching_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("ids");

    // The expected Ids come from fixture::sampleAppliances(). Appliance 7 matches only with a
    // blank-only value, so its Nazev is NULL.
    QTest::newRow("contains, ASCII case ignored, Č kept")
        << "Nazev"
        << "vrtačka" << 0 << QStringList {"1", "2", "6"};
    QTest::newRow("equals is case-sensitive") << "Nazev"
                                              << "vrtačka" << 1 << QStringList {"1"};
    QTest::newRow("starts with") << "Nazev"
                                 << "vrt" << 2 << QStringList {"1", "2", "3"};
    QTest::newRow("ends with") << "Nazev"
                               << "ka" << 3 << QStringList {"1", "3"};
    QTest::newRow("blanks around kept") << "Nazev"
                                        << " vrtačka " << 0 << QStringList {"6"};
    QTest::newRow("only blanks is no condition")
        << "Nazev"
        << "   " << 0 << QStringList {"1", "2", "3", "4", "5", "6", "7"};
    QTest::newRow("underscore is a wildcard") << "Nazev"
                                              << "v_t" << 0 << QStringList {"1", "2", "3", "6"};
    QTest::newRow("percent is a wildcard, NULL never matches")
        << "Nazev"
        << "%" << 0 << QStringList {"1", "2", "3", "4", "5", "6"};
    QTest::newRow("quote matches the stored quote") << "Nazev"
                                                    << "O'Neil" << 0 << QStringList {"4"};
    // The whole text is bound as one value, so its quotes stay part of the pattern and nothing
    // matches.
    QTest::newRow("quote cannot end the value") << "Nazev"
                                                << "x' OR '1'='1" << 0 << QStringList();
    // RokVyroby is an INTEGER column, so SQLite converts the bound text "2020" to a number before
    // comparing.
    QTest::newRow("equals on INTEGER compares numerically")
        << "RokVyroby"
        << "2020" << 1 << QStringList {"1", "3"};
}

void TestSqlClauses::matching()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(QStringList, ids);

    TNastavTridFiltr p;
    // The filter sits in slot 2 and the Id sort in slot 1, so the Ids come back in a fixed order.
    p.Filters[2] = filter(field, value, mode);
    p.Sorts[1] = {"Id", 0};
    dataset::MemTable table;
    m_model->LoadAppliancesFiltered(table, p);
    QCOMPARE(fixture::column(table, "Id"), ids);
}

void TestSqlClauses::sortAndFilterTogether()
{
    TNastavTridFiltr p;
    p.Sorts[1] = {"Budova", 0};
    // Building ascending, then Nazev descending within it, over the rows in dílna: 1, 5, 4.
    p.Sorts[2] = {"Nazev", 1};
    p.Filters[1] = filter("Mistnost", "dílna");
    dataset::MemTable table;
    m_model->LoadAppliancesFiltered(table, p);
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"1", "5", "4"}));
    // recNo reads 3 after loading these three rows.
    QCOMPARE(table.recNo(), 3);

    // Adding Budova = A keeps 1 and 5, so 4 lies in another building.
    p.Filters[3] = filter("Budova", "A", 1);
    m_model->LoadAppliancesFiltered(table, p);
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"1", "5"}));
}

void TestSqlClauses::noConditionsLoadLikeLoadAppliances()
{
    dataset::MemTable all;
    dataset::MemTable filtered;
    m_model->LoadAppliances(all);
    // Default parameters must give the same fields and the same row order as the unfiltered load.
    m_model->LoadAppliancesFiltered(filtered, TNastavTridFiltr());
    QCOMPARE(fixture::fieldSummary(filtered), fixture::fieldSummary(all));
    QCOMPARE(fixture::column(filtered, "Nazev"), fixture::column(all, "Nazev"));
}

void TestSqlClauses::unknownColumns_data()
{
    QTest::addColumn<TNastavTridFiltr>("params");
    QTest::addColumn<QString>("message");

    TNastavTridFiltr p;
    // Every name is checked against the columns of spotrebice. SQL-like text, an empty name and a
    // column of another table (Klic) all fail, with the name quoted in the message.
    p.Filters[1] = filter("Nazev LIKE '%' OR 1=1 --", "x");
    QTest::newRow("filter with SQL for a name")
        << p << R"(Tabulka spotrebice nemá sloupec "Nazev LIKE '%' OR 1=1 --".)";

    p = {};
    p.Filters[1] = filter("", "x");
    QTest::newRow("filter without a name") << p << R"(Tabulka spotrebice nemá sloupec "".)";

    p = {};
    p.Sorts[2] = {"Nazev; DROP TABLE mereni", 0};
    QTest::newRow("sort with SQL for a name")
        << p << R"(Tabulka spotrebice nemá sloupec "Nazev; DROP TABLE mereni".)";

    p = {};
    p.Sorts[1] = {"Klic", 0};
    QTest::newRow("column of another table") << p << R"(Tabulka spotrebice nemá sloupec "Klic".)";
}

void TestSqlClauses::unknownColumns()
{
    QFETCH(TNastavTridFiltr, params);
    QFETCH(QString, message);

    dataset::MemTable table;
    // The table is loaded first so the test can show that a failed filtered load leaves its seven
    // rows in place.
    m_model->LoadAppliances(table);
    try {
        m_model->LoadAppliancesFiltered(table, params);
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(table.recordCount(), 7);
    // The model is released before the file is read directly through fixture::rows.
    m_model.reset();
    QCOMPARE(fixture::rows(m_path, "SELECT name FROM sqlite_master WHERE name = 'mereni'"),
             QStringList {"mereni"});
}

// A QCoreApplication is enough here because no widget is used.
QTEST_GUILESS_MAIN(TestSqlClauses)
#include "tst_sql_clauses.moc"
