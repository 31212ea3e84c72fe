// The count statement made from a table's statement text.
#include "dataset/count_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace cc::dataset;

// One row of a suite: the statement as written, and the count statement expected from it, which is
// empty where no count can be made.
struct CountCase {
    const char* statement;
    const char* count;
};

// Shows a failing parameter by its statement text in gtest's output, instead of as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << testing::PrintToString(c.statement); }

class CountText : public testing::TestWithParam<CountCase> {};

// Every suite below runs this one check: countText of the statement must equal the expected text
// exactly, blanks included.
TEST_P(CountText, FromTheStatementText) { EXPECT_EQ(countText(GetParam().statement), GetParam().count); }

// The select list between SELECT and FROM becomes Count(*) and the rest is kept, with each CR LF
// turned into one blank, so "SELECT *\r\nFROM t\r\nWHERE a > 1\r\n" gives "SELECT Count(*) FROM t
// WHERE a > 1 ". Names such as orders_t, undistinct or grouping are not taken for ORDER, DISTINCT
// or GROUP.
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

// An ORDER BY or GROUP BY after the FROM cuts the text together with the one character before it,
// so "a = 1  ORDER BY a" keeps "a = 1 " with a single blank. SELECT is always written in capitals
// and the rest as written ("from x"), and a window's ORDER BY before FROM is left alone.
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

// No count text comes from an empty statement, from one without FROM or with nothing after it,
// from DISTINCT, HAVING or UNION (with or without ALL), or from a DISTINCT even inside a subquery.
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

} // namespace
