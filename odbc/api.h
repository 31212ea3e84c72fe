/*
 * Declares the one interface through which every ODBC function is reached, plus a guard object
 * that swaps in another implementation for a scope. Each virtual method has the name of an ODBC
 * function without its SQL prefix, takes that function's parameters in the same order and returns
 * its SQLRETURN unchanged. None is pure, so a fake can derive from Api and override only the calls
 * it scripts. Callers get the object in force from api() on every call and keep no reference to
 * it, so a swap made by ScopedApi takes effect at the next call.
 */
#pragma once
// The thin seam over the ODBC C API. Every ODBC call of the product goes
// through api(), so a test can put a scripted fake in front of the real
// driver manager for the few answers no real driver gives.

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace cc::odbc {

// A test's fake derives from this class, and the virtual destructor lets it be destroyed through
// an Api pointer.
class Api {
public:
    virtual ~Api() = default;

    // The type is SQL_HANDLE_ENV, _DBC or _STMT and input is the parent handle; environment.cpp
    // passes SQL_NULL_HANDLE as the parent of the environment.
    virtual SQLRETURN AllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output);
    virtual SQLRETURN FreeHandle(SQLSMALLINT type, SQLHANDLE handle);
    virtual SQLRETURN SetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length);
    // dataSource passes 256-byte buffers for both texts and reads them up to their first zero
    // byte, not by the returned lengths.
    virtual SQLRETURN DataSources(SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT nameMax,
                                  SQLSMALLINT* nameLen, SQLCHAR* desc, SQLSMALLINT descMax, SQLSMALLINT* descLen);
    // Connection passes a SQLULEN as the value and a null length, so a fake must write a whole
    // SQLULEN.
    virtual SQLRETURN GetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER max,
                                     SQLINTEGER* length);
    virtual SQLRETURN SetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length);
    // Connection::open passes a null window, SQL_NTS for the input and SQL_DRIVER_NOPROMPT, so no
    // dialog is ever asked for.
    virtual SQLRETURN DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                                    SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion);
    virtual SQLRETURN Disconnect(SQLHDBC dbc);
    virtual SQLRETURN GetFunctions(SQLHDBC dbc, SQLUSMALLINT function, SQLUSMALLINT* supported);
    // The value is either a text buffer or a number, by info type; max is its size in bytes.
    virtual SQLRETURN GetInfo(SQLHDBC dbc, SQLUSMALLINT info, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length);
    virtual SQLRETURN GetStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER max, SQLINTEGER* length);
    virtual SQLRETURN SetStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length);
    virtual SQLRETURN Tables(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema,
                             SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen, SQLCHAR* type,
                             SQLSMALLINT typeLen);
    virtual SQLRETURN SpecialColumns(SQLHSTMT stmt, SQLUSMALLINT idType, SQLCHAR* catalog, SQLSMALLINT catalogLen,
                                     SQLCHAR* schema, SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen,
                                     SQLUSMALLINT scope, SQLUSMALLINT nullable);
    virtual SQLRETURN PrimaryKeys(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema,
                                  SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen);
    virtual SQLRETURN ForeignKeys(SQLHSTMT stmt, SQLCHAR* pkCatalog, SQLSMALLINT pkCatalogLen, SQLCHAR* pkSchema,
                                  SQLSMALLINT pkSchemaLen, SQLCHAR* pkTable, SQLSMALLINT pkTableLen,
                                  SQLCHAR* fkCatalog, SQLSMALLINT fkCatalogLen, SQLCHAR* fkSchema,
                                  SQLSMALLINT fkSchemaLen, SQLCHAR* fkTable, SQLSMALLINT fkTableLen);
    virtual SQLRETURN Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length);
    virtual SQLRETURN Execute(SQLHSTMT stmt);
    virtual SQLRETURN ColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                                   SQLSMALLINT max, SQLSMALLINT* length, SQLLEN* number);
    virtual SQLRETURN DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameMax,
                                  SQLSMALLINT* nameLen, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                                  SQLSMALLINT* nullable);
    // Buffer lengths are in bytes and, for text, include the room terminatorSize gives.
    virtual SQLRETURN BindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                              SQLLEN bufferLen, SQLLEN* indicator);
    virtual SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                                    SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER buffer,
                                    SQLLEN bufferLen, SQLLEN* indicator);
    virtual SQLRETURN Fetch(SQLHSTMT stmt);
    virtual SQLRETURN GetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                              SQLLEN bufferLen, SQLLEN* indicator);
    virtual SQLRETURN SetPos(SQLHSTMT stmt, SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lock);
    // ParamData and PutData together send data-at-execution parameters, one piece at a time.
    virtual SQLRETURN ParamData(SQLHSTMT stmt, SQLPOINTER* token);
    virtual SQLRETURN PutData(SQLHSTMT stmt, SQLPOINTER data, SQLLEN length);
    virtual SQLRETURN RowCount(SQLHSTMT stmt, SQLLEN* count);
    virtual SQLRETURN MoreResults(SQLHSTMT stmt);
    virtual SQLRETURN EndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion);
    virtual SQLRETURN FreeStmt(SQLHSTMT stmt, SQLUSMALLINT option);
    // The state buffer must hold six bytes, five SQLSTATE characters and a terminator, as
    // readRecords provides.
    virtual SQLRETURN GetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                 SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT max, SQLSMALLINT* length);
    // Record 0 is the header; readRecords asks it for SQL_DIAG_NUMBER, the count of records.
    virtual SQLRETURN GetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                                   SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length);
};

// The Api in force. The real driver manager unless a test installed another.
Api& api();

// Puts a fake in front for the lifetime of the object (tests only).
class ScopedApi {
public:
    explicit ScopedApi(Api& replacement);
    ~ScopedApi();
    ScopedApi(const ScopedApi&) = delete;
    ScopedApi& operator=(const ScopedApi&) = delete;

private:
    // The Api that was in force when this object was made; copying is deleted so that only one
    // object holds it.
    Api* previous_;
};

} // namespace cc::odbc
