#include "cli/data_sources.h"

#include "datasource/administrator.h"
#include "datasource/offered_sources.h"
#include "errors/release.h"

#include <algorithm>

namespace cc::cli {

std::vector<DataSourceEntry> allDataSources()
{
    std::vector<DataSourceEntry> entries;
    datasource::Administrator administrator;
    try {
        administrator.refresh();
        for (const auto& name : administrator.dataSourceNames())
            entries.push_back({name, administrator.driverDescription(name)});
    } catch (const std::exception& e) {
        // No environment: no data sources, as the window shows none.
        releaseError(e);
    }
    return entries;
}

std::vector<std::string> offeredDataSources()
{
    std::vector<std::string> names;
    datasource::Administrator administrator;
    try {
        administrator.refresh();
        names = datasource::offeredDataSources(administrator);
    } catch (const std::exception& e) {
        releaseError(e);
    }
    sortNames(names);
    return names;
}

void sortNames(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return datasource::upperAscii(a) < datasource::upperAscii(b);
    });
}

} // namespace cc::cli
