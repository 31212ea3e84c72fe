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

// Which answer means "gave up waiting for a lock", per driver:
// - SQL Server's drivers and FreeTDS: HYT00 (timeout expired) for
//   SQL_ATTR_QUERY_TIMEOUT; HYT01 for a connection timeout; error 1222 "Lock
//   request time out period exceeded" for SET LOCK_TIMEOUT;
// - psqlODBC: the server cancels the statement at the query timeout, 57014
//   (query_canceled); 55P03 (lock_not_available) where a lock_timeout is set;
//   HY008 (operation cancelled) from drivers that cancel on their own;
// - SQLite's driver: the busy timeout ends in HY000 "database is locked"
//   (SQLITE_BUSY) and, for a shared-cache table lock, "database table is
//   locked".
bool EODBC::lockWait() const noexcept
{
    for (const auto& r : records_) {
        for (const char* state : {"HYT00", "HYT01", "HY008", "57014", "55P03"})
            if (r.SqlState == state)
                return true;
        if (r.Message.find("database is locked") != std::string::npos
            || r.Message.find("database table is locked") != std::string::npos
            || r.Message.find("Lock request time out period exceeded") != std::string::npos)
            return true;
    }
    return false;
}

bool isLockWait(const std::exception& error) noexcept
{
    const auto* e = dynamic_cast<const EODBC*>(&error);
    return e && e->lockWait();
}

} // namespace cc
