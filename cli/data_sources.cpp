#include "cli/data_sources.h"

#include "datasource/administrator.h"
#include "text/ascii.h"
#include "odbc/connection.h"

#include <algorithm>

namespace cc::cli {

namespace {

using text::upperAscii;

} // namespace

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
        odbc::releaseError(e);
    }
    return entries;
}

std::vector<std::string> offeredDataSources(const std::vector<DataSourceEntry>& entries)
{
    auto descriptionOf = [&](const std::string& name) {
        const std::string wanted = upperAscii(name);
        for (const auto& e : entries)
            if (upperAscii(e.name) == wanted)
                return e.driver;
        return std::string();
    };
    std::vector<std::string> names;
    for (const auto& e : entries)
        if (upperAscii(descriptionOf(e.name)) == "SQL SERVER")
            names.push_back(e.name);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return upperAscii(a) < upperAscii(b); });
    return names;
}

} // namespace cc::cli
