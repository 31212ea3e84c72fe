#pragma once
// Which data sources the tool offers: those of the "SQL Server" driver. One
// rule for the window's data source box and the runner's --list-sources.

#include "datasource/administrator.h"

#include <string>
#include <vector>

namespace cc::datasource {

// Whether a data source with this driver description is offered: the
// description in ASCII upper case is exactly "SQL SERVER".
bool offersDriver(const std::string& description);

// The offered names in the driver manager's order, each judged by the driver
// description of the first entry of its name (ASCII letter case ignored); a
// name listed twice stays twice. Raises only when the ODBC environment
// cannot be set up.
std::vector<std::string> offeredDataSources(Administrator& administrator);

} // namespace cc::datasource
