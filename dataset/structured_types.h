#pragma once
// Column types that a driver reports as text but whose values have a syntax
// of their own (arrays, ranges, JSON, XML): the map's characters are part of
// that syntax there ({ } [ ] \ |), so converting them as text breaks the
// values or changes their meaning.

#include <string_view>

namespace cc::dataset {

// Whether a type name, as a driver reports it (SQL_DESC_TYPE_NAME or
// SQLColumns' TYPE_NAME), names such a type. ASCII letter case is ignored.
bool isStructuredType(std::string_view typeName);

} // namespace cc::dataset
