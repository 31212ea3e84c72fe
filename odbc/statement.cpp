/*
 * Wraps one ODBC statement handle on a connection. The constructor allocates the handle and
 * registers the object with the connection; release, which the destructor also runs, frees the
 * handle, unregisters it and then runs onRelease. Every driver call goes through api(), and check
 * turns a failed return code into an exception raised with this handle and the connection
 * reference; fetch and moreResults go through checkData and return a bool instead. The other
 * methods are thin typed wrappers over catalog queries, prepare and execute with data-at-execution
 * parameters, result-column description, bindings, and row reads.
 */
#include "odbc/statement.h"

#include "odbc/check.h"
#include "odbc/connection.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cc::odbc {

namespace {

// ODBC declares text arguments as non-const SQLCHAR*, so the const is cast away. The string keeps
// ownership of the bytes and must outlive the call.
SQLCHAR* sqlText(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.data())); }
// An empty string becomes a null pointer with length 0. In the catalog functions a null argument
// places no restriction on the search, while an empty string would match only the empty name.
SQLCHAR* orNull(const std::string& s) { return s.empty() ? nullptr : sqlText(s); }
// Narrowed to SQLSMALLINT, the width the catalog functions take for name lengths.
SQLSMALLINT length(const std::string& s) { return static_cast<SQLSMALLINT>(s.size()); }

} // namespace

// connectionRef_ is set before the allocation, so a failed AllocHandle is reported against the
// right connection. If check throws, attach never runs and the connection never sees this object.
Statement::Statement(Connection& connection) : connection_(connection), connectionRef_(connection.ref())
{
    SQLHANDLE stmt = SQL_NULL_HANDLE;
    SQLHDBC dbc = connection.handle();
    // No statement handle exists yet, so diagnostics for a failed allocation are read from the
    // connection handle.
    odbc::check(api().AllocHandle(SQL_HANDLE_STMT, dbc, &stmt), HandleKind::Connection, dbc, connectionRef_);
    handle_ = stmt;
    connection_.attach(this);
}

Statement::~Statement() { release(); }

void Statement::release() noexcept
{
    // This makes release idempotent. After the first run handle_ is null, so a later destructor
    // call, or a release driven by the connection, returns at once.
    if (!handle_)
        return;
    // The return codes are ignored because release is noexcept. The cursor is closed before the
    // handle is freed.
    api().FreeStmt(handle_, SQL_CLOSE);
    api().FreeHandle(SQL_HANDLE_STMT, handle_);
    // handle_ is cleared before detach and the callback, so anything they trigger sees allocated()
    // as false and cannot free the handle twice.
    handle_ = SQL_NULL_HANDLE;
    connection_.detach(this);
    if (onRelease) {
        // An exception from the owner's callback is swallowed so that release, and the destructor
        // that calls it, stays noexcept.
        try {
            onRelease();
        } catch (...) {
        }
    }
}

// The code is returned so that callers can still act on SQL_SUCCESS_WITH_INFO; the piecewise
// reads, for example, loop on it.
SQLRETURN Statement::check(SQLRETURN rc) const
{
    return odbc::check(rc, HandleKind::Statement, handle_, connectionRef_);
}

std::optional<SQLULEN> Statement::attribute(SQLINTEGER attribute) const
{
    SQLULEN value = 0;
    // A failed read yields no value instead of throwing, so setAttribute then goes on to set the
    // attribute anyway.
    if (!succeeded(api().GetStmtAttr(handle_, attribute, &value, sizeof value, nullptr)))
        return std::nullopt;
    return value;
}

void Statement::setAttribute(SQLINTEGER attribute, SQLULEN value)
{
    // An empty optional never equals a value, so an attribute that cannot be read is always set.
    // Example: a cursor type already SQL_CURSOR_FORWARD_ONLY skips the SetStmtAttr call.
    if (this->attribute(attribute) == value)
        return;
    // An integer attribute travels in the pointer argument itself, as ODBC prescribes, and its
    // length argument is then ignored.
    check(api().SetStmtAttr(handle_, attribute, reinterpret_cast<SQLPOINTER>(value), 0));
}

void Statement::makeReadOnlyForwardOnly()
{
    setAttribute(SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY);
    setAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY);
    setAttribute(SQL_ATTR_ROW_ARRAY_SIZE, 1);
}

void Statement::tables(const std::string& schema, const std::string& name, const std::string& type)
{
    // The catalog argument is always null. A null name or type lists every table in the schema.
    check(api().Tables(handle_, nullptr, 0, orNull(schema), length(schema), orNull(name), length(name), orNull(type),
                       length(type)));
}

void Statement::specialColumns(const std::string& schema, const std::string& table)
{
    // The table name goes through sqlText even when empty, because a table is required here.
    // SQL_SCOPE_CURROW and SQL_NULLABLE ask for the best row identifier, including nullable
    // columns.
    check(api().SpecialColumns(handle_, SQL_BEST_ROWID, nullptr, 0, orNull(schema), length(schema), sqlText(table),
                               length(table), SQL_SCOPE_CURROW, SQL_NULLABLE));
}

void Statement::primaryKeys(const std::string& schema, const std::string& table)
{
    // As with specialColumns, the table is always passed as given, never as a null pointer.
    check(api().PrimaryKeys(handle_, nullptr, 0, orNull(schema), length(schema), sqlText(table), length(table)));
}

void Statement::foreignKeys(const std::string& schema, const std::string& table, bool referencing)
{
    const SQLSMALLINT schemaLength = length(schema), tableLength = length(table);
    SQLCHAR* const schemaText = orNull(schema);
    SQLCHAR* const tableText = sqlText(table);
    // With referencing true, the table fills the foreign-key side, giving the keys it holds. With
    // false, it fills the primary-key side, giving the keys that point at it.
    if (referencing)
        check(api().ForeignKeys(handle_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, schemaText, schemaLength,
                                tableText, tableLength));
    else
        check(api().ForeignKeys(handle_, nullptr, 0, schemaText, schemaLength, tableText, tableLength, nullptr, 0,
                                nullptr, 0, nullptr, 0));
}

void Statement::prepare(const std::string& text)
{
    // The explicit length means the text needs no terminator.
    check(api().Prepare(handle_, sqlText(text), static_cast<SQLINTEGER>(text.size())));
}

Executed Statement::execute()
{
    const SQLRETURN rc = api().Execute(handle_);
    // NoData and NeedData are tested before check, so neither is raised as a failure.
    if (rc == SQL_NO_DATA)
        return Executed::NoData;
    if (rc == SQL_NEED_DATA)
        return Executed::NeedData;
    check(rc);
    return Executed::Done;
}

Statement::ParameterRequest Statement::nextParameter()
{
    SQLPOINTER token = nullptr;
    const SQLRETURN rc = api().ParamData(handle_, &token);
    // The token reverses the cast in bindParameterAtExecution. Parameter 3, bound with token 0x3,
    // comes back here as 3.
    if (rc == SQL_NEED_DATA)
        // The token is what bindParameterAtExecution bound as the buffer.
        return {Executed::NeedData, static_cast<SQLUSMALLINT>(reinterpret_cast<std::uintptr_t>(token))};
    if (rc == SQL_NO_DATA)
        return {Executed::NoData};
    check(rc);
    return {Executed::Done};
}

void Statement::putData(const char* data, std::size_t length)
{
    // PutData's pointer is non-const, but the bytes are input and are only read.
    check(api().PutData(handle_, const_cast<char*>(data), static_cast<SQLLEN>(length)));
}

SQLLEN Statement::rowCount()
{
    SQLLEN rows = 0;
    check(api().RowCount(handle_, &rows));
    return rows;
}

std::optional<SQLLEN> Statement::cursorRowCount() const
{
    // Starting at -1 means any negative count, including a driver's "unknown", yields no value.
    // Record 0 is the diagnostic header, where the cursor row count lives.
    SQLLEN rows = -1;
    if (!succeeded(
            api().GetDiagField(SQL_HANDLE_STMT, handle_, 0, SQL_DIAG_CURSOR_ROW_COUNT, &rows, SQL_IS_INTEGER, nullptr))
        || rows < 0)
        return std::nullopt;
    return rows;
}

SQLSMALLINT Statement::columnCount()
{
    // Asked of column 1: SQLite's driver refuses column 0 (07009).
    return static_cast<SQLSMALLINT>(columnNumber(1, SQL_DESC_COUNT));
}

ColumnDescription Statement::describeColumn(SQLUSMALLINT column)
{
    ColumnDescription d;
    // The buffer starts at 256 bytes and grows only when a name does not fit.
    std::vector<SQLCHAR> name(256);
    SQLSMALLINT nameLength = 0;
    for (;;) {
        check(api().DescribeCol(handle_, column, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                &d.sqlType, &d.size, &d.digits, &d.nullable));
        // nameLength is the full name length without the terminator. Example: a 300-byte name
        // gives 300 >= 256, so the buffer grows to 301 and the second call ends the loop with 300
        // < 301.
        if (static_cast<std::size_t>(nameLength) < name.size())
            break;
        name.resize(static_cast<std::size_t>(nameLength) + 1);
    }
    // A negative length from the driver is clamped to an empty name.
    d.name.assign(reinterpret_cast<const char*>(name.data()),
                  static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)));
    return d;
}

std::optional<std::string> Statement::columnText(SQLUSMALLINT column, SQLUSMALLINT field) const
{
    // The buffer is fixed, so longer attribute text is cut to 1023 bytes, leaving one byte for the
    // terminator.
    std::vector<char> buffer(1024);
    SQLSMALLINT length = 0;
    if (!succeeded(api().ColAttribute(handle_, column, field, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()),
                                      &length, nullptr)))
        return std::nullopt;
    // Clamping to size - 1 keeps a truncated result, whose reported length exceeds the buffer,
    // inside what was actually written.
    const std::size_t n
        = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), buffer.size() - 1);
    return std::string(buffer.data(), n);
}

SQLLEN Statement::columnNumber(SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLLEN number = 0;
    // For a numeric field the character buffer is null and the value arrives through the last
    // argument.
    check(api().ColAttribute(handle_, column, field, nullptr, 0, nullptr, &number));
    return number;
}

void Statement::bindColumn(SQLUSMALLINT column, SQLSMALLINT cType, void* buffer, std::size_t length, SQLLEN* indicator)
{
    check(api().BindCol(handle_, column, cType, buffer, static_cast<SQLLEN>(length), indicator));
}

void Statement::bindParameter(SQLUSMALLINT number, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                              SQLSMALLINT digits, const void* buffer, SQLLEN length, SQLLEN* indicator)
{
    // An input parameter's buffer is only read.
    check(api().BindParameter(handle_, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, const_cast<void*>(buffer),
                              length, indicator));
}

void Statement::bindParameterAtExecution(SQLUSMALLINT number, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                                         SQLSMALLINT digits, SQLLEN length, SQLLEN* indicator)
{
    // The parameter number itself is stored as the buffer pointer. ParamData later hands it back
    // as the token, which tells nextParameter which parameter is wanted.
    const auto token = reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(number));
    check(
        api().BindParameter(handle_, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, token, length, indicator));
}

bool Statement::moreResults()
{
    // checkData turns the end of the results into false instead of an exception.
    return checkData(api().MoreResults(handle_), HandleKind::Statement, handle_, connectionRef_);
}

void Statement::setPointerAttribute(SQLINTEGER attribute, void* value)
{
    // SQL_IS_POINTER tells the driver that value is an address, not an integer.
    check(api().SetStmtAttr(handle_, attribute, value, SQL_IS_POINTER));
}

bool Statement::fetch() { return checkData(api().Fetch(handle_), HandleKind::Statement, handle_, connectionRef_); }

// SQL_POSITION only moves the cursor within the fetched block; SQL_LOCK_NO_CHANGE leaves locking
// as it is.
void Statement::position(SQLSETPOSIROW row) { check(api().SetPos(handle_, row, SQL_POSITION, SQL_LOCK_NO_CHANGE)); }

std::optional<SQLSMALLINT> Statement::readShort(SQLUSMALLINT column)
{
    SQLSMALLINT value = 0;
    SQLLEN indicator = 0;
    // The indicator tells NULL apart from a real 0 in value.
    check(api().GetData(handle_, column, SQL_C_SSHORT, &value, sizeof value, &indicator));
    if (indicator == SQL_NULL_DATA)
        return std::nullopt;
    return value;
}

std::optional<SQLBIGINT> Statement::readBigInt(SQLUSMALLINT column)
{
    SQLBIGINT value = 0;
    SQLLEN indicator = 0;
    // This is the same pattern as readShort, with a 64-bit signed target.
    check(api().GetData(handle_, column, SQL_C_SBIGINT, &value, sizeof value, &indicator));
    if (indicator == SQL_NULL_DATA)
        return std::nullopt;
    return value;
}

// Unlike reset and release, this raises on failure.
void Statement::closeCursor() { check(api().FreeStmt(handle_, SQL_CLOSE)); }

void Statement::reset() noexcept
{
    if (!handle_)
        return;
    // The order is: close the cursor, drop the parameter bindings, drop the column bindings. The
    // return codes are ignored to keep noexcept, and the handle stays allocated for reuse.
    api().FreeStmt(handle_, SQL_CLOSE);
    api().FreeStmt(handle_, SQL_RESET_PARAMS);
    api().FreeStmt(handle_, SQL_UNBIND);
}

} // namespace cc::odbc
