/*
 * Thin owners of ODBC handles. Link holds an environment and a connection, and Statement holds a
 * statement handle made from such a connection. check turns every failing return into
 * std::runtime_error carrying the first diagnostic record. A Statement must be destroyed before
 * the Link whose connection made it, because ~Link disconnects and frees the connection. exec and
 * scalar each make and free their own Statement per call.
 */
#include "bench/odbc_link.h"

#include <stdexcept>

namespace cc::bench {

SQLRETURN check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const std::string& what)
{
    // SQL_NO_DATA passes through so callers can test it for the end of rows or for a statement
    // that touched nothing.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return rc;
    SQLCHAR state[6] = {}, text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string detail = "(no diagnostic)";
    // Only the first diagnostic record is read, and its text is cut to what fits 1024 bytes.
    if (SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, 1, state, &native, text, sizeof text, &length)))
        detail = std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
    throw std::runtime_error(what + ": " + detail);
}

Statement::Statement(SQLHDBC dbc)
{
    bench::check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_), SQL_HANDLE_DBC, dbc, "allocating a statement");
}

Statement::~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, h_); }

Link::Link(const std::string& dsn, const std::vector<std::string>& attributes)
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    // Each attribute is appended after DSN and UID as "Key=value;".
    std::string text = "DSN=" + dsn + ";UID=sa;";
    for (const auto& a : attributes)
        text += a + ";";
    bench::check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT),
                 SQL_HANDLE_DBC, dbc_, "connecting to " + dsn);
}

Link::~Link()
{
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

long long Link::exec(const std::string& sql)
{
    Statement st(dbc_);
    SQLSetStmtAttr(st.handle(), SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);
    // Error messages name only the first 200 characters of a long statement.
    const std::string shown = sql.size() > 200 ? sql.substr(0, 200) + "..." : sql;
    const SQLRETURN rc
        = st.check(SQLExecDirect(st.handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
                   shown);
    SQLLEN rows = -1;
    if (rc != SQL_NO_DATA)
        SQLRowCount(st.handle(), &rows);
    // SQL_NO_DATA from SQLExecDirect means no rows were affected and is reported as 0. Otherwise
    // rows stays -1 when SQLRowCount does not set it.
    return rc == SQL_NO_DATA ? 0 : rows;
}

std::string Link::scalar(const std::string& sql)
{
    Statement st(dbc_);
    st.check(SQLExecDirect(st.handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), sql);
    if (st.check(SQLFetch(st.handle()), "fetch") == SQL_NO_DATA)
        return {};
    // Longer values come back cut to 255 characters, since truncation is a success with info that
    // check accepts.
    char buffer[256] = {};
    SQLLEN indicator = 0;
    st.check(SQLGetData(st.handle(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator), "get data");
    return indicator == SQL_NULL_DATA ? std::string() : std::string(buffer);
}

std::string Link::info(SQLUSMALLINT type)
{
    char buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc_, type, buffer, sizeof buffer, &length)))
        return "?";
    return buffer;
}

} // namespace cc::bench
