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
    // Its length first, then all of it in one call: psqlODBC, asked for a
    // part of a value, copies the whole value once more to hand out its
    // parts (measured: 92 MB against 72 MB for a value of 20 MiB).
    // Room for a terminator all the same, should a driver write one.
    char probe[sizeof(SQLWCHAR)] = {};
    SQLLEN indicator = 0;
    // (SQLite's driver answers it with SQL_SUCCESS rather than 01004, and
    // then gives the value from its start all the same.)
    statement.check(api().GetData(statement.handle(), column, cType, probe, 0, &indicator));
    if (indicator == SQL_NULL_DATA)
        return false;
    if (indicator == SQL_NO_TOTAL)
        throw EODBCExpress("Unable to retrieve blob.  You may have to increase the BlobSize property.");
    const auto total = static_cast<std::size_t>(indicator);
    if (total == 0)
        return true; // empty
    if (total > kWholeAtOnce) {
        // In pieces, within reason: a driver's wrong total must not become
        // one huge allocation (the count check reports it).
        return readInPieces(
            statement, column, cType, piece, [&value](std::size_t) { value.reserve(kWholeAtOnce); },
            [&value](std::string_view bytes) { value.append(bytes); });
    }
    const std::size_t term = terminatorSize(cType);
    value.resize(total + term);
    const SQLRETURN whole
        = api().GetData(statement.handle(), column, cType, value.data(), static_cast<SQLLEN>(total + term), &indicator);
    std::size_t delivered = 0;
    if (whole == SQL_SUCCESS && (indicator == SQL_NO_TOTAL || indicator == static_cast<SQLLEN>(total))) {
        delivered = total;
    } else if (whole != SQL_NO_DATA) {
        statement.check(whole); // else more, or less, than it said
        delivered = indicator >= 0 ? std::min(total, static_cast<std::size_t>(indicator)) : 0;
        if (delivered == total)
            delivered = 0;
    }
    if (delivered != total) {
        value.clear();
        throw EODBCExpress("The driver delivered " + std::to_string(delivered) + " of " + std::to_string(total)
                           + " bytes of a long value.");
    }
    value.resize(total);
    return true;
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
