#include "odbc/environment.h"

#include "errors/errors.h"
#include "odbc/check.h"

namespace cc::odbc {

namespace {

class Environment {
public:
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
        if (!succeeded(rc))
            throw EODBC(HandleKind::Environment, nullptr, rc, diagnosticRecords(rc, HandleKind::Environment, env));
        rc = api().SetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!succeeded(rc)) {
            auto records = diagnosticRecords(rc, HandleKind::Environment, env);
            api().FreeHandle(SQL_HANDLE_ENV, env);
            throw EODBC(HandleKind::Environment, nullptr, rc, std::move(records));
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

} // namespace cc::odbc
