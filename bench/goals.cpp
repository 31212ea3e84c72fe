/*
 * Gives the ratio names the report uses and the goals for ratios and round trips, which are fixed
 * numbers chosen by engine and condition.
 */
#include "bench/goals.h"

namespace cc::bench {

const std::vector<std::string>& ratioNames()
{
    static const std::vector<std::string> names = {"runner/set-based", "window/baseline", "runner+journal/runner",
                                                   "runner/set-based (all rows)", "runner/runner (all rows)"};
    return names;
}

std::optional<double> ratioGoal(const Engine& engine, const Condition& condition, const std::string& ratio)
{
    if (ratio == "window/baseline")
        return 1.10;
    if (ratio == "runner/set-based") {
        // On SQLite with the driver's disk sync, as installed; on PostgreSQL
        // at loopback and at a LAN's 1 ms.
        if (!engine.pg)
            return condition.sync == "default" ? std::optional(1.5) : std::nullopt;
        if (condition.rttMs == 0)
            return 1.0;
        if (condition.rttMs == 1)
            return 1.5;
    }
    return std::nullopt;
}

std::optional<long long> roundTripGoal(const std::string& method, long long rowsRead, long long rowsChanged)
{
    // rfind at 0 matches names that begin with "runner", such as "runner+journal" and "runner (all
    // rows)". A count of -1, meaning unknown, gives no goal.
    if (method.rfind("runner", 0) != 0 || rowsRead < 0 || rowsChanged < 0)
        return std::nullopt;
    // Integer division rounds down: 10,000 rows read and 2,000 changed give 10 + 8 + 20 = 38.
    return rowsRead / 1000 + rowsChanged / 250 + 20;
}

} // namespace cc::bench
