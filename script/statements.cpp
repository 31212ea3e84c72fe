/*
 * Builds, per dialect, the text of each statement a script holds, as strings for the writer to put
 * into its files. preamble comes first and sets the client to stop on an error. Each group is
 * beginGroup, one rowUpdate per row, then endGroup, and summary closes the script. For PostgreSQL
 * and SQLite every rowUpdate inserts its outcome into a temporary table that endGroup and summary
 * read back. For T-SQL the same counts live in the variables the preamble declares, so the
 * statements only work when run in that order in one session.
 */
#include "script/statements.h"

#include "script/byte_guard.h"
#include "script/literal.h"

#include <algorithm>

namespace cc::script {

namespace {

// Prefix of each skipped row's message. Both endGroup's SELECT (PostgreSQL, SQLite) and the
// RAISERROR format of the T-SQL rowUpdate begin with it.
constexpr const char* kSkipped = "skipped (changed since it was read, or gone): ";

bool contains(const std::vector<std::size_t>& v, std::size_t i) { return std::find(v.begin(), v.end(), i) != v.end(); }

// The value a column holds before the statement, and the one it writes.
const std::string& before(const dataset::Field& f, bool undo, bool changes)
{
    // Only an undo of a changed column finds the new value in place. A forward statement, or any
    // column the row does not change, finds the value as read, so an unchanged key column is
    // matched by its read value both ways.
    return undo && changes ? f.newValue : f.value;
}
// An undo writes the value as read back; a forward statement writes the new value.
const std::string& after(const dataset::Field& f, bool undo) { return undo ? f.value : f.newValue; }

// T-SQL never calls this, since it counts outcomes in variables. The temporary schema's prefix
// makes the name refer to the temporary table rather than a table of the same name elsewhere.
std::string outcomeTable(Dialect dialect)
{
    return std::string(dialect == Dialect::PostgreSQL ? "pg_temp." : "temp.") + kOutcomeTable;
}

// Names wide text, binary and double keys by kind or byte count instead of showing their bytes.
// Other values keep at most 40 bytes: a 50-byte text key shows its first 40 bytes in quotes,
// followed by "...".
std::string shownKey(const dataset::Field& f, bool isNull, const std::string& bytes)
{
    if (isNull)
        return "NULL";
    if (f.wide)
        return "(wide text)";
    if (f.cType == SQL_C_BINARY || f.cType == SQL_C_DOUBLE)
        return "(" + std::to_string(bytes.size()) + " bytes)";
    constexpr std::size_t kMost = 40;
    const std::string body = bytes.substr(0, kMost) + (bytes.size() > kMost ? "..." : "");
    return dataset::isText(f.type) ? "'" + body + "'" : body;
}

} // namespace

std::string rowName(Dialect dialect, const dataset::RowChange& change, bool undo)
{
    std::string out = "\"" + change.table + "\"";
    for (std::size_t k : change.keys) {
        const dataset::Field& f = change.fields[k];
        const bool changes = contains(change.columns, k);
        // isNull describes the value as read. In an undo, a changed key column holds its new
        // value, so it is not shown as NULL.
        out += ", " + f.name + "=" + shownKey(f, f.isNull && !(undo && changes), before(f, undo, changes));
    }
    return commentText(dialect, out);
}

std::string preamble(Dialect dialect, int lockTimeoutSeconds)
{
    const std::string seconds = std::to_string(lockTimeoutSeconds);
    // The CHECK makes recording an UPDATE that changed more than one row fail. The client's
    // stop-on-error setting (ON_ERROR_STOP, .bail) then ends the script before the group's COMMIT.
    // PostgreSQL's column is bigint because its count(*) returns bigint.
    const std::string outcomes = std::string(" (grp integer NOT NULL, what text NOT NULL, changed ")
                                 + (dialect == Dialect::PostgreSQL ? "bigint" : "integer")
                                 + " NOT NULL CONSTRAINT codeconvert_key_names_one_row CHECK (changed <= 1));\n";
    switch (dialect) {
    case Dialect::PostgreSQL:
        return "\\set ON_ERROR_STOP on\n"
               "\\set QUIET on\n"
               "\\pset tuples_only on\n"
               "\\pset format unaligned\n"
               "SET client_encoding = 'WIN1250';\n"
               "SET standard_conforming_strings = on;\n"
               "SET lock_timeout = '"
               + seconds + "s';\nCREATE TEMP TABLE " + kOutcomeTable + outcomes;
    case Dialect::SQLite:
        // SQLite's .timeout and T-SQL's LOCK_TIMEOUT take milliseconds, while PostgreSQL gets the
        // seconds with their unit. Multiplying by a long long keeps a large timeout from
        // overflowing int.
        return ".bail on\n.timeout " + std::to_string(lockTimeoutSeconds * 1000LL) + "\nCREATE TEMP TABLE "
               + kOutcomeTable + outcomes;
    case Dialect::TSql:
        return ":on error exit\n"
               "SET NOCOUNT ON;\n"
               "SET XACT_ABORT ON;\n"
               "SET LOCK_TIMEOUT "
               + std::to_string(lockTimeoutSeconds * 1000LL)
               + ";\n"
                 "DECLARE @rows INT, @changed INT = 0, @skipped INT = 0;\n";
    }
    // Reached only for a Dialect value outside the three cases.
    return {};
}

std::string beginGroup(Dialect dialect) { return dialect == Dialect::TSql ? "BEGIN TRANSACTION;\n" : "BEGIN;\n"; }

std::string endGroup(Dialect dialect, long long group)
{
    if (dialect == Dialect::TSql)
        return "COMMIT TRANSACTION;\n"; // each skipped row was reported at once
    // The skipped rows are listed only after the COMMIT, as this group's recorded rows with
    // changed = 0.
    return "COMMIT;\nSELECT '" + std::string(kSkipped) + "' || what FROM " + outcomeTable(dialect)
           + " WHERE grp = " + std::to_string(group) + " AND changed = 0;\n";
}

std::string rowUpdate(Dialect dialect, const dataset::RowChange& change, bool undo, long long group)
{
    std::string update = "UPDATE " + identifier(dialect, change.table) + " SET ";
    for (std::size_t n = 0; n < change.columns.size(); ++n) {
        const dataset::Field& f = change.fields[change.columns[n]];
        update += (n ? ", " : "") + identifier(dialect, f.name) + " = " + valueLiteral(dialect, f, after(f, undo));
    }
    // A forward change of naziv on a row keyed by id gives: UPDATE t SET naziv = new WHERE (id's
    // condition) AND (naziv's guard on its value as read).
    update += " WHERE ";
    for (std::size_t n = 0; n < change.keys.size(); ++n) {
        const dataset::Field& f = change.fields[change.keys[n]];
        const bool changes = contains(change.columns, change.keys[n]);
        update
            += (n ? " AND " : "") + keyCondition(dialect, f, f.isNull && !(undo && changes), before(f, undo, changes));
    }
    // Key columns are already matched by keyCondition, so only changed non-key columns get a
    // byteGuard.
    for (std::size_t i : change.columns)
        if (!contains(change.keys, i))
            update += " AND " + byteGuard(dialect, change.fields[i], before(change.fields[i], undo, true));

    const std::string what = rowName(dialect, change, undo);
    const std::string number = std::to_string(group);
    switch (dialect) {
    case Dialect::PostgreSQL:
        // RETURNING 1 yields one row per updated row, so count(*) records how many the UPDATE
        // changed, within the same statement.
        return "WITH changed AS (" + update + " RETURNING 1)\nINSERT INTO " + outcomeTable(dialect) + " SELECT "
               + number + ", " + textLiteral(dialect, what) + ", count(*) FROM changed;\n";
    case Dialect::SQLite:
        // changes() reports the statement just completed, so this INSERT must follow its UPDATE
        // directly.
        return update + ";\nINSERT INTO " + outcomeTable(dialect) + " VALUES (" + number + ", "
               + textLiteral(dialect, what) + ", changes());\n";
    case Dialect::TSql:
        // @@ROWCOUNT is saved at once because the next statement resets it. One row counts as
        // changed. No row is reported at severity 10 WITH NOWAIT, which does not stop the script.
        // More than one row rolls the group back and returns with severity 16.
        return update
               + ";\nSET @rows = @@ROWCOUNT;\nIF @rows = 1 SET @changed += 1\nELSE IF @rows = 0 BEGIN SET @skipped += "
                 "1; RAISERROR(N'"
               + std::string(kSkipped) + "%s', 10, 1, N" + textLiteral(dialect, what)
               + ") WITH NOWAIT; END\nELSE BEGIN ROLLBACK TRANSACTION; RAISERROR(N'stopped: the key of %s names %d "
                 "rows, so it does not identify the row; this group was rolled back', 16, 1, N"
               + textLiteral(dialect, what) + ", @rows); RETURN; END;\n";
    }
    return {};
}

std::string summary(Dialect dialect)
{
    const std::string closing = " rows skipped (changed since they were read, or gone; listed above).";
    // T-SQL reads its variables. The others count every group's recorded rows, where count of a
    // CASE counts only the rows the CASE does not make NULL.
    if (dialect == Dialect::TSql)
        return "PRINT CONCAT(N'codeconvert script: ', @changed, N' rows changed, ', @skipped, N'" + closing + "');\n";
    return "SELECT 'codeconvert script: ' || count(CASE WHEN changed = 1 THEN 1 END) || ' rows changed, ' || "
           "count(CASE WHEN changed = 0 THEN 1 END) || '"
           + closing + "' FROM " + outcomeTable(dialect) + ";\n";
}

} // namespace cc::script
