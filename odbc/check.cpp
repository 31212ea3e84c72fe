/*
 * Turns an ODBC return code into either the code itself or an EODBC carrying the handle's
 * diagnostic records. Only SQL_ERROR makes it read the driver's records; every other failing code
 * gets one record made up here, so the list given to EODBC is never empty.
 */
#include "odbc/check.h"

#include <climits>
#include <string>

namespace cc::odbc {

namespace {

// Statement, and any value outside the enum, falls through to SQL_HANDLE_STMT.
SQLSMALLINT handleType(HandleKind kind)
{
    switch (kind) {
    case HandleKind::Environment: return SQL_HANDLE_ENV;
    case HandleKind::Connection: return SQL_HANDLE_DBC;
    case HandleKind::Statement: break;
    }
    return SQL_HANDLE_STMT;
}

// An empty SQLSTATE and native error 0 mark a record that this code wrote, not one the driver
// gave.
TErrorRec madeUp(std::string message) { return TErrorRec{"", 0, std::move(message)}; }

// Some drivers answer SQLGetDiagRec with success and an empty record for
// numbers past the real ones, so the loop is bounded by the record count the
// driver manager reports, and by the first record with neither state nor text.
std::vector<TErrorRec> readRecords(SQLSMALLINT type, SQLHANDLE handle)
{
    Api& a = api();
    // -1 stands for an unknown count; the loop is then ended only by a failed read, an empty
    // record or SHRT_MAX.
    SQLINTEGER count = -1;
    if (!succeeded(a.GetDiagField(type, handle, 0, SQL_DIAG_NUMBER, &count, SQL_IS_INTEGER, nullptr)))
        count = -1;

    std::vector<TErrorRec> records;
    SQLRETURN last = SQL_NO_DATA;
    for (SQLSMALLINT n = 1;; ++n) {
        if (count >= 0 && n > count) {
            last = SQL_NO_DATA;
            break;
        }
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        // The driver cuts the text to 255 characters plus its terminator, and the returned length
        // is not used.
        SQLCHAR text[256] = {};
        SQLSMALLINT length = 0;
        last = a.GetDiagRec(type, handle, n, state, &native, text, sizeof text, &length);
        if (!succeeded(last))
            break;
        TErrorRec rec{reinterpret_cast<const char*>(state), native, reinterpret_cast<const char*>(text)};
        if (rec.SqlState.empty() && rec.Message.empty()) {
            last = SQL_NO_DATA;
            break;
        }
        if (rec.Message.size() > 255)
            rec.Message.resize(255);
        records.push_back(std::move(rec));
        // Stops n before it overflows SQLSMALLINT; last is still a success here, so a made-up
        // record is added.
        if (n == SHRT_MAX)
            break;
    }
    // If the count is 2 and both records are read, n reaches 3 and last becomes SQL_NO_DATA, so
    // nothing is added; if the read fails at n = 2, one real and one made-up record result,
    // marking the list as incomplete.
    if (records.empty() || last != SQL_NO_DATA)
        records.push_back(madeUp("Unable to Retrieve ODBC Error"));
    return records;
}

} // namespace

std::vector<TErrorRec> diagnosticRecords(SQLRETURN rc, HandleKind kind, SQLHANDLE handle)
{
    switch (rc) {
    case SQL_ERROR: return readRecords(handleType(kind), handle);
    case SQL_INVALID_HANDLE: return {madeUp("Invalid ODBC Handle")};
    case SQL_NO_DATA: return {madeUp("No Data Found")};
    // Example: SQL_NEED_DATA, 99, gives the single text "ODBC Return Code 99".
    default: return {madeUp("ODBC Return Code " + std::to_string(rc))};
    }
}

SQLRETURN check(SQLRETURN rc, HandleKind kind, SQLHANDLE handle, const ConnectionRef& connection)
{
    if (succeeded(rc))
        return rc;
    throw EODBC(kind, connection, rc, diagnosticRecords(rc, kind, handle));
}

bool checkData(SQLRETURN rc, HandleKind kind, SQLHANDLE handle, const ConnectionRef& connection)
{
    // Tested before check, which would raise on SQL_NO_DATA.
    if (rc == SQL_NO_DATA)
        return false;
    check(rc, kind, handle, connection);
    return true;
}

} // namespace cc::odbc
