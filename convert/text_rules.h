#pragma once
// Small text rules the run and the catalog share.

#include <string>
#include <string_view>

namespace cc::convert {

// The text without its trailing characters of code 32 or below.
std::string trimTrailing(std::string_view text);
// The length of that text.
std::size_t trimmedLength(std::string_view text);
// Same, for wide text read as UTF-16.
std::u16string trimTrailing(std::u16string_view text);

// A name as a delimited identifier: in double quotes, inner quotes doubled.
std::string delimited(std::string_view name);

// The count statement made from a table statement's text, or "" when the
// text cannot be counted that way (no FROM; DISTINCT, HAVING or UNION).
std::string countText(std::string_view statementText);

} // namespace cc::convert
