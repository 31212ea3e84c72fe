/*
 * Wraps the ODBC calls of SpyApi so that a test sees the product's connections and statements from
 * below. Each override forwards to SpyApi and records what happened: successful connects, freed
 * connection handles, open statement handles, frees of unknown statement handles, and the
 * diagnostic records of each failed call. Prepare marks the handle last prepared with an UPDATE,
 * and Execute on that handle calls beforeUpdate first, so a test can act just before an update
 * runs. For PostgreSQL, backendPid finds a connection's server process, and endBackend ends it
 * from another session and waits for it to vanish.
 */
#include "tests/support/connection_spy.h"

#include "tests/support/sql_session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace cc::test {

SQLRETURN ConnectionSpy::DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                                       SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion)
{
    SQLRETURN rc = SpyApi::DriverConnect(dbc, window, in, inLen, out, outMax, outLen, completion);
    // Only a successful connect is counted and remembered; a failed one leaves connected as it
    // was.
    if (SQL_SUCCEEDED(rc)) {
        ++connects;
        connected = dbc;
    }
    return rc;
}

SQLRETURN ConnectionSpy::AllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    SQLRETURN rc = SpyApi::AllocHandle(type, input, output);
    if (type == SQL_HANDLE_STMT && SQL_SUCCEEDED(rc)) {
        // open_ lists the live statement handles, and statementsOpen mirrors its size for tests to
        // read.
        open_.push_back(*output);
        statementsOpen = static_cast<int>(open_.size());
    }
    return rc;
}

SQLRETURN ConnectionSpy::FreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    if (type == SQL_HANDLE_DBC)
        ++connectionHandlesFreed;
    if (type == SQL_HANDLE_STMT) {
        // A freed handle stops being the UPDATE handle, because a new statement may get the same
        // address.
        if (handle == update_)
            update_ = SQL_NULL_HSTMT;
        auto it = std::find(open_.begin(), open_.end(), handle);
        // A handle missing from open_ is counted and refused here, before SpyApi sees it.
        if (it == open_.end()) {
            ++strayFrees;
            return SQL_INVALID_HANDLE; // never handed to the driver manager
        }
        open_.erase(it);
        statementsOpen = static_cast<int>(open_.size());
    }
    return SpyApi::FreeHandle(type, handle);
}

SQLRETURN ConnectionSpy::GetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                    SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT max, SQLSMALLINT* length)
{
    SQLRETURN rc = SpyApi::GetDiagRec(type, handle, record, state, native, text, max, length);
    const std::lock_guard lock(failuresMutex_); // rows read ahead fail on a thread of their own
    // Record 1 opens a new list for each failed call, even when reading that record itself fails;
    // later records join the newest list.
    if (record == 1)
        failures.emplace_back();
    if (SQL_SUCCEEDED(rc) && !failures.empty())
        failures.back().push_back(TErrorRec{reinterpret_cast<char*>(state), *native, reinterpret_cast<char*>(text)});
    return rc;
}

SQLRETURN ConnectionSpy::Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length)
{
    // A handle's address is reused once it is freed or prepared anew: only
    // the statement prepared with an UPDATE last counts.
    if (std::strncmp(reinterpret_cast<const char*>(text), "UPDATE ", 7) == 0)
        update_ = stmt;
    else if (stmt == update_)
        update_ = SQL_NULL_HSTMT;
    return SpyApi::Prepare(stmt, text, length);
}

SQLRETURN ConnectionSpy::Execute(SQLHSTMT stmt)
{
    // ++updates_ runs only when beforeUpdate is set, so the numbers count the UPDATE executions
    // seen while a hook is installed; the hook runs before SpyApi executes.
    if (stmt == update_ && beforeUpdate)
        beforeUpdate(++updates_);
    return SpyApi::Execute(stmt);
}

std::string ConnectionSpy::states(const std::vector<TErrorRec>& records)
{
    std::string all;
    for (const TErrorRec& r : records)
        all += (all.empty() ? "" : " ") + r.SqlState;
    return all;
}

int backendPid(SQLHDBC connection)
{
    SQLHSTMT st = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &st)))
        throw std::runtime_error("backendPid: no statement");
    SQLINTEGER pid = 0;
    SQLLEN indicator = 0;
    // The && chain stops at the first failing call, and the statement is freed in every case
    // before the result is judged.
    const bool ok
        = SQL_SUCCEEDED(
              SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT pg_backend_pid()")), SQL_NTS))
          && SQL_SUCCEEDED(SQLFetch(st)) && SQL_SUCCEEDED(SQLGetData(st, 1, SQL_C_SLONG, &pid, sizeof pid, &indicator));
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    // A zero or negative pid is taken as no answer.
    if (!ok || pid <= 0)
        throw std::runtime_error("backendPid: the server did not say");
    return pid;
}

void endBackend(SqlSession& sql, int pid)
{
    const std::string id = std::to_string(pid);
    // pg_terminate_backend's result must read back as "1", or the end was not accepted.
    if (sql.scalar("SELECT pg_terminate_backend(" + id + ")") != "1")
        throw std::runtime_error("endBackend: server process " + id + " was not ended");
    // Polls up to 500 times, 10 ms apart (about five seconds), until the process leaves
    // pg_stat_activity.
    for (int wait = 0; wait < 500; ++wait) {
        if (sql.scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = " + id) == "0")
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("endBackend: server process " + id + " is still there");
}

} // namespace cc::test
