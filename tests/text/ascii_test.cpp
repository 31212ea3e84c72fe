// The small text rules (trailing blanks, delimited names, the count
// statement) and the progress bar's position.
#include "convert/progress.h"
#include "convert/count_text.h"
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <string_view>

namespace {

using namespace cc::convert;
using namespace cc::text;
using namespace std::string_literals;

TEST(TrimTrailing, RemovesCodesUpToBlankAtTheEndOnly)
{
    struct Case {
        std::string text;
        std::string trimmed;
    };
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
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(trimTrailing(std::string_view(c.text)), c.trimmed);
    }
}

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

TEST(Delimited, QuotesTheNameAndDoublesInnerQuotes)
{
    struct Case {
        const char* name;
        const char* quoted;
    };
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

struct CountCase {
    const char* statement;
    const char* count;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << testing::PrintToString(c.statement); }

class CountText : public testing::TestWithParam<CountCase> {};

TEST_P(CountText, FromTheStatementText) { EXPECT_EQ(countText(GetParam().statement), GetParam().count); }

INSTANTIATE_TEST_SUITE_P(Plain, CountText,
                         testing::Values(
                             // The text as the catalog makes it: a line break becomes one blank.
                             CountCase{"SELECT * FROM \"t\"\r\n", "SELECT Count(*) FROM \"t\" "},
                             CountCase{"SELECT * FROM t", "SELECT Count(*) FROM t"},
                             CountCase{"SELECT a, b FROM t WHERE a = 'x'", "SELECT Count(*) FROM t WHERE a = 'x'"},
                             CountCase{"SELECT *\r\nFROM t\r\nWHERE a > 1\r\n", "SELECT Count(*) FROM t WHERE a > 1 "},
                             CountCase{"SELECT * FROM (SELECT a FROM t) x", "SELECT Count(*) FROM (SELECT a FROM t) x"},
                             // Keywords only as whole words.
                             CountCase{"SELECT * FROM orders_t", "SELECT Count(*) FROM orders_t"},
                             CountCase{"SELECT undistinct FROM t WHERE grouping = 1",
                                       "SELECT Count(*) FROM t WHERE grouping = 1"}));

INSTANTIATE_TEST_SUITE_P(
    OrderAndGroupCut, CountText,
    testing::Values(CountCase{"SELECT * FROM t ORDER BY a", "SELECT Count(*) FROM t"},
                    CountCase{"SELECT * FROM t  WHERE a = 1  ORDER BY a\r\n", "SELECT Count(*) FROM t  WHERE a = 1 "},
                    CountCase{"SELECT a, Sum(b) FROM t GROUP BY a", "SELECT Count(*) FROM t"},
                    CountCase{"SELECT a FROM t GROUP BY a ORDER BY a", "SELECT Count(*) FROM t"},
                    CountCase{"SELECT *\r\nFROM t\r\nORDER BY a\r\n", "SELECT Count(*) FROM t"},
                    CountCase{"select * from x order by y", "SELECT Count(*) from x"},
                    CountCase{"Select * From x Group By y", "SELECT Count(*) From x"},
                    // Only after FROM: a window's ORDER BY comes before it.
                    CountCase{"SELECT a, Row_Number() OVER (ORDER BY a) FROM t ORDER BY a", "SELECT Count(*) FROM t"},
                    CountCase{"SELECT Rank() OVER (ORDER BY a) r FROM t", "SELECT Count(*) FROM t"}));

INSTANTIATE_TEST_SUITE_P(NotCountable, CountText,
                         testing::Values(CountCase{"", ""}, CountCase{"SELECT 1", ""},
                                         CountCase{"EXEC list_orders", ""}, CountCase{"SELECT * FROM", ""},
                                         CountCase{"SELECT DISTINCT a FROM t", ""},
                                         CountCase{"select distinct a from t", ""},
                                         CountCase{"SELECT a FROM t GROUP BY a HAVING Count(*) > 1", ""},
                                         CountCase{"SELECT a FROM t UNION SELECT a FROM u", ""},
                                         CountCase{"select a from t union all select a from u", ""},
                                         CountCase{"SELECT a FROM t WHERE b IN (SELECT DISTINCT c FROM u)", ""}));

// "," "(" ")" count as blanks where the keywords are looked for, while the
// count text is cut from the text as written, at the same positions.
INSTANTIATE_TEST_SUITE_P(Punctuation, CountText,
                         testing::Values(CountCase{"SELECT a,(b)FROM t", "SELECT Count(*))FROM t"},
                                         CountCase{"SELECT a,b,c FROM(t)", "SELECT Count(*) FROM(t)"},
                                         CountCase{"SELECT * FROM t,u", "SELECT Count(*) FROM t,u"},
                                         CountCase{"SELECT Max(a)FROM t", "SELECT Count(*))FROM t"},
                                         CountCase{"SELECT * FROM (t)ORDER BY a", "SELECT Count(*) FROM (t"},
                                         CountCase{"SELECT * FROM t,(SELECT 1)x ORDER BY a",
                                                   "SELECT Count(*) FROM t,(SELECT 1)x"},
                                         CountCase{"SELECT DISTINCT(a) FROM t", ""},
                                         CountCase{"SELECT a FROM t GROUP BY(a)", "SELECT Count(*) FROM t"}));

// A delimited name is never taken for a keyword.
INSTANTIATE_TEST_SUITE_P(
    DelimitedNames, CountText,
    testing::Values(
        CountCase{"SELECT * FROM \"Sales ORDER lines\"\r\n", "SELECT Count(*) FROM \"Sales ORDER lines\" "},
        CountCase{"SELECT * FROM \"Sales GROUP lines\"", "SELECT Count(*) FROM \"Sales GROUP lines\""},
        CountCase{"SELECT * FROM \"Sales UNION lines\"", "SELECT Count(*) FROM \"Sales UNION lines\""},
        CountCase{"SELECT * FROM \"Sales DISTINCT lines\"", "SELECT Count(*) FROM \"Sales DISTINCT lines\""},
        CountCase{"SELECT * FROM \"Sales HAVING lines\"", "SELECT Count(*) FROM \"Sales HAVING lines\""},
        CountCase{"SELECT \"x FROM y\" FROM t", "SELECT Count(*) FROM t"},
        CountCase{"SELECT \"x FROM y\" FROM \"a ORDER b\" ORDER BY 1", "SELECT Count(*) FROM \"a ORDER b\""},
        CountCase{"SELECT * FROM \"a\"\" ORDER b\" ORDER BY c", "SELECT Count(*) FROM \"a\"\" ORDER b\""},
        CountCase{"SELECT \"only FROM here\"", ""}));

TEST(ProgressPosition, NearestWholePercentHalvesToEven)
{
    struct Case {
        long long w, v, position;
    };
    const Case cases[] = {
        // Eight rows: 12.5 -> 12, 37.5 -> 38, 62.5 -> 62, 87.5 -> 88.
        {1, 8, 12},
        {2, 8, 25},
        {3, 8, 38},
        {4, 8, 50},
        {5, 8, 62},
        {6, 8, 75},
        {7, 8, 88},
        {8, 8, 100},
        // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
        {1, 200, 0},
        {3, 200, 2},
        {5, 200, 2},
        // Not halves: to the nearest.
        {1, 3, 33},
        {2, 3, 67},
        {1, 6, 17},
        {1, 201, 0},
        {3, 199, 2},
        {0, 5, 0},
        {5, 5, 100},
        // No row count: the bar is full.
        {0, 0, 100},
        {7, 0, 100},
        // More rows than counted.
        {3, 2, 150},
        {9, 8, 112},
        // Counts far beyond 32 bits.
        {1'000'000'000'000LL, 2'000'000'000'000LL, 50},
        {5'000'000'001LL, 10'000'000'000LL, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "w=" << c.w << " v=" << c.v);
        EXPECT_EQ(progressPosition(c.w, c.v), c.position);
    }
}

} // namespace
