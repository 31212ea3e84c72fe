#pragma once
// The rows a run may change, asked of the database: a condition that holds
// for every row in which a converted text column holds a byte the map
// changes, one exact test per byte and column in the database's own dialect
// (never a pattern, whose special characters are the very bytes looked
// for). Where the database or a column's kind has no exact test here, the
// table is read whole.

#include "dataset/field.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cc::dataset {

// "WHERE" and what follows it, for "SELECT * FROM <table>", with a "?" for
// each byte, and the bytes to bind to them as text, in order.
struct CandidateFilter {
    std::string where;
    std::vector<std::string> parameters;
};

// The filter, or why the table has to be read whole.
struct CandidateRead {
    std::optional<CandidateFilter> filter;
    std::string readWholeBecause; // empty with a filter
};

// For a database (by its SQL_DBMS_NAME), the text columns the run converts
// and the bytes the map changes. No column or no byte: a filter no row
// passes (nothing can change).
CandidateRead candidateRead(const std::string& dbmsName, const std::vector<Field>& columns,
                            std::string_view changedBytes);

} // namespace cc::dataset
