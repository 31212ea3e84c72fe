#pragma once
// A failed ODBC call as an error: which kind of handle failed, its return
// code, its diagnostic records (SQLSTATE, native error, text: data, not
// just a message) and a reference to the connection it belonged to.

#include "errors/errors.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cc::odbc {

class Connection;

// A reference to a connection that knows whether the connection still
// exists: an error can outlive the connection it names.
class ConnectionRef {
public:
    ConnectionRef() = default;
    explicit ConnectionRef(std::weak_ptr<Connection*> link) : link_(std::move(link)) {}
    // The connection, or null when it is gone (or there never was one).
    Connection* get() const noexcept
    {
        const auto p = link_.lock();
        return p ? *p : nullptr;
    }

private:
    std::weak_ptr<Connection*> link_;
};

} // namespace cc::odbc

namespace cc {

enum class HandleKind { Environment, Connection, Statement };

// The object whose call failed, its return code and its diagnostic records
// (never empty). The message is the first record's text.
class EODBC : public EODBCExpress {
public:
    EODBC(HandleKind kind, odbc::ConnectionRef connection, std::int16_t returnCode, std::vector<TErrorRec> records);

    HandleKind kind() const noexcept { return kind_; }
    // The connection the failed call belonged to; null for the environment
    // and once that connection has been destroyed.
    odbc::Connection* connection() const noexcept { return connection_.get(); }
    std::int16_t returnCode() const noexcept { return returnCode_; }
    const std::vector<TErrorRec>& records() const noexcept { return records_; }
    // Whether any record reports a connection exception (SQLSTATE class 08).
    bool connectionLost() const noexcept;
    // Whether any record has this SQLSTATE class (its first two characters).
    bool hasStateClass(std::string_view stateClass) const noexcept;
    // Whether the database said that the statement gave up waiting for
    // another session's lock (see the table of each driver's answer in
    // error.cpp): the SQLSTATE or native error, never a guess.
    bool lockRefused() const noexcept;
    // Whether the statement was cancelled by a time limit (a query timeout,
    // a statement timeout, a cancel): it may have waited for a lock or only
    // been slow, which the database does not say.
    bool timedOut() const noexcept;
    // Either: the statement ended without its work done after a wait.
    bool lockWait() const noexcept { return lockRefused() || timedOut(); }

private:
    HandleKind kind_;
    odbc::ConnectionRef connection_;
    std::int16_t returnCode_;
    std::vector<TErrorRec> records_;
};

// The same for any error: false for what is not an EODBC.
bool isLockWait(const std::exception& error) noexcept;

} // namespace cc
