/*
 * Lists ODBC data sources through a datasource::Administrator: either all of them with their
 * driver descriptions, or only the offered ones, sorted. An exception while reading is released
 * rather than thrown. What was read before it is returned, or nothing.
 */
#include "cli/data_sources.h"

#include "datasource/administrator.h"
#include "datasource/offered_sources.h"
#include "odbc/connection.h"
#include "text/ascii.h"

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
        odbc::releaseError(e);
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
        odbc::releaseError(e);
    }
    sortNames(names);
    return names;
}

void sortNames(std::vector<std::string>& names)
{
    // Comparing upper-cased copies ignores ASCII case, so "abc" and "ABC" tie, and stable_sort
    // keeps their input order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return text::upperAscii(a) < text::upperAscii(b);
    });
}

} // namespace cc::cli
