#pragma once
#include <string>
#include <vector>

namespace cc::datasource {

// The string handed to SQLDriverConnect: "DSN=", "UID=", "PWD=" and
// "DRIVER=" parts, each only when its value is not empty, then each extra
// attribute. A data source, user or password holding one of []{}(),;?*=!@
// goes in braces with every "}" doubled, so it reaches the driver whole.
std::string connectionString(const std::string& dataSource, const std::string& userName, const std::string& password,
                             const std::string& driver, const std::vector<std::string>& attributes = {});

} // namespace cc::datasource
