#pragma once
// The steps of a benchmark, each run by the main process as a process of
// its own (see child.h): making and copying tables, the methods, the
// comparison.

#include "bench/options.h"

#include <string>
#include <vector>

namespace cc::bench {

inline const std::string kSourceTable = "bench_source";
inline const std::string kMemoryTable = "bench_memory";
inline const std::string kLongTable = "bench_long";

// The long value written back in plain ODBC (long_floor.cpp), as the
// memory runs over it name it.
inline const std::string kFloorCursorOpen = "write-back floor, cursor open";
inline const std::string kFloorCursorClosed = "write-back floor, cursor closed";

// The methods, in the order they run and are shown, each with the table it
// converts (a fresh copy of the source); the method's name is its step's.
struct MethodTable {
    std::string method;
    std::string table;
};
const std::vector<MethodTable>& methodTables();

// Runs options.step in this process, printing its report; the exit status.
int runStepHere(const Options& options);

} // namespace cc::bench
