#pragma once
#include "odbc/api.h"

#include <cstddef>

namespace cc::odbc {

// The room a driver adds after a value of this C type: a terminator for
// text, none for bytes and numbers.
inline std::size_t terminatorSize(SQLSMALLINT cType) noexcept
{
    switch (cType) {
    case SQL_C_CHAR: return 1;
    case SQL_C_WCHAR: return sizeof(SQLWCHAR);
    default: return 0;
    }
}

} // namespace cc::odbc
