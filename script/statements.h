#pragma once
// The statements of a script, per dialect: what comes first (the client's
// settings and the table of outcomes), a group's transaction, one row's
// guarded UPDATE with its outcome recorded, and the summary at the end.
//
// A row's UPDATE sets only its changed columns, finds the row by its key,
// and only where each changed column still holds the value the script was
// made from (byte_guard.h); a changed key column is guarded by its key
// condition. What it changed is recorded at once: no row (the row changed
// since, or is gone) is a skipped row, reported and the script goes on;
// more than one row (the key does not identify the row) stops the script
// with the group rolled back.

#include "dataset/row_change.h"
#include "script/dialect.h"

#include <string>

namespace cc::script {

// The script's own table of outcomes (a temporary table; T-SQL counts in
// variables instead). A table of the run by this name is refused.
constexpr const char* kOutcomeTable = "codeconvert_script_rows";

std::string preamble(Dialect dialect, int lockTimeoutSeconds);
std::string beginGroup(Dialect dialect);
// The group's commit, then the rows of the group that were skipped.
std::string endGroup(Dialect dialect, long long group);
// The row's UPDATE from its values as read to its new values, or (undo)
// from its new values back to those as read, and its outcome.
std::string rowUpdate(Dialect dialect, const dataset::RowChange& change, bool undo, long long group);
// How many rows were changed and how many skipped.
std::string summary(Dialect dialect);
// The row for a message: the table and its key ("t", id=5).
std::string rowName(Dialect dialect, const dataset::RowChange& change, bool undo);

} // namespace cc::script
