#pragma once

#include <QString>
#include <stdexcept>

namespace dataset {

// The field types a query result or an in-memory table can carry.
enum class FieldType {
    Unknown,
    String,
    FixedChar,
    WideString,
    Memo,
    WideMemo,
    SmallInt,
    Integer,
    Word,
    LargeInt,
    AutoInc,
    Float,
    Currency,
    Bcd,
    FmtBcd,
    Boolean,
    Date,
    Time,
    DateTime,
    Bytes,
    VarBytes,
    Blob,
};

enum class TypeClass { Text, Integer, Real, Boolean, Date, Time, DateTime, Binary };

TypeClass typeClass(FieldType type);
bool isNumeric(FieldType type);
QString fieldTypeName(FieldType type);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    bool required = false;
    // Display pattern such as "0.00" or "0000"; empty means the plain field text.
    QString displayFormat;
};

class DatasetError : public std::runtime_error
{
public:
    explicit DatasetError(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace dataset
