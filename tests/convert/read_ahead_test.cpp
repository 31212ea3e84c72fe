// Rows read ahead on a thread of their own beside the writes of a second
// connection (PostgreSQL): a connection lost on either side stops the run
// between two groups, every row told is written and no other, and the next
// run converts the rest. The connection is lost for real: its server
// process is ended from the test's own connection.

#include "odbc/connection.h"
#include "tests/support/connection_spy.h"
#include "tests/support/engine_fixture.h"

#include <utility>

namespace cc::test {
namespace {

struct RowsTold : RecordingObserver {
    long long changed = 0;
    void rowDone(long long, long long, bool rowChanged) override { changed += rowChanged ? 1 : 0; }
};

class ReadAheadTest : public EngineTest {
protected:
    static constexpr long long kRows = 1000;
    static constexpr int kBatch = 50;

    void fill()
    {
        table("ahead", "id int primary key, txt varchar(30)");
        sql.exec("INSERT INTO ahead SELECT i, 'Ko~evje ' || i FROM generate_series(1, " + std::to_string(kRows)
                 + ") AS s(i)");
    }
    long long converted()
    {
        return std::stoll(text("SELECT count(*) FROM ahead WHERE txt LIKE 'Ko\xE8"
                               "evje %'"));
    }
    static void convert(convert::Converter& converter, RowsTold& told)
    {
        const auto map = convert::joinBoxes(convert::defaultSourceBoxes(), convert::defaultTargetBoxes());
        converter.convertTable(convert::CharMap(map->from, map->to), "ahead", told);
    }
};

TEST_F(ReadAheadTest, AConnectionLostOnEitherSideStopsTheRunBetweenGroupsAndTheNextRunConvertsTheRest)
{
    if (!bench.pg())
        GTEST_SKIP() << "rows are read ahead on PostgreSQL only";
    for (const bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "the reading connection lost" : "the writing connection lost");
        fill();
        ConnectionSpy spy;
        odbc::ScopedApi seam(spy);
        convert::Converter fresh;
        fresh.Options.batchRows = kBatch;
        fresh.Options.rowsPerFetch = 100;
        fresh.fDataSourceChange(bench.dsn, "sa", "");
        const int readingPid = backendPid(spy.connected);
        // Before the third group is sent: by then the rows are read ahead,
        // and the writes go through the connection made last.
        bool lost = false;
        spy.beforeUpdate = [&](int n) {
            if (n == 3 && !std::exchange(lost, true))
                endBackend(sql, reading ? readingPid : backendPid(spy.connected));
        };

        RowsTold first;
        std::string states;
        try {
            convert(fresh, first);
        } catch (const EODBC& e) {
            states = ConnectionSpy::states(e.records());
            odbc::releaseError(e);
        }
        ASSERT_TRUE(lost);
        EXPECT_NE(states, "") << "the run went on without its connection";
        EXPECT_EQ(spy.connects, 2) << "the writes go through a connection of their own";
        const long long written = converted();
        EXPECT_EQ(written, first.changed); // every row told is written, and no other
        EXPECT_EQ(written % kBatch, 0) << "whole groups only";
        EXPECT_LT(written, kRows);
        EXPECT_GE(written, reading ? 3 * kBatch : 2 * kBatch);

        // The server's first answer (57P01) does not say the connection is
        // gone; the next use finds it lost (class 08) and shuts it down, as
        // the window's next "Obdelaj" would. A run after that gets through.
        long long rest = 0;
        bool done = false;
        for (int attempt = 1; attempt <= 3 && !done; ++attempt) {
            RowsTold again;
            try {
                convert(fresh, again);
                done = true;
            } catch (const EODBC& e) {
                odbc::releaseError(e);
            }
            rest += again.changed;
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(converted(), kRows);
        EXPECT_EQ(rest, kRows - written); // no row written twice, none lost
        EXPECT_EQ(spy.strayFrees, 0);
    }
}

} // namespace
} // namespace cc::test
