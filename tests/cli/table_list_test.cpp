// The tables file: its lines counted like the window's list.

#include "cli/options.h"
#include "cli/table_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cc::cli {
namespace {

using Names = std::vector<std::string>;

TEST(TableLines, CountedLikeTheWindowsList)
{
    struct Case {
        std::string file;
        Names names;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\n", {"a", ""}},         // two line ends: an empty entry at the end
        {"a\n\nb\n", {"a", "", "b"}}, // an empty line inside counts
        {"\n", {""}},
        {"a\r\nb\r\n", {"a", "b"}}, // CR LF
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\n", {"a\rb"}}, // a CR elsewhere stays
        {"a\r", {"a\r"}},
        {" a \n\tb\t\n", {" a ", "\tb\t"}}, // not trimmed
        {"\xEF\xBB\xBF"
         "a\n",
         {"a"}}, // byte order mark
        {"\xC5\xA1ifre ra\xC4\x8Dunov\n",
         {"\x9A"
          "ifre ra\xE8unov"}},
        {"x\";y\n", {"x\";y"}},                                 // a quote inside a bare name is itself
        {"\"\"\"x\"\";y\"\n", {"\"\"\"x\"\";y\""}},             // one that starts with a quote is quoted
        {"\"s2\".\"t\"\ns2.\"a.b\"\n", {"s2.t", "s2.\"a.b\""}}, // each in its one written form
    };
    for (const auto& c : cases)
        EXPECT_EQ(tableLines(c.file), c.names) << testing::PrintToString(c.file);
}

TEST(TableLines, ANameWindows1250CannotHoldNamesItsLine)
{
    try {
        tableLines("a\nb\n\xE4\xB8\xAD\n");
        FAIL() << "no error";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    EXPECT_THROW(tableLines("ok\n\xC3\n"), UsageError); // cut UTF-8
    try {
        tableLines("a\n\"x\";y\n");
        FAIL() << "no error";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("line 2: \"x\";y is no table name"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace cc::cli
