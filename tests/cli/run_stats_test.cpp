// The run's figures and examples: excerpts of huge values only.

#include "cli/run_stats.h"
#include "cli/terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace cc::cli {
namespace {

TEST(RunCollector, KeepsOnlyExcerptsOfHugeValues)
{
    RunStats stats;
    stats.dryRun = true;
    stats.tables.resize(1);
    std::ostringstream out;
    Display display(out, false);
    RunCollector collector(stats, display, {});
    collector.beginTable(0);
    const std::string before = std::string(5'000'000, 'a') + "~" + std::string(5'000'000, 'b');
    std::string after = before;
    after[5'000'000] = '\xE8';
    for (long long row = 1; row <= 5; ++row) {
        collector.valueChanged("t", before, after);
        collector.rowDone(row, 5, true);
    }
    collector.endTable({}, std::nullopt);
    const auto& column = stats.tables[0].columns.at(0);
    EXPECT_EQ(column.valuesChanged, 5);
    ASSERT_EQ(column.examples.size(), kExamplesPerColumn);
    for (const auto& e : column.examples) {
        EXPECT_LT(e.before.size(), 100u);
        EXPECT_NE(e.after.find("a\xC4\x8D"
                               "b"),
                  std::string::npos)
            << e.after;
    }
    EXPECT_LT(out.str().size(), 1000u);
}

TEST(Excerpt, ShortValuesWholeLongOnesAroundTheFirstChange)
{
    struct Case {
        std::string before, after;
        std::size_t width;
        std::string shownBefore, shownAfter;
    };
    const std::string dots = "\xE2\x80\xA6";
    const Case cases[] = {
        {"Kova~", "Kova\xE8", 60, "Kova~", "Kova\xC4\x8D"},
        {"", "", 60, "", ""},
        {"0123456789~", "0123456789\xE8", 11, "0123456789~", "0123456789\xC4\x8D"},
        // Changed near the start: cut at the end only.
        {"~123456789abcdef",
         "\xE8"
         "123456789abcdef",
         8, "~1234567" + dots,
         "\xC4\x8D"
         "1234567"
             + dots},
        // Changed far inside: a quarter of the width before the change.
        {"0123456789abcdef~ghijklmnopqrstuvwxyz", "0123456789abcdef\xE8ghijklmnopqrstuvwxyz", 8,
         dots + "ef~ghijk" + dots, dots + "ef\xC4\x8Dghijk" + dots},
        // Changed at the very end: the last `width` characters.
        {"0123456789~", "0123456789\xE8", 4, dots + "789~", dots + "789\xC4\x8D"},
        // Line ends stay in the example (the terminal shows them as symbols).
        {"a\r\n~", "a\r\n\xE8", 60, "a\r\n~", "a\r\n\xC4\x8D"},
    };
    for (const auto& c : cases) {
        const Example e = excerpt(c.before, c.after, c.width);
        EXPECT_EQ(e.before, c.shownBefore) << c.before;
        EXPECT_EQ(e.after, c.shownAfter) << c.after;
    }
}

} // namespace
} // namespace cc::cli
