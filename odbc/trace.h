#pragma once
// A trace of every ODBC call through the seam and what it answered, for a
// user who reports a driver problem. Switched on by the environment
// variable CODECONVERT_ODBC_TRACE naming a file, which is appended to. Values
// read or written are traced by their length only, and a password never
// appears: connection strings are traced with their password masked.

#include "odbc/api.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace cc::odbc {

// The connection string with the value of every PWD= and PASSWORD= part
// (any letter case, braced or not) replaced by "*****".
std::string withoutPassword(std::string_view connectionString);

// Forwards every call to the Api in force and writes one line per call.
class TracingApi : public Api {
public:
    // inner: where the Api in force is kept (it may change under the trace).
    TracingApi(Api* const* inner, std::FILE* out) : inner_(inner), out_(out) {}

    SQLRETURN AllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) override;
    SQLRETURN FreeHandle(SQLSMALLINT type, SQLHANDLE handle) override;
    SQLRETURN SetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length) override;
    SQLRETURN DataSources(SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT nameMax, SQLSMALLINT* nameLen,
                          SQLCHAR* desc, SQLSMALLINT descMax, SQLSMALLINT* descLen) override;
    SQLRETURN GetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER max,
                             SQLINTEGER* length) override;
    SQLRETURN SetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length) override;
    SQLRETURN DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                            SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion) override;
    SQLRETURN Disconnect(SQLHDBC dbc) override;
    SQLRETURN GetFunctions(SQLHDBC dbc, SQLUSMALLINT function, SQLUSMALLINT* supported) override;
    SQLRETURN GetInfo(SQLHDBC dbc, SQLUSMALLINT info, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length) override;
    SQLRETURN GetStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER max,
                          SQLINTEGER* length) override;
    SQLRETURN SetStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length) override;
    SQLRETURN Tables(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema, SQLSMALLINT schemaLen,
                     SQLCHAR* table, SQLSMALLINT tableLen, SQLCHAR* type, SQLSMALLINT typeLen) override;
    SQLRETURN SpecialColumns(SQLHSTMT stmt, SQLUSMALLINT idType, SQLCHAR* catalog, SQLSMALLINT catalogLen,
                             SQLCHAR* schema, SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen,
                             SQLUSMALLINT scope, SQLUSMALLINT nullable) override;
    SQLRETURN PrimaryKeys(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema,
                          SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen) override;
    SQLRETURN ForeignKeys(SQLHSTMT stmt, SQLCHAR* pkCatalog, SQLSMALLINT pkCatalogLen, SQLCHAR* pkSchema,
                          SQLSMALLINT pkSchemaLen, SQLCHAR* pkTable, SQLSMALLINT pkTableLen, SQLCHAR* fkCatalog,
                          SQLSMALLINT fkCatalogLen, SQLCHAR* fkSchema, SQLSMALLINT fkSchemaLen, SQLCHAR* fkTable,
                          SQLSMALLINT fkTableLen) override;
    SQLRETURN Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) override;
    SQLRETURN Execute(SQLHSTMT stmt) override;
    SQLRETURN ColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT max,
                           SQLSMALLINT* length, SQLLEN* number) override;
    SQLRETURN DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameMax, SQLSMALLINT* nameLen,
                          SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) override;
    SQLRETURN BindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLen,
                      SQLLEN* indicator) override;
    SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                            SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER buffer, SQLLEN bufferLen,
                            SQLLEN* indicator) override;
    SQLRETURN Fetch(SQLHSTMT stmt) override;
    SQLRETURN SetPos(SQLHSTMT stmt, SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lock) override;
    SQLRETURN GetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLen,
                      SQLLEN* indicator) override;
    SQLRETURN ParamData(SQLHSTMT stmt, SQLPOINTER* token) override;
    SQLRETURN PutData(SQLHSTMT stmt, SQLPOINTER data, SQLLEN length) override;
    SQLRETURN RowCount(SQLHSTMT stmt, SQLLEN* count) override;
    SQLRETURN MoreResults(SQLHSTMT stmt) override;
    SQLRETURN EndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) override;
    SQLRETURN FreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) override;
    SQLRETURN GetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                         SQLCHAR* text, SQLSMALLINT max, SQLSMALLINT* length) override;
    SQLRETURN GetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                           SQLSMALLINT max, SQLSMALLINT* length) override;

private:
    Api& inner() const { return **inner_; }
    SQLRETURN line(SQLRETURN rc, const std::string& call);

    Api* const* inner_;
    std::FILE* out_;
};

} // namespace cc::odbc
