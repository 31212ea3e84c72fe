#pragma once
// A statement handle on a connection, with typed methods for what the
// engine asks of a statement: no return codes, no output parameters. The
// connection knows its live statements, so that closing it (or losing it)
// releases them all.

#include "odbc/api.h"
#include "odbc/error.h"

#include <functional>
#include <optional>
#include <string>

namespace cc::odbc {

class Connection;

// A result column as SQLDescribeCol reports it.
struct ColumnDescription {
    std::string name;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
};

// What an execute answered, beside the failures it raises.
enum class Executed {
    Done,
    NoData,   // an UPDATE that matched no row (some drivers answer so)
    NeedData, // parameters at execution time are wanted
};

class Statement {
public:
    // Allocates the handle on the connection, which must be open.
    explicit Statement(Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const noexcept { return handle_; }
    bool allocated() const noexcept { return handle_ != SQL_NULL_HANDLE; }

    // Closes the cursor and frees the handle; never throws. Runs the release
    // callback so that the statement's owner forgets what it held.
    void release() noexcept;
    std::function<void()> onRelease;

    // Raises EODBC for a failed call made on this statement.
    SQLRETURN check(SQLRETURN rc) const;

    // Attributes. set only calls the driver where its current value differs.
    std::optional<SQLULEN> attribute(SQLINTEGER attribute) const;
    void setAttribute(SQLINTEGER attribute, SQLULEN value);
    // Read-only, forward-only, one row per fetch.
    void makeReadOnlyForwardOnly();

    // Catalog functions; the result is read with fetch and the column reads.
    // An empty schema goes as a null pointer.
    void tables(const std::string& schema, const std::string& name, const std::string& type);
    void specialColumns(const std::string& schema, const std::string& table);
    void primaryKeys(const std::string& schema, const std::string& table);
    // The foreign keys that refer to the table (referencing false) or that
    // it holds (true).
    void foreignKeys(const std::string& schema, const std::string& table, bool referencing);

    void prepare(const std::string& text);
    Executed execute();
    // During NeedData: what the driver wants next. NeedData carries the
    // number of the parameter it wants; Done and NoData end the execute as
    // execute() would.
    struct ParameterRequest {
        Executed executed = Executed::Done;
        SQLUSMALLINT parameter = 0;
    };
    ParameterRequest nextParameter();
    // A piece of the wanted parameter's value.
    void putData(const char* data, std::size_t length);
    // The rows an UPDATE changed.
    SQLLEN rowCount();
    // Moves to the next result (the next set of a parameter array): false
    // when there is none.
    bool moreResults();
    // A statement attribute that is a pointer to the caller's memory.
    void setPointerAttribute(SQLINTEGER attribute, void* value);
    // The cursor's row count as the driver knows it right after the execute
    // (the first fetch replaces the diagnostics); no value when unknown.
    std::optional<SQLLEN> cursorRowCount() const;

    // The result's columns.
    SQLSMALLINT columnCount();
    ColumnDescription describeColumn(SQLUSMALLINT column);
    // A text attribute of a result column, byte-exact; no value when the call fails.
    std::optional<std::string> columnText(SQLUSMALLINT column, SQLUSMALLINT field) const;
    // A numeric attribute of a result column (raises when the call fails).
    SQLLEN columnNumber(SQLUSMALLINT column, SQLUSMALLINT field);

    void bindColumn(SQLUSMALLINT column, SQLSMALLINT cType, void* buffer, std::size_t length, SQLLEN* indicator);
    // An input parameter read from the buffer at every execute.
    void bindParameter(SQLUSMALLINT number, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                       const void* buffer, SQLLEN length, SQLLEN* indicator);
    // An input parameter sent at execution time (see nextParameter); the
    // indicator holds SQL_LEN_DATA_AT_EXEC(length).
    void bindParameterAtExecution(SQLUSMALLINT number, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                                  SQLSMALLINT digits, SQLLEN length, SQLLEN* indicator);

    // Fetches the next row (the next block of rows under a row array size
    // over 1): false at the end of the rows.
    bool fetch();
    // Makes row (1-based) of the block fetched last the one SQLGetData reads.
    void position(SQLSETPOSIROW row);
    // A small number of the current row; no value for NULL.
    std::optional<SQLSMALLINT> readShort(SQLUSMALLINT column);
    std::optional<SQLBIGINT> readBigInt(SQLUSMALLINT column);

    void closeCursor();
    // Closes the cursor, forgets parameters and column bindings; never throws.
    void reset() noexcept;

    ConnectionRef connectionRef() const { return connectionRef_; }

private:
    Connection& connection_;
    ConnectionRef connectionRef_;
    SQLHSTMT handle_ = SQL_NULL_HANDLE;
};

} // namespace cc::odbc
