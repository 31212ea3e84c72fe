#include "dataset/lock_wait.h"

#include "odbc/statement.h"

#include <algorithm>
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
// - SQLite: the busy timeout, in milliseconds, halved (below). Measured with Debian's
//   driver (sqliteodbc 0.9998): the driver installs its own busy handler,
//   which waits by the connection's "Timeout" (the connection string's,
//   else the data source's; 100 s when neither has one) at each call into
//   SQLite that meets a lock: the connection's start, a statement's
//   prepare, its execution (there twice). The pragma does not bound an
//   UPDATE's wait and the query timeout bounds nothing, so the runner and
//   the undo connect again with "Timeout=" (lockTimeoutAttribute); the
//   pragma stays for a driver that leaves SQLite's own busy timeout alone.
std::optional<std::string> lockTimeoutStatement(const std::string& dbmsName, long long milliseconds)
{
    const std::string ms = std::to_string(milliseconds);
    if (dbmsName == "PostgreSQL")
        return "SET lock_timeout = " + ms;
    if (dbmsName == "Microsoft SQL Server")
        return "SET LOCK_TIMEOUT " + ms;
    // Half, as for the Timeout below: the driver retries a write's step
    // once it is busy, and each try waits this long (measured: a grouped
    // UPDATE under "PRAGMA busy_timeout = 1000" gave up after 2.0 s).
    if (dbmsName == "SQLite")
        return "PRAGMA busy_timeout = " + std::to_string(std::max(milliseconds / 2, 1LL));
    return std::nullopt;
}

std::optional<std::string> lockTimeoutAttribute(const std::string& dbmsName, long long milliseconds)
{
    // Half: a write's execution that meets a lock waits the Timeout twice
    // (measured: 2.0 s for Timeout=1000, 6.0 s for 3000, another session
    // holding BEGIN IMMEDIATE), so the whole wait is the lock timeout.
    if (dbmsName == "SQLite")
        return "Timeout=" + std::to_string(std::max(milliseconds / 2, 1LL));
    return std::nullopt;
}

bool connectWithLockTimeout(datasource::Connection& connection, int seconds)
{
    connection.connect();
    const auto attribute = lockTimeoutAttribute(connection.infoText(SQL_DBMS_NAME).value_or(std::string()),
                                                static_cast<long long>(seconds) * 1000);
    if (!attribute)
        return false;
    for (const auto& a : connection.Attributes)
        if (a == *attribute)
            return false;
    // A "Timeout=" given before (another lock timeout) gives way.
    std::vector<std::string> attributes;
    for (const auto& a : connection.Attributes)
        if (!a.starts_with("Timeout="))
            attributes.push_back(a);
    attributes.push_back(*attribute);
    connection.connect(connection.DataSource, connection.UserName, connection.Password, std::move(attributes));
    return true;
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
    std::string what;
    if (e.lockRefused()) {
        // A driver that waits by a setting of its own (SQLite's "Timeout",
        // where the connection string could not set it) may wait longer.
        const std::string governed = seconds > clock.timeoutSeconds() + 1.0
                                         ? " (longer than the lock timeout of " + std::to_string(clock.timeoutSeconds())
                                               + " s: the driver waited by the data source's own setting)"
                                         : "";
        what = "another session holds " + locked.what + " locked; gave up after " + shownSeconds(seconds) + " s"
               + governed;
    } else {
        // Cancelled by a time limit: a lock, or only a slow statement (a
        // trigger, a large value, a loaded server); the database does not
        // say which, and neither does this message.
        what = "the statement was cancelled by its time limit after " + shownSeconds(seconds)
               + " s (the database did not say that it waited for a lock)";
    }
    std::vector<TErrorRec> records{{"", 0,
                                    "Table \"" + locked.table + "\"" + locked.where + ": " + what + ", " + outcome
                                        + ". The driver said: " + e.message()}};
    records.insert(records.end(), e.records().begin(), e.records().end());
    throw EODBC(e.kind(), std::move(connection), e.returnCode(), std::move(records));
}

} // namespace cc::dataset
