#include "odbc/read_value.h"

#include "errors/errors.h"
#include "odbc/c_types.h"

#include <algorithm>
#include <vector>

namespace cc::odbc {

std::optional<std::string> readWhole(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType, std::size_t piece)
{
    std::string value;
    if (!readWhole(statement, column, cType, value, piece))
        return std::nullopt;
    return value;
}

bool readWhole(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType, std::string& value, std::size_t piece)
{
    value.clear();
    const std::size_t term = terminatorSize(cType);
    // Every text column of every row comes through here: keep one buffer.
    thread_local std::vector<char> buffer;
    if (buffer.size() < piece + term)
        buffer.resize(piece + term);
    SQLLEN indicator = 0;
    SQLRETURN rc = statement.check(
        api().GetData(statement.handle(), column, cType, buffer.data(), static_cast<SQLLEN>(piece + term), &indicator));
    if (indicator == SQL_NULL_DATA)
        return false;
    if (indicator == SQL_NO_TOTAL)
        throw EODBCExpress("Unable to retrieve blob.  You may have to increase the BlobSize property.");

    const std::size_t total = static_cast<std::size_t>(indicator);
    // Room for the whole value at once, within reason: a driver's wrong
    // total must not become one huge allocation (the count check below
    // reports it).
    value.reserve(std::min<std::size_t>(total, std::size_t{64} << 20));
    value.assign(buffer.data(), std::min(total, piece));
    while (rc == SQL_SUCCESS_WITH_INFO && value.size() < total) {
        const std::size_t ask = std::min(piece, total - value.size());
        rc = api().GetData(statement.handle(), column, cType, buffer.data(), static_cast<SQLLEN>(ask + term),
                           &indicator);
        if (rc == SQL_NO_DATA)
            break;
        statement.check(rc);
        const std::size_t got = indicator == SQL_NO_TOTAL ? ask : std::min(ask, static_cast<std::size_t>(indicator));
        value.append(buffer.data(), got);
    }
    if (value.size() != total)
        throw EODBCExpress("The driver delivered " + std::to_string(value.size()) + " of " + std::to_string(total)
                           + " bytes of a long value.");
    return true;
}

} // namespace cc::odbc
