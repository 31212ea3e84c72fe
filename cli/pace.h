#pragma once
// A run's pace, so that the application and the replicas keep up: --pause
// MS after each group written, --max-rows-per-second N over the rows
// written. It waits only once a group is committed (the engine's afterWrite),
// never with a write transaction or a row lock of the run open.

#include <chrono>
#include <functional>
#include <string>

namespace cc::cli {

// "--pause": 1 to 600000 ms; "--max-rows-per-second": 1 to 10000000.
// UsageError otherwise.
int parsePauseMs(const std::string& text);
long long parseRowsPerSecond(const std::string& text);

class Pace {
public:
    using Clock = std::chrono::steady_clock;
    Pace() = default;
    Pace(int pauseMs, long long maxRowsPerSecond, Clock::time_point start = Clock::now());

    bool set() const noexcept { return pauseMs_ > 0 || maxRowsPerSecond_ > 0; }
    // How long to wait after `rows` more rows were written at `now`: the
    // pause, or longer where the rows written since the start would pass
    // the rate (the start plus rows / rate).
    Clock::duration wait(long long rows, Clock::time_point now);
    // Waits that long, in slices, returning early once stop() says so.
    void afterWrite(long long rows, const std::function<bool()>& stop);
    // For the progress line: "pause 500 ms", "at most 200 rows/s", or both.
    std::string text() const;

private:
    int pauseMs_ = 0;
    long long maxRowsPerSecond_ = 0;
    Clock::time_point start_{};
    long long rows_ = 0;
};

} // namespace cc::cli
