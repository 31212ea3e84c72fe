#include "datasource/connection.h"

#include "datasource/connection_string.h"
#include "odbc/check.h"
#include "odbc/environment.h"
#include "odbc/statement.h"

#include <algorithm>
#include <cstring>

namespace cc::datasource {

namespace {

// Overwrites a buffer that held the password before it is given back.
void wipe(std::string& s) noexcept
{
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

} // namespace

Connection::~Connection()
{
    try {
        disconnect();
    } catch (...) {
    }
    releaseStatements();
    if (handle_)
        odbc::api().FreeHandle(SQL_HANDLE_DBC, handle_);
}

SQLHDBC Connection::handle()
{
    if (!handle_) {
        SQLHENV env = odbc::environment();
        SQLHANDLE dbc = SQL_NULL_HANDLE;
        odbc::check(odbc::api().AllocHandle(SQL_HANDLE_DBC, env, &dbc), HandleKind::Environment, env, this);
        handle_ = dbc;
        useDriverCursors();
    }
    return handle_;
}

// The driver's own cursors, never the driver manager's cursor library.
void Connection::useDriverCursors()
{
    SQLULEN current = 0;
    if (odbc::succeeded(odbc::api().GetConnectAttr(handle_, SQL_ATTR_ODBC_CURSORS, &current, sizeof current, nullptr))
        && current != SQL_CUR_USE_DRIVER)
        odbc::check(odbc::api().SetConnectAttr(handle_, SQL_ATTR_ODBC_CURSORS,
                                               reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_DRIVER), SQL_IS_UINTEGER),
                    HandleKind::Connection, handle_, this);
}

void Connection::connect()
{
    SQLHDBC dbc = handle();
    if (connected_)
        return;
    useDriverCursors();
    odbc::check(odbc::api().SetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                                           reinterpret_cast<SQLPOINTER>(LoginTimeoutSeconds), SQL_IS_UINTEGER),
                HandleKind::Connection, dbc, this);

    std::string text = connectionString(DataSource, UserName, Password, Driver, Attributes);
    SQLCHAR out[256] = {};
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = odbc::api().DriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                             sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    wipe(text);
    std::memset(out, 0, sizeof out); // the completed string may echo the password
    odbc::check(rc, HandleKind::Connection, dbc, this);
    connected_ = true;
    needLongDataLength_ = -1;

    SQLULEN isolation = 0;
    if (odbc::succeeded(odbc::api().GetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, &isolation, sizeof isolation, nullptr))
        && isolation != SQL_TXN_READ_COMMITTED)
        odbc::check(odbc::api().SetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION,
                                               reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), SQL_IS_UINTEGER),
                    HandleKind::Connection, dbc, this);

    SQLUSMALLINT supported = SQL_FALSE;
    odbc::check(odbc::api().GetFunctions(dbc, SQL_API_SQLDESCRIBEPARAM, &supported), HandleKind::Connection, dbc, this);
    describeParameters_ = supported == SQL_TRUE;
}

void Connection::disconnect()
{
    if (!connected_)
        return;
    releaseStatements();
    odbc::check(odbc::api().Disconnect(handle_), HandleKind::Connection, handle_, this);
    connected_ = false;
}

void Connection::shutDown() noexcept
{
    releaseStatements();
    if (handle_) {
        if (connected_)
            odbc::api().Disconnect(handle_);
        odbc::api().FreeHandle(SQL_HANDLE_DBC, handle_);
    }
    handle_ = SQL_NULL_HANDLE;
    connected_ = false;
}

bool Connection::needLongDataLength()
{
    if (needLongDataLength_ < 0) {
        SQLCHAR answer[8] = {};
        SQLSMALLINT length = 0;
        odbc::check(odbc::api().GetInfo(handle_, SQL_NEED_LONG_DATA_LEN, answer, sizeof answer, &length),
                    HandleKind::Connection, handle_, this);
        needLongDataLength_ = answer[0] == 'Y' ? 1 : 0;
    }
    return needLongDataLength_ == 1;
}

void Connection::attach(odbc::Statement* statement) { statements_.push_back(statement); }

void Connection::detach(odbc::Statement* statement) noexcept
{
    statements_.erase(std::remove(statements_.begin(), statements_.end(), statement), statements_.end());
}

void Connection::releaseStatements() noexcept
{
    // Releasing a statement detaches it, and can destroy others with it (the
    // table dataset drops its update statement when its own statement goes),
    // so take the one that is last now, every time.
    while (!statements_.empty()) {
        odbc::Statement* last = statements_.back();
        last->release();
        if (!statements_.empty() && statements_.back() == last)
            statements_.pop_back(); // a release that did not detach
    }
}

} // namespace cc::datasource
