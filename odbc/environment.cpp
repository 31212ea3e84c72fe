/*
 * Keeps the process's one ODBC environment handle, made on first request and declared ODBC 3, and
 * lists data sources through it. environment() hands out the same handle until the program ends,
 * when the static holder frees it.
 */
#include "odbc/environment.h"

#include "errors/errors.h"
#include "odbc/check.h"

#include <algorithm>

namespace cc::odbc {

namespace {

class Environment {
public:
    // Runs at static destruction, after any other use of the environment is expected to be over.
    ~Environment()
    {
        if (handle_)
            api().FreeHandle(SQL_HANDLE_ENV, handle_);
    }

    SQLHENV get()
    {
        if (handle_)
            return handle_;
        SQLHANDLE env = SQL_NULL_HANDLE;
        SQLRETURN rc = api().AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // On failure env may still be null; its diagnostics are read against whatever handle the
        // call left.
        if (!succeeded(rc))
            throw EODBC(HandleKind::Environment, ConnectionRef(), rc,
                        diagnosticRecords(rc, HandleKind::Environment, env));
        // The version must be declared before any connection handle is allocated from this
        // environment.
        rc = api().SetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!succeeded(rc)) {
            auto records = diagnosticRecords(rc, HandleKind::Environment, env);
            // Freed and handle_ left null, so the next call starts again from allocation.
            api().FreeHandle(SQL_HANDLE_ENV, env);
            throw EODBC(HandleKind::Environment, ConnectionRef(), rc, std::move(records));
        }
        handle_ = env;
        return handle_;
    }

private:
    SQLHENV handle_ = SQL_NULL_HANDLE;
};

} // namespace

SQLHENV environment()
{
    static Environment env;
    return env.get();
}

std::optional<DataSourceEntry> dataSource(SQLUSMALLINT direction)
{
    constexpr SQLSMALLINT kBufferSize = 256;
    SQLCHAR name[kBufferSize] = {}, description[kBufferSize] = {};
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    const SQLRETURN rc = api().DataSources(environment(), direction, name, kBufferSize, &nameLength, description,
                                           kBufferSize, &descriptionLength);
    if (!succeeded(rc))
        return std::nullopt;
    // Each text up to its first zero byte, at most the whole buffer.
    auto text = [](const SQLCHAR* buffer) {
        const auto* begin = reinterpret_cast<const char*>(buffer);
        // Bounded by kBufferSize, so a buffer the driver left without a zero gives 256 characters,
        // not an overrun.
        return std::string(begin, std::find(begin, begin + kBufferSize, '\0'));
    };
    return DataSourceEntry{text(name), text(description)};
}

} // namespace cc::odbc
