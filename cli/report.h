#pragma once
// The JSON report of a run or a dry run (--report FILE).

#include "cli/run_stats.h"

#include <string>

namespace cc::cli {

// The report's text, UTF-8. It never holds the password: nothing of the
// connection but the data source and user names goes in.
std::string reportJson(const RunStats& stats);

} // namespace cc::cli
