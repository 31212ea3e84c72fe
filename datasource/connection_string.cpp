/*
 * Builds the "keyword=value;" string for SQLDriverConnect, leaving out each part whose value is
 * empty.
 */
#include "datasource/connection_string.h"

namespace cc::datasource {

namespace {

std::string attributeValue(const std::string& value)
{
    // For example, "a;b" becomes "{a;b}" and "x}y;" becomes "{x}}y;}", while "plain" stays as it
    // is.
    if (value.find_first_of("[]{}(),;?*=!@") == std::string::npos)
        return value;
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}')
            quoted += '}';
    }
    return quoted + "}";
}

void append(std::string& out, const char* keyword, const std::string& value)
{
    if (!value.empty())
        out.append(keyword).append(attributeValue(value)).append(";");
}

} // namespace

std::string connectionString(const std::string& dataSource, const std::string& userName, const std::string& password,
                             const std::string& driver, const std::vector<std::string>& attributes)
{
    std::string out;
    append(out, "DSN=", dataSource);
    append(out, "UID=", userName);
    append(out, "PWD=", password);
    // The driver name is appended as it is, without braces.
    if (!driver.empty())
        out.append("DRIVER=").append(driver).append(";");
    // Extra attributes go in verbatim, each followed by ";".
    for (const auto& a : attributes)
        out.append(a).append(";");
    return out;
}

} // namespace cc::datasource
