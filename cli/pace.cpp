/*
 * Parses the --pause and --max-rows-per-second values and turns them into waits after each
 * committed group. Pace keeps a running total of rows across calls to wait, so each group's rows
 * must be reported exactly once. afterWrite sleeps in slices so that a stop request ends the wait
 * early.
 */
#include "cli/pace.h"

#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace cc::cli {
namespace {

long long wholeNumber(const std::string& text, long long least, long long most, const std::string& refusal)
{
    long long n = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, n);
    // The whole text must be consumed, so "12ms" is refused at its stop. A value that does not fit
    // in long long fails as an error.
    if (text.empty() || error != std::errc() || stop != end || n < least || n > most || text.front() == '+')
        throw UsageError(refusal + " (not \"" + text + "\")");
    return n;
}

} // namespace

int parsePauseMs(const std::string& text)
{
    return static_cast<int>(
        wholeNumber(text, 1, 600000, "--pause needs a whole number of milliseconds from 1 to 600000"));
}

long long parseRowsPerSecond(const std::string& text)
{
    return wholeNumber(text, 1, 10000000, "--max-rows-per-second needs a whole number of rows from 1 to 10000000");
}

Pace::Pace(int pauseMs, long long maxRowsPerSecond, Clock::time_point start)
    : pauseMs_(pauseMs),
      maxRowsPerSecond_(maxRowsPerSecond),
      start_(start)
{
}

Pace::Clock::duration Pace::wait(long long rows, Clock::time_point now)
{
    rows_ += rows;
    Clock::duration wait = std::chrono::milliseconds(pauseMs_);
    if (maxRowsPerSecond_ > 0) {
        // The rate target is the start plus the total rows divided by the rate. For example, at
        // 200 rows/s with 500 rows in total, the target is 2.5 s after the start. At 1 s in, that
        // gives a 1.5 s wait unless the pause is longer.
        const auto due = start_
                         + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(static_cast<double>(rows_) / maxRowsPerSecond_));
        wait = std::max(wait, due - now);
    }
    // A run behind its target gets a negative gap, which is clamped to zero when no pause is set.
    return std::max(wait, Clock::duration::zero());
}

void Pace::afterWrite(long long rows, const std::function<bool()>& stop)
{
    const auto until = Clock::now() + wait(rows, Clock::now());
    // In slices: Ctrl-C and the deadline take effect within one.
    constexpr auto kSlice = std::chrono::milliseconds(50);
    for (auto now = Clock::now(); now < until && !(stop && stop()); now = Clock::now())
        std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, until - now));
}

std::string Pace::text() const
{
    std::string out;
    if (pauseMs_ > 0)
        out = "pause " + std::to_string(pauseMs_) + " ms";
    if (maxRowsPerSecond_ > 0)
        out += (out.empty() ? "" : ", ") + std::string("at most ") + std::to_string(maxRowsPerSecond_) + " rows/s";
    return out;
}

} // namespace cc::cli
