#pragma once
// The check that the methods agree: reads the source table and the
// converted copies side by side in key order through plain ODBC (every
// value whole, as text or bytes) and compares them byte for byte with each
// other and with the source passed through the map.

#include "bench/engines.h"

#include <ostream>
#include <string>
#include <vector>

namespace cc::bench {

struct Comparison {
    long long rows = 0;
    long long yusciiRows = 0; // source rows with a YUSCII character in a text column
    long long differences = 0;
};

// Says every difference it finds (the first few in full) on `out`.
Comparison compareTables(const Engine& engine, const std::string& source, const std::vector<std::string>& copies,
                         std::ostream& out);

} // namespace cc::bench
