#include "cli/exclusions.h"

#include "cli/options.h"
#include "text/cp1250.h"

#include <algorithm>

namespace cc::cli {

std::vector<std::string> Exclusions::columnsOf(const std::string& line) const
{
    std::vector<std::string> names;
    for (const auto& [table, column] : columns)
        if (table == line)
            names.push_back(column);
    return names;
}

Exclusions resolveExclusions(const std::vector<std::string>& values, const std::vector<std::string>& tables)
{
    const std::set<std::string> known(tables.begin(), tables.end());
    Exclusions result;
    for (const auto& value : values) {
        if (known.count(value)) {
            result.tables.insert(value);
            continue;
        }
        bool found = false;
        for (std::size_t dot = value.rfind('.'); dot != std::string::npos;
             dot = dot == 0 ? std::string::npos : value.rfind('.', dot - 1)) {
            const std::string table = value.substr(0, dot);
            if (known.count(table)) {
                result.columns.insert({table, value.substr(dot + 1)});
                found = true;
                break;
            }
        }
        if (!found)
            throw UsageError("--exclude " + text::toUtf8(value)
                             + ": matches no table of the run (names are compared exactly, letter case included)");
    }
    return result;
}

void checkColumns(const Exclusions& exclusions, const std::string& table, const std::vector<std::string>& columns)
{
    for (const auto& name : exclusions.columnsOf(table)) {
        if (std::find(columns.begin(), columns.end(), name) != columns.end())
            continue;
        std::string have;
        for (const auto& c : columns)
            have += (have.empty() ? "" : ", ") + text::toUtf8(c);
        throw UsageError("--exclude " + text::toUtf8(table) + "." + text::toUtf8(name) + ": table "
                         + text::toUtf8(table) + " has no column " + text::toUtf8(name)
                         + " (its columns: " + (have.empty() ? "none" : have) + ")");
    }
}

} // namespace cc::cli
