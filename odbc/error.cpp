#include "odbc/error.h"

#include <algorithm>

namespace cc {

namespace {
std::string firstMessage(const std::vector<TErrorRec>& records)
{
    return records.empty() ? std::string() : records.front().Message;
}
} // namespace

EODBC::EODBC(HandleKind kind, odbc::ConnectionRef connection, std::int16_t returnCode, std::vector<TErrorRec> records)
    : EODBCExpress(firstMessage(records)),
      kind_(kind),
      connection_(std::move(connection)),
      returnCode_(returnCode),
      records_(std::move(records))
{
}

bool EODBC::hasStateClass(std::string_view stateClass) const noexcept
{
    return std::any_of(records_.begin(), records_.end(),
                       [&](const TErrorRec& r) { return r.SqlState.compare(0, stateClass.size(), stateClass) == 0; });
}

bool EODBC::connectionLost() const noexcept { return hasStateClass("08"); }

// Which answer means "gave up waiting for a lock", per driver, as the
// database says it:
// - PostgreSQL: 55P03 (lock_not_available) where a lock_timeout is set;
// - SQL Server (its drivers and FreeTDS pass the server's error number as
//   the native error): 1222, "Lock request time out period exceeded", for
//   SET LOCK_TIMEOUT;
// - SQLite's driver: the native error is SQLite's result code, 5
//   (SQLITE_BUSY, "database is locked") when its busy wait ends, 6
//   (SQLITE_LOCKED, "database table is locked") for a shared-cache table
//   lock; the SQLSTATE is HY000 (S1000 for an ODBC 2 application).
bool EODBC::lockRefused() const noexcept
{
    for (const auto& r : records_) {
        if (r.SqlState == "55P03" || r.NativeError == 1222)
            return true;
        const bool general = r.SqlState == "HY000" || r.SqlState == "S1000";
        if (general
            && ((r.NativeError == 5 && r.Message.find("database is locked") != std::string::npos)
                || (r.NativeError == 6 && r.Message.find("database table is locked") != std::string::npos)))
            return true;
    }
    return false;
}

// A time limit that cancelled the statement, whatever it was doing:
// HYT00 (timeout expired) for SQL_ATTR_QUERY_TIMEOUT and HYT01 for a
// connection timeout (SQL Server's drivers, FreeTDS); 57014 (query_canceled)
// from PostgreSQL, which psqlODBC's query timeout makes cancel the statement
// ("canceling statement due to statement timeout"); HY008 (operation
// cancelled) from drivers that cancel on their own.
bool EODBC::timedOut() const noexcept
{
    if (lockRefused())
        return false;
    for (const auto& r : records_)
        for (const char* state : {"HYT00", "HYT01", "HY008", "57014"})
            if (r.SqlState == state)
                return true;
    return false;
}

bool isLockWait(const std::exception& error) noexcept
{
    const auto* e = dynamic_cast<const EODBC*>(&error);
    return e && e->lockWait();
}

} // namespace cc
