// Releasing a connection's statements, and a connection lost in the middle
// of a run: after an error of class 08 the connection is shut down (its
// statements and the table dataset with them), keeps its settings and
// connects again at the next use. The connection is lost for real: its
// PostgreSQL server process is ended from the second connection.

#include "odbc/connection.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/connection_spy.h"

#include <functional>
#include <utility>

namespace cc::test {
namespace {

using LostConnectionTest = EngineTest;

bool connectionLost(const std::vector<TErrorRec>& records)
{
    for (const TErrorRec& r : records)
        if (r.SqlState.rfind("08", 0) == 0)
            return true;
    return false;
}

// After a run that wrote rows the connection holds the table statement and
// the update statement; releasing the first drops the second with it.
TEST_F(LostConnectionTest, ADataSourceChangeAfterWritesReleasesEveryStatementOnce)
{
    table("written", "id int primary key, t varchar(10)");
    sql.exec("INSERT INTO written VALUES (1, '[')");
    sql.exec("INSERT INTO written VALUES (2, ']')");
    ConnectionSpy spy;
    odbc::ScopedApi seam(spy);
    connect(bench.bufferedDsn);
    run({"written"});
    ASSERT_EQ(text("SELECT t FROM written WHERE id = 2"), "\xC6");
    ASSERT_GE(spy.statementsOpen, 2);
    connect(bench.bufferedDsn);
    EXPECT_EQ(spy.statementsOpen, 0);
    EXPECT_EQ(spy.strayFrees, 0);
    run({"written"}); // and it works on
    EXPECT_EQ(spy.strayFrees, 0);
}

TEST_F(LostConnectionTest, AfterClass08TheConnectionIsShutDownAndTheNextRunConnectsAgain)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has no server connection to lose";
    struct Case {
        const char* where;
        // Ends the server process at the chosen moment.
        std::function<void(ConnectionSpy&, std::function<void()> lose)> script;
        std::string writtenBefore; // lost_first, lost_second as "converted rows of each"
    };
    const Case cases[] = {
        {"while the second table's third row is written",
         [](ConnectionSpy& spy, std::function<void()> lose) {
             spy.beforeUpdate = [lose](int n) {
                 if (n == 3 + 2) // after lost_first's two and lost_second's two
                     lose();
             };
         },
         "2 2"},
        {"before the second table's statement",
         [](ConnectionSpy& spy, std::function<void()> lose) {
             spy.beforePrepare = [lose](const std::string& text) {
                 if (text.rfind("SELECT * FROM \"lost_second\"", 0) == 0)
                     lose();
             };
         },
         "2 0"},
    };
    const std::string converted = "'Ko\xE8"
                                  "a'";
    auto written = [&] {
        return text("SELECT count(*) FROM lost_first WHERE t = " + converted) + " "
               + text("SELECT count(*) FROM lost_second WHERE t = " + converted);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        table("lost_first", "id int primary key, t varchar(10)");
        table("lost_second", "id int primary key, t varchar(10)");
        for (int id = 1; id <= 2; ++id)
            sql.exec("INSERT INTO lost_first VALUES (" + std::to_string(id) + ", 'Ko~a')");
        for (int id = 1; id <= 4; ++id)
            sql.exec("INSERT INTO lost_second VALUES (" + std::to_string(id) + ", 'Ko~a')");

        ConnectionSpy spy;
        odbc::ScopedApi seam(spy);
        convert::Converter fresh;
        fresh.fDataSourceChange(bench.dsn, "sa", "secret");
        ASSERT_EQ(spy.connects, 1);
        const int pid = backendPid(spy.connected);
        bool lost = false;
        c.script(spy, [&] {
            if (!std::exchange(lost, true))
                endBackend(sql, pid);
        });

        // "Obdelaj" until a run gets through, each failure released as the
        // window releases it once its box is closed.
        std::string seen; // the SQLSTATEs of each failed run, for the trace
        bool shutDown = false, done = false;
        for (int attempt = 1; attempt <= 4 && !done; ++attempt) {
            const int connects = spy.connects;
            try {
                fresh.Button1Click(convert::defaultSourceBoxes(), convert::defaultTargetBoxes(),
                                   {"lost_first", "lost_second"}, observer);
                done = true;
            } catch (const EODBC& error) {
                ASSERT_TRUE(lost) << error.message();
                ASSERT_FALSE(shutDown) << "a run after the shut-down failed: " << seen << error.message();
                seen += "[" + ConnectionSpy::states(error.records()) + "] ";
                if (attempt == 1) {
                    EXPECT_EQ(written(), c.writtenBefore); // rows written before stay written
                }
                odbc::releaseError(error);
                shutDown = connectionLost(error.records());
                EXPECT_EQ(fresh.Database.connected(), !shutDown) << seen;
                if (shutDown) {
                    EXPECT_EQ(spy.statementsOpen, 0);
                    EXPECT_FALSE(fresh.tbTable.active());
                    EXPECT_EQ(fresh.Database.DataSource, bench.dsn);
                    EXPECT_EQ(fresh.Database.UserName, "sa");
                    EXPECT_EQ(fresh.Database.Password, "secret");
                }
            }
            // Only the run after the shut-down connects, and only once.
            EXPECT_EQ(spy.connects, connects + (done && attempt > 1 ? 1 : 0)) << seen;
        }
        RecordProperty(c.where, seen);
        EXPECT_TRUE(done) << seen;
        EXPECT_TRUE(shutDown) << seen;
        EXPECT_EQ(spy.strayFrees, 0);
        EXPECT_EQ(written(), "2 4"); // no row lost or half-written
        EXPECT_EQ(text("SELECT count(*) FROM lost_second WHERE t <> " + converted), "0");
    }
}

} // namespace
} // namespace cc::test
