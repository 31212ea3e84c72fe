#pragma once
#include "odbc/statement.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cc::odbc {

// Long values travel in pieces of at most this many bytes.
inline constexpr std::size_t kPieceSize = 32768;

// A value longer than this is read in pieces.
inline constexpr std::size_t kWholeAtOnce = std::size_t{1} << 30;

// Reads one column of the current row whole with SQLGetData: the first call
// asks for no bytes and learns the total length, the second asks for all of
// them (a value over kWholeAtOnce: for the smaller of a piece and what is
// still missing, call by call). The bytes come back as the driver delivers
// them in cType (no terminator); NULL gives no value. A driver that cannot
// tell the total length, or delivers another, fails the read.
std::optional<std::string> readWhole(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType,
                                     std::size_t piece = kPieceSize);
// The same into a string the caller keeps from row to row, so that its room
// is reused; false for NULL (the string is then empty).
bool readWhole(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType, std::string& value,
               std::size_t piece = kPieceSize);
// The same without holding the value: take gets each piece as it comes
// (valid during the call) and the value's total length; false for NULL.
bool readPieces(Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType,
                const std::function<void(std::string_view bytes, std::size_t total)>& take,
                std::size_t piece = kPieceSize);

} // namespace cc::odbc
