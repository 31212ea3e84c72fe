#pragma once
// The database connection as the front ends know it: the data source's
// settings over an ODBC connection. Assigning a setting neither closes nor
// opens the connection.

#include "odbc/connection.h"

#include <string>
#include <vector>

namespace cc::datasource {

class Connection : public odbc::Connection {
public:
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
    // Closes, takes these settings (no other attributes) and opens again.
    void connect(const std::string& dataSource, const std::string& userName, const std::string& password,
                 std::vector<std::string> attributes = {});
    // The other connection's settings (not its state): a second connection
    // to the same data source.
    void takeSettings(const Connection& other);
};

} // namespace cc::datasource
