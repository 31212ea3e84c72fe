// A written row is the row the run read, and only that row: table names are
// byte-exact, an UPDATE that changes more than one row stops the run, and a
// key whose text form is lossy never writes one row's text over another's.

#include "tests/support/engine_fixture.h"

#include <algorithm>

namespace cc::test {
namespace {

using LocatingTest = EngineTest;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(LocatingTest, ATableNamedWithABlankAtAnEndIsItsOwnTable)
{
    for (const std::string twin : {"twin ", " twin"}) {
        SCOPED_TRACE("\"" + twin + "\"");
        table("twin", "id int primary key, txt varchar(20)");
        table(twin, "id int primary key, txt varchar(20)");
        sql.exec("INSERT INTO twin VALUES (1, '[plain')");
        sql.exec("INSERT INTO " + quoted(twin) + " VALUES (1, '{blank')");

        const auto names = connect();
        EXPECT_EQ(std::count(names.begin(), names.end(), "twin"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), twin), 1);
        EXPECT_EQ(failure([&] { run({twin}); }), "");
        EXPECT_EQ(text("SELECT txt FROM " + quoted(twin)), "\x9A"
                                                           "blank");
        EXPECT_EQ(text("SELECT txt FROM twin"), "[plain");
        converter.tbTable.setSql(""); // SQLite: no statement of the run keeps the table
        dropTable(sql, twin);
    }
}

// PostgreSQL: the parent's UPDATE also changes the child's row with the same
// key. The run stops at the first; neither row changes. (SQLite's way to it,
// a unique index by bytes over a column whose own comparison ignores case,
// no longer finds two rows: a key is located by its bytes.)
TEST_F(LocatingTest, AnUpdateThatChangesTwoRowsStopsTheRun)
{
    if (bench.sqlite())
        GTEST_SKIP() << "SQLite: a key is located by its bytes, so keys that differ in case alone each find their own "
                        "row (CollationTest.KeysThatDifferInCaseAloneEachLocateTheirOwnRow)";
    dropTable(sql, "family_child");
    table("family", "id int primary key, txt varchar(20)");
    sql.exec("CREATE TABLE family_child () INHERITS (family)");
    sql.exec("INSERT INTO family VALUES (4711, '[same')");
    sql.exec("INSERT INTO family_child VALUES (4711, '[same')");
    connect();
    const std::string message = failure([&] { run({"family"}); });
    EXPECT_TRUE(contains(message, "more than one row") && contains(message, "family") && contains(message, "4711"))
        << message;
    EXPECT_EQ(text("SELECT txt FROM ONLY family"), "[same");
    EXPECT_EQ(text("SELECT txt FROM family_child"), "[same");
}

// PostgreSQL's driver reads a date before Christ as the same date after
// Christ; SQLite's reads a declared decimal with 15 digits. Either way the
// second row's key as read names the first row: the run may convert each
// row (when it reads the key exactly) or stop with a message, but never
// writes the second row's text into the first.
TEST_F(LocatingTest, AKeyThatNamesAnotherRowNeverWritesIntoIt)
{
    struct Era {
        std::string key, text, converted;
    };
    std::vector<Era> rows;
    if (bench.pg()) {
        table("era", "k date primary key, txt varchar(20)");
        rows = {{"2020-01-01", "]ad",
                 "\xC6"
                 "ad"},
                {"2020-01-01 BC", "[bc",
                 "\x8A"
                 "bc"}};
    } else {
        table("era", "k decimal(20,10) primary key, txt varchar(20)");
        rows = {{"0.3", "]short", "\xC6short"}, {"0.30000000000000004", "[long", "\x8Along"}};
    }
    for (const Era& r : rows)
        sql.exec("INSERT INTO era VALUES (" + std::string(bench.pg() ? "'" + r.key + "'" : r.key) + ", '" + r.text
                 + "')");
    connect();
    const std::string message = failure([&] { run({"era"}); });
    for (const Era& r : rows) {
        SCOPED_TRACE(r.key);
        const std::string now
            = text("SELECT txt FROM era WHERE k = " + std::string(bench.pg() ? "'" + r.key + "'" : r.key));
        if (message.empty()) {
            EXPECT_EQ(now, r.converted);
        } else {
            EXPECT_TRUE(now == r.text || now == r.converted) << now;
        }
    }
    if (!message.empty()) {
        EXPECT_TRUE(contains(message, "cannot be located") && contains(message, "era")) << message;
    }
}

// A key of an approximate number that the driver does not send back
// exactly finds no row, although the row is there: the run must not say
// that it was deleted.
TEST_F(LocatingTest, ARowItsKeyCannotFindIsNotSaidToBeDeleted)
{
    table("approximate",
          bench.pg() ? "k double precision primary key, txt varchar(20)" : "k real primary key, txt varchar(20)");
    sql.exec("INSERT INTO approximate VALUES (0.30000000000000004, '[ala')");
    connect();
    std::string message; // every record: the window shows the first, "No Data Found"
    try {
        run({"approximate"});
    } catch (const EODBC& e) {
        for (const auto& r : e.records())
            message += r.Message + "\n";
    }
    const std::string now = text("SELECT txt FROM approximate");
    if (message.empty()) {
        EXPECT_EQ(now, "\x8A"
                       "ala");
    } else {
        EXPECT_EQ(now, "[ala");
        EXPECT_TRUE(contains(message, "cannot be located") && contains(message, "an approximate number")) << message;
    }
}

} // namespace
} // namespace cc::test
