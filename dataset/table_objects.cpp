/*
 * Gathers what a row-by-row UPDATE of a table would set off or run into: its triggers, its
 * generated or computed columns, the kinds of table that change what a write does, and for SQL
 * Server a reason to refuse the table. tableObjects picks a dialect by the driver's DBMS name, and
 * each dialect runs catalog queries through eachRow, which binds the table name as the single text
 * parameter and hands every fetched row to a callback that fills TableObjects.
 */
#include "dataset/table_objects.h"

#include "dataset/column_charset.h"
#include "odbc/read_value.h"
#include "odbc/statement.h"
#include "text/ascii.h"

#include <algorithm>
#include <functional>

namespace cc::dataset {

// Per trigger: its name, is_disabled, is_instead_of_trigger, and 1 when any of its events is
// UPDATE, else 0.
const char* const kSqlServerTriggers
    = "SELECT tr.name, tr.is_disabled, tr.is_instead_of_trigger, CASE WHEN EXISTS (SELECT 1 FROM sys.trigger_events "
      "AS e WHERE e.object_id = tr.object_id AND e.type_desc = 'UPDATE') THEN 1 ELSE 0 END FROM sys.triggers AS tr "
      "WHERE tr.parent_id = OBJECT_ID(?)";
// Returns one row for a table that OBJECT_ID resolves, and no row otherwise.
const char* const kSqlServerTableKind
    = "SELECT t.temporal_type, t.is_memory_optimized, t.is_tracked_by_cdc, t.is_replicated, CASE WHEN EXISTS "
      "(SELECT 1 FROM sys.change_tracking_tables AS ct WHERE ct.object_id = t.object_id) THEN 1 ELSE 0 END FROM "
      "sys.tables AS t WHERE t.object_id = OBJECT_ID(?)";
const char* const kSqlServerComputedColumns
    = "SELECT c.name FROM sys.columns AS c WHERE c.object_id = OBJECT_ID(?) AND c.is_computed = 1";

// Refusals are assigned, not appended, so the later check wins: a table that is both a history
// table and memory-optimized keeps only the memory-optimized refusal.
void describeSqlServerTable(const SqlServerTableFacts& facts, TableObjects& objects)
{
    if (facts.temporalType == 1)
        objects.refusal = "a temporal history table: SQL Server refuses its updates while system versioning is on; "
                          "convert its current table (whose updates add the history rows)";
    if (facts.temporalType == 2)
        objects.kinds.push_back("system-versioned: each converted row adds a row to its history table");
    if (facts.memoryOptimized)
        objects.refusal = "a memory-optimized table: it takes READ COMMITTED only under autocommit, so every group's "
                          "transaction would fail; convert it with --batch 1 from a copy, or leave it out";
    if (facts.cdc)
        objects.kinds.push_back("change data capture: each converted row adds two change rows");
    if (facts.changeTracking)
        objects.kinds.push_back("change tracking: each converted row is tracked as changed");
    if (facts.replicated)
        objects.kinds.push_back("replicated: each converted row is shipped to the subscribers");
}

// Disabled is tested first, so a disabled INSTEAD OF trigger shows as "disabled"; an enabled
// INSTEAD OF trigger that is not on UPDATE shows "not on UPDATE".
std::string shownTrigger(const TableTrigger& t)
{
    std::string what;
    if (!t.enabled)
        what = "disabled";
    else if (!t.onUpdate)
        what = "not on UPDATE";
    else if (t.insteadOf)
        what = "INSTEAD OF UPDATE: it does the write in the run's place";
    else
        what = "fires for each converted row";
    return t.name + " (" + what + ")";
}

namespace {

// Runs `text` with one text parameter, calling each for every row.
void eachRow(odbc::Connection& connection, const std::string& text, const std::string& parameter,
             const std::function<void(odbc::Statement&)>& each)
{
    // A fresh statement per query; the cursor is closed once every row has been handed on.
    odbc::Statement st(connection);
    st.makeReadOnlyForwardOnly();
    st.prepare(text);
    // length serves as both buffer length and indicator; the column size is at least 1, so an
    // empty name never binds a size of 0.
    SQLLEN length = static_cast<SQLLEN>(parameter.size());
    st.bindParameter(1, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(parameter.size(), 1), 0, parameter.data(), length,
                     &length);
    st.execute();
    while (st.fetch())
        each(st);
    st.closeCursor();
}

// A NULL reads as empty text, so a NULL flag compares unequal to "1".
std::string textOf(odbc::Statement& st, SQLUSMALLINT column)
{
    return odbc::readWhole(st, column, SQL_C_CHAR).value_or(std::string());
}

void postgres(odbc::Connection& c, const std::string& table, TableObjects& out)
{
    // The delimited name goes to to_regclass, which yields NULL for a table that is not found, so
    // every query then returns no rows.
    const std::string name = text::delimited(table);
    // Bit 4 of tgtype: fires on UPDATE; tgenabled 'D': disabled.
    eachRow(c,
            "SELECT t.tgname, t.tgenabled, ((t.tgtype::int & 16) <> 0)::int, ((t.tgtype::int & 64) <> 0)::int FROM "
            "pg_trigger AS t "
            "WHERE t.tgrelid = to_regclass(?) AND NOT t.tgisinternal ORDER BY t.tgname",
            name, [&](odbc::Statement& st) {
                // The ::int casts make each flag arrive as the text "1" or "0"; only tgenabled 'D'
                // counts as disabled.
                out.triggers.push_back(
                    {textOf(st, 1), textOf(st, 3) == "1", textOf(st, 2) != "D", textOf(st, 4) == "1"});
            });
    // attgenerated is empty for ordinary columns, so only generated ones are listed.
    eachRow(c,
            "SELECT a.attname FROM pg_attribute AS a WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT "
            "a.attisdropped AND a.attgenerated <> '' ORDER BY a.attnum",
            name, [&](odbc::Statement& st) { out.generatedColumns.push_back(textOf(st, 1)); });
    eachRow(c,
            "SELECT c.relkind, c.relispartition::int, (SELECT string_agg(i.inhparent::regclass::text, ', ') FROM "
            "pg_inherits AS i WHERE i.inhrelid = c.oid), (EXISTS (SELECT 1 FROM pg_inherits AS i WHERE i.inhparent "
            "= c.oid))::int FROM pg_class AS c WHERE c.oid = to_regclass(?)",
            name, [&](odbc::Statement& st) {
                const std::string kind = textOf(st, 1);
                const bool partition = textOf(st, 2) == "1";
                const std::string parents = textOf(st, 3);
                const bool children = textOf(st, 4) == "1";
                if (kind == "p")
                    out.kinds.push_back("partitioned table: its rows are those of its partitions, converted "
                                        "through it");
                if (kind == "f")
                    out.kinds.push_back("foreign table: its rows live in another server, written through it");
                if (partition)
                    out.kinds.push_back("partition of " + parents + ": its rows are converted through "
                                        + parents + " as well, should both be listed");
                else if (!parents.empty())
                    out.kinds.push_back("inherits from " + parents + ": its rows are read and written through "
                                        + parents + " as well, should both be listed");
                // A partitioned table's partitions are listed in pg_inherits too, so they are not
                // reported a second time as child tables.
                if (children && kind != "p")
                    out.kinds.push_back("has child tables: reading it reads their rows too");
            });
}

void sqlite(odbc::Connection& c, const std::string& table, TableObjects& out)
{
    eachRow(c, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? ORDER BY name", table,
            [&](odbc::Statement& st) {
                // The event stands before " ON " in the trigger's head.
                const std::string sql = text::upperAscii(textOf(st, 2));
                // When " ON " is missing, find gives npos and the whole text is kept. Example:
                // "CREATE TRIGGER T AFTER UPDATE OF A ON X" gives the head "CREATE TRIGGER T AFTER
                // UPDATE OF A", which contains UPDATE.
                const std::string head = sql.substr(0, sql.find(" ON "));
                // The enabled member is always true here, since this query reads no disabled
                // state.
                out.triggers.push_back({textOf(st, 1), head.find("UPDATE") != std::string::npos, true,
                                        head.find("INSTEAD OF") != std::string::npos});
            });
    // hidden 2 and 3: generated columns, virtual and stored.
    eachRow(c, "SELECT name FROM pragma_table_xinfo(?) WHERE hidden IN (2, 3) ORDER BY cid", table,
            [&](odbc::Statement& st) { out.generatedColumns.push_back(textOf(st, 1)); });
}

void sqlServer(odbc::Connection& c, const std::string& table, TableObjects& out)
{
    // OBJECT_ID is given the bracketed form of the name.
    const std::string name = bracketedName(table);
    eachRow(c, kSqlServerTriggers, name, [&](odbc::Statement& st) {
        // Column 4 feeds the UPDATE member, the inverted is_disabled the enabled one and
        // is_instead_of_trigger the INSTEAD OF one, in the order the other dialects use; a NULL
        // reads as 0.
        out.triggers.push_back(
            {textOf(st, 1), st.readBigInt(4).value_or(0) != 0, st.readBigInt(2).value_or(0) == 0,
             st.readBigInt(3).value_or(0) != 0});
    });
    // All fields keep their defaults when the table-kind query returns no row.
    SqlServerTableFacts facts;
    eachRow(c, kSqlServerTableKind, name, [&](odbc::Statement& st) {
        facts.temporalType = static_cast<int>(st.readBigInt(1).value_or(0));
        facts.memoryOptimized = st.readBigInt(2).value_or(0) != 0;
        facts.cdc = st.readBigInt(3).value_or(0) != 0;
        facts.replicated = st.readBigInt(4).value_or(0) != 0;
        facts.changeTracking = st.readBigInt(5).value_or(0) != 0;
    });
    describeSqlServerTable(facts, out);
    eachRow(c, kSqlServerComputedColumns, name,
            [&](odbc::Statement& st) { out.generatedColumns.push_back(textOf(st, 1)); });
}

} // namespace

TableObjects tableObjects(odbc::Connection& connection, const std::string& table)
{
    // The name must match exactly; any other DBMS, or a driver that gives no name, leaves the
    // result empty.
    const std::string dbms = connection.infoText(SQL_DBMS_NAME).value_or(std::string());
    TableObjects out;
    if (dbms == "PostgreSQL")
        postgres(connection, table, out);
    else if (dbms == "SQLite")
        sqlite(connection, table, out);
    else if (dbms == "Microsoft SQL Server")
        sqlServer(connection, table, out);
    return out;
}

} // namespace cc::dataset
