/*
 * Builds WHERE conditions that match a row by exact bytes. comparedColumn casts a column the
 * dialect cannot compare directly into text, valueLiteral writes the value, and byteGuard joins
 * the two with a binary comparison. keyCondition uses that guard for text keys, IS NULL for null
 * keys and plain equality for other keys.
 */
#include "script/byte_guard.h"

#include "dataset/update_statement.h"
#include "script/literal.h"

namespace cc::script {

namespace {

// PostgreSQL's json, xml and the like, and SQL Server's text and ntext,
// compare as their text (as the run's guard does).
std::string comparedColumn(Dialect dialect, const dataset::Field& field)
{
    const std::string name = identifier(dialect, field.name);
    // SQLite needs no cast, because its guard applies COLLATE BINARY to the column as it stands.
    if (dialect == Dialect::SQLite)
        return name;
    // guardForm is asked by the name a driver reports, so here only PostgreSQL or SQL Server can
    // be asked.
    switch (dataset::guardForm(field, dialect == Dialect::PostgreSQL ? "PostgreSQL" : "Microsoft SQL Server")) {
    case dataset::GuardForm::CastToVarchar: return "CAST(" + name + " AS VARCHAR(MAX))";
    case dataset::GuardForm::CastToNvarchar: return "CAST(" + name + " AS NVARCHAR(MAX))";
    case dataset::GuardForm::CastToText: return "CAST(" + name + " AS VARCHAR)";
    case dataset::GuardForm::Equals: break;
    }
    return name;
}

} // namespace

std::string byteGuard(Dialect dialect, const dataset::Field& field, const std::string& bytes)
{
    const std::string column = comparedColumn(dialect, field);
    const std::string value = valueLiteral(dialect, field, bytes);
    switch (dialect) {
    case Dialect::PostgreSQL: return column + " COLLATE \"C\" = " + value;
    case Dialect::SQLite: return column + " = " + value + " COLLATE BINARY";
    case Dialect::TSql:
        // DATALENGTH is taken of the bare column, not the cast. A stored 'ab ' passes the
        // collation test against 'ab', but its 3 bytes differ from 2.
        return column + " COLLATE Slovenian_100_BIN2 = " + value + " AND DATALENGTH(" + identifier(dialect, field.name)
               + ") = " + std::to_string(bytes.size());
    }
    return {};
}

std::string keyCondition(Dialect dialect, const dataset::Field& field, bool isNull, const std::string& bytes)
{
    if (isNull)
        return identifier(dialect, field.name) + " IS NULL";
    if (dataset::isText(field.type))
        return byteGuard(dialect, field, bytes);
    return identifier(dialect, field.name) + " = " + valueLiteral(dialect, field, bytes);
}

} // namespace cc::script
