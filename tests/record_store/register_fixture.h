#pragma once

#include <dataset/memtable.h>
#include <record_store/db_model.h>
#include <record_store/sqlite_db.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Test files live in one temporary directory per test; rows are put in and read back through
// a connection of the test's own, independent of the model under test.
namespace fixture {

inline QString newRegister(const QTemporaryDir &dir, const QString &name = "registr.sqlite")
{
    const QString path = dir.filePath(name);
    if (!TDBModel::CreateDatabase(path, TDBModel::CurrentVersionStamp))
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

inline void exec(const QString &path, const QString &sql)
{
    record_store::Connection db;
    db.open(path);
    db.exec(sql);
}

// Every row of a query on the file, each value as text ("NULL" for null).
inline QStringList rows(const QString &path, const QString &sql)
{
    record_store::Connection db;
    db.open(path);
    record_store::Statement st = db.prepare(sql);
    QStringList result;
    while (st.step()) {
        QStringList values;
        for (int c = 0; c < st.columnCount(); ++c)
            values.append(st.isNull(c) ? QStringLiteral("NULL") : st.columnText(c));
        result.append(values.join(QLatin1Char('|')));
    }
    return result;
}

inline QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The values of one field in every row of the table, as plain texts.
inline QStringList column(const dataset::MemTable &table, const QString &field)
{
    QStringList values;
    const int f = table.fieldIndexChecked(field);
    for (int row = 0; row < table.recordCount(); ++row)
        values.append(table.textAt(row, f));
    return values;
}

// Each field as "name type size required", for comparing structures.
inline QStringList fieldSummary(const dataset::MemTable &table)
{
    QStringList fields;
    for (const dataset::FieldDef &f : table.fields())
        fields.append(QStringLiteral("%1 %2 %3 %4")
                          .arg(f.name, dataset::fieldTypeName(f.type))
                          .arg(f.size)
                          .arg(f.required ? "required" : "optional"));
    return fields;
}

// The current row as the main window hands it to a save: every field, in field order, with the
// values it was loaded with when `withOldValues`.
inline TSQLInfoMap rowMap(const dataset::MemTable &table, bool withOldValues = false)
{
    TSQLInfoMap map;
    for (int f = 0; f < table.fieldCount(); ++f) {
        TSQLInfo info {table.value(f), table.field(f).type, table.isNull(f)};
        if (withOldValues)
            info.withOldValue(table.oldValue(f));
        map.Add(table.field(f).name, info);
    }
    return map;
}

// Appliances for the search, sort and filter cases: case and wildcard traps, a quote, blanks
// around a name, a row whose identifiers are all NULL and one without a name.
inline const char *sampleAppliances()
{
    return "INSERT INTO spotrebice (Id, Nazev, Budova, Mistnost, InventarniCislo, KodRFID, "
           "CarovyKod, VyrobniCislo, RokVyroby) VALUES "
           "(1, 'vrtačka', 'A', 'dílna', 'INV-001', NULL, NULL, 'SN100', 2020),"
           "(2, 'Vrtačka příklepová', 'B', 'sklad', 'INV-002', 'RF_7', NULL, NULL, 2018),"
           "(3, 'VRTAČKA', 'A', 'kancelář', NULL, NULL, '8590007', NULL, 2020),"
           "(4, 'O''Neil lampa', 'B', 'dílna', 'inv-010', NULL, NULL, NULL, 2015),"
           "(5, 'Bruska 50%', 'A', 'Dílna 2', NULL, NULL, NULL, NULL, 2019),"
           "(6, ' vrtačka ', 'C', 'sklad', NULL, 'RF-9', NULL, NULL, NULL),"
           "(7, NULL, 'C', 'chodba', 'INV-777', NULL, NULL, NULL, 2021);";
}

// Measurements of appliances 1 and 2, inserted out of date order.
inline const char *sampleMeasurements()
{
    return "INSERT INTO mereni (Id, Spotrebic_id, TypUkonu, Prohlidka, Datum, OdporOchrVodice) "
           "VALUES (1, 1, 'Revize', 1, '2024-05-02', 0.12),"
           "(2, 1, 'Zkouska', 1, '2022-11-30', 0.2),"
           "(3, 2, 'Revize', 0, '2023-01-15', NULL),"
           "(4, 1, 'Revize', 1, '2023-06-10', 0.15);";
}

} // namespace fixture
