#pragma once
// The ratios the benchmark prints and writes, under these names in both,
// and their goals. Goals are shown beside the figures, never enforced.

#include "bench/condition.h"
#include "bench/engines.h"

#include <optional>
#include <string>
#include <vector>

namespace cc::bench {

// "a/b" is method a's best wall time over method b's.
const std::vector<std::string>& ratioNames();

// The goal of a ratio for an engine under a condition; none where none is set.
std::optional<double> ratioGoal(const Engine& engine, const Condition& condition, const std::string& ratio);

// The round trips of the runner's methods over the table through the relay,
// at most: one per 1,000 rows read, one per 250 rows changed, and 20
// besides (connecting aside); none for a method that reads no rows itself.
std::optional<long long> roundTripGoal(const std::string& method, long long rowsRead, long long rowsChanged);

// Peak memory at 10 × N rows over that at N, at most.
constexpr double kMemoryGoal = 1.20;

// Peak memory of a scan, a protecting dry run and an undo over one long
// value, as a multiple of the value, at most.
constexpr double kLongValueMemoryGoal = 4.0;

} // namespace cc::bench
