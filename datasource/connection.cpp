#include "datasource/connection.h"

#include "datasource/code_page.h"
#include "datasource/connection_string.h"
#include "errors/errors.h"

namespace cc::datasource {

void Connection::connect()
{
    if (connected())
        return;
    open(connectionString(DataSource, UserName, Password, Driver, Attributes), LoginTimeoutSeconds);
    // Before anything is read or written: a driver that would translate the
    // text into another code page gets no work.
    if (auto refusal = codePageRefusal(translationFacts(*this))) {
        shutDown();
        throw EODBCExpress(*refusal);
    }
}

} // namespace cc::datasource
