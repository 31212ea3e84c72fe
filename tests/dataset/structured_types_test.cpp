// Which column types hold structured values, by the names the drivers report.

#include "dataset/structured_types.h"

#include <gtest/gtest.h>

namespace cc::dataset {
namespace {

TEST(StructuredTypes, NamesAsTheDriversReportThem)
{
    struct Case {
        const char* typeName;
        bool structured;
    };
    const Case cases[] = {
        // psqlODBC's result metadata
        {"unknown", true},
        {"xml", true},
        {"text", false},
        {"varchar", false},
        {"char", false},
        {"name", false},
        {"", false},
        // SQLColumns' names on PostgreSQL
        {"_int4", true},
        {"_text", true},
        {"int4range", true},
        {"tstzmultirange", true},
        {"json", true},
        {"jsonb", true},
        {"jsonpath", true},
        {"tsvector", true},
        {"hstore", true},
        {"bpchar", false},
        // SQLite: the declared type as written
        {"JSON", true},
        {"Xml", true},
        {"int[]", true},
        {"varchar(20)[]", true},
        {"TEXT", false},
        {"jsonish", false},
        {"range", false},
        {"_", false},
        // SQL Server
        {"ntext", false},
        {"nvarchar", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStructuredType(c.typeName), c.structured) << c.typeName;
}

} // namespace
} // namespace cc::dataset
