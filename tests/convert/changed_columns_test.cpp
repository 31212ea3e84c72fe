// A written row's UPDATE sets only the columns whose value the run changed,
// finds the row by its key as read and requires each changed column to hold
// still the value read; one prepared UPDATE serves each set of changed
// columns the table meets. Nothing else is written, so a user allowed to
// update only the text columns converts them.

#include "odbc/api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/spy_api.h"

#include <fstream>

namespace cc::test {
namespace {

using ChangedColumnsTest = EngineTest;

TEST_F(ChangedColumnsTest, EachSetOfChangedColumnsHasOneGuardedUpdatePreparedAtItsFirstUse)
{
    table("shapes", "k1 int, k2 varchar(10), a varchar(10), b varchar(10), n int, primary key (k1, k2)");
    sql.exec("INSERT INTO shapes VALUES (1, 'x', '[', 'p', 1)"); // a changes
    sql.exec("INSERT INTO shapes VALUES (2, 'x', 'p', '{', 2)"); // b
    sql.exec("INSERT INTO shapes VALUES (3, 'x', '[', '{', 3)"); // a and b
    sql.exec("INSERT INTO shapes VALUES (4, 'x', ']', 'q', 4)"); // a again
    sql.exec("INSERT INTO shapes VALUES (5, 'x', 'p', 'q', 5)"); // nothing
    SpyApi spy;
    odbc::ScopedApi seam(spy);
    connect();
    EXPECT_EQ(failure([&] { run({"shapes"}); }), "");

    std::vector<std::string> updates;
    for (const std::string& text : spy.prepared)
        if (text.rfind("UPDATE ", 0) == 0)
            updates.push_back(text);
    // A text key is located by its own "=" and its bytes; each guard by bytes.
    const std::string key = R"("k1" = ? AND "k2" = ? AND )" + byBytes(R"("k2")") + " = ?";
    const std::string a = byBytes(R"("a")") + " = ?", b = byBytes(R"("b")") + " = ?";
    EXPECT_EQ(updates, (std::vector<std::string>{
                           R"(UPDATE "shapes" SET "a" = ? WHERE )" + key + " AND " + a,
                           R"(UPDATE "shapes" SET "b" = ? WHERE )" + key + " AND " + b,
                           R"(UPDATE "shapes" SET "a" = ?, "b" = ? WHERE )" + key + " AND " + a + " AND " + b,
                       }));
    EXPECT_EQ(sql.query("SELECT a, b, n FROM shapes ORDER BY k1"),
              (std::vector<Row>{{std::string("\x8A"), std::string("p"), std::string("1")},
                                {std::string("p"), std::string("\x9A"), std::string("2")},
                                {std::string("\x8A"), std::string("\x9A"), std::string("3")},
                                {std::string("\xC6"), std::string("q"), std::string("4")},
                                {std::string("p"), std::string("q"), std::string("5")}}));
}

TEST_F(ChangedColumnsTest, AUserAllowedToUpdateOnlyTheTextColumnsConvertsThem)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has no logins";
    table("granted", "id int primary key, txt varchar(20), qty int, note text");
    sql.exec("INSERT INTO granted VALUES (1, '[ena', 1, '~')");
    sql.exec("INSERT INTO granted VALUES (2, 'dva', 2, '{')");
    sql.exec("INSERT INTO granted VALUES (3, 'tri', 3, NULL)");
    sql.exec("REVOKE ALL ON granted FROM pwuser");
    sql.exec("GRANT SELECT ON granted TO pwuser");
    sql.exec("GRANT UPDATE (txt, note) ON granted TO pwuser");
    std::ifstream file(bench.stateDir + "/pwuser.password");
    std::string password;
    std::getline(file, password);

    converter.fDataSourceChange(bench.dsn, "pwuser", password);
    EXPECT_EQ(failure([&] { run({"granted"}); }), "");
    EXPECT_EQ(sql.query("SELECT txt, qty, note FROM granted ORDER BY id"),
              (std::vector<Row>{{std::string("\x8A"
                                             "ena"),
                                 std::string("1"), std::string("\xE8")},
                                {std::string("dva"), std::string("2"), std::string("\x9A")},
                                {std::string("tri"), std::string("3"), std::nullopt}}));
}

} // namespace
} // namespace cc::test
