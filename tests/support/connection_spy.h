#pragma once
// The product's connection watched from below, and lost on purpose: the
// server process behind it is ended from the second connection, as an
// administrator's command or a dropped network would end it.

#include "errors/errors.h"
#include "tests/support/spy_api.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cc::test {

class SqlSession;

class ConnectionSpy : public SpyApi {
public:
    int connects = 0;                    // SQLDriverConnect calls that succeeded
    SQLHDBC connected = SQL_NULL_HANDLE; // the connection of the last one
    int connectionHandlesFreed = 0;      // SQLFreeHandle(SQL_HANDLE_DBC) calls
    int statementsOpen = 0;              // statement handles allocated and not yet freed
    int strayFrees = 0;                  // statement handles freed that were not open
    // The diagnostic records the product read, one list per failed call.
    std::vector<std::vector<TErrorRec>> failures;
    // Called before each execution of a prepared UPDATE, numbered from 1.
    std::function<void(int)> beforeUpdate;

    SQLRETURN DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                            SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion) override;
    SQLRETURN AllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) override;
    SQLRETURN FreeHandle(SQLSMALLINT type, SQLHANDLE handle) override;
    SQLRETURN GetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                         SQLCHAR* text, SQLSMALLINT max, SQLSMALLINT* length) override;
    SQLRETURN Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) override;
    SQLRETURN Execute(SQLHSTMT stmt) override;

    // The SQLSTATEs of a failure's records, joined by blanks.
    static std::string states(const std::vector<TErrorRec>& records);

private:
    std::mutex failuresMutex_;
    std::vector<SQLHANDLE> open_;
    SQLHSTMT update_ = SQL_NULL_HANDLE;
    int updates_ = 0;
};

// PostgreSQL: the server process of a connection (SELECT pg_backend_pid()
// on it, with plain ODBC calls).
int backendPid(SQLHDBC connection);

// PostgreSQL: ends that server process and waits until it is gone.
void endBackend(SqlSession& sql, int pid);

} // namespace cc::test
