#pragma once
// The tables as the runner sees them: every schema's, each in its written
// form (text/table_name.h), and which listed names are one table. The
// window keeps its own list (catalog.h): bare names of the default schema.

#include "datasource/catalog.h"

#include <optional>
#include <string>
#include <vector>

namespace cc::datasource {

// The tables a run converts when none are named, written as the runner
// takes them: those of the default schema by their bare names first, then
// those of every other schema as SCHEMA.TABLE, each group by name. Only
// tables the user may update; a partition is left out, since its rows are
// read and written through its partitioned table. PostgreSQL and SQL Server
// by their own catalogs; any other database (SQLite: one schema) by the
// catalog's list as the window has it.
std::vector<std::string> runTables(Connection& connection, Catalog& catalog);

// The statement that lists them for a database (by its SQL_DBMS_NAME):
// schema, table, whether the schema is the default; none where the catalog
// lists them.
std::optional<std::string> runTablesSql(const std::string& dbmsName);

// The schema in which the connection finds a table named without one, where
// the database has schemas (PostgreSQL's current_schema(), SQL Server's
// SCHEMA_NAME()); none elsewhere.
std::optional<std::string> defaultSchema(Connection& connection);
std::optional<std::string> defaultSchemaSql(const std::string& dbmsName);

// What the database knows of a listed table: which table it is, and the
// tables through which its rows are read too (the partitioned tables above
// a partition, nearest first).
struct TableIdentity {
    std::string id;                     // the same for two names of one table
    std::vector<std::string> ancestors; // their ids
};

// Per written name, in order. Where the database tells no identity (a
// database without schemas or partitions, a name it does not know), the
// written name itself is the id: only the same text is the same table.
std::vector<TableIdentity> tableIdentities(Connection& connection, const std::vector<std::string>& tables);

} // namespace cc::datasource
