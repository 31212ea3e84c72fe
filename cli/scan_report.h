#pragma once
// How a scan's findings are shown: lines for the terminal (UTF-8) and parts
// of the JSON report.

#include "cli/json.h"
#include "cli/run_stats.h"

#include <string>
#include <vector>

namespace cc::cli {

// Said at the end of every scan and in its report.
extern const char* const kHeuristicNote;

// A scanned column: its verdict and reason, then per class the count and a
// few examples, and the protected spans kept.
std::vector<std::string> scanColumnLines(const ColumnStats& column);
// Key values the run would make equal, when there are any.
std::vector<std::string> collisionLines(const TableStats& table);

// The --exclude and --protect options a run should take, as arguments
// (UTF-8): the exclusions given (Windows-1250 bytes) and those the scan
// suggests, and every kind to protect, given or suggested.
std::vector<std::string> suggestedOptions(const RunStats& stats, const std::vector<std::string>& givenExclusions);
// Arguments as one line for the shell of this system, quoted where needed.
std::string commandLine(const std::vector<std::string>& arguments);

void writeColumnScan(JsonWriter& j, const classify::ColumnSummary& summary);
void writeCollisions(JsonWriter& j, const TableStats& table);

} // namespace cc::cli
