/*
 * Wraps the odbc::Api calls so a test can watch and bend them. Prepare records each statement text
 * and runs an optional hook before passing the call on. DescribeCol lets a hook rewrite the
 * reported name and type after the real call succeeded. ColAttribute lets a hook answer in place
 * of the driver. Each hook is a public std::function field that runs only when it is set.
 */
#include "tests/support/spy_api.h"

#include <algorithm>
#include <cstring>

namespace cc::test {

std::size_t SpyApi::preparedStartingWith(const std::string& prefix) const
{
    // Counts the texts whose first prefix.size() bytes equal prefix; a text shorter than the
    // prefix compares unequal, and an empty prefix counts every text.
    return static_cast<std::size_t>(std::count_if(prepared.begin(), prepared.end(), [&](const std::string& t) {
        return t.compare(0, prefix.size(), prefix) == 0;
    }));
}

SQLRETURN SpyApi::Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length)
{
    // SQL_NTS means the text ends at its NUL; otherwise exactly length bytes are taken.
    const std::string t = length == SQL_NTS ? std::string(reinterpret_cast<char*>(text))
                                            : std::string(reinterpret_cast<char*>(text), static_cast<size_t>(length));
    prepared.push_back(t);
    if (beforePrepare)
        beforePrepare(t);
    return Api::Prepare(stmt, text, length);
}

SQLRETURN SpyApi::DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameMax,
                              SQLSMALLINT* nameLen, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                              SQLSMALLINT* nullable)
{
    SQLRETURN rc = Api::DescribeCol(stmt, column, name, nameMax, nameLen, type, size, digits, nullable);
    if (describe && SQL_SUCCEEDED(rc)) {
        std::string n(reinterpret_cast<char*>(name), static_cast<size_t>(*nameLen));
        describe(column, n, *type);
        // The rewritten name is cut to nameMax - 1 bytes plus its terminator, while nameLen
        // reports the full rewritten length.
        const auto len = std::min<std::size_t>(n.size(), static_cast<std::size_t>(nameMax) - 1);
        std::memcpy(name, n.data(), len);
        name[len] = 0;
        *nameLen = static_cast<SQLSMALLINT>(n.size());
    }
    return rc;
}

SQLRETURN SpyApi::ColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT max,
                               SQLSMALLINT* length, SQLLEN* number)
{
    if (colAttribute)
        if (auto answer = colAttribute(column, field, text, max, length, number))
            return *answer;
    return Api::ColAttribute(stmt, column, field, text, max, length, number);
}

} // namespace cc::test
