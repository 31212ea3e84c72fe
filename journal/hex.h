#pragma once
// Bytes as hexadecimal digits, two per byte, high digit first.

#include <optional>
#include <string>
#include <string_view>

namespace cc::journal {

// Lower-case digits.
std::string toHex(std::string_view bytes);
// The same appended to out.
void appendHex(std::string& out, std::string_view bytes);
// Either case; no value for an odd count or a character that is no digit.
std::optional<std::string> fromHex(std::string_view digits);
// One digit's value (either case), or -1 for a character that is no digit.
int hexDigitValue(char c) noexcept;

} // namespace cc::journal
