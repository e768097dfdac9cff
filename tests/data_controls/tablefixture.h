/*
 * Builds in-memory tables for the data-control tests. applianceFields gives the column layout, and
 * load fills a MemTable through its Loader one row at a time, then finishes it. loadNames turns a
 * list of names into Id and name rows. BoundTable pairs a table with a DataSource already pointed
 * at it, so a control only needs setDataSource and setDataField.
 */
#pragma once

#include "dataset/datasource.h"
#include "dataset/memtable.h"

#include <QVariantList>

// A small appliance table, loaded as the record store loads one: cursor on the last row.
inline QList<dataset::FieldDef> applianceFields()
{
    using dataset::FieldType;
    return {{"Id", FieldType::AutoInc, 0, true, {}},
            {"Nazev", FieldType::String, 30, false, {}},
            {"JmenProud", FieldType::Float, 0, false, "0.00"},
            {"RokVyroby", FieldType::Integer, 0, false, "0000"},
            {"Poznamka", FieldType::Memo, 0, false, {}},
            {"TypNepripevSpotreb", FieldType::Integer, 0, false, {}},
            {"ZkouskaChodu", FieldType::Integer, 0, false, {}},
            {"Zapojeno", FieldType::Boolean, 0, false, {}}};
}

// Values are positional against fields, and a row may be shorter than the field list. Columns past
// the row's length get no setValue call, so a row such as {1, "a"} leaves the other six appliance
// columns unset.
inline void load(dataset::MemTable &table, const QList<QVariantList> &rows,
                 const QList<dataset::FieldDef> &fields = applianceFields())
{
    dataset::MemTable::Loader loader(table, fields);
    for (const QVariantList &row : rows) {
        loader.addRow();
        for (int f = 0; f < row.size(); ++f)
            loader.setValue(f, row[f]);
    }
    loader.finish();
}

inline void loadNames(dataset::MemTable &table, const QStringList &names)
{
    QList<QVariantList> rows;
    // Ids count from 1, so {"A", "B"} becomes rows {1, "A"} and {2, "B"}.
    for (int i = 0; i < names.size(); ++i)
        rows.append({i + 1, names[i]});
    load(table, rows);
}

struct BoundTable
{
    // The table is declared before the source, so it is built first and destroyed last. The source
    // never points at a destroyed table.
    dataset::MemTable table;
    dataset::DataSource source;
    BoundTable() { source.setDataSet(&table); }
};
