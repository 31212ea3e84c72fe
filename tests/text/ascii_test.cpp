// The small text rules: trailing blanks and delimited names.
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace cc::text;
using namespace std::string_literals;

// Bytes 0x00 through 0x20 at the end are removed, however many there are. A byte above that range,
// including 0x21 and every byte from 0x80 up, stops the trimming.
TEST(TrimTrailing, RemovesCodesUpToBlankAtTheEndOnly)
{
    struct Case {
        std::string text;
        std::string trimmed;
    };
    // Each case pairs a text with what trimTrailing must return; the s suffix keeps embedded NUL
    // bytes in the string.
    const Case cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"abc   ", "abc"},
        {"abc \t\r\n", "abc"},
        {"abc\0\0"s, "abc"},
        {"abc\x01\x1F "s, "abc"},
        {"   ", ""},
        {" \t\0\r\n"s, ""},
        {"  a b\tc  ", "  a b\tc"}, // leading and inner blanks kept
        {"abc!", "abc!"},           // 0x21, just above blank
        {"abc\xA0", "abc\xA0"},     // no-break space, above 0x7F
        {"abc\x80\xFF", "abc\x80\xFF"},
        {"\xE8 ", "\xE8"},
    };
    for (const Case& c : cases) {
        // PrintToString shows NUL and control bytes escaped, so a failing case is readable.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(trimTrailing(std::string_view(c.text)), c.trimmed);
    }
}

// In UTF-16 the whole unit decides. U+0120 has the low byte 0x20 but is kept, and the ideographic
// space U+3000 stays too.
TEST(TrimTrailing, WideText)
{
    struct Case {
        std::u16string text;
        std::u16string trimmed;
    };
    const Case cases[] = {
        {u"", u""},
        {u"abc", u"abc"},
        {u"abc \t\r\n\0\0"s, u"abc"},
        {u"  a b  ", u"  a b"},
        {u"   ", u""},
        {u"abc!", u"abc!"},
        {u"abc\u00A0", u"abc\u00A0"},
        {u"abc\u3000", u"abc\u3000"},
        // Low bytes 0x20 and 0x09, but characters far above blank.
        {u"a\u0120", u"a\u0120"},
        {u"a\u0109", u"a\u0109"},
        {u"\u010D ", u"\u010D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(trimTrailing(std::u16string_view(c.text)), c.trimmed);
    }
}

// Each inner double quote is doubled and the whole name is wrapped, so say "hi" becomes "say
// ""hi"""; an empty name gives just two quotes.
TEST(Delimited, QuotesTheNameAndDoublesInnerQuotes)
{
    struct Case {
        const char* name;
        const char* quoted;
    };
    // A byte above 0x7F passes through unchanged.
    const Case cases[] = {
        {"Orders", "\"Orders\""},     {"Order lines", "\"Order lines\""},
        {"a;b", "\"a;b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},           {"", "\"\""},
        {"\x8Aifre", "\"\x8Aifre\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(delimited(c.name), c.quoted);
    }
}

} // namespace
