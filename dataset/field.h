#pragma once
// A column of the table statement's result and its value in the current row.

#include "odbc/api.h"

#include <string>
#include <vector>

namespace cc::dataset {

enum class FieldType {
    ftUnknown, // described, but gets no field: never read, never written
    ftString,  // fixed- or variable-length text
    ftMemo,    // long text
    ftBlob,    // long byte string
    ftBytes,   // fixed- or variable-length bytes, uuids
    ftBCD,     // exact numbers
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
};

// The field type of a reported SQL type; the wide text types count as text.
FieldType fieldTypeOf(SQLSMALLINT sqlType);
bool isText(FieldType type);

struct Field {
    std::string name;
    SQLUSMALLINT number = 0; // 1-based result column
    SQLSMALLINT sqlType = 0;
    // The driver's name of the column's type (SQL_DESC_TYPE_NAME); empty
    // when the driver gives none.
    std::string typeName;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    FieldType type = FieldType::ftUnknown;
    bool wide = false;
    // The C type the value is read and written in: one that carries every
    // stored value exactly (text for exact numbers, dates and times; the
    // driver's double for floating point; bytes for binary).
    SQLSMALLINT cType = SQL_C_CHAR;
    // Read with SQLGetData in pieces rather than bound: long values, and
    // values whose column size the driver leaves open.
    bool readWhole = false;

    // The current row: the value as read (in cType), and a pending change.
    bool isNull = true;
    std::string value;
    bool changed = false;
    std::string newValue;

    // Bound buffer: a value of width bytes and an indicator for each row of
    // the block the cursor fetches at once.
    std::vector<char> buffer;
    std::size_t width = 0;
    std::vector<SQLLEN> indicators;
};

} // namespace cc::dataset
