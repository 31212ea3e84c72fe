/*
 * Filters the administrator's data source names by the driver description of each.
 */
#include "datasource/offered_sources.h"

#include "text/ascii.h"

namespace cc::datasource {

bool offersDriver(const std::string& description) { return text::equalsIgnoringAsciiCase(description, "SQL Server"); }

std::vector<std::string> offeredDataSources(Administrator& administrator)
{
    std::vector<std::string> offered;
    // Enumeration happens once, on the first call; stale_ is then clear, so driverDescription does
    // not rebuild the list this loop walks.
    for (const std::string& name : administrator.dataSourceNames())
        if (offersDriver(administrator.driverDescription(name)))
            offered.push_back(name);
    return offered;
}

} // namespace cc::datasource
