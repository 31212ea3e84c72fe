#pragma once
// How a scan's findings are shown: lines for the terminal (UTF-8) and parts
// of the JSON report.

#include "cli/run_stats.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace cc::cli {

// Said at the end of every scan and in its report.
extern const char* const kHeuristicNote;

// A scanned column of the table: its verdict and reason, whether the
// suggested run converts it, why, and how to decide otherwise, then per
// class the count and a few examples, and the protected spans kept.
std::vector<std::string> scanColumnLines(const std::string& table, const ColumnStats& column);
// Key values the run would make equal, when there are any.
std::vector<std::string> collisionLines(const TableStats& table);

// The --exclude and --protect options a run should take, as arguments
// (UTF-8): the exclusions given (Windows-1250 bytes), an exclusion for
// every column the scan's verdicts leave out of the run (those it could not
// call YUSCII, see classify::Verdict::inRun), and every kind to protect,
// given or suggested. The complete set of these options for the run.
std::vector<std::string> suggestedOptions(const RunStats& stats, const std::vector<std::string>& givenExclusions);
// What the scan judged by: "Dictionaries: sl_SI (...), ..." or "No
// dictionaries: ... judged by the shapes of the text alone".
std::string dictionariesLine(const RunStats& stats);

// Arguments as one line for the shell of this system, quoted where needed.
std::string commandLine(const std::vector<std::string>& arguments);

// The report's parts: a scanned column, a table's key values that would
// collide, and a set of kinds (by name, in their order).
nlohmann::ordered_json columnScanJson(const classify::ColumnSummary& summary);
nlohmann::ordered_json collisionsJson(const TableStats& table);
nlohmann::ordered_json kindsJson(classify::SpanKinds kinds);

} // namespace cc::cli
