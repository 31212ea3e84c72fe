// Which tables can be read filtered, by database and column kind, and what
// the filter binds (its runs against the real drivers are the engine's
// tests, tests/convert/candidate_rows_test.cpp).

#include "dataset/candidate_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cc::dataset {
namespace {

// This builds a string-typed field with a name and a type name. wide marks text the driver reports
// as wide.
Field column(const std::string& name, const std::string& typeName, bool wide = false)
{
    Field f;
    f.name = name;
    f.typeName = typeName;
    f.type = FieldType::ftString;
    f.wide = wide;
    return f;
}

TEST(CandidateRows, ReadWholeWhereNoExactTestIsKnown)
{
    struct Case {
        const char* dbms;
        std::vector<Field> columns;
        std::string bytes;
        const char* because;
    };
    // Each case gives the database name, the columns, the bytes the map can change, and a fragment
    // the reason must contain. Covered are: an unknown or empty database name, a wide column,
    // column types with no exact test, a zero byte, SQLite's own process, and SQL Server with a
    // byte outside ASCII.
    const Case cases[] = {
        {"Other DBMS", {column("a", "varchar")}, "^", "database \"Other DBMS\""},
        {"", {column("a", "varchar")}, "^", "database \"\""},
        // Wide text: SQL Server's nvarchar as its drivers report it.
        {"Microsoft SQL Server", {column("a", "varchar"), column("n", "nvarchar", true)}, "^", "column \"n\""},
        {"Microsoft SQL Server", {column("a", "text")}, "^", "column \"a\" (text)"},
        {"PostgreSQL", {column("b", "bool")}, "^", "column \"b\" (bool)"},
        {"PostgreSQL", {column("j", "json")}, "^", "column \"j\" (json)"},
        {"PostgreSQL", {column("u", "")}, "^", "column \"u\" (type unknown)"},
        {"PostgreSQL", {column("a", "text")}, std::string("^\0", 2), "byte 00"},
        {"SQLite", {column("a", "text")}, "^", "own process"},
        {"Microsoft SQL Server", {column("a", "varchar")}, "^\xC8", "outside ASCII"},
    };
    for (const Case& c : cases) {
        // candidateRead returns either a filter or, with no filter, the reason the table must be
        // read whole.
        const CandidateRead read = candidateRead(c.dbms, c.columns, c.bytes);
        EXPECT_FALSE(read.filter) << c.dbms << " " << c.because;
        EXPECT_NE(read.readWholeBecause.find(c.because), std::string::npos) << read.readWholeBecause;
    }
}

TEST(CandidateRows, OneParameterPerByteAndColumn)
{
    for (const char* dbms : {"PostgreSQL", "Microsoft SQL Server"}) {
        // SQL Server's test takes ASCII only.
        const std::string bytes = std::string(dbms) == "Microsoft SQL Server" ? "'?\\^" : "'?\\\x9A";
        const CandidateRead read
            = candidateRead(dbms, {column("a", "varchar"), column("b\"c", "char"), column("d", "VARCHAR")}, bytes);
        ASSERT_TRUE(read.filter) << dbms << ": " << read.readWholeBecause;
        const auto& p = read.filter->parameters;
        // Three columns times four bytes gives twelve parameters. They run byte after byte within
        // each column, so parameter n is bytes[n % 4].
        ASSERT_EQ(p.size(), 12u);
        for (std::size_t n = 0; n < p.size(); ++n)
            EXPECT_EQ(p[n], std::string(1, bytes[n % bytes.size()]));
        // No byte of the map is spliced into the text; each column is named delimited.
        const std::string& where = read.filter->where;
        EXPECT_EQ(where.find('\x9A'), std::string::npos) << where;
        EXPECT_EQ(where.find('\\'), std::string::npos) << where;
        // There is one placeholder per parameter, and no other question mark appears in the text.
        EXPECT_EQ(std::count(where.begin(), where.end(), '?'), 12) << where;
        // The column named b"c appears with its quote doubled, as a delimited identifier requires.
        EXPECT_NE(where.find("\"b\"\"c\""), std::string::npos) << where;
    }
}

TEST(CandidateRows, NothingToConvertReadsNoRow)
{
    for (const auto& [columns, bytes] :
         std::vector<std::pair<std::vector<Field>, std::string>>{{{}, "^"}, {{column("a", "varchar")}, ""}}) {
        // An empty column list, or an empty byte set, still yields a filter, one that matches no
        // row and binds nothing.
        const CandidateRead read = candidateRead("PostgreSQL", columns, bytes);
        ASSERT_TRUE(read.filter);
        EXPECT_EQ(read.filter->where, "WHERE 1 = 0");
        EXPECT_TRUE(read.filter->parameters.empty());
    }
}

} // namespace
} // namespace cc::dataset
