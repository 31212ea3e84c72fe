/*
 * Shuts down the connection named by an ODBC error that reports a lost connection; any other
 * exception is left alone.
 */
#include "errors/release.h"

#include "datasource/connection.h"
#include "errors/errors.h"

namespace cc {

void releaseError(const std::exception& error) noexcept
{
    const auto* odbcError = dynamic_cast<const EODBC*>(&error);
    if (odbcError && odbcError->connectionLost() && odbcError->connection())
        odbcError->connection()->shutDown();
}

} // namespace cc
