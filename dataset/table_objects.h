#pragma once
// What writing a table sets off, and what kind of table it is, from the
// database's catalog: shown by the dry run and the scan before a run, so
// that an administrator knows which triggers fire for every converted row,
// which columns the database computes, and which tables a run must not
// write.
// - PostgreSQL: pg_trigger, pg_attribute.attgenerated, pg_class (partitioned
//   tables, partitions, foreign tables), pg_inherits.
// - SQLite: sqlite_master's triggers, pragma_table_xinfo's generated columns.
// - SQL Server (from Microsoft's documentation of the catalog views, tested
//   as text): sys.triggers and sys.trigger_events, sys.tables.temporal_type,
//   is_memory_optimized, is_tracked_by_cdc, is_replicated,
//   sys.change_tracking_tables, sys.columns.is_computed.

#include "odbc/connection.h"

#include <optional>
#include <string>
#include <vector>

namespace cc::dataset {

struct TableTrigger {
    std::string name;
    bool onUpdate = true; // fires on UPDATE
    bool enabled = true;
    bool insteadOf = false;
};

struct TableObjects {
    std::vector<TableTrigger> triggers;
    std::vector<std::string> generatedColumns; // the database computes them: never written
    // What else a write of it sets off or must know, as shown ("partition of
    // orders", "change data capture: ...").
    std::vector<std::string> kinds;
    // Why a run must not write it at all (a temporal history table, a
    // memory-optimized table), when so.
    std::optional<std::string> refusal;
};

// SQL Server's statements, each with the table's name (bracketedName) as its
// one parameter.
extern const char* const kSqlServerTriggers;
extern const char* const kSqlServerTableKind;
extern const char* const kSqlServerComputedColumns;

// SQL Server's table facts as its catalog gives them, made into kinds and a refusal.
struct SqlServerTableFacts {
    int temporalType = 0; // 0 plain, 1 history table, 2 system-versioned
    bool memoryOptimized = false, cdc = false, replicated = false, changeTracking = false;
};
void describeSqlServerTable(const SqlServerTableFacts& facts, TableObjects& objects);

// The objects of a table (its table line) on the connection.
TableObjects tableObjects(odbc::Connection& connection, const std::string& table);

// A trigger as the dry run shows it: "audit (fires for each converted row)".
std::string shownTrigger(const TableTrigger& trigger);

} // namespace cc::dataset
