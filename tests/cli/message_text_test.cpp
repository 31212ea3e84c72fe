// A message as the runner shows it: clean lines and a full stop.

#include "cli/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cc::cli {
namespace {

TEST(ShownMessage, CleanLinesAndAFullStopAfterALetterOrDigit)
{
    struct Case {
        std::string message, shown;
    };
    // Trailing spaces and line ends, CR LF included, are trimmed. A line holding only ";" between
    // others is dropped, but a lone ";" is kept. A full stop is added only when the last character
    // is a letter or digit, so "?", "!", ")" and "." stay as they end. An empty message stays
    // empty, and the byte in "ra\xE8un" comes out as two UTF-8 bytes.
    const Case cases[] = {
        {"timeout expired\n", "timeout expired."},
        {"connection to server failed: Connection refused\n\tIs the server running?\n",
         "connection to server failed: Connection refused\n\tIs the server running?"},
        {"could not connect\n;\nCould not connect to the server\n",
         "could not connect\nCould not connect to the server."},
        {"ERROR: relation \"x\" does not exist;\nError while executing the query",
         "ERROR: relation \"x\" does not exist;\nError while executing the query."},
        {"Interrupted by the user", "Interrupted by the user."},
        {"Done.", "Done."},
        {"Napaka v nastavitvi konverzije !", "Napaka v nastavitvi konverzije !"},
        {"ra\xE8un  \r\n", "ra\xC4\x8Dun."},
        {"(42)", "(42)"},
        {";\n", ";"},
        {"", ""},
    };
    // PrintToString shows the raw message, escapes included, beside any failure.
    for (const auto& c : cases)
        EXPECT_EQ(shownMessage(c.message), c.shown) << testing::PrintToString(c.message);
}

} // namespace
} // namespace cc::cli
