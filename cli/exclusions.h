#pragma once
// --exclude: whole tables and single columns kept out of a run; --include:
// structured columns converted all the same.

#include "dataset/field.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cc::cli {

struct Exclusions {
    std::set<std::string> tables;                          // table list lines
    std::set<std::pair<std::string, std::string>> columns; // (table line, column name)

    bool table(const std::string& line) const { return tables.count(line) != 0; }
    bool column(const std::string& line, const std::string& name) const { return columns.count({line, name}) != 0; }
    // The excluded columns of one table, in name order.
    std::vector<std::string> columnsOf(const std::string& line) const;
};

// Resolves the --exclude values against the run's table list (names compared
// byte for byte): a value equal to a table name excludes that table; else the
// longest part before a "." that equals a table name is the table and the
// text after that "." the column. A value that names no table of the run
// raises UsageError. Whether the column exists is checked when the table is
// described (checkColumns).
Exclusions resolveExclusions(const std::vector<std::string>& values, const std::vector<std::string>& tables);

// UsageError unless every excluded column of the table is one of its columns.
void checkColumns(const Exclusions& exclusions, const std::string& table, const std::vector<std::string>& columns);

struct Inclusions {
    std::set<std::pair<std::string, std::string>> columns; // (table line, column name)

    bool column(const std::string& line, const std::string& name) const { return columns.count({line, name}) != 0; }
    std::vector<std::string> columnsOf(const std::string& line) const;
};

// Resolves the --include values as --exclude resolves TABLE.COLUMN; a value
// that names a whole table, no table of the run, an excluded table or an
// excluded column raises UsageError.
Inclusions resolveInclusions(const std::vector<std::string>& values, const std::vector<std::string>& tables,
                             const Exclusions& exclusions);

// UsageError unless every included column of the table is one of its
// columns and of a structured type (dataset/structured_types.h).
void checkInclusions(const Inclusions& inclusions, const std::string& table,
                     const std::vector<dataset::Field>& columns);

} // namespace cc::cli
