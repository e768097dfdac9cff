/*
 * Keeps one SQLite register file open: it loads appliances, measurements and settings into
 * in-memory tables, writes single rows, and hands report data to the report module. Every
 * statement goes through prepare, which begins the file's one transaction when none is open, so
 * reads share it until a write or the close. A row write first ends that read transaction in
 * beginWrite and takes the write lock, then finishRowWrite commits it or rolls it back. Table and
 * column names from callers are matched against the schema and quoted, while field values travel
 * as bound parameters. load maps each result column to a dataset field by its declared type, and
 * storedReading and sameReading repeat its conversions so an update can tell whether the stored
 * row still reads as loaded.
 */
#include "db_model.h"

#include "sqlite_db.h"

#include <dataset/memtable.h>
#include <dataset/numberformat.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <sqlite3.h>

using record_store::Connection;
using record_store::DatabaseError;
using record_store::Statement;

namespace {

const QString CreateSpotrebice = QStringLiteral(
    "CREATE TABLE spotrebice (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,Nazev VARCHAR(30),"
    "Typ VARCHAR(30),Vyrobce VARCHAR(30),KodRFID VARCHAR(30),CarovyKod VARCHAR(30),"
    "InventarniCislo VARCHAR(30),VyrobniCislo VARCHAR(30),Budova VARCHAR(30),"
    "Mistnost VARCHAR(30),HmotnaOdpoved VARCHAR(30),RokVyroby INTEGER,JmenNapeti INTEGER,"
    "JmenProud REAL,JmenPrikon INTEGER,DelkaSitPrivodu REAL,SkupPouz VARCHAR(2),"
    "TridaOchrany VARCHAR(4),TypNepripevSpotreb INTEGER,Sestava INTEGER,Poznamka TEXT);");

// The ON DELETE CASCADE takes effect only because OpenDatabase turns foreign keys on, so deleting
// an appliance also deletes its measurements.
const QString CreateMereni = QStringLiteral(
    "CREATE TABLE mereni (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Spotrebic_id INTEGER "
    "NOT NULL, TypUkonu VARCHAR(7) NOT NULL, Prohlidka INTEGER CHECK (Prohlidka IN (0,1)), "
    "PznKProhlidce VARCHAR(255), IzOdpor INTEGER, OdporOchrVodice REAL, DotykProud REAL, "
    "RozdilProud REAL, NahradUnikProud REAL, Datum VARCHAR(10), DatumPristi VARCHAR(10), "
    "ZkouskaChodu INTEGER CHECK (ZkouskaChodu IN (0,1)), PznZkouskaChodu VARCHAR(255), "
    "RevTechnik VARCHAR(255), MerPristroj VARCHAR(255), MerPristroj2 VARCHAR(255), "
    "CelkoveHodnoceni INTEGER CHECK (CelkoveHodnoceni IN (0,1)), FOREIGN KEY (Spotrebic_id) "
    "REFERENCES spotrebice (Id) ON DELETE CASCADE )");

// The UNIQUE on Klic is the conflict target that SetSetting's upsert relies on.
const QString CreateNastaveni = QStringLiteral(
    "CREATE TABLE nastaveni (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,Klic VARCHAR(20) NOT "
    "NULL UNIQUE,Hodnota VARCHAR(50) NULL);");

// Serves the measurement load (one appliance's rows in date order) without a scan or a sort,
// and the cascade delete of an appliance.
const QString CreateMereniIndex
    = QStringLiteral("CREATE INDEX IF NOT EXISTS mereni_spotrebic ON mereni (Spotrebic_id, Datum)");

// The filter and sort builders read the column list of this table.
const QString Spotrebice = QStringLiteral("spotrebice");

// Doubles every inner quote and wraps the name in quotes, so `a"b` becomes `"a""b"` and stays one
// identifier.
QString quote(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Only the two data tables are ever written or filtered; their names go into the SQL as the
// schema spells them.
QString checkedTable(const QString &name)
{
    // Returns the schema's spelling, so "Mereni" becomes "mereni"; any other name, including an
    // empty one, throws before SQL is built.
    for (const char *table : {"spotrebice", "mereni"}) {
        if (name.compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
            return QLatin1String(table);
    }
    throw DatabaseError(QStringLiteral("Neznámá tabulka \"%1\".").arg(name));
}

// A column name from outside, checked against the table's columns and quoted as the schema
// spells it (SQLite compares column names without regard to case).
QString checkedColumn(const QStringList &columns, const QString &table, const QString &name)
{
    // Blanks around the name are ignored, so " nazev " yields "Nazev" quoted; the error message
    // shows the name as given.
    const QString trimmed = name.trimmed();
    for (const QString &column : columns) {
        if (column.compare(trimmed, Qt::CaseInsensitive) == 0)
            return quote(column);
    }
    throw DatabaseError(QStringLiteral("Tabulka %1 nemá sloupec \"%2\".").arg(table, name));
}

// Builds the Czech refusal naming the offending value, the field and the kind of number expected.
DatabaseError badValue(const QString &field, const TSQLInfo &info, const QString &what)
{
    return DatabaseError(QStringLiteral("Hodnota \"%1\" pole \"%2\" není %3.")
                             .arg(info.Value.toString(), field, what));
}

// The value bound for one field of a row write: null, a whole number for the 32-bit integer
// type, a real rounded as its SQL literal would be, and the value's text for every other type.
QVariant writeValue(const QString &field, const TSQLInfo &info)
{
    // Uses the same null rule as isNullInfo: an explicit null flag or an invalid QVariant is bound
    // as SQL NULL.
    if (info.IsNull || !info.Value.isValid())
        return QVariant();
    const bool isReal = dataset::typeClass(info.DataType) == dataset::TypeClass::Real;
    if (info.DataType != dataset::FieldType::Integer && !isReal)
        return QVariant(dataset::MemTable::fieldText(info.DataType, info.Value));
    dataset::FieldDef def;
    def.name = field;
    def.type = info.DataType;
    QVariant v;
    try {
        // The dataset's own conversion decides what counts as a number, so a value the grid
        // accepts is one the write accepts; its failure becomes the Czech badValue error.
        v = dataset::MemTable::convert(def, info.Value);
    } catch (const dataset::DatasetError &) {
        throw badValue(field, info,
                       isReal ? QStringLiteral("číslo") : QStringLiteral("celé číslo"));
    }
    if (!isReal)
        return v;
    bool ok = false;
    // Rounding through the 15-digit text drops binary noise, e.g. 0.1 + 0.2 (0.30000000000000004)
    // is bound as 0.3; if the text does not parse back, the converted value is bound unchanged.
    const double rounded = TDBModel::FloatToSQL(v.toDouble()).toDouble(&ok);
    return ok ? QVariant(rounded) : v;
}

// Reads the number between the parentheses: "VARCHAR(30)" gives 30, while "DECIMAL(10,2)" fails to
// parse and gives 0, as does a type without parentheses.
int declaredLength(const QByteArray &type)
{
    const int open = type.indexOf('(');
    const int close = type.indexOf(')', open);
    if (open < 0 || close < 0)
        return 0;
    bool ok = false;
    const int length = type.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok ? length : 0;
}

// The field type follows the declared column type by SQLite's own affinity rules; a result
// column without a declared type is kept as text, which holds any value.
dataset::FieldDef fieldDef(sqlite3 *db, sqlite3_stmt *stmt, int column)
{
    dataset::FieldDef def;
    def.name = QString::fromUtf8(sqlite3_column_name(stmt, column));
    int notNull = 0;
    int primaryKey = 0;
    // Table and origin names are null for expression columns, so such columns stay not required
    // and not a key.
    const char *table = sqlite3_column_table_name(stmt, column);
    const char *origin = sqlite3_column_origin_name(stmt, column);
    if (table && origin) {
        sqlite3_table_column_metadata(db, sqlite3_column_database_name(stmt, column), table, origin,
                                      nullptr, nullptr, &notNull, &primaryKey, nullptr);
    }
    def.required = notNull != 0;
    const QByteArray type = QByteArray(sqlite3_column_decltype(stmt, column)).trimmed().toUpper();
    using dataset::FieldType;
    // INT is tested first, as in SQLite's affinity rules, so "BIGINT" lands here too; only a
    // primary key declared exactly INTEGER is a rowid alias and becomes AutoInc.
    if (type.contains("INT")) {
        if (primaryKey && type == "INTEGER")
            def.type = FieldType::AutoInc;
        else if (type.contains("BIGINT") || type == "INT8")
            def.type = FieldType::LargeInt;
        else
            def.type = FieldType::Integer;
    } else if (type.contains("CHAR")) {
        // A character type without a usable length, e.g. plain "VARCHAR", gets 255 characters.
        def.type = FieldType::String;
        def.size = declaredLength(type);
        if (def.size <= 0)
            def.size = 255;
    } else if (type.contains("CLOB") || type.contains("TEXT")) {
        def.type = FieldType::Memo;
    } else if (type.contains("BLOB")) {
        def.type = FieldType::Blob;
    } else if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB")
               || type.contains("NUMERIC") || type.contains("DECIMAL")) {
        def.type = FieldType::Float;
    } else {
        // A missing declared type gives an empty byte array and reaches this branch.
        def.type = FieldType::Memo;
    }
    return def;
}

// Appliances each joined with their latest measurement (the greatest Datum text), as one
// appliance, every appliance, and the short list of every appliance. The short list's rated
// power comes last, after the row number, so the columns before it keep their places: it sets
// the leakage limit of a heating appliance.
const char *const LatestMeasurementOfOne
    = "WITH posledni AS (     SELECT         m.*,         ROW_NUMBER() OVER ("
      "             PARTITION BY Spotrebic_id             ORDER BY Datum DESC"
      "         ) AS rn     FROM mereni m ) , spojene AS (     SELECT"
      "         s.*,         p.*     FROM spotrebice s     LEFT JOIN posledni p"
      "         ON p.Spotrebic_id = s.Id AND p.rn = 1 ) SELECT * FROM spojene"
      " WHERE Id = :param_id";
// Same join as for one appliance but without the Id filter, ordered for a printout by building,
// room, responsible person field and name.
const char *const LatestMeasurementOfAll
    = "WITH posledni AS (     SELECT        m.*,         ROW_NUMBER() OVER ("
      "             PARTITION BY Spotrebic_id             ORDER BY Datum DESC"
      "         ) AS rn     FROM mereni m ) , spojene AS (     SELECT"
      "         s.*,         p.*     FROM spotrebice s     LEFT JOIN posledni p"
      "         ON p.Spotrebic_id = s.Id AND p.rn = 1 ) SELECT * FROM spojene"
      " ORDER BY Budova, Mistnost, HmotnaOdpoved, Nazev;";
// Appliances without any measurement still appear through the LEFT JOIN, with every measurement
// column null.
const char *const LatestMeasurementShortList
    = "WITH posledni AS (     SELECT *,            ROW_NUMBER() OVER ("
      "                PARTITION BY Spotrebic_id                ORDER BY Datum"
      " DESC            ) AS rn     FROM mereni ) SELECT s.Budova, s.Mistnost,"
      " s.Nazev, s.InventarniCislo, s.VyrobniCislo, s.SkupPouz, s.TridaOchrany,"
      " p.*, s.JmenPrikon FROM spotrebice s LEFT JOIN posledni p     ON p.Spotrebic_id = s.Id"
      " AND p.rn = 1 ORDER BY s.Budova, s.Mistnost, s.Nazev";

// The three tables make a register; anything else is refused before a byte of it is written.
void requireRegister(Connection &connection)
{
    // Reading sqlite_master only reads, so a file that is not a register is refused without being
    // modified.
    Statement st = connection.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('spotrebice', "
        "'mereni', 'nastaveni')"));
    QStringList missing
        = {QStringLiteral("spotrebice"), QStringLiteral("mereni"), QStringLiteral("nastaveni")};
    // Each table found is struck from the list; with only spotrebice present the error details
    // read "Chybí tabulky: mereni, nastaveni.".
    while (st.step())
        missing.removeAll(st.columnText(0));
    if (!missing.isEmpty()) {
        throw DatabaseError::notARegister(
            connection.fileName(),
            QStringLiteral("Chybí tabulky: %1.").arg(missing.join(QLatin1String(", "))));
    }
}

// What the load shows for a stored value of a field of class `cls`: the same conversions, so
// that a row can be compared with what was loaded from it.
QVariant storedReading(sqlite3_stmt *stmt, int column, dataset::TypeClass cls)
{
    // Follows load's order of cases: the field's class wins over the stored kind, so an integer 5
    // stored in a REAL column reads as 5.0, exactly as the load showed it.
    const int stored = sqlite3_column_type(stmt, column);
    if (stored == SQLITE_NULL)
        return {};
    if (cls == dataset::TypeClass::Integer)
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    if (cls == dataset::TypeClass::Real)
        return QVariant(sqlite3_column_double(stmt, column));
    if (stored == SQLITE_INTEGER)
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    if (stored == SQLITE_FLOAT)
        return QVariant(sqlite3_column_double(stmt, column));
    // Text and blobs both become UTF-8 strings, as load puts both into text fields.
    const char *bytes = stored == SQLITE_BLOB
        ? static_cast<const char *>(sqlite3_column_blob(stmt, column))
        : reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QVariant(QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column)));
}

// Two readings of one field are the same when they would be written the same way.
bool sameReading(const QString &field, dataset::FieldType type, const QVariant &a,
                 const QVariant &b)
{
    // Null equals only null: two nulls match, a null and any value do not.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const TSQLInfo first {a, type, false};
    const TSQLInfo second {b, type, false};
    try {
        // Comparing the bound forms makes a loaded 0.30000000000000004 equal a stored 0.3 in a
        // real field; a value that cannot be converted falls back to plain QVariant equality.
        return writeValue(field, first) == writeValue(field, second);
    } catch (const DatabaseError &) {
        return a == b;
    }
}

bool isNullInfo(const TSQLInfo &info)
{
    return info.IsNull || !info.Value.isValid();
}

// A register from before the measurement index gets it in a transaction of its own, committed
// at once. A file that cannot take it (read-only, locked, no register at all) opens as it is,
// and its loads behave, and fail, exactly as they would have.
void addMissingIndex(Connection &connection)
{
    // A failed existence check, e.g. on an unreadable file, skips the index and leaves the error
    // to the loads.
    try {
        Statement exists = connection.prepare(QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'mereni_spotrebic'"));
        if (exists.step())
            return;
    } catch (const DatabaseError &) {
        return;
    }
    // BEGIN IMMEDIATE takes the write lock before the CREATE INDEX runs, and this transaction ends
    // before OpenDatabase begins the file's own.
    connection.runInTransaction(QStringLiteral("BEGIN IMMEDIATE"),
                                [&connection] { connection.exec(CreateMereniIndex); });
}

} // namespace

TDBModel::TDBModel() = default;

TDBModel::~TDBModel()
{
    // CloseDatabase can throw while committing or rolling back, and a destructor must not let that
    // escape.
    try {
        CloseDatabase();
    } catch (const DatabaseError &) {
        // Closing the connection below rolls back whatever the failed rollback left open.
    }
}

bool TDBModel::SQLiteLibraryUsable()
{
    // SQLite encodes versions as major * 1000000 + minor * 1000 + patch, so 3025000 is 3.25.0.
    return sqlite3_libversion_number() >= 3025000;
}

bool TDBModel::CreateDatabase(const QString &fileName, const QString &versionStamp,
                              std::optional<DatabaseError> *error)
{
    // The absolute path fixed here is the one the guard removes, whatever the current directory is
    // later.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    const bool existed = QFileInfo::exists(path);
    Connection db;
    // A file this call created and could not make a register of is not left behind.
    auto removeCreated = qScopeGuard([&db, &path, existed] {
        db.close();
        if (!existed) {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    });
    try {
        // A failure to open reports through `error` and leaves nothing created, though the guard
        // still runs.
        db.open(fileName);
    } catch (const DatabaseError &e) {
        if (error)
            *error = e;
        return false;
    }
    // All three tables, the index and the version row commit together or not at all; on failure
    // `error` receives the reason from runInTransaction.
    const bool created = db.runInTransaction(
        QStringLiteral("BEGIN"),
        [&db, &versionStamp] {
            db.exec(CreateSpotrebice);
            db.exec(CreateMereni);
            db.exec(CreateNastaveni);
            db.exec(CreateMereniIndex);
            Statement insert = db.prepare(
                QStringLiteral("INSERT INTO nastaveni (Klic, Hodnota) VALUES ('Verze', :V);"));
            // The stamp goes in as a bound parameter at position 1, the :V placeholder.
            insert.bindText(1, versionStamp);
            insert.step();
        },
        error);
    if (created)
        removeCreated.dismiss();
    return created;
}

void TDBModel::OpenDatabase(const QString &fileName)
{
    // Opening another file first commits and drops the current one.
    CloseDatabase();
    auto connection = std::make_unique<Connection>();
    // ExistingOnly keeps a mistyped name from creating an empty file.
    connection->open(fileName, Connection::OpenMode::ExistingOnly);
    connection->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Checked before the index is added, so nothing is ever written to a file that is not a
    // register.
    requireRegister(*connection);
    addMissingIndex(*connection);
    connection->exec(QStringLiteral("BEGIN"));
    // The member is set only after every step has succeeded; a throw destroys the local connection
    // and leaves the model closed.
    m_connection = std::move(connection);
    m_fileName = fileName;
}

void TDBModel::CloseDatabase()
{
    // The cached statement was prepared on this connection and is released before the connection
    // is.
    m_applianceMeasurements.reset();
    m_fileName.clear();
    if (!m_connection)
        return;
    const std::unique_ptr<Connection> connection = std::move(m_connection);
    // Drop means a failed commit is rolled back rather than raised further, so a close still ends
    // with the connection gone.
    if (connection->inTransaction())
        connection->commitOrRollBack(Connection::FailedCommit::Drop);
}

// Every statement runs in the file's one transaction, begun again after a commit or rollback.
void TDBModel::begin()
{
    // Every read and write reaches the file through here, so a closed model raises Connection's
    // not-open error instead of touching a null pointer.
    if (!m_connection)
        throw Connection::notOpen();
    if (!m_connection->inTransaction())
        m_connection->exec(QStringLiteral("BEGIN"));
}

Statement TDBModel::prepare(const QString &sql)
{
    begin();
    return m_connection->prepare(sql);
}

Statement TDBModel::prepare(const TBoundSQL &statement)
{
    // Parameters are bound in order, so TBoundSQL.Params must match the placeholders one to one.
    Statement st = prepare(statement.SQL);
    st.bindValues(statement.Params);
    return st;
}

void TDBModel::commit()
{
    m_connection->commitOrRollBack(Connection::FailedCommit::Raise);
}

QStringList TDBModel::tableColumns(const QString &table)
{
    // Preparing the statement is enough to read the result column names; no row is stepped.
    // Callers pass only a name from checkedTable or the spotrebice constant.
    const Statement st = prepare(QStringLiteral("SELECT * FROM ") + table);
    QStringList columns;
    for (int c = 0; c < st.columnCount(); ++c)
        columns.append(st.columnName(c));
    return columns;
}

// Copies the whole result into `target`, which is replaced only once every row has been read.
void TDBModel::load(Statement &statement, dataset::MemTable &target)
{
    sqlite3_stmt *stmt = statement.handle();
    const int columns = statement.columnCount();
    QList<dataset::FieldDef> fields;
    fields.reserve(columns);
    QList<dataset::TypeClass> classes;
    // Field types and classes are worked out once per load, not once per row.
    for (int c = 0; c < columns; ++c) {
        fields.append(fieldDef(m_connection->handle(), stmt, c));
        classes.append(dataset::typeClass(fields.last().type));
    }
    // The loader fills a new set of rows and replaces `target` only at finish, so an exception
    // while stepping leaves the old contents.
    dataset::MemTable::Loader loader(target, fields);
    while (statement.step()) {
        loader.addRow();
        for (int c = 0; c < columns; ++c) {
            const int stored = sqlite3_column_type(stmt, c);
            // A value of another kind than its column (a file written by another program) is
            // read as SQLite converts it, as the column's type shows it, never dropped.
            if (stored != SQLITE_NULL && classes[c] == dataset::TypeClass::Integer) {
                // SQLite converts the stored value here, so text "12" in an INTEGER column loads
                // as 12.
                loader.setInt(c, sqlite3_column_int64(stmt, c));
                continue;
            }
            if (stored != SQLITE_NULL && classes[c] == dataset::TypeClass::Real) {
                loader.setFloat(c, sqlite3_column_double(stmt, c));
                continue;
            }
            switch (stored) {
            case SQLITE_INTEGER:
                loader.setInt(c, sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                loader.setFloat(c, sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                loader.setText(c, text, sqlite3_column_bytes(stmt, c));
                break;
            }
            case SQLITE_BLOB: {
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                loader.setText(c, bytes, sqlite3_column_bytes(stmt, c));
                break;
            }
            default:
                break; // a new row starts with every value null
            }
        }
    }
    loader.finish();
}

void TDBModel::LoadAppliances(dataset::MemTable &target)
{
    Statement st = prepare(QStringLiteral("SELECT * FROM spotrebice"));
    load(st, target);
}

void TDBModel::LoadAppliancesFiltered(dataset::MemTable &target, const TNastavTridFiltr &params)
{
    const TBoundSQL where = BuildWhereClause(params);
    const TBoundSQL orderBy = BuildOrderByClause(params);
    Statement st = prepare(TBoundSQL {QStringLiteral("SELECT * FROM spotrebice ") + where.SQL
                                          + QLatin1Char(' ') + orderBy.SQL,
                                      where.Params + orderBy.Params});
    load(st, target);
}

void TDBModel::LoadMeasurements(dataset::MemTable &target)
{
    Statement st = prepare(QStringLiteral("SELECT * FROM mereni ORDER BY Datum"));
    load(st, target);
}

void TDBModel::LoadApplianceMeasurements(dataset::MemTable &target, qint32 applianceId)
{
    if (m_applianceMeasurements) {
        begin();
    } else {
        // Prepared on first use and kept; a later call calls begin() itself because it skips
        // prepare, which would otherwise begin the transaction.
        m_applianceMeasurements = std::make_unique<Statement>(prepare(
            QStringLiteral("SELECT * FROM mereni WHERE (Spotrebic_id = :Id) ORDER BY Datum")));
    }
    Statement &st = *m_applianceMeasurements;
    // Between loads the statement holds no rows, whether the load succeeded or not.
    const auto finished = qScopeGuard([&st] { st.reset(); });
    // Binding by the name's index keeps working if the statement text changes its placeholders.
    st.bindInt(st.parameterIndex(":Id"), applianceId);
    load(st, target);
}

void TDBModel::SearchAppliances(dataset::MemTable &target, const QString &text)
{
    Statement st = prepare(QStringLiteral(
        "SELECT Id, Nazev, InventarniCislo, KodRFID, CarovyKod, VyrobniCislo FROM spotrebice "
        "WHERE InventarniCislo LIKE :H OR KodRFID LIKE :H OR CarovyKod LIKE :H OR "
        "VyrobniCislo LIKE :H"));
    // The search text is wrapped for a contains match, so "12" matches "A-120"; % and _ typed by
    // the user keep their LIKE meaning.
    st.bindText(st.parameterIndex(":H"), QLatin1Char('%') + text + QLatin1Char('%'));
    load(st, target);
}

TBoundSQL TDBModel::BuildWhereClause(const TNastavTridFiltr &params)
{
    TBoundSQL result;
    QStringList columns;
    for (const TFilterItem &filter : params.Filters) {
        // Filters with a blank value are skipped, and the column list is fetched only once and
        // only if some filter is used.
        if (filter.Value.trimmed().isEmpty())
            continue;
        if (columns.isEmpty())
            columns = tableColumns(Spotrebice);
        const QString column = checkedColumn(columns, Spotrebice, filter.FieldName);
        const QString percent = QStringLiteral("%");
        QString condition = column + QStringLiteral(" LIKE ?");
        QString value;
        // Mode 1 compares exactly; modes 2 and 3 append or prepend % for starts-with and
        // ends-with; any other mode, including 0, means contains.
        switch (filter.Mode) {
        case 1:
            condition = column + QStringLiteral(" = ?");
            value = filter.Value;
            break;
        case 2:
            value = filter.Value + percent;
            break;
        case 3:
            value = percent + filter.Value;
            break;
        default:
            value = percent + filter.Value + percent;
        }
        // Conditions join with AND, e.g. two filters give "WHERE "Nazev" LIKE ? AND "Budova" = ?"
        // with values "%vrt%" and "A".
        result.SQL += (result.SQL.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral(" AND "))
            + condition;
        result.Params.append(value);
    }
    return result;
}

TBoundSQL TDBModel::BuildOrderByClause(const TNastavTridFiltr &params)
{
    TBoundSQL result;
    QStringList columns;
    for (const TSortItem &sort : params.Sorts) {
        if (sort.FieldName.trimmed().isEmpty())
            continue;
        if (columns.isEmpty())
            columns = tableColumns(Spotrebice);
        // Levels are taken in order 1 to 3, skipping blank names; Direction 0 gives ASC and any
        // other value DESC, e.g. "ORDER BY "Budova" ASC, "Nazev" DESC".
        result.SQL += (result.SQL.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(", "))
            + checkedColumn(columns, Spotrebice, sort.FieldName)
            + (sort.Direction == 0 ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return result;
}

QString TDBModel::FloatToSQL(double value)
{
    // The decimal point is fixed to '.', so the text does not depend on the number format of the
    // user's locale.
    return dataset::formatGeneral(value, 15, QLatin1Char('.'));
}

TBoundSQL TDBModel::BuildInsertSQL(const QString &tableName, const TSQLInfoMap &map)
{
    const QString table = checkedTable(tableName);
    const QStringList columns = tableColumns(table);
    TBoundSQL result;
    QStringList names;
    QStringList marks;
    // Each map entry adds one column, one placeholder and one value, in map order; an unknown
    // field name throws before any SQL exists.
    for (int i = 0; i < map.Count(); ++i) {
        names.append(checkedColumn(columns, table, map.Keys(i)));
        marks.append(QStringLiteral("?"));
        result.Params.append(writeValue(map.Keys(i), map.Data(i)));
    }
    result.SQL = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    return result;
}

TBoundSQL TDBModel::BuildUpdateSQL(const QString &tableName, const TSQLInfoMap &map,
                                   const QString &condition)
{
    const QString table = checkedTable(tableName);
    const QStringList columns = tableColumns(table);
    TBoundSQL result;
    QStringList items;
    // One "column = ?" per map entry in map order; bindLoadedValues relies on entry i being
    // parameter i + 1.
    for (int i = 0; i < map.Count(); ++i) {
        items.append(checkedColumn(columns, table, map.Keys(i)) + QStringLiteral(" = ?"));
        result.Params.append(writeValue(map.Keys(i), map.Data(i)));
    }
    // The condition is inserted as text and adds no placeholder, so the parameters stay those of
    // the map.
    result.SQL = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
        + items.join(QLatin1String(", ")) + QStringLiteral(" WHERE ") + condition
        + QLatin1Char(';');
    return result;
}

// Runs one row write; exactly one affected row commits it, any other count rolls it back.
bool TDBModel::finishRowWrite(Statement &statement, qint32 *newId)
{
    statement.step();
    // Zero affected rows (an update or delete of a missing Id) and any other count other than one
    // roll the write back and return false.
    if (m_connection->changes() != 1) {
        m_connection->exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // Read before the commit, while the insert is still the connection's last one.
    const qint32 id = qint32(m_connection->lastInsertRowId());
    commit();
    if (newId)
        *newId = id;
    return true;
}

void TDBModel::beginWrite()
{
    begin();
    // A transaction already writing keeps its lock and its pending changes.
    if (m_connection->transactionState() == SQLITE_TXN_WRITE)
        return;
    // Only reads happened since the last commit: ending them commits nothing.
    m_connection->exec(QStringLiteral("COMMIT"));
    // COMMIT here only releases the read lock of a read-only transaction; BEGIN IMMEDIATE then
    // holds the write lock before bindLoadedValues reads the row, so the check and the update see
    // the same row.
    m_connection->exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void TDBModel::bindLoadedValues(const QString &table, const QStringList &columns, qint32 id,
                                const TSQLInfoMap &map, Statement &update)
{
    QStringList names;
    QList<int> loaded;
    // Only fields that carry old values are read back and checked; `loaded` keeps their map
    // indexes.
    for (int i = 0; i < map.Count(); ++i) {
        if (!map.Data(i).HasOldValue)
            continue;
        names.append(checkedColumn(columns, table, map.Keys(i)));
        loaded.append(i);
    }
    if (loaded.isEmpty())
        return;
    // For map fields Nazev (no old value), Typ and Budova this reads "Typ", "Budova", so stored
    // column c belongs to map entry loaded[c].
    Statement stored
        = prepare(QStringLiteral("SELECT ") + names.join(QLatin1String(", "))
                  + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE Id = ?"));
    stored.bindInt(1, id);
    // A row deleted meanwhile is left to the update, which then changes no row.
    if (!stored.step())
        return;
    // Every field is checked before any is bound, so a RowChanged error leaves the update unbound
    // and unstepped.
    for (int c = 0; c < loaded.size(); ++c) {
        const TSQLInfo &info = map.Data(loaded[c]);
        if (!sameReading(map.Keys(loaded[c]), info.DataType, info.OldValue,
                         storedReading(stored.handle(), c, dataset::typeClass(info.DataType))))
            throw DatabaseError::rowChanged(m_connection->fileName());
    }
    // A value the user left alone goes back exactly as it is stored (its type and bytes), not
    // as the program read it.
    for (int c = 0; c < loaded.size(); ++c) {
        const TSQLInfo &info = map.Data(loaded[c]);
        // A field whose new value still reads as its old one is rebound with the stored value,
        // e.g. Typ as map entry 1 gets parameter 2 from stored column 0.
        if (sameReading(map.Keys(loaded[c]), info.DataType, info.OldValue,
                        isNullInfo(info) ? QVariant() : info.Value))
            update.bindStored(loaded[c] + 1, stored, c);
    }
}

bool TDBModel::rowWrite(const std::function<bool()> &work)
{
    // Any statement the work prepares runs inside the writing transaction begun here.
    beginWrite();
    try {
        return work();
    } catch (...) {
        // Nothing of a failed write stays pending, nor does the write lock.
        try {
            // The rollback's own failure is swallowed so the original exception is the one passed
            // on.
            if (m_connection && m_connection->inTransaction())
                m_connection->exec(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError &) { }
        throw;
    }
}

bool TDBModel::UpdateRecord(const QString &tableName, qint32 id, const TSQLInfoMap &map)
{
    // Names are checked and the SQL is built before the write lock is taken, so a bad field name
    // fails without locking the file.
    const QString table = checkedTable(tableName);
    const TBoundSQL update = BuildUpdateSQL(table, map, QStringLiteral("Id = %1").arg(id));
    const QStringList columns = tableColumns(table);
    return rowWrite([&] {
        Statement statement = prepare(update);
        bindLoadedValues(table, columns, id, map, statement);
        return finishRowWrite(statement, nullptr);
    });
}

bool TDBModel::InsertRecord(const QString &tableName, const TSQLInfoMap &map, qint32 &newId)
{
    // Zeroed first, so newId stays 0 when the insert fails or throws.
    newId = 0;
    const TBoundSQL insert = BuildInsertSQL(tableName, map);
    return rowWrite([&] {
        Statement statement = prepare(insert);
        return finishRowWrite(statement, &newId);
    });
}

bool TDBModel::DeleteRecord(const QString &tableName, qint32 id)
{
    const QString table = checkedTable(tableName);
    return rowWrite([&] {
        // The :id placeholder is the statement's only one and is bound by index.
        Statement statement
            = prepare(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE Id = :id"));
        statement.bindInt(1, id);
        return finishRowWrite(statement, nullptr);
    });
}

QString TDBModel::GetSetting(const QString &key)
{
    // Reads stay in the file's open transaction and commit nothing.
    Statement st = prepare(QStringLiteral("SELECT Hodnota FROM nastaveni WHERE Klic = :K"));
    st.bindText(1, key);
    return st.step() ? st.columnText(0) : QString();
}

void TDBModel::SetSetting(const QString &key, const QString &value)
{
    {
        // ON CONFLICT relies on the UNIQUE Klic column: an existing key is updated and a new key
        // is inserted.
        Statement st = prepare(QStringLiteral(
            "INSERT INTO nastaveni (Klic, Hodnota) VALUES (:K, :H) ON CONFLICT(Klic) DO UPDATE "
            "SET Hodnota = excluded.Hodnota"));
        st.bindText(1, key);
        st.bindText(2, value);
        st.step();
    }
    // Unlike row writes, this commits whatever the open transaction holds, the setting included.
    commit();
}

QString TDBModel::GetStatistics()
{
    auto firstValue = [this](const QString &sql) {
        Statement st = prepare(sql);
        return st.step() ? st.columnText(0) : QString();
    };
    // COUNT(*) always yields one row, read as text, e.g. "12".
    const QString appliances = firstValue(QStringLiteral("SELECT COUNT(*) FROM spotrebice"));
    const QString measurements = firstValue(QStringLiteral("SELECT COUNT(*) FROM mereni"));
    // Empty when the file has no Verze row.
    const QString stamp
        = firstValue(QStringLiteral("SELECT Hodnota FROM nastaveni WHERE Klic = 'Verze' "));
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Verze souboru: ") + stamp + crlf + QStringLiteral("Počet spotřebičů: ")
        + appliances + crlf + QStringLiteral("Počet měření: ") + measurements + crlf;
}

void TDBModel::loadReportData(const QString &sql, qint32 applianceId, dataset::MemTable &target)
{
    Statement st = prepare(sql);
    // sqlite3_bind_parameter_index returns 0 when the name is absent, so queries of all appliances
    // get nothing bound and ApplianceId is ignored.
    if (sqlite3_bind_parameter_index(st.handle(), ":param_id") > 0)
        st.bindInt(st.parameterIndex(":param_id"), applianceId);
    load(st, target);
    target.first();
}

namespace {
TReportRunner &reportRunner()
{
    // The report module may be absent, which is reported in Czech instead of dereferencing a null
    // pointer.
    TReportRunner *runner = ReportRunner();
    if (!runner)
        throw DatabaseError(QStringLiteral("Tiskový modul programu není k dispozici."));
    return *runner;
}
} // namespace

void TDBModel::PrintWithLatestMeasurement(qint32 Kind, qint32 ApplianceId,
                                          const QString &TemplateFile, const TReportVariables &Vars,
                                          TReportRunMode RunMode)
{
    QString sql;
    if (Kind == 1)
        sql = QString::fromUtf8(LatestMeasurementOfOne);
    else if (Kind == 21)
        sql = QString::fromUtf8(LatestMeasurementOfAll);
    else if (Kind == 23)
        sql = QString::fromUtf8(LatestMeasurementShortList);
    dataset::MemTable query;
    loadReportData(sql, ApplianceId, query);
    // The table is local, so it is freed once SpustitTisk returns; no detail table is passed.
    reportRunner().SpustitTisk(query, nullptr, TemplateFile, Vars, RunMode);
}

void TDBModel::PrintMasterDetail(qint32 Kind, qint32 ApplianceId, const QString &TemplateFile,
                                 const TReportVariables &Vars, TReportRunMode RunMode)
{
    QString master;
    QString detail;
    if (Kind == 2) {
        // Kind 2 prints one appliance with every one of its measurements in date order.
        master = QStringLiteral("SELECT * FROM spotrebice WHERE Id = :param_id");
        detail
            = QStringLiteral("SELECT * FROM mereni WHERE Spotrebic_id = :param_id ORDER BY Datum");
    } else if (Kind == 22) {
        // Kind 22 loads every appliance and every measurement; the report module matches them up,
        // and ApplianceId is not used.
        master = QStringLiteral("SELECT * FROM spotrebice ORDER BY Budova, Mistnost, Nazev");
        detail = QStringLiteral("SELECT * FROM mereni ORDER BY Datum");
    }
    dataset::MemTable masterData;
    dataset::MemTable detailData;
    loadReportData(master, ApplianceId, masterData);
    loadReportData(detail, ApplianceId, detailData);
    reportRunner().SpustitTisk(masterData, &detailData, TemplateFile, Vars, RunMode);
}
