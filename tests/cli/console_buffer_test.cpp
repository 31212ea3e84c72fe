// The console's output: a character cut by a flush waits for its other bytes.

#include "cli/console_buffer.h"

#include <gtest/gtest.h>

namespace cc::cli {
namespace {

TEST(ConsoleBuffer, ACharacterCutByAFlushWaitsForTheRest)
{
    struct Case {
        std::string_view utf8;
        std::size_t whole;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xC4", 1},                // č cut after its first byte
        {"a\xC4\x8D", 3},            // č whole
        {"\xE2\x86", 0},             // → cut
        {"\xE2\x86\x92", 3},         // → whole
        {"x\xF0\x9F\x98", 1},        // a four-byte character cut
        {"x\xF0\x9F\x98\x80", 5},    // and whole
        {"\x8D", 1},                 // a stray continuation byte goes out
        {"\xC4\x8D\x8D", 3},         // so does one after a whole character
        {"a\xFF", 2},                // a byte that is never UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(wholeCharactersLength(c.utf8), c.whole) << testing::PrintToString(std::string(c.utf8));
}

} // namespace
} // namespace cc::cli
