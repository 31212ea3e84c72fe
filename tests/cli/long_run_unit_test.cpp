// The pace and the deadline of a long run, without a database.

#include "cli/deadline.h"
#include "cli/options.h"
#include "cli/pace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cc::cli {
namespace {

using namespace std::chrono_literals;

TEST(LongRunOptions, DurationsAndClockTimes)
{
    const std::pair<const char*, long long> durations[] = {
        {"90s", 90}, {"45m", 2700}, {"2h", 7200}, {"1h30m", 5400}, {"1h30m15s", 5415}, {"168h", 604800}, {"1s", 1},
    };
    for (const auto& [text, seconds] : durations)
        EXPECT_EQ(parseDuration(text).count(), seconds) << text;
    for (const char* bad : {"", "90", "m", "1m1h", "1h1h", "0s", "169h", "1.5h", "-1m", "1d", "1 h", "9999999999s"})
        EXPECT_THROW(parseDuration(bad), UsageError) << bad;

    EXPECT_EQ(parseClockTime("00:00"), 0);
    EXPECT_EQ(parseClockTime("06:00"), 360);
    EXPECT_EQ(parseClockTime("23:59"), 1439);
    for (const char* bad : {"6:00", "24:00", "12:60", "0600", "06:00:00", "ab:cd", ""})
        EXPECT_THROW(parseClockTime(bad), UsageError) << bad;
}

// Whatever the zone: the next such wall-clock time, within a day (and an
// hour of a change of summer time), and shown as that time.
TEST(LongRunOptions, StopAtIsTheNextSuchLocalTime)
{
    const auto now = std::chrono::system_clock::now();
    for (int minutes : {0, 359, 360, 720, 1439}) {
        const auto at = nextLocalTime(minutes, now);
        EXPECT_GE(at, now);
        EXPECT_LT(at, now + 25h);
        char hhmm[8];
        std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", minutes / 60, minutes % 60);
        EXPECT_EQ(localTimeText(at).substr(11), std::string(hhmm) + ":00") << minutes;
    }
    // --max-duration from the start; with --stop-at the earlier counts.
    const Deadline both(std::optional<int>(), std::chrono::seconds(60), now);
    EXPECT_FALSE(both.reached(now + 59s));
    EXPECT_TRUE(both.reached(now + 60s));
    EXPECT_FALSE(Deadline().reached());
    const int inTwoHours = static_cast<int>(
        (std::stoi(localTimeText(now + 2h).substr(11, 2)) * 60 + std::stoi(localTimeText(now + 2h).substr(14, 2))));
    EXPECT_EQ(*Deadline(inTwoHours, 24h, now).at(), nextLocalTime(inTwoHours, now));
    EXPECT_EQ(*Deadline(inTwoHours, 1h, now).at(), now + 1h);
}

// The pause after each group, the rate over the rows written since the
// start, and the longer of the two.
TEST(LongRunOptions, ThePaceWaitsAfterAGroup)
{
    const auto start = Pace::Clock::now();
    Pace pause(300, 0, start);
    EXPECT_EQ(pause.wait(500, start + 1s), 300ms);
    EXPECT_EQ(pause.text(), "pause 300 ms");

    Pace rate(0, 100, start);
    EXPECT_EQ(rate.wait(50, start), 500ms);         // 50 rows are due at 0.5 s
    EXPECT_EQ(rate.wait(50, start + 200ms), 800ms); // 100 rows at 1 s
    EXPECT_EQ(rate.wait(10, start + 5s), 0ms);      // behind the rate: no wait
    EXPECT_EQ(rate.text(), "at most 100 rows/s");

    Pace both(100, 1000, start);
    EXPECT_EQ(both.wait(500, start + 100ms), 400ms); // the rate's wait is longer
    EXPECT_EQ(both.wait(1, start + 2s), 100ms);      // the pause's is
    EXPECT_EQ(both.text(), "pause 100 ms, at most 1000 rows/s");

    EXPECT_EQ(parsePauseMs("250"), 250);
    EXPECT_EQ(parseRowsPerSecond("200"), 200);
    for (const char* bad : {"0", "600001", "+5", "1.5", "", "5ms"})
        EXPECT_THROW(parsePauseMs(bad), UsageError) << bad;
    for (const char* bad : {"0", "10000001", "-3", "fast"})
        EXPECT_THROW(parseRowsPerSecond(bad), UsageError) << bad;
}

// A pause ends early once it is asked to stop (Ctrl-C, the deadline).
TEST(LongRunOptions, APauseEndsWhenTheRunIsToStop)
{
    Pace pace(60000, 0);
    const auto began = Pace::Clock::now();
    int asked = 0;
    pace.afterWrite(1, [&] { return ++asked > 2; });
    EXPECT_LT(Pace::Clock::now() - began, 5s);
}

} // namespace
} // namespace cc::cli
