#pragma once
// The real driver manager behind a spy: records the statement texts the
// product prepares and lets a test change single answers, for the few cases
// no real driver produces. Everything else reaches the real driver.

#include "odbc/api.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cc::test {

class SpyApi : public odbc::Api {
public:
    std::vector<std::string> prepared;

    // Called before a statement text is prepared (after it is recorded).
    std::function<void(const std::string&)> beforePrepare;
    // May change what SQLDescribeCol reports for a column.
    std::function<void(SQLUSMALLINT column, std::string& name, SQLSMALLINT& type)> describe;
    // May answer SQLColAttribute instead of the driver (return a value to do so).
    std::function<std::optional<SQLRETURN>(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT max,
                                           SQLSMALLINT* length, SQLLEN* number)>
        colAttribute;

    std::size_t preparedStartingWith(const std::string& prefix) const;

    SQLRETURN Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) override;
    SQLRETURN DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameMax, SQLSMALLINT* nameLen,
                          SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) override;
    SQLRETURN ColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT max,
                           SQLSMALLINT* length, SQLLEN* number) override;
};

} // namespace cc::test
