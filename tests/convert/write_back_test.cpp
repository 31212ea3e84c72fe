// Writing changed rows back: one UPDATE per row, found by the key as read,
// and every way it can fail, on the real drivers (a spy only where no real
// driver gives the answer).

#include "odbc/api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/spy_api.h"

#include <cstring>
#include <functional>

namespace cc::test {
namespace {

using WriteBackTest = EngineTest;

// This is the whole text thrown when a table with a row to write has no key. Note the two spaces
// after the colon: the checks compare the full string.
const std::string kNoKey = "Unable to determine primary columns:  set PrimaryCols property.";

TEST_F(WriteBackTest, ATableWithoutKeyFailsOnlyWhenARowMustBeWritten)
{
    table("keyed", "id int primary key, t varchar(10)");
    table("nokey", "id int, t varchar(10)");
    sql.exec("INSERT INTO keyed VALUES (1, '[')");
    sql.exec("INSERT INTO nokey VALUES (1, 'clean')");
    connect();
    // keyed is written through its key. nokey holds nothing to write, so its missing key is never
    // asked for, and the run ends with the finished status.
    run({"keyed", "nokey"}); // nothing to write: no key needed
    EXPECT_EQ(observer.statuses.back(), "Popravljanje zaklju\xE8"
                                        "eno");

    // nokey now has a row that must be written, and keyed is set to a value that converts again.
    // The second run writes keyed first and then throws on nokey.
    sql.exec("INSERT INTO nokey VALUES (2, 'x{')");
    sql.exec("UPDATE keyed SET t = ']'");
    EXPECT_EQ(failure([&] { run({"keyed", "nokey"}); }), kNoKey);
    // Tables are done in the listed order, and a table's writes are kept. The failure on nokey
    // therefore leaves keyed converted.
    EXPECT_EQ(text("SELECT t FROM keyed"), "\xC6"); // the table before stays converted
    EXPECT_EQ(text("SELECT t FROM nokey WHERE id = 2"), "x{");
    // After the throw, the dataset is still in edit mode rather than cancelled.
    EXPECT_TRUE(converter.tbTable.editing()); // the change stays pending on that row
}

TEST_F(WriteBackTest, ARowFoundByItsKeyAsReadGetsTheConvertedKey)
{
    // The key column itself holds text that converts. The UPDATE must find the row by the key as
    // read and write the converted key in its place.
    table("codes", "code varchar(10) primary key, name varchar(20)");
    sql.exec("INSERT INTO codes VALUES ('A[1', 'plain')");
    sql.exec("INSERT INTO codes VALUES ('B2', 'Ko~evje')");
    connect();
    run({"codes"});
    // Ordering by name keeps the expected row order independent of the converted key bytes.
    EXPECT_EQ(sql.query("SELECT code, name FROM codes ORDER BY name"),
              (std::vector<Row>{{std::string("B2"), std::string("Ko\xE8"
                                                                "evje")},
                                {std::string("A\x8A"
                                             "1"),
                                 std::string("plain")}}));
}

// Key columns are matched to result columns by their exact name first: of
// "ID" and "id", the key "id" is "id".
TEST_F(WriteBackTest, TheKeyColumnIsMatchedByItsExactNameFirst)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite's column names ignore case: a table cannot hold both ID and id";
    // Both rows share the same "ID" value and differ only in the real key id.
    table("twins", "\"ID\" int, id int primary key, t varchar(10)");
    sql.exec("INSERT INTO twins VALUES (7, 1, '~')");
    sql.exec("INSERT INTO twins VALUES (7, 2, 'plain')");
    connect();
    run({"twins"});
    EXPECT_EQ(sql.query("SELECT id, t FROM twins ORDER BY id"),
              (std::vector<Row>{{std::string("1"), std::string("\xE8")}, {std::string("2"), std::string("plain")}}));
}

TEST_F(WriteBackTest, UpdatesArePreparedOncePerTable)
{
    table("one", "id int primary key, t varchar(10)");
    table("two", "id int primary key, t varchar(10)");
    for (int i = 1; i <= 3; ++i) {
        sql.exec("INSERT INTO one VALUES (" + std::to_string(i) + ", '@')");
        sql.exec("INSERT INTO two VALUES (" + std::to_string(i) + ", '@')");
    }
    // The spy sits under every ODBC call the converter makes. With three rows per table, each
    // table's UPDATE text must still be prepared exactly once.
    SpyApi spy;
    odbc::ScopedApi seam(spy);
    connect();
    run({"one", "two"});
    // The statement sets only the changed column. It finds the row by the key and by the column's
    // old value, that test written the way byBytes shapes it. preparedStartingWith matches by
    // prefix.
    EXPECT_EQ(spy.preparedStartingWith("UPDATE \"one\" SET \"t\" = ? WHERE \"id\" = ? AND " + byBytes("\"t\"") + " = ?"), 1u);
    EXPECT_EQ(spy.preparedStartingWith("UPDATE \"two\" SET \"t\" = ? WHERE \"id\" = ? AND " + byBytes("\"t\"") + " = ?"), 1u);
    // The two counts joined give "00" only when no row of either table keeps its old value.
    EXPECT_EQ(text("SELECT COUNT(*) FROM one WHERE t = '@'") + text("SELECT COUNT(*) FROM two WHERE t = '@'"), "00");
}

TEST_F(WriteBackTest, AnUpdateThatChangesNoRowFailsWithNoDataFound)
{
    table("guarded", "id int primary key, t varchar(10)");
    sql.exec("INSERT INTO guarded VALUES (1, '{')");
    // The BEFORE UPDATE trigger cancels every update: returning NULL on PostgreSQL, RAISE(IGNORE)
    // on SQLite. The statement succeeds but changes no row.
    if (bench.pg()) {
        sql.exec("CREATE OR REPLACE FUNCTION skip_update() RETURNS trigger LANGUAGE plpgsql AS "
                 "'BEGIN RETURN NULL; END'");
        sql.exec("CREATE TRIGGER guarded_skip BEFORE UPDATE ON guarded FOR EACH ROW EXECUTE FUNCTION skip_update()");
    } else {
        sql.exec("CREATE TRIGGER guarded_skip BEFORE UPDATE ON guarded BEGIN SELECT RAISE(IGNORE); END");
    }
    connect();
    // An UPDATE that counts zero rows is itself the failure, reported as "No Data Found". The row
    // keeps its old value.
    EXPECT_EQ(failure([&] { run({"guarded"}); }), "No Data Found");
    EXPECT_EQ(text("SELECT t FROM guarded"), "{");
}

TEST_F(WriteBackTest, ARowDeletedBeforeItsWriteFailsWithNoDataFound)
{
    table("vanishing", "id int primary key, t varchar(10)");
    sql.exec("INSERT INTO vanishing VALUES (1, 'ok')");
    sql.exec("INSERT INTO vanishing VALUES (2, '|')");
    SpyApi spy;
    // Someone else deletes the row after it was read, just before its UPDATE.
    spy.beforePrepare = [&](const std::string& text) {
        // Only UPDATE texts set off the delete, run on the test's own connection, so the row is
        // gone after it was read and before it is written.
        if (text.rfind("UPDATE", 0) == 0)
            sql.exec("DELETE FROM vanishing WHERE id = 2");
    };
    odbc::ScopedApi seam(spy);
    connect(bench.bufferedDsn);
    // The key and old value no longer match any row. The UPDATE counts zero rows and fails just as
    // the cancelled update does.
    EXPECT_EQ(failure([&] { run({"vanishing"}); }), "No Data Found");
}

TEST_F(WriteBackTest, ARefusedUpdateFailsWithTheDriversMessageAndKeepsEarlierRows)
{
    table("refusing", "id int primary key, t varchar(10)");
    sql.exec("INSERT INTO refusing VALUES (1, '~')");
    sql.exec("INSERT INTO refusing VALUES (2, 'stop{')");
    // Only row 2's update is refused, which lets the checks below show that row 1 was already
    // written when the run stopped.
    refuseUpdateOfRowTwo("refusing", "trigger refuses update of 2");
    connect();
    const std::string message = failure([&] { run({"refusing"}); });
    // The driver's message is carried inside the thrown text, so the check is for containment
    // rather than equality.
    EXPECT_NE(message.find("trigger refuses update of 2"), std::string::npos) << message;
    EXPECT_EQ(text("SELECT t FROM refusing WHERE id = 1"), "\xE8");
    EXPECT_EQ(text("SELECT t FROM refusing WHERE id = 2"), "stop{");
    // A failed run leaves the table statement open mid-result; SQLite keeps
    // its lock until the statement is released.
    converter.tbTable.setSql("");

    // A converted key that another row already holds: the database refuses it.
    table("taken", "code varchar(10) primary key");
    sql.exec("INSERT INTO taken VALUES ('a')");
    sql.exec("INSERT INTO taken VALUES ('\xE8')");
    sql.exec("INSERT INTO taken VALUES ('~')");
    connect();
    // Any error text is accepted, since each driver words a key clash its own way. All three rows
    // remain.
    EXPECT_NE(failure([&] { run({"taken"}); }), "");
    EXPECT_EQ(text("SELECT COUNT(*) FROM taken"), "3");
}

TEST_F(WriteBackTest, AColumnTheDriverCallsReadOnlyKeepsItsValue)
{
    table("versioned", "id int primary key, t varchar(10), stamp varchar(10)");
    sql.exec("INSERT INTO versioned VALUES (1, '@', 'v[1')"); // the read-only column changes too
    SpyApi spy;
    // The spy reports column 3 (stamp) as read-only for SQL_DESC_UPDATABLE. Returning nullopt
    // leaves every other attribute query to the real driver.
    spy.colAttribute = [](SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*,
                          SQLLEN* number) -> std::optional<SQLRETURN> {
        if (field == SQL_DESC_UPDATABLE && column == 3) {
            *number = SQL_ATTR_READONLY;
            return SQL_SUCCESS;
        }
        return std::nullopt;
    };
    odbc::ScopedApi seam(spy);
    connect();
    run({"versioned"});
    // The UPDATE names t only, even though stamp's value also holds text the map would change.
    EXPECT_EQ(spy.preparedStartingWith("UPDATE \"versioned\" SET \"t\" = ? WHERE \"id\" = ? AND " + byBytes("\"t\"") + " = ?"), 1u);
    EXPECT_EQ(text("SELECT t FROM versioned"), "\x8E");
    EXPECT_EQ(text("SELECT stamp FROM versioned"), "v[1");
}

TEST_F(WriteBackTest, MissingTableNameOrKeyColumnFailWithTheirTexts)
{
    table("renamed", "id int primary key, t varchar(10)");
    sql.exec("INSERT INTO renamed VALUES (1, '[')");

    // Each case scripts the spy to break one step of finding where to write, and gives the exact
    // text the run must throw.
    struct Case {
        const char* what;
        std::function<void(SpyApi&)> script;
        std::string message;
    };
    const Case cases[] = {
        {"the result names no table and the call fails",
         [](SpyApi& spy) {
             spy.colAttribute = [](SQLUSMALLINT, SQLUSMALLINT field, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*,
                                   SQLLEN*) -> std::optional<SQLRETURN> {
                 // With the table-name attribute failing, the run has no table to write to.
                 if (field == SQL_DESC_TABLE_NAME)
                     return SQL_ERROR;
                 return std::nullopt;
             };
         },
         "Unable to determine table name:  set TargetTable property."},
        {"the key the driver names is not a column of the result",
         [](SpyApi& spy) {
             // Renaming column 1 in the result's description leaves the key named id with no
             // matching result column.
             spy.describe = [](SQLUSMALLINT column, std::string& name, SQLSMALLINT&) {
                 if (column == 1)
                     name = "ident";
             };
         },
         "Identifier id not found in result set."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpyApi spy;
        c.script(spy);
        odbc::ScopedApi seam(spy);
        // Each case gets a fresh converter, connected while that case's spy is in place, and
        // starts through Button1Click with the default boxes.
        convert::Converter fresh;
        fresh.fDataSourceChange(bench.dsn, "sa", "");
        EXPECT_EQ(failure([&] {
                      fresh.Button1Click(convert::defaultSourceBoxes(), convert::defaultTargetBoxes(), {"renamed"},
                                         observer);
                  }),
                  c.message);
        // Both failures come before any write, so the row keeps its value.
        EXPECT_EQ(text("SELECT t FROM renamed"), "[");
    }
}

TEST_F(WriteBackTest, TheNextRunStartsAgainAndConvertsTheRowWhoseWriteFailed)
{
    table("retry", "id int primary key, t varchar(10)");
    sql.exec("INSERT INTO retry VALUES (1, '^')");
    sql.exec("INSERT INTO retry VALUES (2, '`')");
    sql.exec("INSERT INTO retry VALUES (3, '}')");
    // Row 2's update is refused, so the first run stops there and row 3 is never reached.
    refuseUpdateOfRowTwo("retry", "not now");
    connect();
    EXPECT_NE(failure([&] { run({"retry"}); }), "");
    // A failed run leaves the table statement open mid-result; SQLite keeps
    // its lock until the statement is released.
    converter.tbTable.setSql("");
    // PostgreSQL's DROP TRIGGER needs the table name; SQLite's takes none.
    sql.exec("DROP TRIGGER retry_refuse" + std::string(bench.pg() ? " ON retry" : ""));
    // The second run reads the table from the start again. The expected values show every row
    // converted, including the one whose write failed.
    run({"retry"});
    EXPECT_EQ(sql.query("SELECT t FROM retry ORDER BY id"),
              (std::vector<Row>{{std::string("\xC8")}, {std::string("\x9E")}, {std::string("\xE6")}}));
}

} // namespace
} // namespace cc::test
