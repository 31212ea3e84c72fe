/*
 * Resolves the --exclude and --include values against the run's table names, then checks them
 * against a table's columns, raising UsageError on any mismatch. resolveExclusions sorts each
 * value into a whole table or a TABLE.COLUMN pair. resolveInclusions takes only pairs that no
 * exclusion covers, so it needs the exclusions first. checkColumns and checkInclusions take a
 * table's column names or fields.
 */
#include "cli/exclusions.h"

#include "cli/options.h"
#include "dataset/structured_types.h"
#include "text/cp1250.h"

#include <algorithm>
#include <optional>

namespace cc::cli {

// A scan over every pair, keeping the columns whose table equals `line` exactly.
std::vector<std::string> Exclusions::columnsOf(const std::string& line) const
{
    std::vector<std::string> names;
    for (const auto& [table, column] : columns)
        if (table == line)
            names.push_back(column);
    return names;
}

namespace {

using Column = std::pair<std::string, std::string>;

// TABLE.COLUMN: the longest part before a "." that names a table of the run
// is the table, the rest the column.
std::optional<Column> tableColumn(const std::string& value, const std::set<std::string>& known)
{
    // Dots are tried from the last one back, so the longest table prefix wins: with tables A and
    // A.B, "A.B.C" gives table A.B and column C. The dot == 0 test ends the loop, because rfind
    // from dot - 1 would wrap around and search the whole string again.
    for (std::size_t dot = value.rfind('.'); dot != std::string::npos;
         dot = dot == 0 ? std::string::npos : value.rfind('.', dot - 1)) {
        std::string table = value.substr(0, dot);
        if (known.count(table))
            return Column{std::move(table), value.substr(dot + 1)};
    }
    return std::nullopt;
}

[[noreturn]] void noTable(const char* option, const std::string& value)
{
    throw UsageError(std::string(option) + " " + text::toUtf8(value)
                     + ": matches no table of the run (names are compared exactly, letter case included)");
}

std::string namesOf(const std::vector<std::string>& names)
{
    std::string list;
    for (const auto& n : names)
        list += (list.empty() ? "" : ", ") + text::toUtf8(n);
    return list.empty() ? "none" : list;
}

} // namespace

Exclusions resolveExclusions(const std::vector<std::string>& values, const std::vector<std::string>& tables)
{
    const std::set<std::string> known(tables.begin(), tables.end());
    Exclusions result;
    for (const auto& value : values) {
        // A value that is exactly a table name excludes the whole table; bytes are compared,
        // letter case included.
        if (known.count(value)) {
            result.tables.insert(value);
            continue;
        }
        auto column = tableColumn(value, known);
        if (!column)
            noTable("--exclude", value);
        result.columns.insert(std::move(*column));
    }
    return result;
}

std::vector<std::string> Inclusions::columnsOf(const std::string& line) const
{
    std::vector<std::string> names;
    for (const auto& [table, column] : columns)
        if (table == line)
            names.push_back(column);
    return names;
}

Inclusions resolveInclusions(const std::vector<std::string>& values, const std::vector<std::string>& tables,
                             const Exclusions& exclusions)
{
    const std::set<std::string> known(tables.begin(), tables.end());
    Inclusions result;
    for (const auto& value : values) {
        const std::string shown = "--include " + text::toUtf8(value);
        // --include only adds single columns, so a bare table name is refused rather than read as
        // one.
        if (known.count(value))
            throw UsageError(shown + ": names a table; --include takes TABLE.COLUMN");
        auto column = tableColumn(value, known);
        if (!column)
            noTable("--include", value);
        // An include under an excluded table, or of an excluded column, is refused, so the two
        // options never contradict each other.
        if (exclusions.table(column->first))
            throw UsageError(shown + ": table " + text::toUtf8(column->first) + " is excluded");
        if (exclusions.column(column->first, column->second))
            throw UsageError(shown + ": the column is excluded as well");
        result.columns.insert(std::move(*column));
    }
    return result;
}

void checkInclusions(const Inclusions& inclusions, const std::string& table, const std::vector<dataset::Field>& columns)
{
    for (const auto& name : inclusions.columnsOf(table)) {
        const std::string shown = "--include " + text::toUtf8(table) + "." + text::toUtf8(name);
        // Names are compared exactly, as in resolution.
        auto it = std::find_if(columns.begin(), columns.end(), [&](const dataset::Field& f) { return f.name == name; });
        if (it == columns.end()) {
            std::vector<std::string> have;
            for (const auto& f : columns)
                have.push_back(f.name);
            throw UsageError(shown + ": table " + text::toUtf8(table) + " has no column " + text::toUtf8(name)
                             + " (its columns: " + namesOf(have) + ")");
        }
        // Both tests must pass: the column must be text and its driver type name structured. An
        // empty type name is shown as "not named by the driver".
        if (!dataset::isText(it->type) || !dataset::isStructuredType(it->typeName))
            throw UsageError(shown + ": not a column of a structured type (its type: "
                             + text::toUtf8(it->typeName.empty() ? "not named by the driver" : it->typeName)
                             + "); text columns are converted without --include");
    }
}

void checkColumns(const Exclusions& exclusions, const std::string& table, const std::vector<std::string>& columns)
{
    for (const auto& name : exclusions.columnsOf(table)) {
        // Every excluded column of this table must exist; the first missing one raises an error
        // that lists the table's columns.
        if (std::find(columns.begin(), columns.end(), name) != columns.end())
            continue;
        throw UsageError("--exclude " + text::toUtf8(table) + "." + text::toUtf8(name) + ": table "
                         + text::toUtf8(table) + " has no column " + text::toUtf8(name)
                         + " (its columns: " + namesOf(columns) + ")");
    }
}

} // namespace cc::cli
