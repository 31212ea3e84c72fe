#include "dataset/lock_wait.h"

#include "odbc/statement.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace cc::dataset {

namespace {

// The wait as measured: tenths below 10 s (a driver that gave up at once
// says 0.1 s, not the timeout it was given), whole seconds above.
std::string shownSeconds(double seconds)
{
    char text[32];
    if (seconds < 9.95)
        std::snprintf(text, sizeof text, "%.1f", seconds);
    else
        std::snprintf(text, sizeof text, "%.0f", std::round(seconds));
    return text;
}

} // namespace

// Each database's own bound on lock waits alone, as a statement for the
// session. A query timeout would bound the whole statement instead, and so
// cancel a long read of a large table that waits for nothing.
// - PostgreSQL: lock_timeout, in milliseconds; a wait beyond it ends in
//   55P03 (lock_not_available).
// - SQL Server: SET LOCK_TIMEOUT, in milliseconds; error 1222, "Lock request
//   time out period exceeded".
// - SQLite: the busy timeout, in milliseconds. Its driver keeps the query
//   timeout to itself and waits for the data source's "Timeout" (100 s by
//   default) unless the connection's busy timeout is set.
std::optional<std::string> lockTimeoutStatement(const std::string& dbmsName, long long milliseconds)
{
    const std::string ms = std::to_string(milliseconds);
    if (dbmsName == "PostgreSQL")
        return "SET lock_timeout = " + ms;
    if (dbmsName == "Microsoft SQL Server")
        return "SET LOCK_TIMEOUT " + ms;
    if (dbmsName == "SQLite")
        return "PRAGMA busy_timeout = " + ms;
    return std::nullopt;
}

bool boundLockWaits(odbc::Connection& connection, int seconds)
{
    const auto text = lockTimeoutStatement(connection.infoText(SQL_DBMS_NAME).value_or(std::string()),
                                           static_cast<long long>(seconds) * 1000);
    if (!text)
        return false;
    odbc::Statement st(connection);
    st.prepare(*text);
    st.execute();
    st.closeCursor();
    return true;
}

void raiseLockWait(const EODBC& e, odbc::ConnectionRef connection, const Locked& locked, const LockClock& clock,
                   const std::string& outcome)
{
    const double seconds = clock.seconds();
    // SQLite's driver, for one, starts each transaction under the data
    // source's own busy timeout ("Timeout", 100 s by default).
    const std::string governed = seconds > clock.timeoutSeconds() + 1.0
                                     ? " (longer than the lock timeout of " + std::to_string(clock.timeoutSeconds())
                                           + " s: the driver waited by the data source's own setting)"
                                     : "";
    std::vector<TErrorRec> records{{"", 0,
                                    "Table \"" + locked.table + "\"" + locked.where + ": another session holds "
                                        + locked.what + " locked; gave up after " + shownSeconds(seconds) + " s"
                                        + governed + ", " + outcome + ". The driver said: " + e.message()}};
    records.insert(records.end(), e.records().begin(), e.records().end());
    throw EODBC(e.kind(), std::move(connection), e.returnCode(), std::move(records));
}

} // namespace cc::dataset
