#include "odbc/statement.h"

#include "datasource/connection.h"
#include "odbc/check.h"

namespace cc::odbc {

Statement::Statement(datasource::Connection& connection) : connection_(connection)
{
    SQLHANDLE stmt = SQL_NULL_HANDLE;
    SQLHDBC dbc = connection.handle();
    odbc::check(api().AllocHandle(SQL_HANDLE_STMT, dbc, &stmt), HandleKind::Connection, dbc, &connection);
    handle_ = stmt;
    connection_.attach(this);
}

Statement::~Statement() { release(); }

void Statement::release() noexcept
{
    if (!handle_)
        return;
    api().FreeStmt(handle_, SQL_CLOSE);
    api().FreeHandle(SQL_HANDLE_STMT, handle_);
    handle_ = SQL_NULL_HANDLE;
    connection_.detach(this);
    if (onRelease) {
        try {
            onRelease();
        } catch (...) {
        }
    }
}

SQLRETURN Statement::check(SQLRETURN rc) const { return odbc::check(rc, HandleKind::Statement, handle_, &connection_); }

void Statement::setAttribute(SQLINTEGER attribute, SQLULEN value)
{
    SQLULEN current = 0;
    SQLRETURN rc = api().GetStmtAttr(handle_, attribute, &current, sizeof current, nullptr);
    if (succeeded(rc) && current == value)
        return;
    check(api().SetStmtAttr(handle_, attribute, reinterpret_cast<SQLPOINTER>(value), 0));
}

void Statement::makeReadOnlyForwardOnly()
{
    setAttribute(SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY);
    setAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY);
    setAttribute(SQL_ATTR_ROW_ARRAY_SIZE, 1);
}

void Statement::prepare(const std::string& text)
{
    check(api().Prepare(handle_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS));
}

SQLRETURN Statement::execute()
{
    SQLRETURN rc = api().Execute(handle_);
    if (rc == SQL_NO_DATA || rc == SQL_NEED_DATA)
        return rc;
    return check(rc);
}

bool Statement::fetch() { return checkData(api().Fetch(handle_), HandleKind::Statement, handle_, &connection_); }

void Statement::closeCursor() { check(api().FreeStmt(handle_, SQL_CLOSE)); }

} // namespace cc::odbc
