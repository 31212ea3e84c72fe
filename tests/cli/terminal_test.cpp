// What the runner shows on the terminal: visible control characters, times,
// the progress bar and line, and a table's summary line.

#include "cli/run_stats.h"
#include "cli/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace cc::cli {
namespace {

TEST(Showable, ControlCharactersBecomeVisibleSymbols)
{
    EXPECT_EQ(showable("a\r\nb\tc"), "a\xE2\x90\x8D\xE2\x90\x8A"
                                     "b\xE2\x90\x89"
                                     "c");
    EXPECT_EQ(showable(std::string("\x00\x1F\x7F", 3)), "\xE2\x90\x80\xE2\x90\x9F\xE2\x90\xA1");
    EXPECT_EQ(showable("\xC4\x8D ~"), "\xC4\x8D ~");
}

TEST(ClockText, MinutesAndHours)
{
    EXPECT_EQ(clockText(0), "0:00");
    EXPECT_EQ(clockText(59.4), "0:59");
    EXPECT_EQ(clockText(61), "1:01");
    EXPECT_EQ(clockText(3599), "59:59");
    EXPECT_EQ(clockText(3600), "1:00:00");
    EXPECT_EQ(clockText(-5), "0:00");
}

TEST(BarLine, RowsRateAndTimeLeftWithinTheWidth)
{
    struct Case {
        std::string name;
        long long done, count;
        double seconds;
        std::size_t width;
        std::string line;
    };
    const Case cases[] = {
        {"t", 0, 0, 0, 80, "t  0 rows"},
        {"t", 0, 100, 0, 80, "t [--------------------]   0%  0/100 rows"},
        {"t", 50, 100, 2, 80, "t [##########----------]  50%  50/100 rows  25 rows/s  0:02 left"},
        {"t", 100, 100, 4, 80, "t [####################] 100%  100/100 rows  25 rows/s"},
        // More rows than counted (a driver that counted only the rows
        // fetched so far, or rows added meanwhile): no share, no time left.
        {"t", 120, 100, 4, 80, "t  120 rows  30 rows/s"},
        // No row count: rows and rate only.
        {"t", 7, 0, 2, 80, "t  7 rows  3.5 rows/s"},
        {"t", 1, 0, 0.01, 80, "t  1 row"},
        {"t", 1, 3, 1, 80, "t [######--------------]  33%  1/3 rows  1.0 rows/s  0:02 left"},
        // A long name is cut so that the line never reaches the last
        // column; on a narrow terminal the rate goes first, then the time left.
        {"partnerji_z_zelo_dolgim_imenom", 50, 100, 2, 80,
         "partnerji_z_zel\xE2\x80\xA6 [##########----------]  50%  50/100 rows  25 rows/s  0:02 left"},
        {"partnerji_z_zelo_dolgim_imenom", 50, 100, 2, 65,
         "partnerji_z\xE2\x80\xA6 [##########----------]  50%  50/100 rows  0:02 left"},
        {"partnerji_z_zelo_dolgim_imenom", 50, 100, 2, 60,
         "partnerji_z_zelo_\xE2\x80\xA6 [##########----------]  50%  50/100 rows"},
        {"t", 50, 100, 2, 30, "t [##########----------]  50%"},
        {"\xC5\xA1ifre", 0, 0, 0, 80, "\xC5\xA1ifre  0 rows"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barLine(c.name, c.done, c.count, c.seconds, c.width), c.line) << c.line;
}

TEST(ProgressLine, ThePlainLineOfALongTable)
{
    EXPECT_EQ(progressLine("t", 500, 2000, 10), "t: 500/2000 rows (25%), 50 rows/s, 0:30 left");
    EXPECT_EQ(progressLine("t", 2500, 2000, 10), "t: 2500 rows, 250 rows/s");
    EXPECT_EQ(progressLine("t", 1, 0, 0), "t: 1 row");
}

TEST(SummaryLine, DoneDryRunStoppedExcluded)
{
    TableStats t;
    t.name = "ra\xE8uni";
    t.status = TableStatus::Done;
    t.rowsRead = 9;
    t.rowsChanged = 1;
    t.valuesChanged = 2;
    t.seconds = 0.25;
    EXPECT_EQ(summaryLine(t, false), "ra\xC4\x8Duni: 9 rows read, 1 row changed, 2 values changed (0.25 s)");
    EXPECT_EQ(summaryLine(t, true), "ra\xC4\x8Duni: 9 rows read, 1 row would change, 2 values would change (0.25 s)");
    t.status = TableStatus::Failed;
    t.rowsRead = 1;
    EXPECT_EQ(summaryLine(t, false),
              "ra\xC4\x8Duni: stopped after 1 row read, 1 row changed, 2 values changed (0.25 s)");
    t.status = TableStatus::Excluded;
    EXPECT_EQ(summaryLine(t, false), "ra\xC4\x8Duni: excluded");
}

} // namespace
} // namespace cc::cli
