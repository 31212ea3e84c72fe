#pragma once
// The wall time and this process's CPU time (user and system) since the
// stopwatch was made.

#include <chrono>

namespace cc::bench {

class Stopwatch {
public:
    Stopwatch();
    double wallSeconds() const;
    double cpuSeconds() const;

private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_ = 0;
};

} // namespace cc::bench
