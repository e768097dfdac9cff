/*
 * Drives TDBModel against real SQLite register files, one fresh file per test made in `init` and
 * removed in `cleanup`. Each test opens the model on the file, then checks schemas, loads into
 * MemTable, searches, row writes, settings and statistics by reading the file through the
 * fixture's own connections. Locks and competing writers come from a second Connection holding a
 * transaction. The error tests check how SQLite failures become DatabaseError codes and Czech
 * messages, and that refused files stay byte for byte as they were. The index tests add a profile
 * trace to every new connection so a measurement load's scans and sorts can be counted.
 */
#include "register_fixture.h"

#include <dataset/numberformat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <sqlite3.h>
#include <unistd.h>

using record_store::Connection;
using record_store::DatabaseError;

namespace {

// The exact text SQLite keeps in sqlite_master for the table; tests compare it character for
// character, so any change of spacing or order here breaks them.
const QString SchemaSpotrebice = QStringLiteral(
    "CREATE TABLE spotrebice (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,Nazev VARCHAR(30),Typ "
    "VARCHAR(30),Vyrobce VARCHAR(30),KodRFID VARCHAR(30),CarovyKod VARCHAR(30),InventarniCislo "
    "VARCHAR(30),VyrobniCislo VARCHAR(30),Budova VARCHAR(30),Mistnost VARCHAR(30),HmotnaOdpoved "
    "VARCHAR(30),RokVyroby INTEGER,JmenNapeti INTEGER,JmenProud REAL,JmenPrikon "
    "INTEGER,DelkaSitPrivodu REAL,SkupPouz VARCHAR(2),TridaOchrany VARCHAR(4),TypNepripevSpotreb "
    "INTEGER,Sestava INTEGER,Poznamka TEXT)");
// The CHECK, NOT NULL and FOREIGN KEY clauses here are what the constraint-violation rows hit, and
// `deleteRecord_cascadesMeasurements` expects the ON DELETE CASCADE to run through the model.
const QString SchemaMereni = QStringLiteral(
    "CREATE TABLE mereni (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Spotrebic_id INTEGER NOT "
    "NULL, TypUkonu VARCHAR(7) NOT NULL, Prohlidka INTEGER CHECK (Prohlidka IN (0,1)), "
    "PznKProhlidce VARCHAR(255), IzOdpor INTEGER, OdporOchrVodice REAL, DotykProud REAL, "
    "RozdilProud REAL, NahradUnikProud REAL, Datum VARCHAR(10), DatumPristi VARCHAR(10), "
    "ZkouskaChodu INTEGER CHECK (ZkouskaChodu IN (0,1)), PznZkouskaChodu VARCHAR(255), RevTechnik "
    "VARCHAR(255), MerPristroj VARCHAR(255), MerPristroj2 VARCHAR(255), CelkoveHodnoceni INTEGER "
    "CHECK (CelkoveHodnoceni IN (0,1)), FOREIGN KEY (Spotrebic_id) REFERENCES spotrebice (Id) ON "
    "DELETE CASCADE )");
// Klic is UNIQUE, so a setting key can have only one row.
const QString SchemaNastaveni
    = QStringLiteral("CREATE TABLE nastaveni (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,Klic "
                     "VARCHAR(20) NOT NULL UNIQUE,Hodnota VARCHAR(50) NULL)");

// The index row in `schemaOf`'s "type|name|table|sql" form. On (Spotrebic_id, Datum) it lets a
// per-appliance load filter and come out in date order without a full scan or a sort.
const QString IndexEntry = QStringLiteral(
    "index|mereni_spotrebic|mereni|CREATE INDEX mereni_spotrebic ON mereni (Spotrebic_id, Datum)");

// Every object of the file: type, name, table and creating statement, in creation order.
QStringList schemaOf(const QString &path)
{
    // Ordering by rowid lists objects in creation order, so an index added later shows up as the
    // last entry.
    return fixture::rows(path,
                         "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid");
}

// Every row of every table, SQLite's own AUTOINCREMENT counters included.
QStringList contentOf(const QString &path)
{
    QStringList content;
    // sqlite_sequence is included so that a change in an AUTOINCREMENT counter also counts as a
    // change of content.
    for (const char *table : {"spotrebice", "mereni", "nastaveni", "sqlite_sequence"})
        content
            += fixture::rows(path, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    return content;
}

// A register as files were made before the measurement index, with the sample rows.
void makeRegisterWithoutIndex(const QString &path)
{
    // Builds the three tables by hand, without the index that `CreateDatabase` would add, and
    // stores the version row itself.
    fixture::exec(
        path,
        SchemaSpotrebice + ";" + SchemaMereni + ";" + SchemaNastaveni
            + ";INSERT INTO nastaveni (Klic, Hodnota) VALUES ('Verze', 'QV-2026-08-10');");
    fixture::exec(path, fixture::sampleAppliances());
    fixture::exec(path, fixture::sampleMeasurements());
}

// A statement that finished on a connection opened while the recorder was installed: its text,
// its steps through full table scans and its sorts.
struct FinishedStatement
{
    // The statement text as SQLite kept it; it is later run again under EXPLAIN QUERY PLAN.
    QString sql;
    // Steps taken through a full table scan; zero means every row was reached by an index.
    int fullScanSteps = 0;
    // Sort operations run; zero means the rows already came in the wanted order.
    int sorts = 0;
};

QList<FinishedStatement> &finishedStatements()
{
    // A function-local static, because the trace callback is registered with a null context and
    // has no other way to reach the list.
    static QList<FinishedStatement> statements;
    return statements;
}

int recordStatement(unsigned, void *, void *statement, void *)
{
    // With SQLITE_TRACE_PROFILE the third argument is the finished statement. Its counters are
    // read at that point, so they cover the whole run.
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    finishedStatements().append({QString::fromUtf8(sqlite3_sql(stmt)),
                                 sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0),
                                 sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 0)});
    return 0;
}

// Run by SQLite for every connection opened while installed, the model's own among them.
int recordStatementsOf(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    // Each connection opened while the extension is installed gets the profile trace; returning
    // SQLITE_OK lets the open go on.
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, recordStatement, nullptr);
    return SQLITE_OK;
}

// An invalid QVariant marks its field as null, so a row can leave out the appliance, the type or
// the inspection flag. Id is always a null AutoInc, so the file picks the new id.
TSQLInfoMap measurementMap(const QVariant &applianceId, const QVariant &typUkonu,
                           const QVariant &prohlidka)
{
    using dataset::FieldType;
    TSQLInfoMap map;
    map.Add("Id", {QVariant(), FieldType::AutoInc, true});
    map.Add("Spotrebic_id", {applianceId, FieldType::Integer, !applianceId.isValid()});
    map.Add("TypUkonu", {typUkonu, FieldType::String, !typUkonu.isValid()});
    map.Add("Prohlidka", {prohlidka, FieldType::Integer, !prohlidka.isValid()});
    map.Add("Datum", {QString("2025-03-01"), FieldType::String, false});
    return map;
}

// Returns the message of a DatabaseError, or the text "(no error)" when the call returns normally;
// any other exception is not caught.
template<typename F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// SQLite's own words: the details of a file error, the message of any other.
template<typename F> QString sqliteTextOf(F &&f)
{
    try {
        f();
    } catch (const DatabaseError &e) {
        return e.details().isEmpty() ? e.message() : e.details();
    }
    return QStringLiteral("(no error)");
}

// 0 stands for "nothing thrown"; a caller compares the result with DatabaseError codes such as
// RowChanged.
template<typename F> int errorCodeOf(F &&f)
{
    try {
        f();
    } catch (const DatabaseError &e) {
        return e.code();
    }
    return 0;
}

// As root a file's mode does not stop writes; the immutable attribute does.
bool setReadOnly(const QString &path, bool readOnly)
{
    // For a normal user, read-only means r--r--r--, and undoing it adds back only the owner's
    // write bit. As root the immutable flag is toggled instead, and a failing chattr returns false
    // so the caller can skip the test.
    if (geteuid() != 0) {
        const auto mode = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        return QFile::setPermissions(path, readOnly ? mode : mode | QFile::WriteOwner);
    }
    QProcess chattr;
    chattr.start("chattr", {readOnly ? "+i" : "-i", path});
    return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit
        && chattr.exitCode() == 0;
}

} // namespace

class TestDbModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createDatabase_newFile();
    void createDatabase_refused_data();
    void createDatabase_refused();

    void loads_emptyFileKeepsFields();
    void loads_rowsAndCursor();
    void loads_valuesOfAnotherKindAreKept();
    void loads_measurementsAfterWritesAndLocks();
    void noOpenFile_badPaths();
    void searchAppliances_data();
    void searchAppliances();

    void insertRecord_newRowGetsNextId();
    void updateRecord_storesEveryFieldWhole();
    void writeValues_data();
    void writeValues();
    void floatToSql_data();
    void floatToSql();
    void rowWrites_otherThanOneRowRollBack();
    void deleteRecord_cascadesMeasurements();
    void rowWrites_afterAnotherCopysWrite_data();
    void rowWrites_afterAnotherCopysWrite();
    void rowWrites_untouchedValuesStayAsStored();
    void rowWrites_constraintViolations_data();
    void rowWrites_constraintViolations();
    void rowWrites_unknownNames_data();
    void rowWrites_unknownNames();

    void settings_keysAndValues();
    void statistics();

    void transaction_readsStayOpenUntilClose();
    void transaction_failedCommitLeavesNothing();

    void errors_refusedFilesStayUnchanged_data();
    void errors_refusedFilesStayUnchanged();
    void errors_fileErrorsInCzech_data();
    void errors_fileErrorsInCzech();
    void createDatabase_failureRemovesTheNewFile();
    void errors_exclusiveLock();
    void errors_anotherWriter();
    void errors_readOnlyFile();

    void index_addedToOlderFileAtOpen();
    void index_unwritableFileOpensAsItWas_data();
    void index_unwritableFileOpensAsItWas();
    void index_measurementLoadUsesIt_data();
    void index_measurementLoadUsesIt();

private:
    // Held by pointer so that `cleanup` can destroy the directory, and with it every file of the
    // test, before the next test's `init`.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestDbModel::init()
{
    // Each test starts on a new empty register, so no test sees another's rows, locks or journal.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = fixture::newRegister(*m_dir);
}

void TestDbModel::cleanup()
{
    m_dir.reset();
}

void TestDbModel::createDatabase_newFile()
{
    // sqlite_sequence is left out because SQLite makes it on its own for the AUTOINCREMENT tables.
    QCOMPARE(fixture::rows(m_path,
                           "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                           "AND name <> 'sqlite_sequence' ORDER BY rowid"),
             (QStringList {"spotrebice|" + SchemaSpotrebice, "mereni|" + SchemaMereni,
                           "nastaveni|" + SchemaNastaveni}));
    // Indexes SQLite makes automatically, such as the one for the UNIQUE Klic, have a null sql, so
    // this leaves only indexes the program created.
    QCOMPARE(fixture::rows(m_path,
                           "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type = "
                           "'index' AND sql IS NOT NULL"),
             QStringList {IndexEntry});
    QCOMPARE(fixture::rows(m_path, "SELECT Klic, Hodnota FROM nastaveni"),
             QStringList {"Verze|QV-2026-08-10"});
    QCOMPARE(fixture::rows(m_path,
                           "SELECT (SELECT COUNT(*) FROM spotrebice) + "
                           "(SELECT COUNT(*) FROM mereni)"),
             QStringList {"0"});

    const QString quoted = m_dir->filePath("uvozovka.sqlite");
    // A version stamp with single quotes must land in the file as given.
    QVERIFY(TDBModel::CreateDatabase(quoted, "QV-'2026'"));
    QCOMPARE(fixture::rows(quoted, "SELECT Hodnota FROM nastaveni"), QStringList {"QV-'2026'"});
}

void TestDbModel::createDatabase_refused_data()
{
    QTest::addColumn<QString>("setup");

    QTest::newRow("register") << QString();
    // The file already has mereni, so creating it fails partway; the byte comparison below needs
    // the tables made before that to be rolled back.
    QTest::newRow("only mereni, created tables roll back") << SchemaMereni;
    QTest::newRow("not a database") << "text";
}

void TestDbModel::createDatabase_refused()
{
    QFETCH(QString, setup);
    const QString path = m_dir->filePath("existujici.sqlite");
    if (setup.isEmpty()) {
        fixture::newRegister(*m_dir, "existujici.sqlite");
    } else if (setup == "text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("Toto není databáze, jen text.\n").repeated(200));
    } else {
        fixture::exec(path, setup);
    }
    const QByteArray before = fixture::bytes(path);

    QVERIFY(!TDBModel::CreateDatabase(path, TDBModel::CurrentVersionStamp));
    // A refused create leaves the file byte for byte as it was and leaves no -journal file behind.
    QCOMPARE(fixture::bytes(path), before);
    QVERIFY(!QFile::exists(path + "-journal"));
}

void TestDbModel::loads_emptyFileKeepsFields()
{
    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    model.LoadAppliances(table);
    QVERIFY(table.isActive());
    QCOMPARE(table.recordCount(), 0);
    // On an empty table the record number is 0.
    QCOMPARE(table.recNo(), 0);
    QCOMPARE(fixture::fieldSummary(table),
             (QStringList {"Id AutoInc 0 required",
                           "Nazev String 30 optional",
                           "Typ String 30 optional",
                           "Vyrobce String 30 optional",
                           "KodRFID String 30 optional",
                           "CarovyKod String 30 optional",
                           "InventarniCislo String 30 optional",
                           "VyrobniCislo String 30 optional",
                           "Budova String 30 optional",
                           "Mistnost String 30 optional",
                           "HmotnaOdpoved String 30 optional",
                           "RokVyroby Integer 0 optional",
                           "JmenNapeti Integer 0 optional",
                           "JmenProud Float 0 optional",
                           "JmenPrikon Integer 0 optional",
                           "DelkaSitPrivodu Float 0 optional",
                           "SkupPouz String 2 optional",
                           "TridaOchrany String 4 optional",
                           "TypNepripevSpotreb Integer 0 optional",
                           "Sestava Integer 0 optional",
                           "Poznamka Memo 0 optional"}));

    // Loading the measurements of an appliance the file lacks still gives an active, empty table
    // with all 18 fields of mereni.
    model.LoadApplianceMeasurements(table, 1);
    QVERIFY(table.isActive());
    QCOMPARE(table.recordCount(), 0);
    const QStringList fields = fixture::fieldSummary(table);
    QCOMPARE(fields.size(), 18);
    QCOMPARE(fields.mid(0, 4),
             (QStringList {"Id AutoInc 0 required", "Spotrebic_id Integer 0 required",
                           "TypUkonu String 7 required", "Prohlidka Integer 0 optional"}));
    QCOMPARE(fields[6], "OdporOchrVodice Float 0 optional");
    QCOMPARE(fields[10], "Datum String 10 optional");
    QCOMPARE(fields[17], "CelkoveHodnoceni Integer 0 optional");
}

// A file written by another program may hold a real or a text in an INTEGER column: it loads as
// SQLite converts it, never as an empty field that the next save would write back as NULL.
void TestDbModel::loads_valuesOfAnotherKindAreKept()
{
    // The statement puts a real into an INTEGER column, text into another and the text '12.5' into
    // a REAL column. By column affinity, 230.5 and '1998 (odhad)' keep their kind, and '12.5' is
    // stored as the real 12.5.
    fixture::exec(m_path,
                  "INSERT INTO spotrebice (Nazev, JmenNapeti, RokVyroby, JmenProud) "
                  "VALUES ('Fén', 230.5, '1998 (odhad)', '12.5')");
    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    model.LoadAppliances(table);
    // 230.5 is read back as the integer 230, and '1998 (odhad)' as 1998 from its leading digits.
    QCOMPARE(table.asInteger("JmenNapeti"), 230);
    QCOMPARE(table.asInteger("RokVyroby"), 1998);
    QCOMPARE(table.asFloat("JmenProud"), 12.5);
}

void TestDbModel::loads_rowsAndCursor()
{
    fixture::exec(m_path, fixture::sampleAppliances());
    fixture::exec(m_path, fixture::sampleMeasurements());
    fixture::exec(m_path,
                  "UPDATE spotrebice SET JmenProud = 12.5, Nazev = "
                  "'Prodlužovací přívod 25 m, dílna č. 3' WHERE Id = 7");
    TDBModel model;
    model.OpenDatabase(m_path);

    dataset::MemTable table;
    model.LoadAppliances(table);
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"1", "2", "3", "4", "5", "6", "7"}));
    // After a load the cursor stands on the last row, here Id 7, so the field reads below come
    // from that row.
    QCOMPARE(table.recNo(), 7);
    QCOMPARE(table.asString("Nazev"), "Prodlužovací přívod 25 m, dílna č. 3");
    QCOMPARE(table.value("JmenProud"), QVariant(12.5));
    QCOMPARE(table.value("RokVyroby"), QVariant(2021));
    QVERIFY(table.isNull("Poznamka"));

    model.LoadApplianceMeasurements(table, 1);
    // The measurements of appliance 1 come in date order, not id order: 2022-11-30 (Id 2),
    // 2023-06-10 (Id 4), 2024-05-02 (Id 1).
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"2", "4", "1"}));
    QCOMPARE(fixture::column(table, "Datum"),
             (QStringList {"2022-11-30", "2023-06-10", "2024-05-02"}));
    QCOMPARE(table.recNo(), 3);

    model.LoadApplianceMeasurements(table, 3);
    QCOMPARE(table.recordCount(), 0);
    QCOMPARE(table.fieldCount(), 18);

    // All four measurements are listed by date, so Id 3 (2023-01-15) falls between Id 2 and Id 4,
    // and the cursor ends on the latest date.
    model.LoadMeasurements(table);
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"2", "3", "4", "1"}));
    QCOMPARE(table.recNo(), 4);
    QCOMPARE(table.asString("Datum"), "2024-05-02");
}

void TestDbModel::loads_measurementsAfterWritesAndLocks()
{
    fixture::exec(m_path, fixture::sampleAppliances());
    fixture::exec(m_path, fixture::sampleMeasurements());
    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    model.LoadApplianceMeasurements(table, 1);
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"2", "4", "1"}));
    QVERIFY(model.DeleteRecord("mereni", 4));

    // The committed write ended the model's transaction, so another connection can lock the
    // file; the load fails and leaves the table as it was, and the next one reads afresh.
    Connection other;
    // BEGIN EXCLUSIVE blocks readers too, so the model's next load meets a lock.
    other.open(m_path);
    other.exec("BEGIN EXCLUSIVE");
    QCOMPARE(sqliteTextOf([&] { model.LoadApplianceMeasurements(table, 2); }),
             "database is locked");
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"2", "4", "1"}));
    other.exec("ROLLBACK");
    model.LoadApplianceMeasurements(table, 1);
    // Read afresh, the list no longer has Id 4, deleted above.
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"2", "1"}));
    model.LoadApplianceMeasurements(table, 2);
    QCOMPARE(fixture::column(table, "Id"), QStringList {"3"});
}

void TestDbModel::noOpenFile_badPaths()
{
    TDBModel model;
    dataset::MemTable table;
    // Until `OpenDatabase` succeeds, every load or setting call throws a DatabaseError with the
    // same Czech message.
    QCOMPARE(errorOf([&] { model.LoadAppliances(table); }), "Soubor databáze není otevřen.");
    QCOMPARE(errorOf([&] { model.GetSetting("Nazev"); }), "Soubor databáze není otevřen.");
    // A missing folder fails the open; SQLite's own words arrive in the details.
    QCOMPARE(sqliteTextOf([&] { model.OpenDatabase(m_dir->filePath("chybi/registr.sqlite")); }),
             "unable to open database file");
    QCOMPARE(errorOf([&] { model.OpenDatabase(""); }), "Není zadán název souboru databáze.");
    // A failed open leaves the model with no open file.
    QCOMPARE(errorOf([&] { model.LoadAppliances(table); }), "Soubor databáze není otevřen.");

    // `CreateDatabase` reports failure by returning false rather than throwing.
    QVERIFY(!TDBModel::CreateDatabase(m_dir->filePath("chybi/registr.sqlite"), "QV"));
    QVERIFY(!TDBModel::CreateDatabase("", "QV"));
}

void TestDbModel::searchAppliances_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");

    // "inv-00" matches INV-001 and INV-002 in any letter case; row 4's 'inv-010' has no "00" and
    // stays out.
    QTest::newRow("ASCII case ignored") << "inv-00" << QStringList {"1", "2"};
    // "7" matches Id 2 through KodRFID 'RF_7', Id 3 through CarovyKod '8590007' and Id 7 through
    // InventarniCislo 'INV-777'.
    QTest::newRow("any of the four identifiers") << "7" << QStringList {"2", "3", "7"};
    // The underscore is passed to LIKE unescaped and matches any one character, so "_7" finds the
    // same three rows as "7".
    QTest::newRow("underscore is a wildcard") << "_7" << QStringList {"2", "3", "7"};
    // LIKE on NULL is never true, so Id 5, whose four identifiers are all NULL, is missing even
    // for an empty search.
    QTest::newRow("empty: all but the row without identifiers")
        << "" << QStringList {"1", "2", "3", "4", "6", "7"};
    QTest::newRow("percent: the same") << "%" << QStringList {"1", "2", "3", "4", "6", "7"};
    // A quote and SQL words in the search are matched as plain text and find no row.
    QTest::newRow("no match") << "X' OR 1=1 --" << QStringList();
}

void TestDbModel::searchAppliances()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    fixture::exec(m_path, fixture::sampleAppliances());
    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    model.SearchAppliances(table, text);
    QCOMPARE(fixture::column(table, "Id"), ids);
    // A search fills a table of six fields, ending with VyrobniCislo.
    QCOMPARE(table.fieldCount(), 6);
    QCOMPARE(table.field(5).name, "VyrobniCislo");
}

void TestDbModel::insertRecord_newRowGetsNextId()
{
    fixture::exec(m_path, fixture::sampleAppliances());
    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    model.LoadAppliances(table);
    table.append();
    table.setValue("Nazev", "Rychlovarná konvice");
    table.setValue("RokVyroby", 2022);
    qint32 newId = -1;
    QVERIFY(model.InsertRecord("spotrebice", fixture::rowMap(table), newId));
    // The sample rows end at Id 7, so the new row gets 8.
    QCOMPARE(newId, 8);
    QCOMPARE(fixture::rows(m_path, "SELECT Id, Nazev, RokVyroby FROM spotrebice WHERE Id = 8"),
             QStringList {"8|Rychlovarná konvice|2022"});

    // AUTOINCREMENT never hands out the id of a deleted row again.
    QVERIFY(model.DeleteRecord("spotrebice", 8));
    // sqlite_sequence still holds 8 after the delete, so the next insert gets 9.
    QVERIFY(model.InsertRecord("spotrebice", fixture::rowMap(table), newId));
    QCOMPARE(newId, 9);
}

void TestDbModel::updateRecord_storesEveryFieldWhole()
{
    fixture::exec(m_path, fixture::sampleAppliances());
    const QStringList untouched = fixture::rows(m_path, "SELECT * FROM spotrebice WHERE Id <> 4");
    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    model.LoadAppliances(table);
    QVERIFY(table.locate("Id", 4));
    table.edit();
    const QString name = "O'Neil stolní lampa s vypínačem na šňůře";
    // 40 characters, more than the VARCHAR(30). SQLite does not enforce the declared length, and
    // the whole name must be stored.
    QCOMPARE(name.size(), 40);
    table.setValue("Nazev", name);
    // Text with a decimal comma in a Float field is stored as the real 12.5.
    table.setValue("JmenProud", "12,5");
    table.setValue("Sestava", 3);
    table.setNull("Mistnost");
    QVERIFY(model.UpdateRecord("spotrebice", 4, fixture::rowMap(table)));
    table.post();

    QCOMPARE(fixture::rows(m_path,
                           "SELECT typeof(Id), Id, Nazev, typeof(JmenProud), JmenProud, "
                           "typeof(Sestava), Sestava, Mistnost, Budova, RokVyroby "
                           "FROM spotrebice WHERE Id = 4"),
             QStringList {"integer|4|" + name + "|real|12.5|integer|3|NULL|B|2015"});
    // Only row 4 changes; every other row is compared byte for byte with the snapshot taken before
    // the model opened.
    QCOMPARE(fixture::rows(m_path, "SELECT * FROM spotrebice WHERE Id <> 4"), untouched);
}

// Each row stores one value of JmenProud (REAL), RokVyroby (INTEGER) or Nazev (VARCHAR).
void TestDbModel::writeValues_data()
{
    using dataset::FieldType;
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("real with a decimal comma as text")
        << "JmenProud" << int(FieldType::Float) << QVariant("12,5") << "real|12.5";
    // 0.1 + 0.2 is written with 15 significant digits, so the file holds exactly 0.3.
    QTest::newRow("real rounded to 15 digits")
        << "JmenProud" << int(FieldType::Float) << QVariant(0.1 + 0.2) << "real|0.3";
    // "1.5e+20" is how SQLite prints that real, not how it was written.
    QTest::newRow("large real") << "JmenProud" << int(FieldType::Float) << QVariant(1.5e20)
                                << "real|1.5e+20";
    QTest::newRow("integer as text")
        << "RokVyroby" << int(FieldType::Integer) << QVariant(" 2019 ") << "integer|2019";
    QTest::newRow("negative integer")
        << "RokVyroby" << int(FieldType::Integer) << QVariant(-7) << "integer|-7";
    // 5000000000 does not fit in 32 bits and must still be stored whole.
    QTest::newRow("large integer kept whole")
        << "RokVyroby" << int(FieldType::Integer) << QVariant(5000000000LL) << "integer|5000000000";
    QTest::newRow("text of a number")
        << "Nazev" << int(FieldType::String) << QVariant(42) << "text|42";
    QTest::newRow("invalid value is null")
        << "Nazev" << int(FieldType::String) << QVariant() << "null|NULL";
    // These two rows are refused before anything is stored; their `stored` column holds the
    // expected Czech message instead.
    QTest::newRow("not a whole number")
        << "RokVyroby" << int(FieldType::Integer) << QVariant("dva tisíce")
        << R"(Hodnota "dva tisíce" pole "RokVyroby" není celé číslo.)";
    QTest::newRow("not a number") << "JmenProud" << int(FieldType::Float) << QVariant("12 A")
                                  << R"(Hodnota "12 A" pole "JmenProud" není číslo.)";
}

void TestDbModel::writeValues()
{
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    fixture::exec(m_path, fixture::sampleAppliances());
    TDBModel model;
    model.OpenDatabase(m_path);
    TSQLInfoMap map;
    map.Add(field, {value, dataset::FieldType(type), false});
    // A false return fails the test through the QVERIFY inside the lambda; a throw skips it and
    // `errorOf` returns the message.
    const QString error = errorOf([&] { QVERIFY(model.UpdateRecord("spotrebice", 2, map)); });
    if (error != "(no error)") {
        QCOMPARE(error, stored);
        return;
    }
    QCOMPARE(fixture::rows(
                 m_path, QString("SELECT typeof(%1), %1 FROM spotrebice WHERE Id = 2").arg(field)),
             QStringList {stored});
}

void TestDbModel::floatToSql_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("literal");

    QTest::newRow("decimal point") << 12.5 << "12.5";
    QTest::newRow("whole") << 230.0 << "230";
    QTest::newRow("negative") << -0.5 << "-0.5";
    // 1/3 is cut to 15 significant digits.
    QTest::newRow("15 digits") << 1.0 / 3.0 << "0.333333333333333";
    // The value is rounded to 15 significant digits and written in exponent form, with a point
    // even though the program's number format uses a comma.
    QTest::newRow("large") << 1.23456789012345678e17 << "1.23456789012346E17";
    QTest::newRow("small") << 1e-7 << "1E-7";
}

void TestDbModel::floatToSql()
{
    QFETCH(double, value);
    QFETCH(QString, literal);
    // Guards the premise: the program's number format uses a decimal comma, and the literal still
    // has to carry a point for SQL.
    QCOMPARE(dataset::numberFormat().decimalSeparator, QChar(','));
    QCOMPARE(TDBModel::FloatToSQL(value), literal);
}

void TestDbModel::rowWrites_otherThanOneRowRollBack()
{
    fixture::exec(m_path, fixture::sampleAppliances());
    const QStringList before = fixture::rows(m_path, "SELECT * FROM spotrebice");
    TDBModel model;
    model.OpenDatabase(m_path);
    TSQLInfoMap map;
    map.Add("Nazev", {QString("Nikdo"), dataset::FieldType::String, false});
    // Id 99 does not exist, so the update and the delete touch no row and return false instead of
    // throwing.
    QVERIFY(!model.UpdateRecord("spotrebice", 99, map));
    QVERIFY(!model.DeleteRecord("spotrebice", 99));
    QVERIFY(model.DeleteRecord("spotrebice", 3));
    // A second delete of the same row finds nothing and returns false.
    QVERIFY(!model.DeleteRecord("spotrebice", 3));
    // Row 3 is the third in rowid order, so the file must hold the snapshot without its third
    // line.
    QCOMPARE(fixture::rows(m_path, "SELECT * FROM spotrebice"), before.mid(0, 2) + before.mid(3));
}

void TestDbModel::deleteRecord_cascadesMeasurements()
{
    fixture::exec(m_path, fixture::sampleAppliances());
    fixture::exec(m_path, fixture::sampleMeasurements());
    TDBModel model;
    model.OpenDatabase(m_path);
    QVERIFY(model.DeleteRecord("spotrebice", 1));
    // Deleting appliance 1 takes its measurements 1, 2 and 4 with it, leaving only 3 of appliance
    // 2.
    QCOMPARE(fixture::rows(m_path, "SELECT Id, Spotrebic_id FROM mereni"), QStringList {"3|2"});
    QVERIFY(model.DeleteRecord("mereni", 3));
    QCOMPARE(fixture::rows(m_path, "SELECT COUNT(*) FROM mereni"), QStringList {"0"});
}

void TestDbModel::rowWrites_afterAnotherCopysWrite_data()
{
    QTest::addColumn<bool>("otherDeletes");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("outcome");

    // A save carries the values the row was loaded with and is refused with RowChanged when the
    // other copy changed the row. A delete goes ahead over such a change. Either write returns
    // false when the row is gone.
    QTest::newRow("save after the other copy changed the row") << false << false << "refused";
    QTest::newRow("save after the other copy deleted the row") << true << false << "false";
    QTest::newRow("delete after the other copy changed the row") << false << true << "true";
    QTest::newRow("delete after the other copy deleted the row") << true << true << "false";
}

void TestDbModel::rowWrites_afterAnotherCopysWrite()
{
    QFETCH(bool, otherDeletes);
    QFETCH(bool, deleting);
    QFETCH(QString, outcome);
    fixture::exec(m_path, fixture::sampleAppliances());
    TDBModel mine;
    mine.OpenDatabase(m_path);
    dataset::MemTable table;
    mine.LoadAppliances(table);
    QVERIFY(table.locate("Id", 4));
    table.edit();
    table.setValue("Nazev", "Lampa u okna");
    // A write of this copy's own ends its reading, so the other copy may commit.
    mine.SetSetting("Osoba", "Jan");

    TDBModel other;
    other.OpenDatabase(m_path);
    if (otherDeletes) {
        QVERIFY(other.DeleteRecord("spotrebice", 4));
    } else {
        TSQLInfoMap change;
        change.Add("Mistnost", {QString("sklad B"), dataset::FieldType::String, false});
        QVERIFY(other.UpdateRecord("spotrebice", 4, change));
    }
    // The file as the other copy left it; unless this copy's delete succeeds, its write must leave
    // the file exactly so.
    QStringList stored = fixture::rows(m_path, "SELECT * FROM spotrebice ORDER BY Id");

    QString result;
    const int code = errorCodeOf([&] {
        const bool done = deleting
            ? mine.DeleteRecord("spotrebice", 4)
            : mine.UpdateRecord("spotrebice", 4, fixture::rowMap(table, true));
        result = done ? "true" : "false";
    });
    // Only RowChanged becomes "refused"; any other error code leaves `result` empty and fails the
    // comparison.
    if (code == DatabaseError::RowChanged)
        result = "refused";
    QCOMPARE(result, outcome);
    if (outcome == "true")
        stored = stored.filter(QRegularExpression("^(?!4\\|)"));
    QCOMPARE(fixture::rows(m_path, "SELECT * FROM spotrebice ORDER BY Id"), stored);
    // A refused or failed write does not touch the user's edit held in memory.
    QCOMPARE(table.asString("Nazev"), "Lampa u okna");

    // Nothing was left pending or locked: the other copy writes on, and a row nobody else
    // touched is saved by this copy as before.
    TSQLInfoMap change;
    change.Add("Budova", {QString("D"), dataset::FieldType::String, false});
    QVERIFY(other.UpdateRecord("spotrebice", 1, change));
    // The pending edit is dropped before moving to another row.
    table.cancel();
    QVERIFY(table.locate("Id", 3));
    table.edit();
    table.setValue("Nazev", "Vrtačka aku");
    QVERIFY(mine.UpdateRecord("spotrebice", 3, fixture::rowMap(table, true)));
    QCOMPARE(fixture::rows(m_path, "SELECT Nazev, Budova FROM spotrebice WHERE Id IN (1, 3)"),
             QStringList({"vrtačka|D", "Vrtačka aku|A"}));
}

void TestDbModel::rowWrites_untouchedValuesStayAsStored()
{
    // Values another program wrote: text in number columns, a real with more digits than the
    // program writes, CR LF in a note.
    fixture::exec(m_path,
                  "INSERT INTO spotrebice (Id, Nazev, RokVyroby, JmenNapeti, JmenProud, "
                  "JmenPrikon, DelkaSitPrivodu, Poznamka, Typ) VALUES (1, 'Vrtačka', 'není číslo', "
                  "'abc', '12,5', 2000.0, 0.1 + 0.2, 'první' || char(13, 10) || 'druhý', X'6869')");
    // The sample row holds text in the number columns, a real computed by SQLite from 0.1 + 0.2
    // and a blob in Typ. typeof and hex show each value's exact storage, so even a rewrite to an
    // equal-looking value would show.
    const QString columns = "typeof(Nazev), hex(Nazev), typeof(RokVyroby), hex(RokVyroby), "
                            "typeof(JmenNapeti), hex(JmenNapeti), typeof(JmenProud), "
                            "hex(JmenProud), typeof(JmenPrikon), hex(JmenPrikon), "
                            "typeof(DelkaSitPrivodu), hex(DelkaSitPrivodu), typeof(Typ), hex(Typ)";
    const QStringList before = fixture::rows(m_path, "SELECT " + columns + " FROM spotrebice");
    // Each column that an UPDATE names leaves its name in a log.
    QStringList names = fixture::rows(m_path, "SELECT name FROM pragma_table_info('spotrebice')");
    // Each trigger fires when an UPDATE names its column in SET, whether or not the value changes.
    fixture::exec(m_path, "CREATE TABLE zapis (sloupec TEXT)");
    for (const QString &name : names) {
        fixture::exec(m_path,
                      QString("CREATE TRIGGER z_%1 AFTER UPDATE OF %1 ON spotrebice "
                              "BEGIN INSERT INTO zapis VALUES ('%1'); END")
                          .arg(name));
    }

    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    model.LoadAppliances(table);
    table.edit();
    table.setValue("Poznamka", "nová poznámka");
    QVERIFY(model.UpdateRecord("spotrebice", 1, fixture::rowMap(table, true)));
    table.post();
    QCOMPARE(fixture::rows(m_path, "SELECT " + columns + " FROM spotrebice"), before);
    // spotrebice has 21 columns.
    QCOMPARE(names.size(), 21);
    names.sort();
    // All 21 names are in the log, so the UPDATE sets every column; with the typeof and hex
    // comparison above, the untouched ones are written back exactly as stored.
    QCOMPARE(fixture::rows(m_path, "SELECT sloupec FROM zapis ORDER BY sloupec"), names);
    QCOMPARE(fixture::rows(m_path, "SELECT Poznamka FROM spotrebice"),
             QStringList {"nová poznámka"});

    // The posted row still matches the file, so the next save is no false alarm, and a field
    // the user does change is written as the program writes it.
    table.edit();
    table.setValue("RokVyroby", 2019);
    // The old values sent with this save match the file, so no change is reported; the changed
    // year is stored as an integer.
    QVERIFY(model.UpdateRecord("spotrebice", 1, fixture::rowMap(table, true)));
    QCOMPARE(fixture::rows(m_path, "SELECT typeof(RokVyroby), RokVyroby FROM spotrebice"),
             QStringList {"integer|2019"});
}

void TestDbModel::rowWrites_constraintViolations_data()
{
    QTest::addColumn<QVariant>("applianceId");
    QTest::addColumn<QVariant>("typUkonu");
    QTest::addColumn<QVariant>("prohlidka");
    QTest::addColumn<QString>("message");

    // These are SQLite's own messages. The foreign key failure shows the model's connection
    // enforces foreign keys.
    QTest::newRow("no such appliance")
        << QVariant(99) << QVariant("Revize") << QVariant(1) << "FOREIGN KEY constraint failed";
    QTest::newRow("check") << QVariant(1) << QVariant("Revize") << QVariant(2)
                           << "CHECK constraint failed: Prohlidka IN (0,1)";
    QTest::newRow("not null") << QVariant(1) << QVariant() << QVariant(0)
                              << "NOT NULL constraint failed: mereni.TypUkonu";
}

void TestDbModel::rowWrites_constraintViolations()
{
    QFETCH(QVariant, applianceId);
    QFETCH(QVariant, typUkonu);
    QFETCH(QVariant, prohlidka);
    QFETCH(QString, message);
    fixture::exec(m_path, fixture::sampleAppliances());
    TDBModel model;
    model.OpenDatabase(m_path);
    qint32 newId = -1;
    QCOMPARE(errorOf([&] {
                 model.InsertRecord("mereni", measurementMap(applianceId, typUkonu, prohlidka),
                                    newId);
             }),
             message);
    // A failed insert leaves newId at 0.
    QCOMPARE(newId, 0);
    QCOMPARE(fixture::rows(m_path, "SELECT COUNT(*) FROM mereni"), QStringList {"0"});

    QVERIFY(model.InsertRecord("mereni", measurementMap(1, "Revize", 1), newId));
    // The first successful insert gets Id 1, so the three refused inserts used up no AUTOINCREMENT
    // value.
    QCOMPARE(newId, 1);
    QCOMPARE(fixture::rows(m_path, "SELECT Spotrebic_id, TypUkonu FROM mereni"),
             QStringList {"1|Revize"});
}

void TestDbModel::rowWrites_unknownNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    // nastaveni is refused for row writes even though it exists.
    QTest::newRow("settings table") << "nastaveni"
                                    << "Klic"
                                    << R"(Neznámá tabulka "nastaveni".)";
    // The table name is checked against the known tables and refused when unknown. The check of
    // mereni at the end shows that nothing in the name was run.
    QTest::newRow("SQL for a table") << "spotrebice; DROP TABLE mereni"
                                     << "Nazev"
                                     << R"(Neznámá tabulka "spotrebice; DROP TABLE mereni".)";
    QTest::newRow("column of the other table") << "mereni"
                                               << "Nazev"
                                               << R"(Tabulka mereni nemá sloupec "Nazev".)";
    // A column name containing a quote and SQL is refused as an unknown column.
    QTest::newRow("quote in a column name")
        << "spotrebice"
        << R"(Nazev" = 'x', "Typ)"
        << R"(Tabulka spotrebice nemá sloupec "Nazev" = 'x', "Typ".)";
}

void TestDbModel::rowWrites_unknownNames()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, message);
    fixture::exec(m_path, fixture::sampleAppliances());
    const QStringList before = fixture::rows(m_path, "SELECT * FROM spotrebice");
    TDBModel model;
    model.OpenDatabase(m_path);
    TSQLInfoMap map;
    map.Add(field, {QString("x"), dataset::FieldType::String, false});
    qint32 newId = 0;
    QCOMPARE(errorOf([&] { model.InsertRecord(table, map, newId); }), message);
    QCOMPARE(errorOf([&] { model.UpdateRecord(table, 1, map); }), message);
    // A delete takes no column names, so it is checked only for the rows with a bad table.
    if (!message.contains("sloupec"))
        QCOMPARE(errorOf([&] { model.DeleteRecord(table, 1); }), message);
    QCOMPARE(fixture::rows(m_path, "SELECT * FROM spotrebice"), before);
    QCOMPARE(fixture::rows(m_path, "SELECT name FROM sqlite_master WHERE name = 'mereni'"),
             QStringList {"mereni"});
}

void TestDbModel::settings_keysAndValues()
{
    // A key whose value is NULL reads as an empty string, the same as a missing key.
    fixture::exec(m_path, "INSERT INTO nastaveni (Klic, Hodnota) VALUES ('Tel', NULL)");
    TDBModel model;
    model.OpenDatabase(m_path);
    QCOMPARE(model.GetSetting("Nazev"), QString());
    QCOMPARE(model.GetSetting("Tel"), QString());
    model.SetSetting("Nazev", "Elektro Novák");
    // A second set replaces the value; the UNIQUE Klic keeps it to one row.
    model.SetSetting("Nazev", "O'Neil a syn, s.r.o.");
    // Committed at once: another connection sees it while the model is open.
    QCOMPARE(fixture::rows(m_path, "SELECT Klic, Hodnota FROM nastaveni ORDER BY Id"),
             (QStringList {"Verze|QV-2026-08-10", "Tel|NULL", "Nazev|O'Neil a syn, s.r.o."}));
    QCOMPARE(model.GetSetting("Nazev"), "O'Neil a syn, s.r.o.");
    // Key lookup is case-sensitive: "nazev" is not "Nazev".
    QCOMPARE(model.GetSetting("nazev"), QString());
}

void TestDbModel::statistics()
{
    {
        // This model is destroyed at the end of the block, so it holds nothing open while the
        // fixture writes the rows.
        TDBModel model;
        model.OpenDatabase(m_path);
        // Lines end in CR LF; the version comes from the Verze setting and is empty once nastaveni
        // has no rows.
        QCOMPARE(model.GetStatistics(),
                 "Verze souboru: QV-2026-08-10\r\nPočet spotřebičů: 0\r\nPočet měření: 0\r\n");
    }
    fixture::exec(m_path, fixture::sampleAppliances());
    fixture::exec(m_path, fixture::sampleMeasurements());
    fixture::exec(m_path, "DELETE FROM nastaveni");
    TDBModel model;
    model.OpenDatabase(m_path);
    QCOMPARE(model.GetStatistics(),
             "Verze souboru: \r\nPočet spotřebičů: 7\r\nPočet měření: 4\r\n");
}

void TestDbModel::transaction_readsStayOpenUntilClose()
{
    // Held by pointer so it can be destroyed partway through, which ends its read transaction.
    auto model = std::make_unique<TDBModel>();
    model->OpenDatabase(m_path);
    dataset::MemTable table;
    model->LoadAppliances(table);

    // The model's open transaction has read the file, so another writer cannot commit.
    Connection other;
    other.open(m_path);
    other.exec("BEGIN IMMEDIATE; INSERT INTO spotrebice (Nazev) VALUES ('Cizí')");
    // The other connection holds a write lock, but its COMMIT needs every reader gone, and the
    // model still reads.
    QCOMPARE(sqliteTextOf([&] { other.exec("COMMIT"); }), "database is locked");
    other.exec("ROLLBACK");

    // A committing write ends it; the next read begins it again.
    model->SetSetting("Mesto", "Brno");
    other.exec("BEGIN IMMEDIATE; INSERT INTO spotrebice (Nazev) VALUES ('Cizí'); COMMIT");
    model->LoadAppliances(table);
    // The fresh load sees the row the other connection committed.
    QCOMPARE(table.recordCount(), 1);
    other.exec("BEGIN IMMEDIATE; INSERT INTO spotrebice (Nazev) VALUES ('Druhý')");
    // That load began a new read transaction, so the next COMMIT is blocked again.
    QCOMPARE(sqliteTextOf([&] { other.exec("COMMIT"); }), "database is locked");

    model.reset();
    // With the model destroyed, the COMMIT left pending above now succeeds.
    other.exec("COMMIT");
    QCOMPARE(fixture::rows(m_path, "SELECT Nazev FROM spotrebice"),
             (QStringList {"Cizí", "Druhý"}));
}

void TestDbModel::transaction_failedCommitLeavesNothing()
{
    TDBModel model;
    model.OpenDatabase(m_path);
    TSQLInfoMap map;
    map.Add("Nazev", {QString("Neuložený"), dataset::FieldType::String, false});
    qint32 newId = -1;
    {
        // A reader of its own keeps the model from committing.
        Connection reader;
        reader.open(m_path);
        // The SELECT inside an open BEGIN keeps a shared lock, so no other connection can commit.
        reader.exec("BEGIN; SELECT COUNT(*) FROM spotrebice");
        QCOMPARE(sqliteTextOf([&] { model.InsertRecord("spotrebice", map, newId); }),
                 "database is locked");
        // The failed insert leaves newId at 0.
        QCOMPARE(newId, 0);
    }
    map.Add("Typ", {QString("druhý pokus"), dataset::FieldType::String, false});
    QVERIFY(model.InsertRecord("spotrebice", map, newId));
    // Exactly one row: the first, failed attempt left nothing in the file.
    QCOMPARE(fixture::rows(m_path, "SELECT Id, Nazev, Typ FROM spotrebice"),
             QStringList {QString("%1|Neuložený|druhý pokus").arg(newId)});
}

void TestDbModel::errors_refusedFilesStayUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");

    // Only the truncated file keeps SQLite's own code; every other refusal uses the program's own
    // NotARegister code.
    const int notARegister = DatabaseError::NotARegister;
    QTest::newRow("text file") << "text" << notARegister;
    QTest::newRow("empty file") << "empty" << notARegister;
    QTest::newRow("truncated register") << "truncated" << int(SQLITE_CORRUPT);
    QTest::newRow("garbled register") << "garbled" << notARegister;
    QTest::newRow("another program's database") << "foreign" << notARegister;
    QTest::newRow("only mereni") << "mereni" << notARegister;
    QTest::newRow("without nastaveni") << "no nastaveni" << notARegister;
    QTest::newRow("without mereni") << "no mereni" << notARegister;
}

void TestDbModel::errors_refusedFilesStayUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    const QString path = m_dir->filePath("odmitnuty.sqlite");
    fixture::exec(m_path, fixture::sampleAppliances());
    QByteArray content;
    if (kind == "text") {
        content = QByteArray("Toto není databáze.\n").repeated(300);
    } else if (kind == "truncated") {
        // 2000 rows of 300 characters make the file far larger than 8192 bytes, so the cut keeps
        // SQLite's header but loses most of the pages.
        fixture::exec(m_path,
                      "CREATE TABLE vypln (x TEXT); INSERT INTO vypln "
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 2000) SELECT printf('%0300d', i) FROM n;");
        content = fixture::bytes(m_path).left(8192);
    } else if (kind == "garbled") {
        content = fixture::bytes(m_path);
        // Starting at byte 16 keeps SQLite's 16-byte header text intact, so the file still starts
        // as a database while its pages are flipped by XOR with 0x5a at every seventh byte.
        for (qsizetype i = 16; i < content.size(); i += 7)
            content[i] = char(content[i] ^ 0x5a);
    } else if (kind != "empty") {
        const QMap<QString, QString> schemas {
            {"foreign", "CREATE TABLE zbozi (Id INTEGER PRIMARY KEY, Nazev TEXT);"},
            {"mereni", SchemaMereni},
            {"no nastaveni", SchemaSpotrebice + QStringLiteral(";") + SchemaMereni},
            {"no mereni", SchemaSpotrebice + QStringLiteral(";") + SchemaNastaveni}};
        fixture::exec(path, schemas.value(kind));
        content = fixture::bytes(path);
    }
    // Only the empty case has null content, and it still needs the zero-length file written.
    if (!content.isNull() || kind == "empty") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // The hash taken here proves below that the refused open wrote nothing to the file.
    const QByteArray sha
        = QCryptographicHash::hash(fixture::bytes(path), QCryptographicHash::Sha256);

    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    // The model holds a good register with 7 rows before the refused open.
    model.LoadAppliances(table);
    try {
        model.OpenDatabase(path);
        QFAIL("the file was opened");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.code(), code);
        // Czech, naming the file; SQLite's own words only in the details.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        QVERIFY(e.message().startsWith("Soubor "));
    }
    // The failed open also closed the earlier file, though the loaded table keeps its 7 rows.
    QCOMPARE(errorOf([&] { model.LoadAppliances(table); }), "Soubor databáze není otevřen.");
    QCOMPARE(table.recordCount(), 7);
    QCOMPARE(QCryptographicHash::hash(fixture::bytes(path), QCryptographicHash::Sha256), sha);
    QVERIFY(!QFile::exists(path + "-journal"));

    // The same model opens a register afterwards.
    model.OpenDatabase(m_path);
    // The same model opens a good file again after the refusal.
    model.LoadAppliances(table);
    QCOMPARE(table.recordCount(), 7);
}

void TestDbModel::errors_fileErrorsInCzech_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("busy") << int(SQLITE_BUSY) << "Soubor \"F\" právě používá jiný program.";
    QTest::newRow("locked") << int(SQLITE_LOCKED) << "Soubor \"F\" právě používá jiný program.";
    QTest::newRow("read-only") << int(SQLITE_READONLY) << "Do souboru \"F\" nelze zapisovat";
    QTest::newRow("read-only directory")
        << int(SQLITE_READONLY_DIRECTORY) << "Do souboru \"F\" nelze zapisovat";
    QTest::newRow("disk full") << int(SQLITE_FULL) << "Na disku není dost místa";
    QTest::newRow("I/O error") << int(SQLITE_IOERR_WRITE) << "nastala chyba disku";
    QTest::newRow("damaged") << int(SQLITE_CORRUPT) << "Soubor \"F\" je poškozený.";
    QTest::newRow("not a database")
        << int(SQLITE_NOTADB) << "Soubor \"F\" není soubor revize tohoto programu.";
    QTest::newRow("cannot open") << int(SQLITE_CANTOPEN) << "Soubor \"F\" nelze otevřít.";
}

void TestDbModel::errors_fileErrorsInCzech()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    // The file name "F" is put into the Czech message, and SQLite's text goes only into the
    // details.
    const DatabaseError e = DatabaseError::fromSQLite(code, "SQLite text", "F");
    QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    QCOMPARE(e.details(), "SQLite text");
    // SQLITE_NOTADB becomes NotARegister; every other code is kept as given.
    QCOMPARE(e.code(), code == SQLITE_NOTADB ? DatabaseError::NotARegister : code);

    // A constraint is no file error: SQLite's message says best what is wrong.
    const DatabaseError constraint
        = DatabaseError::fromSQLite(SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed", "F");
    // A constraint error has no details, because SQLite's own message is the message.
    QCOMPARE(constraint.message(), "CHECK constraint failed");
    QCOMPARE(constraint.details(), QString());
}

void TestDbModel::createDatabase_failureRemovesTheNewFile()
{
    // The journal cannot be made where a folder of its name stands: the tables are never
    // written, after SQLite has already made the file.
    const QString path = m_dir->filePath("novy.sqlite");
    QVERIFY(QDir(m_dir->path()).mkdir("novy.sqlite-journal"));
    std::optional<DatabaseError> error;
    // The optional third argument receives the error that made the create fail.
    QVERIFY(!TDBModel::CreateDatabase(path, TDBModel::CurrentVersionStamp, &error));
    QVERIFY(!QFile::exists(path));
    QVERIFY(error.has_value());
    QVERIFY2(error->message().contains(QDir::toNativeSeparators(path)),
             qPrintable(error->message()));
}

void TestDbModel::errors_exclusiveLock()
{
    fixture::exec(m_path, fixture::sampleAppliances());
    const QByteArray before = fixture::bytes(m_path);
    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    {
        Connection other;
        other.open(m_path);
        other.exec("BEGIN EXCLUSIVE");
        QCOMPARE(sqliteTextOf([&] { model.LoadAppliances(table); }), "database is locked");
        QCOMPARE(sqliteTextOf([&] { model.SetSetting("Nazev", "x"); }), "database is locked");
        // The failed load leaves a table that was never loaded inactive.
        QVERIFY(!table.isActive());
    }
    model.LoadAppliances(table);
    QCOMPARE(table.recordCount(), 7);
    // Neither refused call wrote to the file.
    QCOMPARE(fixture::bytes(m_path), before);
}

void TestDbModel::errors_anotherWriter()
{
    TDBModel model;
    model.OpenDatabase(m_path);
    dataset::MemTable table;
    TSQLInfoMap map;
    map.Add("Nazev", {QString("Pájka"), dataset::FieldType::String, false});
    qint32 newId = 0;
    {
        Connection other;
        other.open(m_path);
        // BEGIN IMMEDIATE with a pending insert still lets readers in, but takes the write lock.
        other.exec("BEGIN IMMEDIATE; INSERT INTO spotrebice (Nazev) VALUES ('Cizí')");
        model.LoadAppliances(table);
        // The other connection's uncommitted row is not visible to the model.
        QCOMPARE(table.recordCount(), 0);
        QCOMPARE(sqliteTextOf([&] { model.InsertRecord("spotrebice", map, newId); }),
                 "database is locked");
    }
    // Destroying the other connection rolled its insert back, so only the model's row is stored.
    QVERIFY(model.InsertRecord("spotrebice", map, newId));
    QCOMPARE(fixture::rows(m_path, "SELECT Nazev FROM spotrebice"), QStringList {"Pájka"});
}

void TestDbModel::errors_readOnlyFile()
{
    fixture::exec(m_path, fixture::sampleAppliances());
    // The test is skipped, not failed, where the file cannot be made read-only.
    if (!setReadOnly(m_path, true))
        QSKIP("the file cannot be made read-only here (running as root without chattr)");
    const auto restore = qScopeGuard([&] { setReadOnly(m_path, false); });
    const QByteArray before = fixture::bytes(m_path);
    {
        TDBModel model;
        model.OpenDatabase(m_path);
        dataset::MemTable table;
        model.LoadAppliances(table);
        QCOMPARE(table.recordCount(), 7);
        TSQLInfoMap map;
        map.Add("Nazev", {QString("x"), dataset::FieldType::String, false});
        qint32 newId = 0;
        QCOMPARE(sqliteTextOf([&] { model.InsertRecord("spotrebice", map, newId); }),
                 "attempt to write a readonly database");
        QCOMPARE(sqliteTextOf([&] { model.SetSetting("Nazev", "x"); }),
                 "attempt to write a readonly database");
        // Reads still work on the read-only file.
        QCOMPARE(model.GetSetting("Verze"), "QV-2026-08-10");
    }
    QCOMPARE(fixture::bytes(m_path), before);
}

void TestDbModel::index_addedToOlderFileAtOpen()
{
    const QString path = m_dir->filePath("starsi.sqlite");
    makeRegisterWithoutIndex(path);
    const QStringList schema = schemaOf(path);
    const QStringList content = contentOf(path);

    auto model = std::make_unique<TDBModel>();
    model->OpenDatabase(path);
    // Committed at once and in a transaction of its own: another connection sees the index,
    // and the file's one transaction has not yet locked out a writer.
    QCOMPARE(schemaOf(path), schema + QStringList {IndexEntry});
    // The index was committed at open, so another connection sees it and can start and commit a
    // write at once.
    Connection other;
    other.open(path);
    other.exec("BEGIN IMMEDIATE; COMMIT");

    dataset::MemTable table;
    model->LoadApplianceMeasurements(table, 1);
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"2", "4", "1"}));
    model.reset();

    // After the model closes, only the index has been added: the rows and the AUTOINCREMENT
    // counters are unchanged.
    QCOMPARE(schemaOf(path), schema + QStringList {IndexEntry});
    QCOMPARE(contentOf(path), content);
    QCOMPARE(fixture::rows(path, "PRAGMA integrity_check"), QStringList {"ok"});
    const QByteArray withIndex = fixture::bytes(path);
    TDBModel().OpenDatabase(path);
    // Opening a file that already has the index writes nothing to it.
    QCOMPARE(fixture::bytes(path), withIndex);
}

void TestDbModel::index_unwritableFileOpensAsItWas_data()
{
    QTest::addColumn<QString>("hold");
    QTest::addColumn<QString>("loadError");

    // Each row keeps the index from being written; only the exclusive lock stops the open itself.
    QTest::newRow("read-only file") << QString() << QString();
    QTest::newRow("another writer") << "BEGIN IMMEDIATE" << QString();
    QTest::newRow("a reader keeps the commit out")
        << "BEGIN; SELECT COUNT(*) FROM mereni" << QString();
    // The file cannot even be confirmed to be a register.
    QTest::newRow("exclusive lock: the open fails") << "BEGIN EXCLUSIVE"
                                                    << "database is locked";
}

void TestDbModel::index_unwritableFileOpensAsItWas()
{
    QFETCH(QString, hold);
    QFETCH(QString, loadError);
    const QString path = m_dir->filePath("starsi.sqlite");
    makeRegisterWithoutIndex(path);
    const QStringList schema = schemaOf(path);
    const QByteArray before = fixture::bytes(path);
    {
        Connection other;
        other.open(path);
        // Only the case with no lock uses the read-only file.
        if (hold.isEmpty() && !setReadOnly(path, true))
            QSKIP("the file cannot be made read-only here (running as root without chattr)");
        const auto release = qScopeGuard([&] {
            if (hold.isEmpty())
                setReadOnly(path, false);
        });
        if (!hold.isEmpty())
            other.exec(hold);

        TDBModel model;
        dataset::MemTable table;
        const QString error = sqliteTextOf([&] {
            model.OpenDatabase(path);
            model.LoadApplianceMeasurements(table, 1);
        });
        if (loadError.isEmpty()) {
            QCOMPARE(error, "(no error)");
            QCOMPARE(fixture::column(table, "Id"), (QStringList {"2", "4", "1"}));
        } else {
            QCOMPARE(error, loadError);
        }
    }
    // The index was not added and no -journal file remains.
    QCOMPARE(fixture::bytes(path), before);
    QVERIFY(!QFile::exists(path + "-journal"));

    // Once the file can be written, the next open adds the index.
    TDBModel().OpenDatabase(path);
    // Once nothing blocks the write, the next open adds the index.
    QCOMPARE(schemaOf(path), schema + QStringList {IndexEntry});
}

void TestDbModel::index_measurementLoadUsesIt_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("lockedAtOpen");
    QTest::addColumn<bool>("indexed");

    // If the file was locked when the model opened it, the index was never added, so the load
    // needs a full scan and a sort.
    QTest::newRow("new register") << false << false << true;
    QTest::newRow("older register") << true << false << true;
    QTest::newRow("older register, locked at open") << true << true << false;
}

void TestDbModel::index_measurementLoadUsesIt()
{
    QFETCH(bool, older);
    QFETCH(bool, lockedAtOpen);
    QFETCH(bool, indexed);
    QString path = m_path;
    if (older) {
        path = m_dir->filePath("starsi.sqlite");
        makeRegisterWithoutIndex(path);
    } else {
        fixture::exec(path, fixture::sampleAppliances());
        fixture::exec(path, fixture::sampleMeasurements());
    }

    // The cast fits the function pointer type the API takes. Installed before the model opens, so
    // the model's connection is traced along with the fixture's.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(recordStatementsOf));
    // Runs on every exit, a failure included, so later tests neither trace their connections nor
    // see stale entries.
    const auto uninstall = qScopeGuard([] {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(recordStatementsOf));
        finishedStatements().clear();
    });
    TDBModel model;
    {
        Connection other;
        other.open(path);
        if (lockedAtOpen)
            other.exec("BEGIN IMMEDIATE");
        model.OpenDatabase(path);
    }
    dataset::MemTable table;
    // Cleared so the list holds only statements finished during the load; the last of them is
    // taken as the load's query.
    finishedStatements().clear();
    model.LoadApplianceMeasurements(table, 1);
    QCOMPARE(fixture::column(table, "Id"), (QStringList {"2", "4", "1"}));
    QVERIFY(!finishedStatements().isEmpty());
    // Copied now, because the fixture connection opened for EXPLAIN is traced as well and would
    // add entries after this.
    const FinishedStatement load = finishedStatements().last();

    const QString plan = fixture::rows(path, "EXPLAIN QUERY PLAN " + load.sql).join('\n');
    QCOMPARE(plan.contains("USING INDEX mereni_spotrebic"), indexed);
    // Without the index, the load scans mereni fully and sorts by date, so both counters go above
    // zero.
    QCOMPARE(load.fullScanSteps == 0, indexed);
    QCOMPARE(load.sorts == 0, indexed);
}

QTEST_GUILESS_MAIN(TestDbModel)
#include "tst_db_model.moc"
