#pragma once
// The database connection: its settings, its handle (kept across closes)
// and the statements open on it.

#include "odbc/api.h"

#include <string>
#include <vector>

namespace cc::odbc {
class Statement;
}

namespace cc::datasource {

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Settings; assigning them neither closes nor opens the connection.
    std::string DataSource;
    std::string UserName;
    std::string Password;
    std::string Driver = "SQL Server";
    std::vector<std::string> Attributes;
    // Drivers without a login timeout of their own hang for minutes on a
    // server that never answers; every connection attempt is bounded.
    SQLULEN LoginTimeoutSeconds = 15;

    // Opens with the stored settings; nothing when already open.
    void connect();
    // Releases every statement and disconnects; nothing when closed. The
    // handle stays for the next open.
    void disconnect();
    bool connected() const noexcept { return connected_; }

    // After a lost connection: releases statements, disconnects and frees the
    // handle, suppressing every failure. The settings stay; the next use
    // connects again.
    void shutDown() noexcept;

    // The connection handle, allocated on first use.
    SQLHDBC handle();
    // Whether the driver said it can describe parameters (asked at each open).
    bool canDescribeParameters() const noexcept { return describeParameters_; }
    // SQLGetInfo(SQL_NEED_LONG_DATA_LEN) == "Y", asked once per open.
    bool needLongDataLength();

    // Statement bookkeeping (used by odbc::Statement).
    void attach(odbc::Statement* statement);
    void detach(odbc::Statement* statement) noexcept;

private:
    void useDriverCursors();
    void releaseStatements() noexcept;

    SQLHDBC handle_ = SQL_NULL_HANDLE;
    bool connected_ = false;
    bool describeParameters_ = false;
    int needLongDataLength_ = -1; // unknown until asked
    std::vector<odbc::Statement*> statements_;
};

} // namespace cc::datasource
