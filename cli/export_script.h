#pragma once
// --export-sql: what the runner tells the script writer of the run (the
// options that chose the rows, as a command line), and the paths it writes.

#include "cli/options.h"
#include "script/script_writer.h"

#include <string>
#include <vector>

namespace cc::cli {

// The options that decide which rows and values the script changes, as
// they would be given to a run with the same effect (Windows-1250).
std::vector<std::string> exportedOptions(const Options& options);

} // namespace cc::cli
