#pragma once
// A row about to be written, as a front end sees it right before its UPDATE
// is sent: a journal records it there, so that no row reaches the database
// without its record.

#include "dataset/field.h"

#include <functional>
#include <string>
#include <vector>

namespace cc::dataset {

struct RowChange {
    const std::string& table;                // the table the UPDATE names
    const std::vector<Field>& fields;        // the row's fields
    const std::vector<std::size_t>& keys;    // key columns: their value as read locates the row
    const std::vector<std::size_t>& columns; // changed columns: value before, newValue after
};

// Called before each row's UPDATE; an exception from it stops the run
// before the row is written.
using BeforeWrite = std::function<void(const RowChange&)>;

} // namespace cc::dataset
