#pragma once
// A second, independent connection for the tests: sets up fixtures and reads
// back what a run wrote. Plain ODBC calls, none of the product's code, so a
// fault of the product cannot hide in the check.

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

namespace cc::test {

using Value = std::optional<std::string>; // no value: NULL
using Row = std::vector<Value>;

class SqlSession {
public:
    explicit SqlSession(const std::string& dsn, const std::string& user = "sa", const std::string& password = "");
    ~SqlSession();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;

    // Runs one statement; throws std::runtime_error with the driver's text.
    void exec(const std::string& sql);
    // Runs a statement, ignoring failure (DROP TABLE of a missing table).
    void tryExec(const std::string& sql) noexcept;
    // Every row and column: floating-point columns as the 8 bytes of their
    // double, byte strings as bytes, everything else as the driver's text.
    std::vector<Row> query(const std::string& sql);
    // The first column of the first row as text.
    std::string scalar(const std::string& sql);
    // Inserts one row with every value bound as a parameter (SQL_C_CHAR text
    // or, with binary = true for that column, bytes).
    void insert(const std::string& sql, const Row& values, const std::vector<bool>& binary = {});
    // Statements from here on run in one transaction, until it is ended:
    // committed or rolled back, and autocommit is on again.
    void beginTransaction();
    void endTransaction(bool commit);

    SQLHDBC handle() const { return dbc_; }

private:
    SQLHENV env_ = SQL_NULL_HANDLE;
    SQLHDBC dbc_ = SQL_NULL_HANDLE;
};

// Drops the table if it exists (quoting the name).
void dropTable(SqlSession& sql, const std::string& name);

} // namespace cc::test
