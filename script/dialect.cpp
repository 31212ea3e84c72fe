/*
 * Maps a driver's SQL_DBMS_NAME to a Dialect by exact, case-sensitive match, and maps a Dialect
 * back to the name a script header shows.
 */
#include "script/dialect.h"

namespace cc::script {

std::optional<Dialect> dialectOf(const std::string& dbmsName)
{
    if (dbmsName == "PostgreSQL")
        return Dialect::PostgreSQL;
    if (dbmsName == "SQLite")
        return Dialect::SQLite;
    if (dbmsName == "Microsoft SQL Server")
        return Dialect::TSql;
    return std::nullopt;
}

const char* dialectName(Dialect dialect)
{
    switch (dialect) {
    case Dialect::PostgreSQL: return "PostgreSQL";
    case Dialect::SQLite: return "SQLite";
    case Dialect::TSql: return "SQL Server (T-SQL)";
    }
    // Reached only for a value outside the enum.
    return "";
}

} // namespace cc::script
