#pragma once
// Plain ODBC for the benchmark's own work (making tables, the hand-written
// UPDATE, reading back, the baseline): none of the product's code, so what
// the benchmark checks and the floor it measures do not lean on the product.

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace cc::bench {

// Throws std::runtime_error naming `what` and the handle's first diagnostic
// when rc is neither success nor SQL_NO_DATA; returns rc otherwise.
SQLRETURN check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const std::string& what);

// A statement handle, freed with the object.
class Statement {
public:
    explicit Statement(SQLHDBC dbc);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT handle() const { return h_; }
    SQLRETURN check(SQLRETURN rc, const std::string& what) const { return bench::check(rc, SQL_HANDLE_STMT, h_, what); }

private:
    SQLHSTMT h_ = SQL_NULL_HANDLE;
};

// One connection to a data source, as user "sa" without a password (the
// test bench's login); `attributes` ("Key=value") override the data source's.
class Link {
public:
    explicit Link(const std::string& dsn, const std::vector<std::string>& attributes = {});
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    SQLHDBC handle() const { return dbc_; }

    // Runs one statement as written: the driver does not scan it for ODBC
    // escapes, so braces in literals stay braces. Returns the rows it
    // changed (-1 when the driver does not say).
    long long exec(const std::string& sql);
    // The first column of the first row, as text ("" for none or NULL).
    std::string scalar(const std::string& sql);
    // SQLGetInfo text.
    std::string info(SQLUSMALLINT type);

private:
    SQLHENV env_ = SQL_NULL_HANDLE;
    SQLHDBC dbc_ = SQL_NULL_HANDLE;
};

} // namespace cc::bench
