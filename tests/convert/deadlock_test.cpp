// A group chosen as a deadlock's victim is rolled back and sent once more:
// the application holds row 2 and then asks for row 1, which the run's
// group holds while it waits for row 2. PostgreSQL ends the run's
// transaction (40P01: its backend waited first, so its deadlock check runs
// first); the run sends the group again and converts both rows, each told
// to the journal once, and the application's own change stays.
// PostgreSQL only: SQLite locks the whole database, no row waits for a row.

#include "tests/support/engine_fixture.h"
#include "tests/support/scratch_tables.h"

#include <chrono>
#include <future>
#include <thread>

namespace cc::test {
namespace {

struct ChangedRows : RecordingObserver {
    long long changed = 0;
    void rowDone(long long, long long, bool rowChanged) override { changed += rowChanged ? 1 : 0; }
};

class DeadlockTest : public EngineTest {
protected:
    ScratchTables tables{sql, "deadlock"};
};

TEST_F(DeadlockTest, GroupThatLostADeadlockIsSentAgainAndJournalledOnce)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has no row locks to deadlock on";
    const std::string t = tables.create("t", "id int primary key, txt varchar(30), qty int",
                                        {{"1", "Ko~evje", "10"}, {"2", "[kofja Loka", "20"}});
    SqlSession app(bench.dsn);
    app.beginTransaction();
    app.exec("UPDATE " + t + " SET qty = 21 WHERE id = 2"); // holds row 2

    ChangedRows rows;
    std::vector<std::string> told;
    converter.Options.batchRows = 10;
    converter.Options.beforeWrite = [&](const dataset::RowChange& c) { told.push_back(c.fields[c.keys.front()].value); };
    connect();
    const auto map = convert::joinBoxes(convert::defaultSourceBoxes(), convert::defaultTargetBoxes());
    std::future<std::string> run = std::async(std::launch::async, [&] {
        return failure([&] { converter.convertTable(convert::CharMap(map->from, map->to), t, rows); });
    });

    // The run's group holds row 1 and waits for row 2.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = 'codeconvert' AND wait_event_type "
                "= 'Lock' AND datname = current_database()")
           == "0") {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run never waited for row 2";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Now the application asks for row 1: a deadlock, which ends the run's transaction.
    app.exec("UPDATE " + t + " SET qty = 11 WHERE id = 1");
    app.endTransaction(true);

    EXPECT_EQ(run.get(), "");
    EXPECT_EQ(rows.changed, 2);
    EXPECT_EQ(told, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(sql.query("SELECT txt, qty FROM " + t + " ORDER BY id"),
              (std::vector<Row>{{"Ko\xE8"
                                 "evje",
                                 "11"},
                                {"\x8A"
                                 "kofja Loka",
                                 "21"}}));
}

} // namespace
} // namespace cc::test
