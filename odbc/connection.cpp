/*
 * Owns one connection handle, allocated from the process environment on first use and kept across
 * disconnects, and connects with a connection string that is wiped once the driver has it. Each
 * open clears the recorded driver answers, which are then asked again on first use. Statements
 * register themselves through attach and detach; every path that disconnects or frees the handle
 * first releases them, newest first. ConnectionRef values made from self_ let an EODBC find its
 * connection, so releaseError can call shutDown after a lost connection.
 */
#include "odbc/connection.h"

#include "odbc/check.h"
#include "odbc/environment.h"
#include "odbc/statement.h"

#include <algorithm>
#include <cstring>

namespace cc::odbc {

namespace {

// Overwrites a buffer that held the password before it is given back.
void wipe(char* p, std::size_t n) noexcept
{
    // The volatile stores keep the compiler from dropping the zeroing as dead writes to a buffer
    // about to be freed.
    volatile char* v = p;
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 0;
}

} // namespace

// self_ exists only so that ref() can hand out weak pointers to this object.
Connection::Connection() : self_(std::make_shared<Connection*>(this)) {}

Connection::~Connection()
{
    self_.reset(); // errors that name this connection no longer reach it
    try {
        // A failed disconnect is swallowed because a destructor must not throw.
        disconnect();
    } catch (...) {
    }
    // Needed even after disconnect, which releases nothing on a closed connection.
    releaseStatements();
    if (handle_)
        api().FreeHandle(SQL_HANDLE_DBC, handle_);
}

// Uses handle_, not handle(), so raising never allocates a handle.
SQLRETURN Connection::check(SQLRETURN rc) { return odbc::check(rc, HandleKind::Connection, handle_, ref()); }

SQLHDBC Connection::handle()
{
    if (!handle_) {
        SQLHENV env = environment();
        SQLHANDLE dbc = SQL_NULL_HANDLE;
        // An allocation failure is raised with the environment's diagnostics, since the new handle
        // does not exist.
        odbc::check(api().AllocHandle(SQL_HANDLE_DBC, env, &dbc), HandleKind::Environment, env, ref());
        handle_ = dbc;
        // SQL_ATTR_ODBC_CURSORS only takes effect when set before connecting, hence right after
        // allocation.
        useDriverCursors();
    }
    return handle_;
}

void Connection::setAttribute(SQLINTEGER attribute, SQLULEN value)
{
    SQLULEN current = 0;
    // When the attribute cannot be read it is set anyway, and a failed set raises; needs handle_
    // already allocated.
    if (succeeded(api().GetConnectAttr(handle_, attribute, &current, sizeof current, nullptr)) && current == value)
        return;
    check(api().SetConnectAttr(handle_, attribute, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER));
}

// The driver's own cursors, never the driver manager's cursor library. A
// driver manager that cannot say which it uses is left as it is.
void Connection::useDriverCursors()
{
    SQLULEN current = 0;
    if (succeeded(api().GetConnectAttr(handle_, SQL_ATTR_ODBC_CURSORS, &current, sizeof current, nullptr))
        && current != SQL_CUR_USE_DRIVER)
        check(api().SetConnectAttr(handle_, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_DRIVER),
                                   SQL_IS_UINTEGER));
}

// Read committed where the driver starts at another level.
void Connection::readCommitted()
{
    SQLULEN isolation = 0;
    if (succeeded(api().GetConnectAttr(handle_, SQL_ATTR_TXN_ISOLATION, &isolation, sizeof isolation, nullptr))
        && isolation != SQL_TXN_READ_COMMITTED)
        check(api().SetConnectAttr(handle_, SQL_ATTR_TXN_ISOLATION,
                                   reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), SQL_IS_UINTEGER));
}

void Connection::open(std::string connectionString, SQLULEN loginTimeoutSeconds)
{
    SQLHDBC dbc = handle();
    // An already open connection keeps its settings and ignores this timeout.
    if (connected_) {
        wipe(connectionString.data(), connectionString.size());
        return;
    }
    try {
        // Repeated on every open because the handle, and whatever was set on it, survives
        // disconnect.
        useDriverCursors();
        check(api().SetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(loginTimeoutSeconds),
                                   SQL_IS_UINTEGER));
    } catch (...) {
        wipe(connectionString.data(), connectionString.size());
        throw;
    }
    SQLCHAR out[256] = {};
    SQLSMALLINT outLength = 0;
    // SQL_NTS relies on the terminator that std::string keeps after its data.
    const SQLRETURN rc = api().DriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connectionString.data()), SQL_NTS,
                                             out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    // Both buffers are wiped before check, so they are wiped when the connect fails too.
    wipe(connectionString.data(), connectionString.size());
    wipe(reinterpret_cast<char*>(out), sizeof out); // the completed string may echo the password
    check(rc);
    connected_ = true;
    // A new open may reach another driver, so each recorded answer is asked again.
    needLongDataLength_.reset();
    getDataAnyColumn_.reset();
    getDataBlock_.reset();
    forwardOnlyBookmarks_.reset();
    rowCountPerParameterSet_.reset();
    cursorsSurviveCommit_.reset();
    // Runs after connected_ is set, so if it raises the connection stays open and disconnect can
    // close it.
    readCommitted();
}

void Connection::disconnect()
{
    if (!connected_)
        return;
    releaseStatements();
    // If the disconnect fails, connected_ stays true and the statements are already released.
    check(api().Disconnect(handle_));
    connected_ = false;
}

void Connection::shutDown() noexcept
{
    releaseStatements();
    if (handle_) {
        // Return codes are ignored here, so a dead link cannot stop the handle being freed.
        if (connected_)
            api().Disconnect(handle_);
        api().FreeHandle(SQL_HANDLE_DBC, handle_);
    }
    handle_ = SQL_NULL_HANDLE;
    connected_ = false;
}

std::optional<std::string> Connection::infoText(SQLUSMALLINT info)
{
    SQLCHAR answer[256] = {};
    SQLSMALLINT length = 0;
    if (!succeeded(api().GetInfo(handle(), info, answer, sizeof answer, &length)))
        return std::nullopt;
    // The text ends at the first zero byte, at most 255 characters.
    return std::string(reinterpret_cast<const char*>(answer));
}

std::optional<SQLUINTEGER> Connection::infoMask(SQLUSMALLINT info)
{
    SQLUINTEGER mask = 0;
    if (!succeeded(api().GetInfo(handle(), info, &mask, sizeof mask, nullptr)))
        return std::nullopt;
    return mask;
}

bool Connection::needLongDataLength()
{
    if (!needLongDataLength_) {
        SQLCHAR answer[8] = {};
        SQLSMALLINT length = 0;
        // Uses check, so a driver without an answer raises and nothing is recorded, and the next
        // call asks again.
        check(api().GetInfo(handle_, SQL_NEED_LONG_DATA_LEN, answer, sizeof answer, &length));
        needLongDataLength_ = answer[0] == 'Y';
    }
    return *needLongDataLength_;
}

bool Connection::getDataAnyColumn()
{
    if (!getDataAnyColumn_)
        getDataAnyColumn_ = (infoMask(SQL_GETDATA_EXTENSIONS).value_or(0) & SQL_GD_ANY_COLUMN) != 0;
    return *getDataAnyColumn_;
}

bool Connection::getDataBlock()
{
    if (!getDataBlock_)
        getDataBlock_ = (infoMask(SQL_GETDATA_EXTENSIONS).value_or(0) & SQL_GD_BLOCK) != 0;
    return *getDataBlock_;
}

bool Connection::forwardOnlyBookmarks()
{
    if (!forwardOnlyBookmarks_)
        forwardOnlyBookmarks_ = (infoMask(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1).value_or(0) & SQL_CA1_BOOKMARK) != 0;
    return *forwardOnlyBookmarks_;
}

bool Connection::rowCountPerParameterSet()
{
    if (!rowCountPerParameterSet_)
        rowCountPerParameterSet_ = infoMask(SQL_PARAM_ARRAY_ROW_COUNTS).value_or(0) == SQL_PARC_BATCH;
    return *rowCountPerParameterSet_;
}

bool Connection::cursorsSurviveCommit()
{
    if (!cursorsSurviveCommit_) {
        SQLUSMALLINT behavior = SQL_CB_CLOSE;
        // A failed call counts as SQL_CB_CLOSE, so false is recorded.
        cursorsSurviveCommit_
            = succeeded(api().GetInfo(handle(), SQL_CURSOR_COMMIT_BEHAVIOR, &behavior, sizeof behavior, nullptr))
              && behavior == SQL_CB_PRESERVE;
    }
    return *cursorsSurviveCommit_;
}

void Connection::setAutocommit(bool on)
{
    setAttribute(SQL_ATTR_AUTOCOMMIT, on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
}

void Connection::commit() { check(api().EndTran(SQL_HANDLE_DBC, handle_, SQL_COMMIT)); }

void Connection::rollback() { check(api().EndTran(SQL_HANDLE_DBC, handle_, SQL_ROLLBACK)); }

// Nothing stops a duplicate; detach removes every copy of the pointer.
void Connection::attach(Statement* statement) { statements_.push_back(statement); }

void Connection::detach(Statement* statement) noexcept
{
    statements_.erase(std::remove(statements_.begin(), statements_.end(), statement), statements_.end());
}

void Connection::releaseStatements() noexcept
{
    // Releasing a statement detaches it, and can destroy others with it (the
    // table dataset drops its update statement when its own statement goes),
    // so take the one that is last now, every time.
    while (!statements_.empty()) {
        Statement* last = statements_.back();
        last->release();
        // Without this pop, a statement whose release leaves it attached would be released again
        // forever.
        if (!statements_.empty() && statements_.back() == last)
            statements_.pop_back(); // a release that did not detach
    }
}

void releaseError(const std::exception& error) noexcept
{
    const auto* odbcError = dynamic_cast<const EODBC*>(&error);
    // connection() is null once the connection is destroyed, so a late error does nothing.
    if (odbcError && odbcError->connectionLost())
        if (Connection* connection = odbcError->connection())
            connection->shutDown();
}

} // namespace cc::odbc
