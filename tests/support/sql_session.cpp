/*
 * Opens its own ODBC environment and connection and runs plain statements on it. exec, query and
 * insert each allocate a statement handle through the local Stmt guard, which frees it when the
 * call returns. Every result code goes through ok, which throws std::runtime_error carrying the
 * first diagnostic record. query fetches each column of each row with SQLGetData into optional
 * strings, with NULL as an empty optional. beginTransaction must be followed by endTransaction,
 * since autocommit stays off in between.
 */
#include "tests/support/sql_session.h"

#include "tests/support/quoting.h"

#include <stdexcept>

namespace cc::test {

namespace {

// Only the first diagnostic record is read; its SQLSTATE and message text are joined by a blank.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE h)
{
    SQLCHAR state[6] = {}, text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len)))
        return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
    return "(no diagnostic)";
}

void ok(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const std::string& what)
{
    // SQL_NO_DATA counts as success, so a searched UPDATE or DELETE that touches no row does not
    // throw.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw std::runtime_error(what + ": " + diagnostics(type, h));
}

struct Stmt {
    SQLHSTMT h = SQL_NULL_HANDLE;
    // A failed allocation is reported from the connection's diagnostics, as the statement handle
    // does not exist yet.
    explicit Stmt(SQLHDBC dbc) { ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc, "alloc"); }
    ~Stmt() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
};

} // namespace

SqlSession::SqlSession(const std::string& dsn, const std::string& user, const std::string& password)
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::string text = "DSN=" + dsn + ";UID=" + user + ";";
    // Braces around the password keep a semicolon in it from ending the attribute; an empty
    // password adds no PWD attribute at all.
    if (!password.empty())
        text += "PWD={" + password + "};";
    ok(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                        SQL_DRIVER_NOPROMPT),
       SQL_HANDLE_DBC, dbc_, "connect " + dsn);
}

SqlSession::~SqlSession()
{
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void SqlSession::exec(const std::string& sql)
{
    Stmt st(dbc_);
    ok(SQLExecDirect(st.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), SQL_HANDLE_STMT, st.h,
       sql);
}

// Every exception is swallowed, so the caller learns nothing of a failure.
void SqlSession::tryExec(const std::string& sql) noexcept
{
    try {
        exec(sql);
    } catch (...) {
    }
}

std::vector<Row> SqlSession::query(const std::string& sql)
{
    Stmt st(dbc_);
    ok(SQLExecDirect(st.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), SQL_HANDLE_STMT, st.h,
       sql);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st.h, &columns);
    // Column types are read once before fetching so that each value is fetched in the right C
    // type.
    std::vector<SQLSMALLINT> types(columns);
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
        SQLCHAR name[256];
        SQLSMALLINT nameLen = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(st.h, c, name, sizeof name, &nameLen, &types[c - 1], &size, &digits, &nullable);
    }
    std::vector<Row> rows;
    for (;;) {
        SQLRETURN rc = SQLFetch(st.h);
        if (rc == SQL_NO_DATA)
            break;
        ok(rc, SQL_HANDLE_STMT, st.h, "fetch");
        Row row;
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            const SQLSMALLINT t = types[c - 1];
            // Floating-point values come back as the 8 raw bytes of the double in host byte order,
            // not as text, so a comparison is exact to the bit.
            if (t == SQL_DOUBLE || t == SQL_FLOAT || t == SQL_REAL) {
                double d = 0;
                SQLLEN ind = 0;
                ok(SQLGetData(st.h, c, SQL_C_DOUBLE, &d, sizeof d, &ind), SQL_HANDLE_STMT, st.h, "getdata");
                row.push_back(ind == SQL_NULL_DATA ? Value() : Value(std::string(reinterpret_cast<char*>(&d), 8)));
                continue;
            }
            // Bytes as bytes; everything else as the driver's text.
            const bool binary = t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY;
            const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
            // SQL_C_CHAR writes a terminating NUL into the buffer, so a full text part holds 4095
            // bytes, while a binary part fills all 4096.
            const std::size_t room = binary ? 4096 : 4095;
            std::string value;
            char buf[4096];
            SQLLEN ind = 0;
            bool isNull = false;
            // Long values arrive in parts, and SQL_SUCCESS_WITH_INFO means more remains. For a
            // 10000-byte text, ind reads 10000 and then 5905, both above room, so 4095 bytes are
            // taken twice; the last call returns SQL_SUCCESS with ind 1810.
            for (;;) {
                SQLRETURN r = SQLGetData(st.h, c, cType, buf, sizeof buf, &ind);
                if (r == SQL_NO_DATA)
                    break;
                ok(r, SQL_HANDLE_STMT, st.h, "getdata");
                if (ind == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                // SQL_NO_TOTAL or a length beyond room means the buffer was filled.
                const auto got
                    = (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(room)) ? room : static_cast<std::size_t>(ind);
                value.append(buf, got);
                if (r == SQL_SUCCESS)
                    break;
            }
            row.push_back(isNull ? Value() : Value(value));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string SqlSession::scalar(const std::string& sql)
{
    auto rows = query(sql);
    // No row, no column and a NULL value all give the empty string, just as a stored empty text
    // does.
    if (rows.empty() || rows[0].empty() || !rows[0][0])
        return {};
    return *rows[0][0];
}

void SqlSession::insert(const std::string& sql, const Row& values, const std::vector<bool>& binary)
{
    Stmt st(dbc_);
    ok(SQLPrepare(st.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), SQL_HANDLE_STMT, st.h,
       sql);
    // The length indicators must outlive the loop, because SQLExecute reads them through the
    // pointers bound below.
    std::vector<SQLLEN> ind(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Columns beyond the end of binary are bound as text.
        const bool bin = i < binary.size() && binary[i];
        const Value& v = values[i];
        ind[i] = v ? static_cast<SQLLEN>(v->size()) : SQL_NULL_DATA;
        // The column size is never zero, even for an empty or NULL value.
        ok(SQLBindParameter(st.h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, bin ? SQL_C_BINARY : SQL_C_CHAR,
                            bin ? SQL_LONGVARBINARY : SQL_LONGVARCHAR, v ? std::max<SQLULEN>(v->size(), 1) : 1, 0,
                            v ? const_cast<char*>(v->data()) : nullptr, v ? ind[i] : 0, &ind[i]),
           SQL_HANDLE_STMT, st.h, "bind");
    }
    ok(SQLExecute(st.h), SQL_HANDLE_STMT, st.h, sql);
}

void SqlSession::beginTransaction()
{
    ok(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER),
       SQL_HANDLE_DBC, dbc_, "autocommit off");
}

void SqlSession::endTransaction(bool commit)
{
    // Autocommit is turned back on only after the commit or rollback succeeded; a throw from
    // SQLEndTran leaves it off.
    ok(SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, dbc_,
       commit ? "commit" : "rollback");
    ok(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER),
       SQL_HANDLE_DBC, dbc_, "autocommit on");
}

void dropTable(SqlSession& sql, const std::string& name)
{
    // The quoted name keeps odd characters and case intact; any failure is ignored.
    sql.tryExec("DROP TABLE IF EXISTS " + quotedName(name));
}

} // namespace cc::test
