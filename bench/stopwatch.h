#pragma once
// The wall time, this process's CPU time (user and system) and the round
// trips the relay counted, each since the stopwatch was made.

#include <chrono>

namespace cc::bench {

class SharedCounter;

// A step that runs through the relay reads its round trips from this
// counter (the descriptor it was told); without one, none are counted.
void countRoundTripsWith(SharedCounter* counter);

class Stopwatch {
public:
    Stopwatch();
    double wallSeconds() const;
    double cpuSeconds() const;
    // -1 when this step does not go through the relay.
    long long roundTrips() const;

private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_ = 0;
    long long roundTrips_ = -1;
};

} // namespace cc::bench
