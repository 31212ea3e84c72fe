#pragma once
// The ways of converting a table that the benchmark compares, each timed
// over the conversion alone (the connection is made before).

#include "bench/engines.h"

#include <string>

namespace cc::bench {

struct MethodResult {
    double seconds = 0;
    double cpuSeconds = 0;       // of the step's process (the client side)
    long long rowsRead = -1;     // -1: the method does not read rows one by one
    long long rowsChanged = -1;  // rows written back; for the UPDATE, the rows it reports
    long long roundTrips = -1;   // counted by the relay; -1 without it
    long long groups = -1;       // groups the engine announced before sending; -1: not listened for
    long long journalSyncs = -1; // -1: no journal
};

// How the product is run.
struct ProductSettings {
    int batchRows = 1;            // Converter::RunOptions::batchRows
    bool listenForGroups = false; // sets RunOptions::beforeGroupSent
    std::string journal;          // a journal file to write (made anew), or none
    // The journal's records reach the disk one by one right in beforeWrite
    // (rows sent one at a time), else once per group in beforeGroupSent.
    bool syncEachRecord = true;
    // Asks for the rows with a source character only, as codeconvert-cli does.
    bool readCandidatesOnly = false;
};

// The product as its front ends run it (cc::convert::Converter).
MethodResult runProduct(const Route& route, const std::string& table, const ProductSettings& settings);
// The row-at-a-time call pattern written directly against ODBC: its cost floor.
MethodResult runBaseline(const Route& route, const std::string& table);
// One UPDATE that translates the text columns in the database: over the rows
// holding a source character in one of them, or over every row.
MethodResult runSetBased(const Engine& engine, const Route& route, const std::string& table, bool everyRow);
// One long value read and written back by its key in plain ODBC, with no
// guard and no copy of our own: the least the driver itself holds for it.
MethodResult runLongFloor(const Route& route, const std::string& table, bool closeCursorFirst);

} // namespace cc::bench
