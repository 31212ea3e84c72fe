#pragma once
// The benchmark's command line.

#include <string>
#include <vector>

namespace cc::bench {

// Changed rows the runner method writes per group.
constexpr int kRunnerBatchRows = 500;
// And the rows its cursor fetches at once (the window fetches one).
constexpr std::size_t kRunnerRowsPerFetch = 1000;

struct Options {
    std::string testbench;   // the folder odbc-config.sh wrote (pg/, sqlite/)
    long long rows = 200000; // N; the memory run uses 10 × N
    int sharePercent = 30;   // rows with YUSCII
    std::vector<std::string> engines = {"pg", "sqlite"};
    int rounds = 2;    // runs of each method; the better counts
    bool keep = false; // leave the tables for a look afterwards
    // The round trips put between the client and PostgreSQL, one pass of
    // every method each; 0 connects directly.
    std::vector<double> rttMs = {0};
    // SQLite's disk sync under which the methods run: "default" (the
    // driver's), "off", or both, one pass each.
    std::vector<std::string> sqliteSync = {"default", "off"};
    std::string json; // the file for all figures, or none
    int longMb = 50;  // the long value's size in MiB; 0: not measured

    // A step of the benchmark in a process of its own (see child.h).
    std::string step;
    std::string engine;
    std::string table;
    std::string from;
    long long bytes = 0;              // the long value's size
    std::string shape = "yuscii";     // long-workload: the long value's shape (see workload.h)
    std::string cliMode;              // cli: the command-line runner's mode (see cli_peak.h)
    std::vector<std::string> methods; // compare: the methods whose copies are compared (all when empty)
    int relayPort = 0;                // connect through the relay on this port
    int roundTripsFd = -1;            // the relay's round trip counter
    bool quickSource = false;         // the engine's data source for making tables (see Engine)
    bool syncEachRecord = false;      // runner+journal: sync each record in beforeWrite
};

// Throws std::invalid_argument with the reason for a bad command line.
Options parseOptions(int argc, char** argv);

std::string usageText();

} // namespace cc::bench
