#pragma once
// Converting a value except inside its protected spans (--protect).

#include "classify/kinds.h"
#include "classify/spans.h"
#include "text/char_map.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cc::classify {

// The spans of the given kinds (findSpans) that hold a byte the map would
// change, in order: the parts a conversion that protects them keeps.
Spans keptSpans(const text::CharMap& map, std::string_view value, SpanKinds kinds);

// `out` becomes the value through the map, except inside the spans of the
// given kinds (findSpans), which keep every byte; it has the value's length,
// each byte kept or mapped. Returns how many of those spans held a byte the
// map would have changed: the spans the protection kept.
std::size_t convertProtected(const text::CharMap& map, std::string_view value, SpanKinds kinds, std::string& out);

} // namespace cc::classify
