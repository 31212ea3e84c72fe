#pragma once
// Where the benchmark's methods run: PostgreSQL directly or through the
// relay at a round trip time; SQLite with the driver's default disk sync or
// without it.

#include <string>
#include <vector>

namespace cc::bench {

struct Condition {
    double rttMs = 0;                 // 0: direct, no relay
    std::string sync;                 // SQLite: "default" or "off"; PostgreSQL: ""
    std::vector<std::string> methods; // those run under it, in order
};

// "direct", "1 ms", "default sync", "sync off".
std::string conditionName(const Condition& condition);

} // namespace cc::bench
