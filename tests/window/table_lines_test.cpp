// The table list's lines as a run takes them.

#include "window/form/table_lines.h"

#include <gtest/gtest.h>

namespace cc::window {
namespace {

struct Case {
    std::string text;
    std::vector<std::string> lines;
};

class TableLines : public testing::TestWithParam<Case> {};

TEST_P(TableLines, SplitAtLineBreaksWithoutALastEmptyLine) { EXPECT_EQ(tableLines(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(Texts, TableLines,
                         testing::Values(Case{"", {}},                         // never filled: no entries
                                         Case{"a", {"a"}},                     //
                                         Case{"a\n", {"a"}},                   // a last empty line does not count
                                         Case{"a\nb\n", {"a", "b"}},           //
                                         Case{"a\n\n", {"a", ""}},             // two breaks: an empty entry at the end
                                         Case{"a\n\nb", {"a", "", "b"}},       // an empty line between names counts
                                         Case{"\n", {""}},                     //
                                         Case{"\n\n\n", {"", "", ""}},         //
                                         Case{" a \t\n  b", {" a \t", "  b"}}, // untrimmed
                                         Case{"a\r\nb\rc\n\rd", {"a", "b", "c", "", "d"}}, // CR LF, CR and LF all break
                                         Case{std::string(5000, 'x') + "\ny", {std::string(4096, 'x'), "y"}},
                                         Case{std::string(4096, 'x'), {std::string(4096, 'x')}},
                                         Case{"\xC8rke\x8A", {"\xC8rke\x8A"}})); // Windows-1250 bytes pass as they are

} // namespace
} // namespace cc::window
