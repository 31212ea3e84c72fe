/*
 * Routes the engine's ODBC calls through an Api object that can be exchanged. Each Api method
 * passes its arguments unchanged to the ODBC function of the same name and returns its SQLRETURN.
 * api() hands out the object that current points to, which starts as realApi and which a ScopedApi
 * replaces for its lifetime. When CODECONVERT_ODBC_TRACE names a file that opens, api() instead
 * hands out a single TracingApi built with that file and the address of current.
 */
#include "odbc/api.h"

#include "odbc/trace.h"

#include <cstdio>
#include <cstdlib>

namespace cc::odbc {

SQLRETURN Api::AllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    return SQLAllocHandle(type, input, output);
}
SQLRETURN Api::FreeHandle(SQLSMALLINT type, SQLHANDLE handle) { return SQLFreeHandle(type, handle); }
SQLRETURN Api::SetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length)
{
    return SQLSetEnvAttr(env, attr, value, length);
}
// direction is SQL_FETCH_FIRST or SQL_FETCH_NEXT, or their USER and SYSTEM forms; calling on until
// SQL_NO_DATA lists every data source the driver manager knows.
SQLRETURN Api::DataSources(SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT nameMax,
                           SQLSMALLINT* nameLen, SQLCHAR* desc, SQLSMALLINT descMax, SQLSMALLINT* descLen)
{
    return SQLDataSources(env, direction, name, nameMax, nameLen, desc, descMax, descLen);
}
SQLRETURN Api::GetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER max, SQLINTEGER* length)
{
    return SQLGetConnectAttr(dbc, attr, value, max, length);
}
SQLRETURN Api::SetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length)
{
    return SQLSetConnectAttr(dbc, attr, value, length);
}
SQLRETURN Api::DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                             SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion)
{
    // completion decides whether the driver manager may prompt with a dialog on window; out
    // receives the completed connection string, up to outMax bytes.
    return SQLDriverConnect(dbc, window, in, inLen, out, outMax, outLen, completion);
}
SQLRETURN Api::Disconnect(SQLHDBC dbc) { return SQLDisconnect(dbc); }
SQLRETURN Api::GetFunctions(SQLHDBC dbc, SQLUSMALLINT function, SQLUSMALLINT* supported)
{
    return SQLGetFunctions(dbc, function, supported);
}
SQLRETURN Api::GetInfo(SQLHDBC dbc, SQLUSMALLINT info, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length)
{
    return SQLGetInfo(dbc, info, value, max, length);
}
SQLRETURN Api::GetStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER max, SQLINTEGER* length)
{
    return SQLGetStmtAttr(stmt, attr, value, max, length);
}
SQLRETURN Api::SetStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length)
{
    return SQLSetStmtAttr(stmt, attr, value, length);
}
SQLRETURN Api::Tables(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema, SQLSMALLINT schemaLen,
                      SQLCHAR* table, SQLSMALLINT tableLen, SQLCHAR* type, SQLSMALLINT typeLen)
{
    return SQLTables(stmt, catalog, catalogLen, schema, schemaLen, table, tableLen, type, typeLen);
}
SQLRETURN Api::SpecialColumns(SQLHSTMT stmt, SQLUSMALLINT idType, SQLCHAR* catalog, SQLSMALLINT catalogLen,
                              SQLCHAR* schema, SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen,
                              SQLUSMALLINT scope, SQLUSMALLINT nullable)
{
    return SQLSpecialColumns(stmt, idType, catalog, catalogLen, schema, schemaLen, table, tableLen, scope, nullable);
}
SQLRETURN Api::PrimaryKeys(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema,
                           SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen)
{
    return SQLPrimaryKeys(stmt, catalog, catalogLen, schema, schemaLen, table, tableLen);
}
SQLRETURN Api::ForeignKeys(SQLHSTMT stmt, SQLCHAR* pkCatalog, SQLSMALLINT pkCatalogLen, SQLCHAR* pkSchema,
                           SQLSMALLINT pkSchemaLen, SQLCHAR* pkTable, SQLSMALLINT pkTableLen, SQLCHAR* fkCatalog,
                           SQLSMALLINT fkCatalogLen, SQLCHAR* fkSchema, SQLSMALLINT fkSchemaLen, SQLCHAR* fkTable,
                           SQLSMALLINT fkTableLen)
{
    return SQLForeignKeys(stmt, pkCatalog, pkCatalogLen, pkSchema, pkSchemaLen, pkTable, pkTableLen, fkCatalog,
                          fkCatalogLen, fkSchema, fkSchemaLen, fkTable, fkTableLen);
}
// length is the byte count of text, or SQL_NTS when text ends in a null character.
SQLRETURN Api::Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) { return SQLPrepare(stmt, text, length); }
SQLRETURN Api::Execute(SQLHSTMT stmt) { return SQLExecute(stmt); }
SQLRETURN Api::ColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT max,
                            SQLSMALLINT* length, SQLLEN* number)
{
    return SQLColAttribute(stmt, column, field, text, max, length, number);
}
SQLRETURN Api::DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameMax, SQLSMALLINT* nameLen,
                           SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable)
{
    return SQLDescribeCol(stmt, column, name, nameMax, nameLen, type, size, digits, nullable);
}
SQLRETURN Api::BindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLen,
                       SQLLEN* indicator)
{
    // buffer and indicator stay bound after the call: each Fetch writes into them, so they must
    // outlive the binding.
    return SQLBindCol(stmt, column, cType, buffer, bufferLen, indicator);
}
SQLRETURN Api::BindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                             SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER buffer, SQLLEN bufferLen,
                             SQLLEN* indicator)
{
    return SQLBindParameter(stmt, number, ioType, cType, sqlType, size, digits, buffer, bufferLen, indicator);
}
SQLRETURN Api::Fetch(SQLHSTMT stmt) { return SQLFetch(stmt); }
SQLRETURN Api::GetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLen,
                       SQLLEN* indicator)
{
    // A value longer than bufferLen comes in pieces: the call returns SQL_SUCCESS_WITH_INFO while
    // more remains and SQL_NO_DATA once all of it has been read.
    return SQLGetData(stmt, column, cType, buffer, bufferLen, indicator);
}
SQLRETURN Api::SetPos(SQLHSTMT stmt, SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lock)
{
    return SQLSetPos(stmt, row, operation, lock);
}
// ParamData and PutData carry data-at-execution parameters: ParamData names, through token, the
// next parameter that wants data, and PutData sends a piece of it.
SQLRETURN Api::ParamData(SQLHSTMT stmt, SQLPOINTER* token) { return SQLParamData(stmt, token); }
SQLRETURN Api::PutData(SQLHSTMT stmt, SQLPOINTER data, SQLLEN length) { return SQLPutData(stmt, data, length); }
SQLRETURN Api::RowCount(SQLHSTMT stmt, SQLLEN* count) { return SQLRowCount(stmt, count); }
SQLRETURN Api::MoreResults(SQLHSTMT stmt) { return SQLMoreResults(stmt); }
SQLRETURN Api::EndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion)
{
    // completion is SQL_COMMIT or SQL_ROLLBACK; type and handle choose whether one connection or
    // the whole environment ends its transaction.
    return SQLEndTran(type, handle, completion);
}
SQLRETURN Api::FreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) { return SQLFreeStmt(stmt, option); }
SQLRETURN Api::GetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                          SQLCHAR* text, SQLSMALLINT max, SQLSMALLINT* length)
{
    // record counts from 1; SQL_NO_DATA means there is no such record.
    return SQLGetDiagRec(type, handle, record, state, native, text, max, length);
}
SQLRETURN Api::GetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                            SQLSMALLINT max, SQLSMALLINT* length)
{
    return SQLGetDiagField(type, handle, record, field, value, max, length);
}

namespace {

// current is what api() returns while no trace file is open; realApi is its value until a
// ScopedApi changes it.
Api realApi;
Api* current = &realApi;

// The trace file named by CODECONVERT_ODBC_TRACE, opened at the first call;
// null when the variable is not set or the file cannot be opened.
std::FILE* traceFile()
{
    // A static local's initializer runs once even with concurrent callers, so the file is opened a
    // single time; an empty value is treated like no variable.
    static std::FILE* file = [] {
        const char* name = std::getenv("CODECONVERT_ODBC_TRACE");
        return name && *name ? std::fopen(name, "a") : nullptr;
    }();
    return file;
}

} // namespace

Api& api()
{
    // Tracing is settled at the first call, since traceFile's result never changes afterward. The
    // one TracingApi receives the address of current rather than the Api it points to at that
    // moment.
    if (std::FILE* file = traceFile()) {
        // Never destroyed: handles freed while the program ends (the
        // environment's, for one) still come through here.
        static TracingApi* tracing = new TracingApi(&current, file);
        return *tracing;
    }
    return *current;
}

// Saves the Api in place and installs the replacement, which must outlive this object; nested
// ScopedApi objects must end in reverse order for each destructor to restore the right one.
ScopedApi::ScopedApi(Api& replacement) : previous_(current) { current = &replacement; }
ScopedApi::~ScopedApi() { current = previous_; }

} // namespace cc::odbc
