// Another session's lock on the whole table: every statement of a run (the
// table's SELECT, its row count, the writes) gives up after the run's lock
// timeout, whatever the data source's own setting, and says which table it
// waited for and how long it really waited.

#include "dataset/lock_wait.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/deadline.h"

#include <chrono>
#include <cstdlib>
#include <regex>

namespace cc::test {
namespace {

class LockWaitTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
    SqlSession app{bench.dsn};
};

// The data sources of the test bench set the SQLite driver's own wait to
// 5 s; the run's timeout of 1 s is what must hold, and the message states
// the wait that happened. PostgreSQL's table lock blocks the SELECT itself,
// where the rows' query timeout never applied.
TEST_P(LockWaitTest, ALockedTableStopsTheRunAfterTheLockTimeoutNamingTheTableAndTheWait)
{
    table("locked_table", "id int primary key, txt varchar(20)");
    sql.exec("INSERT INTO locked_table VALUES (1, '[ola'), (2, 'Ko~evje')");
    connect();
    // SQLite: an exclusive transaction keeps every reader out, as a table
    // lock does (the database has no lock of one table).
    if (bench.pg()) {
        app.beginTransaction();
        app.exec("LOCK TABLE locked_table IN ACCESS EXCLUSIVE MODE");
    } else {
        app.exec("BEGIN EXCLUSIVE");
    }
    const auto releaseLock = [&] {
        if (bench.pg())
            app.endTransaction(false);
        else
            app.exec("ROLLBACK");
    };
    converter.Options.lockTimeoutSeconds = 1;
    converter.Options.boundEveryLockWait = true;
    converter.Options.batchRows = GetParam();
    std::string message;
    double seconds = 0;
    {
        Deadline release(std::chrono::seconds(30), releaseLock);
        const auto start = std::chrono::steady_clock::now();
        message = failure([&] { run({"locked_table"}); });
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!release.cancel())
            releaseLock();
    }
    // Grouped writes too: on SQLite the group's transaction is begun by a
    // statement under the run's busy timeout, not by the driver under the
    // data source's own (5 s on the test bench).
    EXPECT_LT(seconds, 4.0) << "waited beyond the run's lock timeout: " << message;
    EXPECT_NE(message.find("Table \"locked_table\""), std::string::npos) << message;
    EXPECT_NE(message.find("locked; gave up after"), std::string::npos) << message;
    // The wait the message states is the wait that happened.
    std::smatch stated;
    ASSERT_TRUE(std::regex_search(message, stated, std::regex("gave up after ([0-9.]+) s"))) << message;
    EXPECT_NEAR(std::atof(stated[1].str().c_str()), seconds, 1.0) << message;
    EXPECT_EQ(text("SELECT txt FROM locked_table WHERE id = 1"), "[ola");

    // Once the lock is gone the same converter runs the table.
    converter.tbTable.setSql("");
    EXPECT_EQ(failure([&] { run({"locked_table"}); }), "");
    EXPECT_EQ(text("SELECT txt FROM locked_table WHERE id = 1"), "\x8A"
                                                                 "ola");
}

INSTANTIATE_TEST_SUITE_P(RowAtATimeAndGrouped, LockWaitTest, ::testing::Values(1, 500));

TEST(LockTimeoutStatement, EachDatabaseBoundsLockWaitsAloneInMilliseconds)
{
    EXPECT_EQ(dataset::lockTimeoutStatement("PostgreSQL", 2000), "SET lock_timeout = 2000");
    EXPECT_EQ(dataset::lockTimeoutStatement("Microsoft SQL Server", 2000), "SET LOCK_TIMEOUT 2000");
    // SQLite's driver tries a busy write twice, each try waiting this long.
    EXPECT_EQ(dataset::lockTimeoutStatement("SQLite", 2000), "PRAGMA busy_timeout = 1000");
    EXPECT_EQ(dataset::lockTimeoutStatement("Oracle", 2000), std::nullopt);
}

} // namespace
} // namespace cc::test
