#include "datasource/connection.h"

#include "datasource/connection_string.h"

namespace cc::datasource {

void Connection::connect()
{
    if (connected())
        return;
    open(connectionString(DataSource, UserName, Password, Driver, Attributes), LoginTimeoutSeconds);
}

} // namespace cc::datasource
