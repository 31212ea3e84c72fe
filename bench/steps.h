#pragma once
// The steps of a benchmark, each run by the main process as a process of
// its own (see child.h): making and copying tables, the three methods, the
// comparison.

#include "bench/options.h"

#include <string>

namespace cc::bench {

inline const std::string kSourceTable = "bench_source";
inline const std::string kProductTable = "bench_product";
inline const std::string kBaselineTable = "bench_baseline";
inline const std::string kSetBasedTable = "bench_set_based";
inline const std::string kMemoryTable = "bench_memory";

// Runs options.step in this process, printing its report; the exit status.
int runStepHere(const Options& options);

} // namespace cc::bench
