/*
 * Opens the connection from its stored settings and undoes the open when a later step fails. The
 * connection string gets the application name added, and the login timeout bounds the open. A
 * translating driver is then refused before session statements run. Any failure after opening
 * shuts the connection down, so connected() is false and the next connect() starts over.
 */
#include "datasource/connection.h"

#include "datasource/code_page.h"
#include "datasource/connection_string.h"
#include "datasource/session_settings.h"
#include "errors/errors.h"

namespace cc::datasource {

void Connection::connect()
{
    if (connected())
        return;
    open(connectionString(DataSource, UserName, Password, Driver, withApplicationName(Attributes)), LoginTimeoutSeconds);
    // Before anything is read or written: a driver that would translate the
    // text into another code page gets no work.
    if (auto refusal = codePageRefusal(translationFacts(*this))) {
        shutDown();
        throw EODBCExpress(*refusal);
    }
    try {
        applySessionSettings(*this);
    } catch (...) {
        shutDown();
        // A bare rethrow passes on the original exception unchanged, after the half-set-up session
        // is closed.
        throw;
    }
}

void Connection::connect(const std::string& dataSource, const std::string& userName, const std::string& password,
                         std::vector<std::string> attributes)
{
    // Without closing first, the already-open guard in connect() would keep the old session.
    disconnect();
    DataSource = dataSource;
    UserName = userName;
    Password = password;
    // Driver and LoginTimeoutSeconds keep their current values.
    Attributes = std::move(attributes);
    connect();
}

void Connection::takeSettings(const Connection& other)
{
    DataSource = other.DataSource;
    UserName = other.UserName;
    Password = other.Password;
    Driver = other.Driver;
    Attributes = other.Attributes;
    LoginTimeoutSeconds = other.LoginTimeoutSeconds;
}

} // namespace cc::datasource
