#pragma once
// The UTF-8 rendering of a value that the journal writes beside its exact
// bytes, for people. Undo never reads it back.

#include "journal/value.h"

#include <optional>
#include <string>

namespace cc::journal {

// Text as its characters, wide text with U+FFFD for an unpaired surrogate, a
// double as the shortest decimal that reads back as the same number. Bytes
// and NULL have none: their hex digits are all there is to show.
std::optional<std::string> readable(const Value& value);

} // namespace cc::journal
