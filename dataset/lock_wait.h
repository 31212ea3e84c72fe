#pragma once
// Another session's lock, waited for at most the run's lock timeout by every
// statement of a run: the wait as it really was, and the message that names
// what was locked.

#include "datasource/connection.h"
#include "odbc/connection.h"
#include "odbc/error.h"

#include <chrono>
#include <optional>
#include <string>

namespace cc::dataset {

// Bounds every lock wait of the connection's later statements by the
// seconds, where the database has a way (see lock_wait.cpp); false where it
// has none, and the data source's own setting governs. Set it in autocommit
// mode: a rolled-back transaction would take the setting back with it.
// Raises what the driver raises.
bool boundLockWaits(odbc::Connection& connection, int seconds);

// The statement that does it for a database (by its SQL_DBMS_NAME), if any.
std::optional<std::string> lockTimeoutStatement(const std::string& dbmsName, long long milliseconds);

// The connection attribute that bounds the driver's own waits, where the
// driver takes its waits from its connection string rather than from the
// session (SQLite's: "Timeout=" half the milliseconds; see lock_wait.cpp);
// none elsewhere.
std::optional<std::string> lockTimeoutAttribute(const std::string& dbmsName, long long milliseconds);

// Connects again with lockTimeoutAttribute among the attributes, where the
// database has one and the connection lacks it: from then on the driver
// waits for a lock at most the seconds at each step of a statement. False
// where nothing was done. Raises what connecting raises.
bool connectWithLockTimeout(datasource::Connection& connection, int seconds);

// The time since a statement was sent, and the wait it was allowed, for
// the message should it give up.
class LockClock {
public:
    explicit LockClock(int timeoutSeconds) : timeoutSeconds_(timeoutSeconds), started_(std::chrono::steady_clock::now())
    {
    }
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    int timeoutSeconds() const noexcept { return timeoutSeconds_; }

private:
    int timeoutSeconds_;
    std::chrono::steady_clock::time_point started_;
};

// What waited: the table, what follows its name (", row id=5"; empty for
// the table itself), and the object locked ("the row", "the table").
struct Locked {
    std::string table;
    std::string where;
    std::string what;
};

// "Table "t", row id=5: another session holds the row locked; gave up after
// 2.0 s, nothing was written to it. The driver said: ...", then the
// driver's records; "locked" only where the database said so
// (EODBC::lockRefused), else that a time limit cancelled the statement.
// The seconds are the wait as measured; a driver that waited well beyond
// the lock timeout is said to follow its own setting.
[[noreturn]] void raiseLockWait(const EODBC& e, odbc::ConnectionRef connection, const Locked& locked,
                                const LockClock& clock, const std::string& outcome);

} // namespace cc::dataset
