// The conditions that ask a database "is this still the same text?" and
// "is this the same row?": by bytes, whatever the column's collation. The
// SQL Server ones cannot be run on this bench; their text is checked here
// against what its documentation gives (a binary collation, whose "=" still
// pads with blanks, and DATALENGTH for the trailing blanks).
#include "dataset/same_bytes.h"
#include "dataset/update_statement.h"

#include <gtest/gtest.h>

namespace {

using cc::dataset::Field;
using cc::dataset::FieldType;

// Builds a field named s with the given type name and type; all other members keep Field's
// defaults.
Field field(const char* typeName, FieldType type = FieldType::ftString)
{
    Field f;
    f.name = "s";
    f.typeName = typeName;
    f.type = type;
    return f;
}

// Each row gives the condition sameBytes should make for column "s" against the placeholder "?",
// and valueUses, the number of times the value appears in it and so must be bound.
TEST(SameBytes, ComparesTextByItsBytesUnderEveryDatabase)
{
    struct Case {
        const char* dbms;
        const char* typeName;
        FieldType type;
        const char* condition;
        // Per the rows below this is 2 on SQL Server, where the value is both compared and
        // measured with DATALENGTH, and 1 elsewhere.
        std::size_t valueUses;
    };
    // PostgreSQL adds COLLATE "C", casting "unknown" to VARCHAR first; SQLite adds COLLATE BINARY;
    // SQL Server adds a binary collation and a DATALENGTH check, casting varchar, char, text and
    // ntext columns to NVARCHAR(MAX) first; integer columns keep a plain "=".
    const Case cases[] = {
        {"PostgreSQL", "varchar", FieldType::ftString, R"("s" COLLATE "C" = ?)", 1},
        {"PostgreSQL", "text", FieldType::ftMemo, R"("s" COLLATE "C" = ?)", 1},
        {"PostgreSQL", "bpchar", FieldType::ftString, R"("s" COLLATE "C" = ?)", 1},
        {"PostgreSQL", "unknown", FieldType::ftMemo, R"(CAST("s" AS VARCHAR) COLLATE "C" = ?)", 1},
        {"SQLite", "text", FieldType::ftString, R"("s" COLLATE BINARY = ?)", 1},
        {"SQLite", "integer", FieldType::ftInteger, R"("s" = ?)", 1},
        {"Microsoft SQL Server", "nvarchar", FieldType::ftString,
         R"("s" COLLATE Latin1_General_BIN2 = ? AND DATALENGTH("s") = DATALENGTH(CAST(? AS NVARCHAR(MAX))))", 2},
        {"Microsoft SQL Server", "nchar", FieldType::ftString,
         R"("s" COLLATE Latin1_General_BIN2 = ? AND DATALENGTH("s") = DATALENGTH(CAST(? AS NVARCHAR(MAX))))", 2},
        {"Microsoft SQL Server", "varchar", FieldType::ftString,
         R"(CAST("s" AS NVARCHAR(MAX)) COLLATE Latin1_General_BIN2 = ? AND DATALENGTH(CAST("s" AS NVARCHAR(MAX))) = DATALENGTH(CAST(? AS NVARCHAR(MAX))))",
         2},
        {"Microsoft SQL Server", "char", FieldType::ftString,
         R"(CAST("s" AS NVARCHAR(MAX)) COLLATE Latin1_General_BIN2 = ? AND DATALENGTH(CAST("s" AS NVARCHAR(MAX))) = DATALENGTH(CAST(? AS NVARCHAR(MAX))))",
         2},
        {"Microsoft SQL Server", "text", FieldType::ftMemo,
         R"(CAST("s" AS NVARCHAR(MAX)) COLLATE Latin1_General_BIN2 = ? AND DATALENGTH(CAST("s" AS NVARCHAR(MAX))) = DATALENGTH(CAST(? AS NVARCHAR(MAX))))",
         2},
        {"Microsoft SQL Server", "ntext", FieldType::ftMemo,
         R"(CAST("s" AS NVARCHAR(MAX)) COLLATE Latin1_General_BIN2 = ? AND DATALENGTH(CAST("s" AS NVARCHAR(MAX))) = DATALENGTH(CAST(? AS NVARCHAR(MAX))))",
         2},
        {"Microsoft SQL Server", "int", FieldType::ftInteger, R"("s" = ?)", 1},
    };
    // Each failure is tagged with the DBMS and type name of its row.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dbms) + " " + c.typeName);
        // The column and the value are passed as ready text, so the same function also serves
        // qualified names such as w."s" below.
        const auto condition = cc::dataset::sameBytes(field(c.typeName, c.type), c.dbms, "\"s\"", "?");
        EXPECT_EQ(condition.text, c.condition);
        EXPECT_EQ(condition.valueUses, c.valueUses);
    }
}

// A key keeps its own "=" (which its index answers) and adds the bytes.
TEST(SameBytes, AKeyLocatesItsRowByItsOwnEqualsAndItsBytes)
{
    struct Case {
        const char* dbms;
        const char* typeName;
        FieldType type;
        const char* condition;
        std::size_t valueUses;
    };
    // The key's own "=" comes first and the byte checks follow with AND, and valueUses counts each
    // of them: 2 on PostgreSQL and SQLite, 3 on SQL Server; an int4 key or an unknown DBMS keeps
    // the "=" alone.
    const Case cases[] = {
        {"PostgreSQL", "varchar", FieldType::ftString, R"(w."s" = u.k1 AND w."s" COLLATE "C" = u.k1)", 2},
        {"PostgreSQL", "int4", FieldType::ftInteger, R"(w."s" = u.k1)", 1},
        {"SQLite", "text", FieldType::ftString, R"(w."s" = u.k1 AND w."s" COLLATE BINARY = u.k1)", 2},
        {"Microsoft SQL Server", "nvarchar", FieldType::ftString,
         R"(w."s" = u.k1 AND w."s" COLLATE Latin1_General_BIN2 = u.k1 AND DATALENGTH(w."s") = DATALENGTH(CAST(u.k1 AS NVARCHAR(MAX))))",
         3},
        {"Other DBMS", "varchar", FieldType::ftString, R"(w."s" = u.k1)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dbms) + " " + c.typeName);
        const auto condition = cc::dataset::sameKey(field(c.typeName, c.type), c.dbms, "w.\"s\"", "u.k1");
        EXPECT_EQ(condition.text, c.condition);
        EXPECT_EQ(condition.valueUses, c.valueUses);
    }
}

} // namespace
