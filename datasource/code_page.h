#pragma once
// The client's code page and the driver's translation of text. The tool's
// text is Windows-1250 bytes, exchanged with the driver as SQL_C_CHAR.
// Microsoft's SQL Server drivers translate such data between the server's
// code page and the client's ANSI code page ("AutoTranslate", on by
// default): on a Windows whose ANSI code page is not 1250 the bytes would be
// taken for other letters, and Č Ž Š Ć Đ would be stored as other letters or
// "?" without an error. A connection through such a driver is refused there
// unless the data source has the translation off.

#include "odbc/connection.h"

#include <optional>
#include <string>
#include <string_view>

namespace cc::datasource {

struct TranslationFacts {
    unsigned ansiCodePage = 1250;      // GetACP() on Windows; nothing translates elsewhere
    std::string driverFile;            // SQL_DRIVER_NAME, e.g. "SQLSRV32.DLL"
    std::optional<bool> autoTranslate; // the driver's SQL_COPT_SS_TRANSLATE, when it answers
};

// SQL Server's drivers from Microsoft: "SQL Server" (SQLSRV32.DLL), the
// Native Clients (SQLNCLI*.DLL) and "ODBC Driver NN for SQL Server"
// (MSODBCSQL*.DLL), by file name in any letter case.
bool translatingDriver(std::string_view driverFile);

// The message that refuses the connection (Windows-1250), or none.
std::optional<std::string> codePageRefusal(const TranslationFacts& facts);

// The facts of an open connection.
TranslationFacts translationFacts(odbc::Connection& connection);

} // namespace cc::datasource
