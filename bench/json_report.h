#pragma once
// Every figure of a benchmark as JSON, for tools: the machine and the
// options; per engine and round trip time each method's wall and CPU time,
// rows per second and round trips, and the ratios under the names the
// printed table uses, with their goals; memory at N, at 10 × N and of one
// long value.

#include "bench/engine_run.h"
#include "bench/options.h"

#include <string>
#include <vector>

namespace cc::bench {

// Throws std::runtime_error naming the file when it cannot be written there
// (checked before a run, so that no figures are lost at its end).
void checkJsonFile(const std::string& path);

// Writes a file beside `path` and renames it over `path`: a reader sees the
// old file or the whole new one. Throws std::runtime_error on failure.
void writeJson(const std::string& path, const Options& options, const std::vector<EngineFigures>& engines,
               bool allAgree, double totalSeconds);

} // namespace cc::bench
