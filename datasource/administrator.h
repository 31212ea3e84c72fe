#pragma once
// The data source administrator: the machine's ODBC data sources as two
// lists of equal length, the names and the driver description of each, in
// the driver manager's order. Nothing is connected.

#include <string>
#include <vector>

namespace cc::datasource {

// Which data sources an enumeration covers.
enum class DataSourceType {
    dsDefault, // user and system together
    dsUser,
    dsSystem,
};

class Administrator {
public:
    datasource::DataSourceType DataSourceType = datasource::DataSourceType::dsDefault;

    // Marks the kept lists stale; no ODBC call.
    void refresh() noexcept { stale_ = true; }

    // The data source names, enumerating first when the lists are stale.
    // Raises only when the ODBC environment cannot be set up; a failing
    // enumeration ends quietly with the entries read so far.
    const std::vector<std::string>& dataSourceNames();

    // The driver description of the first name that equals this one without
    // regard to ASCII letter case; empty when none does.
    std::string driverDescription(const std::string& name);

private:
    void enumerate();

    std::vector<std::string> names_;
    std::vector<std::string> descriptions_;
    bool stale_ = true;
};

} // namespace cc::datasource
