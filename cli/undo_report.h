#pragma once
// What an undo did, for the closing lines and the JSON report.

#include "undo/outcome.h"

#include <optional>
#include <string>
#include <vector>

namespace cc::cli {

struct UndoStats {
    bool dryRun = false;
    std::string journal;    // UTF-8 path
    std::string dataSource; // UTF-8: the connection's
    std::string database;   // UTF-8: the database its driver reports
    std::string runStarted; // the run's start, from the journal
    undo::Totals totals;
    std::vector<undo::Conflict> conflicts;
    std::string failure;  // what stopped the undo, UTF-8; empty when nothing did
    bool refused = false; // stopped before any write (another data source)
    std::string damage;   // the journal's damage warning, when it has one
    // The line where reading the journal stopped, when records after it
    // may have been written and so were not reverted: the undo is partial.
    std::optional<std::size_t> partialAtLine;
};

std::string undoReportJson(const UndoStats& stats);

} // namespace cc::cli
