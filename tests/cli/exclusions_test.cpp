// Exclusions and inclusions of tables and columns, checked against the run.

#include "cli/exclusions.h"
#include "cli/options.h"
#include "dataset/field.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace cc::cli {
namespace {

using Names = std::vector<std::string>;

// A value equal to a table of the run excludes that table; otherwise the longest table name
// followed by "." takes it, and the rest, dots included, is the column: "a.b.c" with tables "a"
// and "a.b" gives table "a.b", column "c".
TEST(ResolveExclusions, TablesColumnsAndDots)
{
    using Columns = std::set<std::pair<std::string, std::string>>;
    // The run's tables, the values given to resolveExclusions, and the tables and (table, column)
    // pairs expected back.
    struct Case {
        Names tables;
        Names values;
        std::set<std::string> excludedTables;
        Columns excludedColumns;
    };
    const Case cases[] = {
        {{"a", "b"}, {"a"}, {"a"}, {}},
        {{"a", "b"}, {"a.x", "b.y", "b.z"}, {}, {{"a", "x"}, {"b", "y"}, {"b", "z"}}},
        {{"a", "a.b"}, {"a.b"}, {"a.b"}, {}},          // the whole value names a table
        {{"a", "a.b"}, {"a.b.c"}, {}, {{"a.b", "c"}}}, // the longest table before a "."
        {{"a"}, {"a.b.c"}, {}, {{"a", "b.c"}}},        // a column name may hold "."
        {{"a.b.c"}, {"a.b.c.d"}, {}, {{"a.b.c", "d"}}},
        {{"a"}, {"a."}, {}, {{"a", ""}}},     // checked against the columns later
        {{"", "x"}, {".c"}, {}, {{"", "c"}}}, // an empty line of the list
        {{"t"}, {"t", "t.c"}, {"t"}, {{"t", "c"}}},
        {{"\x9A"
          "ifre"},
         {"\x9A"
          "ifre.\x9E"},
         {},
         {{"\x9A"
           "ifre",
           "\x9E"}}},
    };
    for (const auto& c : cases) {
        // Names the failing case by its values, since several cases share the same tables.
        SCOPED_TRACE(testing::PrintToString(c.values));
        const Exclusions e = resolveExclusions(c.values, c.tables);
        EXPECT_EQ(e.tables, c.excludedTables);
        EXPECT_EQ(e.columns, c.excludedColumns);
    }
}

// Matching is exact: letter case counts, blanks are not trimmed, and a table that only starts with
// the value's text ("a" against "a.b") does not match it.
TEST(ResolveExclusions, NamesOutsideTheRunAreRefused)
{
    struct Case {
        Names tables;
        std::string value;
    };
    const Case cases[] = {
        {{"a"}, "b"},   {{"a"}, "A"},                                               // letter case counts
        {{"a"}, "b.a"}, {{"a.b"}, "a"}, {{"a.b"}, "a.c"}, {{}, "a"}, {{"a "}, "a"}, // no trimming
    };
    for (const auto& c : cases)
        EXPECT_THROW(resolveExclusions({c.value}, c.tables), UsageError) << c.value;
}

// Excluded columns are looked up in a table's columns by exact case, so "Note" is not found among
// "note"; a table with nothing excluded passes even with no columns.
TEST(CheckColumns, EveryExcludedColumnMustExist)
{
    const Exclusions e = resolveExclusions({"t.mail", "t.Note"}, {"t", "u"});
    EXPECT_NO_THROW(checkColumns(e, "t", {"id", "mail", "Note"}));
    EXPECT_NO_THROW(checkColumns(e, "u", {}));
    EXPECT_THROW(checkColumns(e, "t", {"id", "mail", "note"}), UsageError);
    EXPECT_THROW(checkColumns(e, "t", {"id", "Note"}), UsageError);
}

// An inclusion needs a table of the run and a column, and is refused for a bare table, an unknown
// or excluded table, an excluded column or a table in the wrong case.
TEST(Inclusions, StructuredColumnsOfTheRunOnly)
{
    const Names tables = {"t", "t.u", "x"};
    const Exclusions excluded = resolveExclusions({"x", "t.gone"}, tables);
    const Inclusions i = resolveInclusions({"t.j", "t.u.a"}, tables, excluded);
    EXPECT_EQ(i.columns, (std::set<std::pair<std::string, std::string>>{{"t", "j"}, {"t.u", "a"}}));
    for (const char* bad : {"t", "nosuch.j", "x.j", "t.gone", "T.j"})
        EXPECT_THROW(resolveInclusions({bad}, tables, excluded), UsageError) << bad;

    auto field = [](const char* name, dataset::FieldType type, const char* typeName) {
        dataset::Field f;
        f.name = name;
        f.type = type;
        f.typeName = typeName;
        return f;
    };
    const std::vector<dataset::Field> columns
        = {field("j", dataset::FieldType::ftString, "unknown"), field("n", dataset::FieldType::ftInteger, "int4"),
           field("v", dataset::FieldType::ftString, "varchar")};
    // Of these columns only "j", a string whose type name is "unknown", is accepted; "n", "v", a
    // wrongly cased or a missing column throw.
    EXPECT_NO_THROW(checkInclusions(resolveInclusions({"t.j"}, tables, {}), "t", columns));
    for (const char* bad : {"t.n", "t.v", "t.J", "t.missing"})
        EXPECT_THROW(checkInclusions(resolveInclusions({bad}, tables, {}), "t", columns), UsageError) << bad;
}

} // namespace
} // namespace cc::cli
