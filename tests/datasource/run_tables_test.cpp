// The statement that lists the runner's tables, per database. SQL Server's
// is written from its documentation (sys.tables, sys.schemas, SCHEMA_NAME,
// HAS_PERMS_BY_NAME, QUOTENAME) and cannot run here: its text is held to
// what that documentation asks. PostgreSQL's runs in the runner's tests.
#include "datasource/run_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cc::datasource::runTablesSql;

TEST(RunTablesSql, SqlServerListsUpdatableUserTablesOfEverySchemaDefaultFirst)
{
    const auto sql = runTablesSql("Microsoft SQL Server");
    ASSERT_TRUE(sql);
    for (const char* part : {
             "FROM sys.tables AS t JOIN sys.schemas AS s ON s.schema_id = t.schema_id",
             "t.is_ms_shipped = 0",
             // A two-part name, each part bracketed: a name with a dot or a bracket stays one part.
             "HAS_PERMS_BY_NAME(QUOTENAME(s.name) + N'.' + QUOTENAME(t.name), N'OBJECT', N'UPDATE') = 1",
             "CASE WHEN s.name = SCHEMA_NAME() THEN 1 ELSE 0 END",
             "ORDER BY home DESC, s.name, t.name",
         })
        EXPECT_NE(sql->find(part), std::string::npos) << part << "\n" << *sql;
}

TEST(RunTablesSql, PostgreSqlLeavesOutPartitionsAndTheSystemsSchemas)
{
    const auto sql = runTablesSql("PostgreSQL");
    ASSERT_TRUE(sql);
    for (const char* part :
         {"c.relkind IN ('r', 'p')", "NOT c.relispartition", "has_any_column_privilege(c.oid, 'UPDATE')",
          "n.nspname = current_schema()", "n.nspname NOT LIKE 'pg\\_%'"})
        EXPECT_NE(sql->find(part), std::string::npos) << part << "\n" << *sql;
}

TEST(RunTablesSql, AnyOtherDatabaseTakesTheCatalogsList)
{
    EXPECT_FALSE(runTablesSql("SQLite"));
    EXPECT_FALSE(runTablesSql(""));
}

} // namespace
