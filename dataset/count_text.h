#pragma once
#include <string>
#include <string_view>

namespace cc::dataset {

// The count statement made from a table statement's text, or "" when the
// text cannot be counted that way (no FROM; DISTINCT, HAVING or UNION).
std::string countText(std::string_view statementText);

} // namespace cc::dataset
