#pragma once
// A statement handle on a connection. The connection knows its live
// statements, so that closing it (or losing it) releases them all.

#include "odbc/api.h"

#include <functional>
#include <string>

namespace cc::datasource {
class Connection;
}

namespace cc::odbc {

class Statement {
public:
    // Allocates the handle on the connection, which must be open.
    explicit Statement(datasource::Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const noexcept { return handle_; }
    bool allocated() const noexcept { return handle_ != SQL_NULL_HANDLE; }
    datasource::Connection& connection() const noexcept { return connection_; }

    // Closes the cursor and frees the handle; never throws. Runs the release
    // callback so that the statement's owner forgets what it held.
    void release() noexcept;
    std::function<void()> onRelease;

    // Checks a result of a call made on this statement.
    SQLRETURN check(SQLRETURN rc) const;

    // Sets an attribute only where the driver's current value differs.
    void setAttribute(SQLINTEGER attribute, SQLULEN value);
    // Read-only, forward-only, one row per fetch.
    void makeReadOnlyForwardOnly();

    void prepare(const std::string& text);
    // Executes; SQL_NO_DATA is returned, not raised (an UPDATE that matched
    // no row answers so on some drivers).
    SQLRETURN execute();
    // Fetches the next row: false at the end of the rows.
    bool fetch();
    void closeCursor();

private:
    datasource::Connection& connection_;
    SQLHSTMT handle_ = SQL_NULL_HANDLE;
};

} // namespace cc::odbc
