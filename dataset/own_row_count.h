#pragma once
// An UPDATE's own count of changed rows, unambiguous by construction where a
// database's triggers add counts of their own. On SQL Server every
// statement in a trigger without SET NOCOUNT ON returns its count to the
// client beside the UPDATE's (Microsoft's documentation of SQLRowCount and
// of result processing), so the first count read may be a trigger's: a 2
// would stop the run with "more than one row answers to the key", a 0 read
// as a cancelled write. There the UPDATE goes in a batch that turns the
// counts off, has the UPDATE's OUTPUT clause put one row per changed row
// into a table variable (triggers' rows never reach it), and returns their
// number as its one result set:
//   SET NOCOUNT ON; DECLARE @codeconvert_changed TABLE (n int);
//   UPDATE "t" SET "a" = ? OUTPUT 1 INTO @codeconvert_changed (n) WHERE ...;
//   SELECT COUNT(*) FROM @codeconvert_changed
// (OUTPUT without INTO is refused on a table with enabled triggers; INTO a
// table variable is not.) PostgreSQL and SQLite count the statement's own
// rows only (tested with triggers that write).

#include "odbc/statement.h"

#include <optional>
#include <string>

namespace cc::dataset {

struct OwnCountBatch {
    std::string before; // ahead of "UPDATE"
    std::string output; // between the SET list and " WHERE"
    std::string after;  // behind the WHERE clause
};

// The batch's parts for a database (by its SQL_DBMS_NAME), where it needs one.
std::optional<OwnCountBatch> ownCountBatch(const std::string& dbmsName);

// The count the batch returns, read from its current result on (any count
// a trigger still returns ahead of it passed over); the cursor is left
// after it, for the next parameter set's results.
SQLLEN readOwnCount(odbc::Statement& statement);

} // namespace cc::dataset
