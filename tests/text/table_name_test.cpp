// A table's written name: SCHEMA.TABLE, parts with a dot or a leading
// double quote in double quotes; the statement's name made of it.
#include "text/table_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cc::text;

TEST(TableName, WrittenNamesReadAsTheirPartsAndBack)
{
    struct Case {
        std::string written;   // as a user may give it
        TableName table;       // its parts
        std::string canonical; // its one written form
        std::string sql;       // in a statement
    };
    const Case cases[] = {
        {"t", {"", "t"}, "t", "\"t\""},
        {"s2.t", {"s2", "t"}, "s2.t", "\"s2\".\"t\""},
        {"\"s2\".\"t\"", {"s2", "t"}, "s2.t", "\"s2\".\"t\""},
        {"\"a.b\"", {"", "a.b"}, "\"a.b\"", "\"a.b\""},
        {"s2.\"x.y\"", {"s2", "x.y"}, "s2.\"x.y\"", "\"s2\".\"x.y\""},
        {"\"my s.\".T ", {"my s.", "T "}, "\"my s.\".T ", "\"my s.\".\"T \""},
        {"\"\"\"q\"", {"", "\"q"}, "\"\"\"q\"", "\"\"\"q\""}, // a name that starts with a quote
        {"a\"b", {"", "a\"b"}, "a\"b", "\"a\"\"b\""},         // a quote inside a bare part is itself
        {"Kova\xE8 ", {"", "Kova\xE8 "}, "Kova\xE8 ", "\"Kova\xE8 \""},
        {"", {"", ""}, "", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const auto parsed = parseTableName(c.written);
        ASSERT_TRUE(parsed.table) << parsed.error;
        EXPECT_EQ(*parsed.table, c.table);
        EXPECT_EQ(writtenTableName(c.table), c.canonical);
        EXPECT_EQ(parseTableName(c.canonical).table, c.table);
        EXPECT_EQ(tableSql(c.written), c.sql);
    }
    EXPECT_EQ(writtenTableName("a.b"), "\"a.b\""); // a bare name of the window's list
    EXPECT_EQ(shownTableName("\"a.b\""), "a.b");
    EXPECT_EQ(shownTableName("s2.\"x.y\""), "s2.\"x.y\"");
}

TEST(TableName, WhatIsNoNameSaysWhy)
{
    struct Case {
        std::string written;
        std::string error; // a part of the reason
    };
    const Case cases[] = {
        {"\"open", "never closed"},
        {"\"a\"b", "closing double quote"},
        {"a.b.c", "more than two parts"},
        {"\"s\".\"t\".u", "more than two parts"},
        {".t", "schema before the dot is empty"},
        {"\"\".t", "schema before the dot is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const auto parsed = parseTableName(c.written);
        EXPECT_FALSE(parsed.table);
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

} // namespace
