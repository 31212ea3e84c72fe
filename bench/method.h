#pragma once
// The three ways of converting a table that the benchmark compares, each
// timed over the conversion alone (the connection is made before).

#include "bench/engines.h"

#include <string>

namespace cc::bench {

struct MethodResult {
    double seconds = 0;
    double cpuSeconds = 0;      // of the benchmark's process (the client side)
    long long rowsRead = -1;    // -1: the method does not read rows one by one
    long long rowsChanged = -1; // rows written back; for the UPDATE, the rows it reports
};

// The product as its front ends run it (cc::convert::Converter).
MethodResult runProduct(const Engine& engine, const std::string& table);
// The same call pattern written directly against ODBC: the cost floor.
MethodResult runBaseline(const Engine& engine, const std::string& table);
// One UPDATE that translates the text columns in the database.
MethodResult runSetBased(const Engine& engine, const std::string& table);

} // namespace cc::bench
