#pragma once
#include "odbc/api.h"

namespace cc::odbc {

// The process's single ODBC 3 environment, allocated at the first use and
// freed when the program ends. A failed allocation raises EODBC and is tried
// again at the next use.
SQLHENV environment();

} // namespace cc::odbc
