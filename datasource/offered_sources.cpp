#include "datasource/offered_sources.h"

namespace cc::datasource {

bool offersDriver(const std::string& description) { return upperAscii(description) == "SQL SERVER"; }

std::vector<std::string> offeredDataSources(Administrator& administrator)
{
    std::vector<std::string> offered;
    for (const std::string& name : administrator.dataSourceNames())
        if (offersDriver(administrator.driverDescription(name)))
            offered.push_back(name);
    return offered;
}

} // namespace cc::datasource
