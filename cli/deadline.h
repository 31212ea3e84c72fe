#pragma once
// When a run stops on its own: --stop-at HH:MM (the next such local time)
// and --max-duration (from the run's start), whichever comes first. The
// run checks it where Ctrl-C is checked: once the group on its way is
// written and committed, and before each table.

#include <chrono>
#include <optional>
#include <string>

namespace cc::cli {

// "HH:MM", 00:00 to 23:59: minutes after midnight. UsageError otherwise.
int parseClockTime(const std::string& text);
// "90s", "45m", "2h", "1h30m", "1h30m15s" (whole numbers, units h m s in
// that order, each at most once), from 1 s to 7 days. UsageError otherwise.
std::chrono::seconds parseDuration(const std::string& text);

// The first moment at or after `now` whose local wall-clock time is
// `minutes` after midnight: today's, or tomorrow's when today's has passed.
std::chrono::system_clock::time_point nextLocalTime(int minutes, std::chrono::system_clock::time_point now);
// A moment as local time "YYYY-MM-DD HH:MM:SS".
std::string localTimeText(std::chrono::system_clock::time_point moment);

class Deadline {
public:
    Deadline() = default;
    Deadline(std::optional<int> stopAt, std::optional<std::chrono::seconds> maxDuration,
             std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    bool set() const noexcept { return at_.has_value(); }
    // Whether the moment has come (never when none is set).
    bool reached(std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const noexcept
    {
        return at_ && now >= *at_;
    }
    std::optional<std::chrono::system_clock::time_point> at() const noexcept { return at_; }

private:
    std::optional<std::chrono::system_clock::time_point> at_;
};

} // namespace cc::cli
