#pragma once
// The SQL dialects a script of a run is written in: the database's own, as
// its driver names it (SQL_DBMS_NAME).

#include <optional>
#include <string>

namespace cc::script {

enum class Dialect {
    PostgreSQL, // for psql
    SQLite,     // for the sqlite3 shell
    TSql,       // SQL Server's, for sqlcmd
};

// The dialect of a DBMS name; none for a database without one here.
std::optional<Dialect> dialectOf(const std::string& dbmsName);
// "PostgreSQL", "SQLite", "SQL Server (T-SQL)".
const char* dialectName(Dialect dialect);

} // namespace cc::script
