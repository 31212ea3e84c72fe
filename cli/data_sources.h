#pragma once
// The machine's ODBC data sources for --list-sources, through the same
// administrator and the same rule of what is offered as the window's data
// source box.

#include <string>
#include <vector>

namespace cc::cli {

struct DataSourceEntry {
    std::string name;   // Windows-1250 bytes as the driver manager gives them
    std::string driver; // the driver's description
};

// Every data source, user and system together, in the driver manager's order
// (SQLDataSources with SQL_FETCH_FIRST, then SQL_FETCH_NEXT), each with the
// driver description the window judges it by (that of the first entry of
// its name). An error ends the list quietly, keeping what was read; an
// environment that cannot be set up gives no entries.
std::vector<DataSourceEntry> allDataSources();

// The names the window offers (datasource::offeredDataSources), sorted by
// their bytes with ASCII letter case ignored; equal names keep the driver
// manager's order, and a name listed twice stays twice. (The window's box
// sorts by Slovenian rules instead, so names with letters outside ASCII may
// stand elsewhere there.)
std::vector<std::string> offeredDataSources();

// The sort of offeredDataSources.
void sortNames(std::vector<std::string>& names);

} // namespace cc::cli
