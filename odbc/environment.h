#pragma once
#include "odbc/api.h"

#include <optional>
#include <string>

namespace cc::odbc {

// The process's single ODBC 3 environment, allocated at the first use and
// freed when the program ends. A failed allocation raises EODBC and is tried
// again at the next use.
SQLHENV environment();

// One entry of the driver manager's data source list.
struct DataSourceEntry {
    std::string name;
    std::string description; // the driver's name as the data source gives it
};

// The next data source in this direction (SQL_FETCH_FIRST, _FIRST_USER,
// _FIRST_SYSTEM, then SQL_FETCH_NEXT); no value at the end of the list and
// when the driver manager fails (both end an enumeration quietly).
std::optional<DataSourceEntry> dataSource(SQLUSMALLINT direction);

} // namespace cc::odbc
