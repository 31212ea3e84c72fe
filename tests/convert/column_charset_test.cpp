// What a column can hold, asked of the real databases, and the run that
// refuses a column whose encoding lacks a letter the map writes: a LATIN2
// database reached with client encoding WIN1250 stores the euro sign as the
// control character U+0080 without an error (PostgreSQL only: SQLite stores
// the bytes as written).

#include "convert/column_check.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/yuscii.h"

namespace cc::test {
namespace {

// The default map with the euro sign in the place of "ć".
convert::Boxes euroTargets()
{
    convert::Boxes target = convert::defaultTargetBoxes();
    target[8] = "\x80";
    return target;
}

class ColumnCharsetTest : public EngineTest {
protected:
    ScratchTables tables{sql, "charset"};
};

TEST_F(ColumnCharsetTest, EachTextColumnNamesWhatItsDatabaseHolds)
{
    const std::string t = tables.create("what", "id int primary key, name varchar(20), note text, n int");
    connect();
    const std::vector<dataset::ColumnCharset> charsets = converter.columnCharsets(t);
    ASSERT_EQ(charsets.size(), 2u); // the text columns alone
    EXPECT_EQ(charsets[0].column, "name");
    EXPECT_EQ(charsets[1].column, "note");
    for (const auto& c : charsets) {
        EXPECT_EQ(c.shown, bench.pg() ? "WIN1250" : "bytes as written");
        EXPECT_EQ(c.holds, bench.pg() ? text::Repertoire::Windows1250 : text::Repertoire::Everything);
    }
}

TEST_F(ColumnCharsetTest, EuroSignIsWrittenWhereTheColumnHoldsIt)
{
    const std::string t = tables.create("euro", "id int primary key, name varchar(20)", {{"1", "Ma}a"}});
    connect();
    run({t}, convert::defaultSourceBoxes(), euroTargets());
    EXPECT_EQ(text("SELECT name FROM " + quoted(t)), "Ma\x80"
                                                     "a");
}

TEST_F(ColumnCharsetTest, Latin2ColumnCannotHoldTheEuroSign)
{
    if (!bench.pg())
        GTEST_SKIP() << "only PostgreSQL has a database encoding to lack a letter";
    const std::string dsn = "CodeconvertPgLatin2";
    SqlSession latin2(dsn);
    ScratchTables latin2Tables(latin2, "charset");
    const std::string t = latin2Tables.create("latin2", "id int primary key, name varchar(20), code varchar(10)",
                                              {{"1", "Ma}a", "A~"}, {"2", "Ko~evje", "B"}});
    connect(dsn);
    const std::vector<dataset::ColumnCharset> charsets = converter.columnCharsets(t);
    ASSERT_EQ(charsets.size(), 2u);
    EXPECT_EQ(charsets[0].shown, "LATIN2");
    std::string targets = windows1250Letters;
    targets[8] = '\x80';
    const auto lost = convert::lostLetters(charsets, convert::CharMap(yusciiChars, targets));
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].letters, "\x80");

    // The ten letters of the default map are all in LATIN2: the run goes on.
    run({t});
    EXPECT_EQ(latin2.query("SELECT name FROM " + quoted(t) + " ORDER BY id"),
              (std::vector<Row>{{"Ma\xE6"
                                 "a"},
                                {"Ko\xE8"
                                 "evje"}}));
}

} // namespace
} // namespace cc::test
