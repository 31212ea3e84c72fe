#pragma once
// One engine's benchmark, step by step: the workload, fresh copies of it
// converted by each method in turn, the comparison, and the product's
// memory at N and at 10 × N rows.

#include "bench/engines.h"
#include "bench/options.h"

#include <ostream>
#include <string>
#include <vector>

namespace cc::bench {

struct MethodRun {
    double seconds = 0;
    double cpuSeconds = 0;
    long long rowsRead = -1;
    long long rowsChanged = -1;
    long peakKb = 0;
};

struct EngineFigures {
    const Engine* engine = nullptr;
    std::string driver, dbms;
    long long rows = 0;
    long long yusciiRows = -1;
    std::vector<MethodRun> product, baseline, setBased; // one per round
    long long bigRows = 0;
    MethodRun big; // the product at 10 × N rows
    bool identical = false;
    std::vector<std::string> problems; // what went wrong besides a failed step

    // The shortest wall time of the runs, and the least CPU time.
    static double best(const std::vector<MethodRun>& runs);
    static double bestCpu(const std::vector<MethodRun>& runs);
    static long peak(const std::vector<MethodRun>& runs);
};

// Tells each step as it ends on `log`. Throws when a step fails.
EngineFigures benchmarkEngine(const Options& options, const Engine& engine, std::ostream& log);

} // namespace cc::bench
