/*
 * Measures wall time with steady_clock, this process's user plus system CPU time with getrusage,
 * and the relay's round trips from the shared counter. Each figure is the difference between a
 * reading taken at construction and one taken at the call.
 */
#include "bench/stopwatch.h"

#include "bench/shared_counter.h"

#include <sys/resource.h>

namespace cc::bench {

namespace {

SharedCounter* relayCounter = nullptr;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long long roundTripsSoFar() { return relayCounter ? relayCounter->value() : -1; }

} // namespace

// This must be called before a Stopwatch is made: one made earlier keeps -1 and reports no round
// trips.
void countRoundTripsWith(SharedCounter* counter) { relayCounter = counter; }

Stopwatch::Stopwatch()
    : wall_(std::chrono::steady_clock::now()),
      cpu_(processCpuSeconds()),
      roundTrips_(roundTripsSoFar())
{
}

double Stopwatch::wallSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
}

double Stopwatch::cpuSeconds() const { return processCpuSeconds() - cpu_; }

// With a counter, a reading of 40 at the start and 52 now gives 12.
long long Stopwatch::roundTrips() const { return roundTrips_ < 0 ? -1 : roundTripsSoFar() - roundTrips_; }

} // namespace cc::bench
