#include "odbc/read_value.h"

#include "errors/errors.h"
#include "odbc/c_types.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace cc::odbc {

std::optional<std::string> readWhole(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType, std::size_t piece)
{
    std::string value;
    if (!readWhole(statement, column, cType, value, piece))
        return std::nullopt;
    return value;
}

namespace {

// One column of the current row in pieces: start(total) once the length is
// known, then piece(bytes) for each piece as the driver delivers it. False
// for NULL.
template <typename Start, typename Piece>
bool readInPieces(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType, std::size_t piece, Start&& start,
                  Piece&& take)
{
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
    start(total);
    std::size_t delivered = std::min(total, piece);
    take(std::string_view(buffer.data(), delivered));
    while (rc == SQL_SUCCESS_WITH_INFO && delivered < total) {
        const std::size_t ask = std::min(piece, total - delivered);
        rc = api().GetData(statement.handle(), column, cType, buffer.data(), static_cast<SQLLEN>(ask + term),
                           &indicator);
        if (rc == SQL_NO_DATA)
            break;
        statement.check(rc);
        const std::size_t got = indicator == SQL_NO_TOTAL ? ask : std::min(ask, static_cast<std::size_t>(indicator));
        take(std::string_view(buffer.data(), got));
        delivered += got;
    }
    if (delivered != total)
        throw EODBCExpress("The driver delivered " + std::to_string(delivered) + " of " + std::to_string(total)
                           + " bytes of a long value.");
    return true;
}

} // namespace

bool readWhole(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType, std::string& value, std::size_t piece)
{
    value.clear();
    return readInPieces(
        statement, column, cType, piece,
        // Room for the whole value at once, within reason: a driver's wrong
        // total must not become one huge allocation (the count check
        // reports it).
        [&value](std::size_t total) { value.reserve(std::min<std::size_t>(total, std::size_t{64} << 20)); },
        [&value](std::string_view bytes) { value.append(bytes); });
}

bool readPieces(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType,
                const std::function<void(std::string_view bytes, std::size_t total)>& take, std::size_t piece)
{
    std::size_t length = 0;
    return readInPieces(
        statement, column, cType, piece, [&length](std::size_t total) { length = total; },
        [&](std::string_view bytes) { take(bytes, length); });
}

} // namespace cc::odbc
