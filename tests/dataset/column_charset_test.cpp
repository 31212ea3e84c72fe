// What a column can hold, from the names SQL Server's catalog and
// PostgreSQL give (no database: the statements against them are run by the
// engine's tests on PostgreSQL and SQLite; SQL Server's is written from its
// documentation and checked here as text).

#include "dataset/column_charset.h"

#include <gtest/gtest.h>

namespace cc::dataset {
namespace {

using text::Repertoire;

// Each case gives a SQL Server type name and a column's code page, and expects the repertoire the
// column holds and the text shown for it; the column name passed in must come back unchanged.
TEST(ColumnCharset, SqlServerColumnsByTypeAndCodePage)
{
    struct Case {
        const char* type;
        long long codePage;
        Repertoire holds;
        const char* shown;
    };
    for (const Case& c : {
             // The n-types (nvarchar, NCHAR, ntext) hold Everything whatever code page is given,
             // and are shown as UTF-16 with the type as written, case kept; for the narrow types
             // 65001 holds Everything, while 1251 and 0 are expected to hold only ASCII.
             Case{"varchar", 1250, Repertoire::Windows1250, "code page 1250"},
             Case{"char", 1252, Repertoire::Windows1252, "code page 1252"},
             Case{"text", 1252, Repertoire::Windows1252, "code page 1252"},
             Case{"varchar", 65001, Repertoire::Everything, "code page 65001 (UTF-8)"},
             Case{"varchar", 1251, Repertoire::AsciiOnly, "code page 1251"},
             Case{"varchar", 0, Repertoire::AsciiOnly, "code page 0"},
             Case{"nvarchar", 1252, Repertoire::Everything, "UTF-16 (nvarchar)"},
             Case{"NCHAR", 1250, Repertoire::Everything, "UTF-16 (NCHAR)"},
             Case{"ntext", 1252, Repertoire::Everything, "UTF-16 (ntext)"},
         }) {
        const ColumnCharset charset = sqlServerCharset("name", c.type, c.codePage);
        EXPECT_EQ(charset.column, "name");
        // On a failure the type and code page are printed, so the failing row can be found.
        EXPECT_EQ(charset.holds, c.holds) << c.type << " " << c.codePage;
        EXPECT_EQ(charset.shown, c.shown);
    }
}

TEST(ColumnCharset, PostgresDatabaseEncodings)
{
    struct Case {
        const char* encoding;
        Repertoire holds;
    };
    for (const Case& c : {
             // Encoding names match without regard to case, so "latin2" and "LATIN2" both give
             // Latin2; SQL_ASCII and KOI8R are expected to hold only ASCII.
             Case{"UTF8", Repertoire::Everything},
             Case{"WIN1250", Repertoire::Windows1250},
             Case{"LATIN2", Repertoire::Latin2},
             Case{"latin2", Repertoire::Latin2},
             Case{"WIN1252", Repertoire::Windows1252},
             Case{"LATIN1", Repertoire::Latin1},
             Case{"SQL_ASCII", Repertoire::AsciiOnly},
             Case{"KOI8R", Repertoire::AsciiOnly},
         })
        EXPECT_EQ(postgresRepertoire(c.encoding), c.holds) << c.encoding;
}

// The catalog statement is checked as text by its parts: the code page comes from each column's
// collation, and the table is found through OBJECT_ID of a bound parameter.
TEST(ColumnCharset, SqlServerStatementAsksEachColumnsCodePageByObjectId)
{
    const std::string text = kSqlServerColumnCodePages;
    EXPECT_NE(text.find("COLLATIONPROPERTY(c.collation_name, 'CodePage')"), std::string::npos);
    EXPECT_NE(text.find("FROM sys.columns AS c"), std::string::npos);
    EXPECT_NE(text.find("TYPE_NAME(c.system_type_id)"), std::string::npos);
    EXPECT_NE(text.find("c.object_id = OBJECT_ID(?)"), std::string::npos);
    // bracketedName wraps a name in brackets and doubles each closing bracket inside it, so "a]b
    // [c" becomes "[a]]b [c]"; an opening bracket stays single.
    EXPECT_EQ(bracketedName("Artikli"), "[Artikli]");
    EXPECT_EQ(bracketedName("a]b [c"), "[a]]b [c]");
}

} // namespace
} // namespace cc::dataset
