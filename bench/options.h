#pragma once
// The benchmark's command line.

#include <string>
#include <vector>

namespace cc::bench {

struct Options {
    std::string testbench;   // the folder odbc-config.sh wrote (pg/, sqlite/)
    long long rows = 200000; // N; the memory run uses 10 × N
    int sharePercent = 30;   // rows with YUSCII
    std::vector<std::string> engines = {"pg", "sqlite"};
    int rounds = 2;    // runs of each method; the better counts
    bool keep = false; // leave the tables for a look afterwards

    // A step of the benchmark in a process of its own (see child.h).
    std::string step;
    std::string engine;
    std::string table;
    std::string from;
};

// Throws std::invalid_argument with the reason for a bad command line.
Options parseOptions(int argc, char** argv);

std::string usageText();

} // namespace cc::bench
