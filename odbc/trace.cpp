/*
 * Logs each ODBC call as one line of text. Every TracingApi method forwards its arguments
 * unchanged to inner(), formats the call with selected arguments and, where useful, selected
 * outputs, and passes the result to line. line writes "call = return code" to out_, flushes it,
 * and returns the driver's code unchanged, so callers see exactly what the driver answered.
 * Helpers render return codes by name, handles as hex, and text arguments quoted with control
 * bytes escaped. Connection strings go through withoutPassword before they reach the log, so
 * values under PWD or PASSWORD appear as five asterisks.
 */
#include "odbc/trace.h"

#include "text/ascii.h"

#include <cinttypes>
#include <cstdint>

namespace cc::odbc {

namespace {

std::string returnCode(SQLRETURN rc)
{
    // Codes without a name here, including driver-specific ones, are printed as plain numbers.
    switch (rc) {
    case SQL_SUCCESS: return "SQL_SUCCESS";
    case SQL_SUCCESS_WITH_INFO: return "SQL_SUCCESS_WITH_INFO";
    case SQL_NO_DATA: return "SQL_NO_DATA";
    case SQL_ERROR: return "SQL_ERROR";
    case SQL_INVALID_HANDLE: return "SQL_INVALID_HANDLE";
    case SQL_NEED_DATA: return "SQL_NEED_DATA";
    case SQL_STILL_EXECUTING: return "SQL_STILL_EXECUTING";
    default: return std::to_string(rc);
    }
}

std::string handle(const void* h)
{
    // 32 bytes hold "0x" plus the 16 hex digits of a 64-bit pointer with room to spare. A null
    // handle prints as 0x0.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(h));
    return buffer;
}

// A text argument as the call passed it: its length or SQL_NTS.
std::string text(const SQLCHAR* s, SQLINTEGER length)
{
    // A null pointer prints as bare null, which keeps it distinct from an empty string, printed as
    // "".
    if (!s)
        return "null";
    const auto* begin = reinterpret_cast<const char*>(s);
    // With SQL_NTS the text is read up to its terminator; with any other length, exactly that many
    // bytes are taken.
    const std::string value
        = length == SQL_NTS ? std::string(begin) : std::string(begin, static_cast<std::size_t>(length));
    std::string quoted = "\"";
    // Each quote and backslash gets a leading backslash. Example: a"b is written as "a\"b".
    for (char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        // Bytes below 32 become \xHH, so a tab is logged as \x09 and a line break cannot split a
        // log line. Bytes from 128 up pass through unchanged.
        if (static_cast<unsigned char>(c) < 32) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Widening every integer to long long lets one helper print all the SQL integer types.
std::string n(long long value) { return std::to_string(value); }

bool isPasswordKey(std::string_view key)
{
    // The comparison ignores case and spaces at both ends. " pwd " matches, "PWD2" does not, and
    // an all-space key becomes empty and does not match.
    const std::string k = text::upperAscii(std::string(key));
    const auto first = k.find_first_not_of(' ');
    const auto last = k.find_last_not_of(' ');
    const std::string bare = first == std::string::npos ? std::string() : k.substr(first, last - first + 1);
    return bare == "PWD" || bare == "PASSWORD";
}

} // namespace

// Walks key=value pairs separated by ';', copying each key and, except under a password key, its
// value. Example: DSN=x;PWD={a;b}}c};UID=u becomes DSN=x;PWD=*****;UID=u. Text after the last pair
// that holds no '=' is copied as it stands.
std::string withoutPassword(std::string_view s)
{
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto eq = s.find('=', i);
        if (eq == std::string_view::npos) {
            out.append(s.substr(i));
            break;
        }
        // The key keeps any spaces around it; only isPasswordKey trims them for the comparison.
        const std::string_view key = s.substr(i, eq - i);
        out.append(key).append("=");
        // The value: braced (a "}}" inside stands for one "}") or up to ";".
        std::size_t end = eq + 1;
        // Scanning a braced value first keeps a ';' inside the braces, or inside an escaped "}}",
        // from ending the value early.
        if (end < s.size() && s[end] == '{') {
            ++end;
            while (end < s.size()) {
                if (s[end] == '}') {
                    // A doubled brace is skipped as a pair. Only a single '}' closes the value.
                    if (end + 1 < s.size() && s[end + 1] == '}') {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        }
        // After any braced part, the value runs to the next ';'. An unclosed brace scans to the
        // end of the string; find then gives npos, and min clamps it to the size.
        end = std::min(s.find(';', end), s.size());
        out.append(isPasswordKey(key) ? std::string_view("*****") : s.substr(eq + 1, end - eq - 1));
        // A ';' is written back only where the input had one, so a trailing separator survives and
        // none is added after the last pair.
        if (end < s.size())
            out += ';';
        // Moving past the ';' starts the next key. At the end, i exceeds the size and the loop
        // stops.
        i = end + 1;
    }
    return out;
}

SQLRETURN TracingApi::line(SQLRETURN rc, const std::string& call)
{
    // The flush puts each line out before control returns to the caller, so the log is current
    // even if the process stops during a later call.
    std::fprintf(out_, "%s = %s\n", call.c_str(), returnCode(rc).c_str());
    std::fflush(out_);
    return rc;
}

SQLRETURN TracingApi::AllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    // The inner call runs first, so the log shows the handle it produced. A null output pointer
    // prints as 0x0.
    const SQLRETURN rc = inner().AllocHandle(type, input, output);
    return line(rc,
                "SQLAllocHandle(type " + n(type) + ", " + handle(input) + ") -> " + handle(output ? *output : nullptr));
}
SQLRETURN TracingApi::FreeHandle(SQLSMALLINT type, SQLHANDLE h)
{
    return line(inner().FreeHandle(type, h), "SQLFreeHandle(type " + n(type) + ", " + handle(h) + ")");
}
SQLRETURN TracingApi::SetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length)
{
    // The value is printed as an integer because integer attributes travel in the pointer itself;
    // a pointer attribute shows as its address in decimal.
    return line(inner().SetEnvAttr(env, attr, value, length), "SQLSetEnvAttr(" + handle(env) + ", " + n(attr) + ", "
                                                                  + n(reinterpret_cast<std::intptr_t>(value)) + ")");
}
SQLRETURN TracingApi::DataSources(SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT nameMax,
                                  SQLSMALLINT* nameLen, SQLCHAR* desc, SQLSMALLINT descMax, SQLSMALLINT* descLen)
{
    const SQLRETURN rc = inner().DataSources(env, direction, name, nameMax, nameLen, desc, descMax, descLen);
    std::string call = "SQLDataSources(" + handle(env) + ", direction " + n(direction) + ")";
    // The name and description buffers are read only after a success, since they hold nothing
    // usable otherwise.
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
        call += " -> " + text(name, SQL_NTS) + ", " + text(desc, SQL_NTS);
    return line(rc, call);
}
SQLRETURN TracingApi::GetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER max, SQLINTEGER* length)
{
    return line(inner().GetConnectAttr(dbc, attr, value, max, length),
                "SQLGetConnectAttr(" + handle(dbc) + ", " + n(attr) + ")");
}
SQLRETURN TracingApi::SetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length)
{
    return line(inner().SetConnectAttr(dbc, attr, value, length), "SQLSetConnectAttr(" + handle(dbc) + ", " + n(attr)
                                                                      + ", " + n(reinterpret_cast<std::intptr_t>(value))
                                                                      + ")");
}
SQLRETURN TracingApi::DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                                    SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion)
{
    // Masked before the call: a driver may change its input buffer.
    const std::string masked = in ? withoutPassword(inLen == SQL_NTS ? std::string(reinterpret_cast<const char*>(in))
                                                                     : std::string(reinterpret_cast<const char*>(in),
                                                                                   static_cast<std::size_t>(inLen)))
                                  : std::string();
    // The input was masked above from a copy, so what the driver does with its buffer cannot
    // change what the log shows.
    const SQLRETURN rc = inner().DriverConnect(dbc, window, in, inLen, out, outMax, outLen, completion);
    std::string call = "SQLDriverConnect(" + handle(dbc) + ", \"" + masked + "\", completion " + n(completion) + ")";
    // The output connection string is read up to its terminator, ignoring outLen, and is masked
    // like the input.
    if (out && (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO))
        call += " -> \"" + withoutPassword(reinterpret_cast<const char*>(out)) + "\"";
    return line(rc, call);
}
SQLRETURN TracingApi::Disconnect(SQLHDBC dbc)
{
    return line(inner().Disconnect(dbc), "SQLDisconnect(" + handle(dbc) + ")");
}
SQLRETURN TracingApi::GetFunctions(SQLHDBC dbc, SQLUSMALLINT function, SQLUSMALLINT* supported)
{
    const SQLRETURN rc = inner().GetFunctions(dbc, function, supported);
    // A null result pointer prints as 0, the same as "not supported".
    return line(rc, "SQLGetFunctions(" + handle(dbc) + ", " + n(function) + ") -> " + n(supported ? *supported : 0));
}
SQLRETURN TracingApi::GetInfo(SQLHDBC dbc, SQLUSMALLINT info, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length)
{
    // The returned value is not printed, since its type depends on info.
    return line(inner().GetInfo(dbc, info, value, max, length), "SQLGetInfo(" + handle(dbc) + ", " + n(info) + ")");
}
SQLRETURN TracingApi::GetStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER max, SQLINTEGER* length)
{
    return line(inner().GetStmtAttr(stmt, attr, value, max, length),
                "SQLGetStmtAttr(" + handle(stmt) + ", " + n(attr) + ")");
}
SQLRETURN TracingApi::SetStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length)
{
    return line(inner().SetStmtAttr(stmt, attr, value, length), "SQLSetStmtAttr(" + handle(stmt) + ", " + n(attr) + ", "
                                                                    + n(reinterpret_cast<std::intptr_t>(value)) + ")");
}
SQLRETURN TracingApi::Tables(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema,
                             SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen, SQLCHAR* type,
                             SQLSMALLINT typeLen)
{
    // All four text arguments are printed with their lengths. A catalog argument that Statement
    // passes as null, with length 0, shows as null.
    return line(inner().Tables(stmt, catalog, catalogLen, schema, schemaLen, table, tableLen, type, typeLen),
                "SQLTables(" + handle(stmt) + ", " + text(catalog, catalogLen) + ", " + text(schema, schemaLen) + ", "
                    + text(table, tableLen) + ", " + text(type, typeLen) + ")");
}
SQLRETURN TracingApi::SpecialColumns(SQLHSTMT stmt, SQLUSMALLINT idType, SQLCHAR* catalog, SQLSMALLINT catalogLen,
                                     SQLCHAR* schema, SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen,
                                     SQLUSMALLINT scope, SQLUSMALLINT nullable)
{
    // The scope and nullable arguments are left out of the line.
    return line(inner().SpecialColumns(stmt, idType, catalog, catalogLen, schema, schemaLen, table, tableLen, scope,
                                       nullable),
                "SQLSpecialColumns(" + handle(stmt) + ", " + n(idType) + ", " + text(catalog, catalogLen) + ", "
                    + text(schema, schemaLen) + ", " + text(table, tableLen) + ")");
}
SQLRETURN TracingApi::PrimaryKeys(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema,
                                  SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen)
{
    return line(inner().PrimaryKeys(stmt, catalog, catalogLen, schema, schemaLen, table, tableLen),
                "SQLPrimaryKeys(" + handle(stmt) + ", " + text(catalog, catalogLen) + ", " + text(schema, schemaLen)
                    + ", " + text(table, tableLen) + ")");
}
SQLRETURN TracingApi::ForeignKeys(SQLHSTMT stmt, SQLCHAR* pkCatalog, SQLSMALLINT pkCatalogLen, SQLCHAR* pkSchema,
                                  SQLSMALLINT pkSchemaLen, SQLCHAR* pkTable, SQLSMALLINT pkTableLen,
                                  SQLCHAR* fkCatalog, SQLSMALLINT fkCatalogLen, SQLCHAR* fkSchema,
                                  SQLSMALLINT fkSchemaLen, SQLCHAR* fkTable, SQLSMALLINT fkTableLen)
{
    // The catalogs are left out. The primary-key side is printed first, then the foreign-key side,
    // matching the argument order.
    return line(inner().ForeignKeys(stmt, pkCatalog, pkCatalogLen, pkSchema, pkSchemaLen, pkTable, pkTableLen,
                                    fkCatalog, fkCatalogLen, fkSchema, fkSchemaLen, fkTable, fkTableLen),
                "SQLForeignKeys(" + handle(stmt) + ", " + text(pkSchema, pkSchemaLen) + ", " + text(pkTable, pkTableLen)
                    + ", " + text(fkSchema, fkSchemaLen) + ", " + text(fkTable, fkTableLen) + ")");
}
SQLRETURN TracingApi::Prepare(SQLHSTMT stmt, SQLCHAR* statementText, SQLINTEGER length)
{
    // The statement text is logged in full, with control bytes escaped.
    return line(inner().Prepare(stmt, statementText, length),
                "SQLPrepare(" + handle(stmt) + ", " + text(statementText, length) + ")");
}
SQLRETURN TracingApi::Execute(SQLHSTMT stmt) { return line(inner().Execute(stmt), "SQLExecute(" + handle(stmt) + ")"); }
SQLRETURN TracingApi::ColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER value,
                                   SQLSMALLINT max, SQLSMALLINT* length, SQLLEN* number)
{
    const SQLRETURN rc = inner().ColAttribute(stmt, column, field, value, max, length, number);
    std::string call = "SQLColAttribute(" + handle(stmt) + ", column " + n(column) + ", field " + n(field) + ")";
    // The number is printed only when the caller gave a place for it. Statement::columnNumber
    // passes one; columnText does not, so text attribute values do not appear.
    if (number && (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO))
        call += " -> " + n(*number);
    return line(rc, call);
}
SQLRETURN TracingApi::DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameMax,
                                  SQLSMALLINT* nameLen, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                                  SQLSMALLINT* nullable)
{
    const SQLRETURN rc = inner().DescribeCol(stmt, column, name, nameMax, nameLen, type, size, digits, nullable);
    std::string call = "SQLDescribeCol(" + handle(stmt) + ", column " + n(column) + ")";
    // The name is read up to its terminator, and only after a success. A null out-pointer prints
    // as 0.
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
        call += " -> " + text(name, SQL_NTS) + ", type " + n(type ? *type : 0) + ", size "
                + n(size ? static_cast<long long>(*size) : 0) + ", digits " + n(digits ? *digits : 0);
    return line(rc, call);
}
SQLRETURN TracingApi::BindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                              SQLLEN bufferLen, SQLLEN* indicator)
{
    // Only the buffer's length is logged, not its address or contents.
    return line(inner().BindCol(stmt, column, cType, buffer, bufferLen, indicator),
                "SQLBindCol(" + handle(stmt) + ", column " + n(column) + ", C type " + n(cType) + ", buffer "
                    + n(bufferLen) + ")");
}
SQLRETURN TracingApi::BindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                                    SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER buffer,
                                    SQLLEN bufferLen, SQLLEN* indicator)
{
    const SQLRETURN rc
        = inner().BindParameter(stmt, number, ioType, cType, sqlType, size, digits, buffer, bufferLen, indicator);
    // The indicator is printed as it stood at bind time. For a parameter bound at execution, this
    // is the SQL_LEN_DATA_AT_EXEC value the caller stored.
    return line(rc, "SQLBindParameter(" + handle(stmt) + ", " + n(number) + ", C type " + n(cType) + ", SQL type "
                        + n(sqlType) + ", size " + n(static_cast<long long>(size)) + ", digits " + n(digits)
                        + ", length " + n(bufferLen) + ", indicator " + n(indicator ? *indicator : 0) + ")");
}
SQLRETURN TracingApi::Fetch(SQLHSTMT stmt) { return line(inner().Fetch(stmt), "SQLFetch(" + handle(stmt) + ")"); }
SQLRETURN TracingApi::GetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                              SQLLEN bufferLen, SQLLEN* indicator)
{
    const SQLRETURN rc = inner().GetData(stmt, column, cType, buffer, bufferLen, indicator);
    // The indicator is read after the call: the total length, or SQL_NULL_DATA or SQL_NO_TOTAL as
    // a number. The column bytes themselves are never printed. Example: readWhole's probe logs
    // buffer 0 and, as the indicator, the value's total length.
    return line(rc, "SQLGetData(" + handle(stmt) + ", column " + n(column) + ", C type " + n(cType) + ", buffer "
                        + n(bufferLen) + ") -> indicator " + n(indicator ? *indicator : 0));
}
SQLRETURN TracingApi::SetPos(SQLHSTMT stmt, SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lock)
{
    return line(inner().SetPos(stmt, row, operation, lock), "SQLSetPos(" + handle(stmt) + ", row "
                                                                + n(static_cast<long long>(row)) + ", operation "
                                                                + n(operation) + ")");
}
SQLRETURN TracingApi::ParamData(SQLHSTMT stmt, SQLPOINTER* token)
{
    const SQLRETURN rc = inner().ParamData(stmt, token);
    // For parameters bound through bindParameterAtExecution, the token is the parameter number, so
    // parameter 2 shows as 0x2.
    return line(rc, "SQLParamData(" + handle(stmt) + ") -> " + handle(token ? *token : nullptr));
}
SQLRETURN TracingApi::PutData(SQLHSTMT stmt, SQLPOINTER data, SQLLEN length)
{
    // Only the length of the piece is logged, not its bytes.
    return line(inner().PutData(stmt, data, length), "SQLPutData(" + handle(stmt) + ", length " + n(length) + ")");
}
SQLRETURN TracingApi::RowCount(SQLHSTMT stmt, SQLLEN* count)
{
    const SQLRETURN rc = inner().RowCount(stmt, count);
    // The count is read after the call; a null pointer prints as 0.
    return line(rc, "SQLRowCount(" + handle(stmt) + ") -> " + n(count ? *count : 0));
}
SQLRETURN TracingApi::MoreResults(SQLHSTMT stmt)
{
    return line(inner().MoreResults(stmt), "SQLMoreResults(" + handle(stmt) + ")");
}
SQLRETURN TracingApi::EndTran(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT completion)
{
    // Any completion other than SQL_COMMIT is printed as rollback.
    return line(inner().EndTran(type, h, completion),
                "SQLEndTran(" + handle(h) + ", " + (completion == SQL_COMMIT ? "commit" : "rollback") + ")");
}
SQLRETURN TracingApi::FreeStmt(SQLHSTMT stmt, SQLUSMALLINT option)
{
    // The option appears as its numeric value, for example the three codes reset() sends in turn.
    return line(inner().FreeStmt(stmt, option), "SQLFreeStmt(" + handle(stmt) + ", " + n(option) + ")");
}
SQLRETURN TracingApi::GetDiagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                                 SQLCHAR* message, SQLSMALLINT max, SQLSMALLINT* length)
{
    const SQLRETURN rc = inner().GetDiagRec(type, h, record, state, native, message, max, length);
    std::string call = "SQLGetDiagRec(type " + n(type) + ", " + handle(h) + ", record " + n(record) + ")";
    // The state and message are printed only after a success, when the driver has filled them.
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
        call += " -> " + text(state, SQL_NTS) + ", native " + n(native ? *native : 0) + ", " + text(message, SQL_NTS);
    return line(rc, call);
}
SQLRETURN TracingApi::GetDiagField(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLSMALLINT field,
                                   SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length)
{
    // The field's value is not printed, since its type depends on field.
    return line(inner().GetDiagField(type, h, record, field, value, max, length),
                "SQLGetDiagField(type " + n(type) + ", " + handle(h) + ", record " + n(record) + ", field " + n(field)
                    + ")");
}

} // namespace cc::odbc
