#pragma once
// Small text rules shared by every layer: ASCII case folding, trailing
// blanks, and names as SQL delimited identifiers. Bytes outside ASCII are
// never folded: Windows-1250 letters keep their case.

#include <string>
#include <string_view>

namespace cc::text {

char upperAscii(char c) noexcept;
std::string upperAscii(std::string text);
// Equal without regard to ASCII letter case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;

// The length of the text without its trailing characters of code 32 or below.
std::size_t trimmedLength(std::string_view text) noexcept;
std::string trimTrailing(std::string_view text);
std::u16string trimTrailing(std::u16string_view text);

// A name as a delimited identifier: in double quotes, inner quotes doubled.
// The name is taken byte for byte: blanks at either end are part of it.
std::string delimited(std::string_view name);

} // namespace cc::text
