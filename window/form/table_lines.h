#pragma once
// How the table list's text becomes the lines a run walks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cc::window {

// The longest line the table list hands on; a longer one is cut.
inline constexpr std::size_t kMaxTableLine = 4096;

// The text split at its line breaks (CR LF, LF or CR). A last line that is
// empty does not count, so a text ending in a line break has no empty entry
// at its end and an empty text has no lines; an empty line elsewhere is an
// entry with an empty name. Lines stay untrimmed.
std::vector<std::string> tableLines(std::string_view text);

} // namespace cc::window
