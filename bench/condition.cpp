/*
 * Names a condition for the log and the report: by its sync setting when it has one, else by its
 * round trip time.
 */
#include "bench/condition.h"

#include <cstdio>

namespace cc::bench {

std::string conditionName(const Condition& c)
{
    if (!c.sync.empty())
        return c.sync == "off" ? "sync off" : "default sync";
    if (c.rttMs == 0)
        return "direct";
    char text[32];
    std::snprintf(text, sizeof text, "%g ms", c.rttMs);
    return text;
}

} // namespace cc::bench
