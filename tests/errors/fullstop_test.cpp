// The full stop an error message is shown with.
#include "errors/fullstop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The cases trace the rule: a full stop is added only when the last byte, read as unsigned, is
// above 0x2E. So '?', ':', digits, letters, '/', 0xE8 and 0xFF gain one. '!', ')', quotes, a
// blank, '-', '\n' and '.' itself do not, and an empty message stays empty.
TEST(WithFullStop, AddedOnlyAfterAByteAboveFullStop)
{
    struct Case {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Table not found", "Table not found."},
        {"Error 42", "Error 42."},
        {"Continue?", "Continue?."},
        {"Cannot open:", "Cannot open:."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see log)", "(see log)"},
        {"Column 'x'", "Column 'x'"},
        {"Table \"t\"", "Table \"t\""},
        {"Ends with a blank ", "Ends with a blank "},
        {"Ends with a dash -", "Ends with a dash -"}, // 0x2D, just below "."
        {"a/b", "a/b."},                              // 0x2F, just above "."
        {"Ra\xE8", "Ra\xE8."},                        // č, above 0x7F
        {"\xFF", "\xFF."},
        {"x", "x."},
        {".", "."},
        {"Line\r\n", "Line\r\n"},
        {"Two..", "Two.."},
    };
    for (const Case& c : cases) {
        // PrintToString shows non-printing bytes such as \xE8 and \r\n escaped in the failure
        // trace.
        SCOPED_TRACE(testing::PrintToString(c.message));
        EXPECT_EQ(cc::withFullStop(c.message), c.shown);
    }
}

} // namespace
