// A run beside a live application: a second connection commits changes to
// rows the run has not reached yet, holds a lock on a row the run must
// write, or changes a row between the run's read and its write. The run
// never undoes a commit, converts what a row holds when it is written, and
// never waits on a lock without end.

#include "odbc/api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/connection_spy.h"
#include "tests/support/deadline.h"
#include "tests/support/row_hook.h"
#include "tests/support/table_text.h"

#include <chrono>

namespace cc::test {
namespace {

class LiveWriteTest : public EngineTest {
protected:
    // The application's own connection.
    SqlSession app{bench.dsn};

    static bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    // 3,000 rows: every twelfth has YUSCII in name, every fifth in city; the
    // other columns are plain.
    void stockTable()
    {
        table("stock", "id int primary key, name varchar(60), qty int, note varchar(60), city varchar(40), "
                       "price numeric(12,2), stamp timestamp");
        const std::string values
            = "i, CASE WHEN i % 12 = 0 THEN 'Ko~evje ' || i ELSE 'plain ' || i END, i, 'note ' || i, "
              "CASE WHEN i % 5 = 0 THEN '[kofja Loka' ELSE 'Ljubljana' END, i * 1.25, ";
        if (bench.pg())
            sql.exec("INSERT INTO stock SELECT " + values
                     + "timestamp '2024-01-01' + i * interval '1 minute' FROM generate_series(1, 3000) AS i");
        else
            sql.exec("INSERT INTO stock WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000) "
                     "SELECT "
                     + values + "datetime('2024-01-01', '+' || i || ' minutes') FROM s");
    }

    // After the run's 500th row the application commits, one statement at a
    // time, to rows the run has not read yet (the next ones may already sit
    // in the driver's fetch buffer): a number, a text without YUSCII, and
    // new YUSCII in a text the run converts. Every row the application
    // changes is one the run writes, so that a write that puts back what it
    // read would undo the commit.
    void commitsAheadOfTheCursor(const std::string& dataSource)
    {
        stockTable();
        if (bench.pg())
            app.exec("SET lock_timeout = '20s'"); // a run holding a row lock fails the test, not hangs it
        TableText expected;
        RowHook hook;
        hook.row = 500;
        hook.action = [&] {
            app.exec("UPDATE stock SET qty = qty + 100000 WHERE id > 500 AND id % 84 = 0");
            app.exec("UPDATE stock SET note = 'app ' || id WHERE id > 500 AND id % 132 = 0");
            app.exec("UPDATE stock SET name = 'Pre{ernova ' || id WHERE id > 500 AND id % 156 = 0");
            // What the run must leave: this, with the source characters mapped.
            expected = mapped(readTableText(app, bench, "stock", "id"), {"name", "note", "city"});
        };
        connect(dataSource);
        EXPECT_EQ(failure([&] {
                      converter.Button1Click(convert::defaultSourceBoxes(), convert::defaultTargetBoxes(), {"stock"},
                                             hook);
                  }),
                  "");
        ASSERT_FALSE(expected.rows.empty()) << "the application never acted";
        EXPECT_EQ(text("SELECT COUNT(*) FROM stock WHERE qty > 100000"), "30"); // the number commits kept
        EXPECT_EQ(differences(expected, readTableText(sql, bench, "stock", "id")), std::vector<std::string>{});
    }
};

TEST_F(LiveWriteTest, CommitsAheadOfAStreamingCursorSurviveTheRun)
{
    if (bench.sqlite())
        GTEST_SKIP() << "SQLite: while a streaming cursor is open another connection cannot commit (rollback "
                        "journal: the reader's lock blocks it), or in WAL mode can, but the run's next write from "
                        "its older snapshot then fails with \"database is locked\"";
    commitsAheadOfTheCursor(bench.dsn);
}

TEST_F(LiveWriteTest, CommitsAheadOfABufferedCursorSurviveTheRun) { commitsAheadOfTheCursor(bench.bufferedDsn); }

TEST_F(LiveWriteTest, ARowChangedAfterItsReadIsReadAgainAndConvertedAsItIsNow)
{
    table("changed_once", "id int primary key, txt varchar(20), qty int");
    sql.exec("INSERT INTO changed_once VALUES (1, '[ena', 1)");
    sql.exec("INSERT INTO changed_once VALUES (2, ']dva', 2)");
    sql.exec("INSERT INTO changed_once VALUES (3, '{tri', 3)");
    ConnectionSpy spy;
    // Just before row 2 is first written, the application changes it.
    spy.beforeUpdate = [&](int n) {
        if (n == 2)
            app.exec("UPDATE changed_once SET txt = 'nova `', qty = 22 WHERE id = 2");
    };
    odbc::ScopedApi seam(spy);
    connect(bench.bufferedDsn);
    EXPECT_EQ(failure([&] { run({"changed_once"}); }), "");
    EXPECT_EQ(sql.query("SELECT txt, qty FROM changed_once ORDER BY id"),
              (std::vector<Row>{{std::string("\x8A"
                                             "ena"),
                                 std::string("1")},
                                {std::string("nova \x9E"), std::string("22")},
                                {std::string("\x9Atri"), std::string("3")}}));
}

TEST_F(LiveWriteTest, ARowThatKeepsChangingStopsTheRunAfterThreeAttempts)
{
    table("churn", "id int primary key, txt varchar(20)");
    sql.exec("INSERT INTO churn VALUES (4241, '[ena')");
    sql.exec("INSERT INTO churn VALUES (4242, ']dva')");
    sql.exec("INSERT INTO churn VALUES (4243, '{tri')");
    ConnectionSpy spy;
    int executions = 0;
    // Before every write of row 4242 the application gives it new YUSCII.
    spy.beforeUpdate = [&](int n) {
        executions = n;
        if (n >= 2)
            app.exec("UPDATE churn SET txt = '@" + std::to_string(n) + "' WHERE id = 4242");
    };
    odbc::ScopedApi seam(spy);
    connect(bench.bufferedDsn);
    const std::string message = failure([&] { run({"churn"}); });
    EXPECT_TRUE(contains(message, "kept changing") && contains(message, "churn") && contains(message, "4242"))
        << message;
    const int attempts = executions - 1; // the first execution wrote row 4241
    EXPECT_GE(attempts, 2) << "the row was not written again";
    EXPECT_LE(attempts, 3);
    EXPECT_EQ(sql.query("SELECT txt FROM churn ORDER BY id"), (std::vector<Row>{{std::string("\x8A"
                                                                                             "ena")},
                                                                                {"@" + std::to_string(executions)},
                                                                                {std::string("{tri")}}));
}

// PostgreSQL locks the row; SQLite's writer holds the whole database, so
// there the run stops at its first write. The run stops after the lock
// timeout with a message; a deadline ends the lock should it wait longer.
TEST_F(LiveWriteTest, ALockedRowStopsTheRunAfterTheLockTimeoutAndTheNextRunConvertsIt)
{
    table("busy_row", "id int primary key, txt varchar(20), qty int");
    for (int id = 4709; id <= 4712; ++id)
        sql.exec("INSERT INTO busy_row VALUES (" + std::to_string(id) + ", '[" + std::to_string(id) + "', 1)");
    const std::string stoppedAt = bench.pg() ? "4711" : "4709";

    app.beginTransaction();
    app.exec(bench.pg() ? "SELECT * FROM busy_row WHERE id = 4711 FOR UPDATE"
                        : "UPDATE busy_row SET qty = qty WHERE id = 4711");
    converter.Options.lockTimeoutSeconds = 2;
    connect();
    std::string message;
    double seconds = 0;
    {
        Deadline release(std::chrono::seconds(20), [&] { app.endTransaction(false); });
        const auto start = std::chrono::steady_clock::now();
        message = failure([&] { run({"busy_row"}); });
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!release.cancel())
            app.endTransaction(false);
    }
    EXPECT_LT(seconds, 2 + 10) << "the run waited for the lock";
    // A query timeout bounds the window's writes: PostgreSQL answers 57014
    // (a cancelled statement), which is not called a lock; SQLite says
    // "database is locked".
    EXPECT_TRUE(contains(message, bench.pg() ? "cancelled by its time limit" : "locked")
                && contains(message, "busy_row") && contains(message, stoppedAt))
        << message;
    EXPECT_EQ(text("SELECT txt FROM busy_row WHERE id = 4711"), "[4711");
    if (bench.pg()) {
        EXPECT_EQ(text("SELECT txt FROM busy_row WHERE id = 4710"), "\x8A"
                                                                    "4710");
    }

    // The failed run leaves its cursor open mid-result (SQLite keeps its lock with it).
    converter.tbTable.setSql("");
    EXPECT_EQ(failure([&] { run({"busy_row"}); }), "");
    EXPECT_EQ(text("SELECT COUNT(*) FROM busy_row WHERE txt LIKE '\x8A%'"), "4");
}

} // namespace
} // namespace cc::test
