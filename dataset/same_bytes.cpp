/*
 * Builds the SQL conditions that ask whether a column holds exactly the bytes of a value, whatever
 * its collation. guardForm picks how a column is reached as text, either the column itself or a
 * cast, and reached wraps the column to match. Each dialect function then compares under a binary
 * collation and returns how many times the value is named, so a caller binds the same value to
 * every "?". sameBytes picks the dialect by DBMS name, and sameKey puts the key's own "=" in front
 * of that byte test.
 */
#include "dataset/same_bytes.h"

#include "text/ascii.h"

namespace cc::dataset {

namespace {

// Compares the whole upper-cased type name, so each name in the list must be given in upper case.
bool named(const Field& f, std::initializer_list<const char*> names)
{
    const std::string type = text::upperAscii(f.typeName);
    for (const char* n : names)
        if (type == n)
            return true;
    return false;
}

// The column reached as text by its guard form.
std::string reached(const Field& field, GuardForm form, const std::string& column)
{
    switch (form) {
    case GuardForm::CastToVarchar: return "CAST(" + column + " AS VARCHAR(MAX))";
    case GuardForm::CastToNvarchar: return "CAST(" + column + " AS NVARCHAR(MAX))";
    case GuardForm::CastToText: return "CAST(" + column + " AS VARCHAR)";
    case GuardForm::Equals: break;
    }
    (void)field;
    return column;
}

} // namespace

GuardForm guardForm(const Field& field, const std::string& dbmsName)
{
    const std::string type = text::upperAscii(field.typeName);
    if (dbmsName == "PostgreSQL") {
        // Its character types compare as they are (bpchar keeps its padding
        // rule); psqlODBC names json, arrays and the like "unknown".
        if (named(field, {"VARCHAR", "TEXT", "BPCHAR", "CHAR", "NAME", "CHARACTER", "CHARACTER VARYING"}))
            return GuardForm::Equals;
        // Every other name, psqlODBC's "unknown" among them, is compared through its cast to text.
        return GuardForm::CastToText;
    }
    // SQLite and any DBMS not named here compare the column itself.
    if (dbmsName != "Microsoft SQL Server")
        return GuardForm::Equals;
    if (type == "TEXT")
        return GuardForm::CastToVarchar;
    if (type == "NTEXT")
        return GuardForm::CastToNvarchar;
    return GuardForm::Equals;
}

Condition postgresqlSameBytes(const Field& field, const std::string& column, const std::string& value)
{
    // bpchar under "C" still pads (its values are padded to their length
    // alike); the cast to text of json and the like gets "C" too.
    return {reached(field, guardForm(field, "PostgreSQL"), column) + " COLLATE \"C\" = " + value, 1};
}

Condition sqliteSameBytes(const Field& field, const std::string& column, const std::string& value)
{
    if (!isText(field.type))
        return {column + " = " + value, 1};
    // A COLLATE keeps the column's affinity: the value is compared as before.
    return {column + " COLLATE BINARY = " + value, 1};
}

Condition sqlServerSameBytes(const Field& field, const std::string& column, const std::string& value)
{
    const std::string type = text::upperAscii(field.typeName);
    if (type == "NCHAR" || type == "NVARCHAR" || type == "CHAR" || type == "VARCHAR" || type == "TEXT"
        || type == "NTEXT") {
        // char, varchar, text and ntext are cast to NVARCHAR(MAX) here, not through guardForm.
        const std::string unicode = type == "NCHAR" || type == "NVARCHAR" ? column
                                                                          : "CAST(" + column + " AS NVARCHAR(MAX))";
        // The value is named twice: 'ab ' and 'ab' pass the binary "=", but their DATALENGTHs
        // differ (6 and 4 bytes), so the condition is false.
        return {unicode + " COLLATE Latin1_General_BIN2 = " + value + " AND DATALENGTH(" + unicode
                    + ") = DATALENGTH(CAST(" + value + " AS NVARCHAR(MAX)))",
                2};
    }
    return {reached(field, guardForm(field, "Microsoft SQL Server"), column) + " = " + value, 1};
}

Condition sameBytes(const Field& field, const std::string& dbmsName, const std::string& column,
                    const std::string& value)
{
    if (dbmsName == "PostgreSQL")
        return postgresqlSameBytes(field, column, value);
    if (dbmsName == "SQLite")
        return sqliteSameBytes(field, column, value);
    if (dbmsName == "Microsoft SQL Server")
        return sqlServerSameBytes(field, column, value);
    return {reached(field, guardForm(field, dbmsName), column) + " = " + value, 1};
}

Condition sameKey(const Field& field, const std::string& dbmsName, const std::string& column,
                  const std::string& value)
{
    const std::string equals = column + " = " + value;
    if (!isText(field.type))
        return {equals, 1};
    if (dbmsName != "PostgreSQL" && dbmsName != "SQLite" && dbmsName != "Microsoft SQL Server")
        return {equals, 1};
    // A PostgreSQL column that guardForm reaches through a cast is located by its own "=" alone.
    if (dbmsName == "PostgreSQL" && guardForm(field, dbmsName) != GuardForm::Equals)
        return {equals, 1};
    const Condition bytes = sameBytes(field, dbmsName, column, value);
    // For an SQL Server nvarchar key this names the value three times: once in the "=", once in
    // the collated "=", and once in the DATALENGTH test.
    return {equals + " AND " + bytes.text, 1 + bytes.valueUses};
}

} // namespace cc::dataset
