#pragma once
// The machine's ODBC data sources, as the window's data source box gets them
// (through the same administrator).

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

// The names the window offers: each entry judged by the driver description
// of the first entry of the same name (ASCII letter case ignored), kept when
// that description in ASCII upper case is exactly "SQL SERVER"; sorted as
// the box sorts, ignoring ASCII letter case. A name listed twice stays twice.
std::vector<std::string> offeredDataSources(const std::vector<DataSourceEntry>& entries);

} // namespace cc::cli
