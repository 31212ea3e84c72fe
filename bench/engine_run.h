#pragma once
// One engine's benchmark, step by step: the workload; under each condition
// (PostgreSQL: directly or through the relay at a round trip time; SQLite:
// with the driver's default disk sync or without) fresh copies of it
// converted by each method in turn, and the comparison; then the runner's
// memory at 10 × N rows and over one long value, and the command-line
// runner's over one long value of each shape (see cli_peak.h).

#include "bench/condition.h"
#include "bench/engines.h"
#include "bench/options.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cc::bench {

struct MethodRun {
    double seconds = 0;
    double cpuSeconds = 0;
    long long rowsRead = -1;
    long long rowsChanged = -1;
    long long roundTrips = -1; // -1: not through the relay
    long long groups = -1;
    long long journalSyncs = -1;
    long peakKb = 0;
};

// Every method's runs under one condition.
struct ConditionFigures {
    Condition condition;
    std::map<std::string, std::vector<MethodRun>> runs; // by method, one per round
    bool identical = false;
    long long yusciiRows = -1;

    // The method's fastest run (its wall time counts), and its least CPU time.
    const MethodRun& fastest(const std::string& method) const;
    double leastCpu(const std::string& method) const;
    bool ran(const std::string& method) const { return runs.count(method) > 0; }
    // A ratio named "a/b" (see goals.h); none when a method did not run.
    std::optional<double> ratio(const std::string& name) const;
};

struct EngineFigures {
    const Engine* engine = nullptr;
    std::string driver, dbms;
    long long rows = 0;
    std::vector<ConditionFigures> conditions;
    long long bigRows = 0;
    MethodRun big;           // the runner at 10 × N rows
    long long longBytes = 0; // 0: not measured
    // The runner over one long value, without and with its journal.
    std::map<std::string, MethodRun> longRuns;
    // The command-line runner over the long value of each shape, by shape
    // and mode (see cli_peak.h), and its undo of the runner+journal run.
    std::map<std::string, std::map<std::string, MethodRun>> longShapes;
    MethodRun longUndo;
    std::vector<std::string> problems; // what went wrong besides a failed step
    std::vector<std::string> notes;    // what the figures mean in this run

    // The method's peak memory over its runs at N rows (0: never run).
    long peakAtN(const std::string& method) const;
};

// Tells each step as it ends on `log`. Throws when a step fails.
EngineFigures benchmarkEngine(const Options& options, const Engine& engine, std::ostream& log);

} // namespace cc::bench
