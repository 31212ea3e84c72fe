#pragma once
// The checks of a run's tables before anything is written.

#include "cli/run_stats.h"
#include "convert/charmap.h"
#include "dataset/column_charset.h"

#include <string>
#include <vector>

namespace cc::cli {

// The column's encoding and the letters of the map it cannot hold, from the
// table's charsets.
void fillCharset(ColumnStats& column, const std::vector<dataset::ColumnCharset>& charsets, const convert::CharMap& map);

// The dry run's lines of a table's encodings (UTF-8): the columns grouped by
// what they hold, then each column a run refuses.
std::vector<std::string> charsetLines(const TableStats& table);

// The dry run's lines of a table's objects (UTF-8): a refusal, its kind, its
// triggers and what each does, its computed columns.
std::vector<std::string> objectLines(const TableStats& table);

} // namespace cc::cli
