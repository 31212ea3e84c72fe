/*
 * Maps the SQL type a driver reports for a column to the field type that decides how a run handles
 * it, and says which field types are text.
 */
#include "dataset/field.h"

namespace cc::dataset {

FieldType fieldTypeOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR: return FieldType::ftString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return FieldType::ftMemo;
    case SQL_LONGVARBINARY: return FieldType::ftBlob;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_GUID: return FieldType::ftBytes;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return FieldType::ftBCD;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT: return FieldType::ftInteger;
    case SQL_BIGINT: return FieldType::ftLargeint;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: return FieldType::ftFloat;
    case SQL_BIT: return FieldType::ftBoolean;
    case SQL_TYPE_DATE: return FieldType::ftDate;
    case SQL_TYPE_TIME: return FieldType::ftTime;
    case SQL_TYPE_TIMESTAMP: return FieldType::ftDateTime;
    // Every type not listed becomes ftUnknown.
    default: return FieldType::ftUnknown;
    }
}

// Only ftString and ftMemo count; because the wide types map to these, a wide column counts as
// text as well.
bool isText(FieldType type) { return type == FieldType::ftString || type == FieldType::ftMemo; }

} // namespace cc::dataset
