/*
 * Sorts the field types into the type classes that storage, conversion and formatting switch on,
 * and gives each type a printable name. isNumeric builds on typeClass, so adding a type means
 * placing it in one class in typeClass and giving it a name.
 */
#include "fieldtype.h"

namespace dataset {

TypeClass typeClass(FieldType type)
{
    // Every enumerator is listed, so the compiler can warn when a new type is left out of the
    // switch.
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return TypeClass::Integer;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return TypeClass::Real;
    case FieldType::Boolean:
        return TypeClass::Boolean;
    case FieldType::Date:
        return TypeClass::Date;
    case FieldType::Time:
        return TypeClass::Time;
    case FieldType::DateTime:
        return TypeClass::DateTime;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
        return TypeClass::Binary;
    case FieldType::Unknown:
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
        // Unknown and the string types fall through to Text, as does any value outside the
        // enumeration.
        break;
    }
    return TypeClass::Text;
}

bool isNumeric(FieldType type)
{
    const TypeClass c = typeClass(type);
    // For example, Currency and AutoInc are numeric and Boolean is not; this decides whether a
    // display format applies.
    return c == TypeClass::Integer || c == TypeClass::Real;
}

QString fieldTypeName(FieldType type)
{
    // BCD and FmtBCD are spelled in capitals, unlike their enumerators.
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("Unknown");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::FixedChar:
        return QStringLiteral("FixedChar");
    case FieldType::WideString:
        return QStringLiteral("WideString");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::WideMemo:
        return QStringLiteral("WideMemo");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Word:
        return QStringLiteral("Word");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::AutoInc:
        return QStringLiteral("AutoInc");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Bcd:
        return QStringLiteral("BCD");
    case FieldType::FmtBcd:
        return QStringLiteral("FmtBCD");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::Bytes:
        return QStringLiteral("Bytes");
    case FieldType::VarBytes:
        return QStringLiteral("VarBytes");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    }
    // Reached only for a value outside the enumeration, which gets an empty name.
    return QString();
}

} // namespace dataset
