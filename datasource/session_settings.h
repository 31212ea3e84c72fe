#pragma once
// What every session of the tool tells the server about itself once it is
// connected: its name, so that an administrator sees it among the sessions
// (SQL Server: sys.dm_exec_sessions.program_name; PostgreSQL:
// pg_stat_activity.application_name), and, on SQL Server, that it is the
// session to end in a deadlock (the application's work goes on; the tool's
// group is rolled back and sent again, dataset/deadlock.h).

#include "odbc/connection.h"

#include <string>
#include <vector>

namespace cc::datasource {

// The name the sessions carry.
inline constexpr const char* kApplicationName = "codeconvert";

// The connection string's part that names the session: SQL Server's drivers
// (Microsoft's and FreeTDS) take APP; other drivers ignore it. None when the
// attributes name it already.
std::vector<std::string> withApplicationName(std::vector<std::string> attributes);

// The statements for a session of this database (by its SQL_DBMS_NAME), in
// order; none for a database that needs none.
// - Microsoft SQL Server: SET DEADLOCK_PRIORITY LOW (its documentation: the
//   session with the lower priority is chosen as the victim).
// - PostgreSQL: SET application_name, which psqlODBC does not take from the
//   connection string.
std::vector<std::string> sessionStatements(const std::string& dbmsName);

// Runs them on a connection just made.
void applySessionSettings(odbc::Connection& connection);

} // namespace cc::datasource
