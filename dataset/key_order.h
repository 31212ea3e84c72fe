#pragma once
// Rows in the order of their keys, so that every group takes its row locks
// in the same order: two writers that lock rows in one order cannot each
// hold a lock the other waits for.

#include "dataset/field.h"

#include <vector>

namespace cc::dataset {

// Whether row a's key comes before row b's: column by column in `keys`;
// NULL first, exact numbers by value, everything else by its bytes.
bool keyBefore(const std::vector<Field>& a, const std::vector<Field>& b, const std::vector<std::size_t>& keys);

} // namespace cc::dataset
