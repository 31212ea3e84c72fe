#pragma once
// What an undo did, for the closing lines and the JSON report.

#include <string>
#include <vector>

namespace cc::cli {

// A value the undo left alone: changed since the run, or its row gone. All UTF-8.
struct Conflict {
    std::string table;
    std::string key; // "id=5, code=A-Š3"
    std::string column;
    std::string now; // what the column holds; empty when the row is gone
    bool rowGone = false;
};

struct UndoStats {
    bool dryRun = false;
    std::string journal;    // UTF-8 path
    std::string dataSource; // UTF-8
    std::string runStarted; // the run's start, from the journal
    long long rows = 0;     // rows of the journal walked
    long long reverted = 0, alreadyReverted = 0;
    long long attemptsNotWritten = 0; // older records of a row the run read again and wrote
    std::vector<Conflict> conflicts;
    std::string failure; // what stopped the undo, UTF-8; empty when nothing did
    std::string damage;  // the journal's damage warning, when it has one
};

std::string undoReportJson(const UndoStats& stats);

} // namespace cc::cli
