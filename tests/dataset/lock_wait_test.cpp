// Which driver answers say "locked" and which only that a time limit
// cancelled the statement, and the message each gets: "locked" only where
// the database said so. The answers are those the drivers give (measured on
// psqlODBC and SQLite's driver; SQL Server's from its documentation).
#include "dataset/lock_wait.h"

#include <gtest/gtest.h>

namespace {

using cc::EODBC;
using cc::TErrorRec;

EODBC answer(TErrorRec record) { return EODBC(cc::HandleKind::Statement, {}, -1, {std::move(record)}); }

// The message raiseLockWait makes of the answer.
std::string told(const EODBC& e)
{
    try {
        cc::dataset::raiseLockWait(e, {}, {"t", ", row id=5", "the row"}, cc::dataset::LockClock(2),
                                   "nothing was written to it");
    } catch (const EODBC& raised) {
        return raised.message();
    }
    return "nothing raised";
}

TEST(LockWait, LockedOnlyWhereTheDatabaseSaysSo)
{
    const struct {
        const char* what;
        TErrorRec record;
        bool locked, timedOut;
    } cases[] = {
        {"PostgreSQL's lock_timeout", {"55P03", 7, "ERROR: canceling statement due to lock timeout"}, true, false},
        {"SQL Server's SET LOCK_TIMEOUT", {"HY000", 1222, "Lock request time out period exceeded."}, true, false},
        {"SQLite's busy wait", {"HY000", 5, "database is locked"}, true, false},
        {"SQLite's busy wait, ODBC 2", {"S1000", 5, "database is locked"}, true, false},
        {"SQLite's shared-cache table lock", {"HY000", 6, "database table is locked"}, true, false},
        {"psqlODBC's query timeout", {"57014", 7, "ERROR: canceling statement due to statement timeout"}, false, true},
        {"a query timeout", {"HYT00", 0, "Query timeout expired"}, false, true},
        {"a cancel", {"HY008", 0, "Operation canceled"}, false, true},
        {"a trigger's words", {"P0001", 7, "ERROR: database is locked"}, false, false},
        {"another SQLite error", {"HY000", 19, "UNIQUE constraint failed: t.id"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EODBC e = answer(c.record);
        EXPECT_EQ(e.lockRefused(), c.locked);
        EXPECT_EQ(e.timedOut(), c.timedOut);
        EXPECT_EQ(e.lockWait(), c.locked || c.timedOut);
        if (!e.lockWait())
            continue;
        const std::string message = told(e);
        EXPECT_EQ(message.find("locked;") != std::string::npos, c.locked) << message;
        if (!c.locked)
            EXPECT_NE(message.find("Table \"t\", row id=5: the statement was cancelled by its time limit after 0.0 s "
                                   "(the database did not say that it waited for a lock), nothing was written to it. "
                                   "The driver said: "),
                      std::string::npos)
                << message;
    }
}

TEST(LockWait, SQLiteDriversWaitIsSetInItsConnectionString)
{
    // Half: the driver's execution of a write waits its Timeout twice.
    EXPECT_EQ(cc::dataset::lockTimeoutAttribute("SQLite", 2000), "Timeout=1000");
    EXPECT_EQ(cc::dataset::lockTimeoutAttribute("PostgreSQL", 2000), std::nullopt);
    EXPECT_EQ(cc::dataset::lockTimeoutAttribute("Microsoft SQL Server", 2000), std::nullopt);
}

} // namespace
