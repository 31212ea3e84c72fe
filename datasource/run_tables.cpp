/*
 * Lists the tables a run converts, finds the default schema and tells which names are one table.
 * Each function connects if needed and asks for SQL_DBMS_NAME. For PostgreSQL or SQL Server it
 * runs its own catalog query on a read-only, forward-only statement. Any other database falls back
 * to the Catalog's list, no schema, or identity by the written name. Schema and table pairs become
 * written names through text::writtenTableName, with an empty schema for the default one.
 */
#include "datasource/run_tables.h"

#include "odbc/read_value.h"
#include "odbc/statement.h"
#include "text/table_name.h"

#include <algorithm>

namespace cc::datasource {

// PostgreSQL: ordinary and partitioned tables (relkind r, p) that are no
// partition, outside the system's schemas, on which the user may update a
// column. SQL Server (from its documentation: sys.tables, sys.schemas,
// SCHEMA_NAME(), HAS_PERMS_BY_NAME): its user tables; a partition there is
// no table of its own.
std::optional<std::string> runTablesSql(const std::string& dbmsName)
{
    // "home DESC" puts the default schema first, and COLLATE "C" orders by bytes. In the C++
    // literal 'pg\\_%' reaches the server as pg\_%, where the escaped underscore is literal, so
    // only names starting "pg_" are excluded.
    if (dbmsName == "PostgreSQL")
        return "SELECT n.nspname, c.relname, CASE WHEN n.nspname = current_schema() THEN 1 ELSE 0 END AS home"
               " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
               " WHERE c.relkind IN ('r', 'p') AND NOT c.relispartition"
               " AND n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%'"
               " AND has_schema_privilege(n.oid, 'USAGE') AND has_any_column_privilege(c.oid, 'UPDATE')"
               " ORDER BY home DESC, n.nspname COLLATE \"C\", c.relname COLLATE \"C\"";
    if (dbmsName == "Microsoft SQL Server")
        return "SELECT s.name, t.name, CASE WHEN s.name = SCHEMA_NAME() THEN 1 ELSE 0 END AS home"
               " FROM sys.tables AS t JOIN sys.schemas AS s ON s.schema_id = t.schema_id"
               " WHERE t.is_ms_shipped = 0"
               " AND HAS_PERMS_BY_NAME(QUOTENAME(s.name) + N'.' + QUOTENAME(t.name), N'OBJECT', N'UPDATE') = 1"
               " ORDER BY home DESC, s.name, t.name";
    return std::nullopt;
}

std::vector<std::string> runTables(Connection& connection, Catalog& catalog)
{
    connection.connect();
    const auto sql = runTablesSql(connection.infoText(SQL_DBMS_NAME).value_or(std::string()));
    if (!sql) {
        // The refresh forces the catalog to read again rather than return rows from an earlier
        // call.
        catalog.refresh();
        std::vector<std::string> names;
        for (const auto& name : catalog.tableNames())
            names.push_back(text::writtenTableName(name));
        // The names are copied above before release(), which frees only the statement.
        catalog.release();
        return names;
    }
    odbc::Statement st(connection);
    st.makeReadOnlyForwardOnly();
    st.prepare(*sql);
    st.execute();
    std::vector<std::string> names;
    while (st.fetch()) {
        const std::string schema = odbc::readWhole(st, 1, SQL_C_CHAR).value_or(std::string());
        const std::string name = odbc::readWhole(st, 2, SQL_C_CHAR).value_or(std::string());
        // The home flag is read as text and is true only for "1".
        const bool home = odbc::readWhole(st, 3, SQL_C_CHAR).value_or(std::string()) == "1";
        // An empty schema gives the bare name for the default schema, and SCHEMA.TABLE otherwise.
        names.push_back(text::writtenTableName({home ? std::string() : schema, name}));
    }
    return names;
}

std::optional<std::string> defaultSchemaSql(const std::string& dbmsName)
{
    if (dbmsName == "PostgreSQL")
        return "SELECT current_schema()";
    if (dbmsName == "Microsoft SQL Server")
        return "SELECT SCHEMA_NAME()";
    return std::nullopt;
}

std::optional<std::string> defaultSchema(Connection& connection)
{
    connection.connect();
    const auto sql = defaultSchemaSql(connection.infoText(SQL_DBMS_NAME).value_or(std::string()));
    if (!sql)
        return std::nullopt;
    odbc::Statement st(connection);
    st.makeReadOnlyForwardOnly();
    st.prepare(*sql);
    st.execute();
    // A query that returns no row gives none.
    if (!st.fetch())
        return std::nullopt;
    return odbc::readWhole(st, 1, SQL_C_CHAR);
}

namespace {

// PostgreSQL: the table's oid, then those of the partitioned tables above
// it, nearest first (pg_partition_ancestors lists the table itself first,
// and nothing for a table that is no partition).
constexpr const char* kPostgresIdentity
    = "WITH t(id) AS (SELECT to_regclass(?)::oid)"
      " SELECT id::text, 0 AS k FROM t WHERE id IS NOT NULL"
      " UNION ALL SELECT a.relid::oid::text, a.k FROM t, pg_partition_ancestors(t.id) WITH ORDINALITY AS a(relid, k)"
      " WHERE a.relid::oid <> t.id ORDER BY 2";

} // namespace

// Every name starts with the id "=" + name. Since PostgreSQL ids are oid digits, such an id never
// equals an oid and matches only the same written text.
std::vector<TableIdentity> tableIdentities(Connection& connection, const std::vector<std::string>& tables)
{
    std::vector<TableIdentity> out;
    for (const auto& t : tables)
        out.push_back({"=" + t, {}});
    connection.connect();
    // Databases other than PostgreSQL keep the written-name ids.
    if (connection.infoText(SQL_DBMS_NAME).value_or(std::string()) != "PostgreSQL")
        return out;
    odbc::Statement st(connection);
    st.makeReadOnlyForwardOnly();
    // The statement is prepared once and executed once per table, with a new parameter binding
    // each time.
    st.prepare(kPostgresIdentity);
    for (std::size_t n = 0; n < tables.size(); ++n) {
        const std::string name = text::tableSql(tables[n]);
        SQLLEN length = static_cast<SQLLEN>(name.size());
        // The column size is at least 1, so an empty name still binds. name and length live until
        // the end of the iteration, past execute and fetch.
        st.bindParameter(1, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(name.size(), 1), 0, name.data(), length,
                         &length);
        st.execute();
        std::vector<std::string> ids;
        while (st.fetch())
            ids.push_back(odbc::readWhole(st, 1, SQL_C_CHAR).value_or(std::string()));
        // The cursor is closed so the prepared statement can be executed again.
        st.closeCursor();
        if (ids.empty())
            continue; // no such table: it fails when the run reaches it
        // Rows come ordered by k, and the table itself is k = 0. For a partition p under q under
        // r, ids [p, q, r] give id p and ancestors [q, r].
        out[n].id = ids.front();
        out[n].ancestors.assign(ids.begin() + 1, ids.end());
    }
    return out;
}

} // namespace cc::datasource
