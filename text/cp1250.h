// Windows-1250, the single-byte code page all of codeconvert's text is kept in,
// and its conversion to and from UTF-8 and UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cc::text {

// The Unicode character a Windows-1250 byte stands for. O(1): a table lookup.
//
// Windows-1250 leaves 0x81 0x83 0x88 0x90 0x98 undefined. Those bytes map to
// the C1 controls of the same value (U+0081 ...), not to U+FFFD: that keeps the
// mapping a bijection on all 256 bytes, so a stray byte read from the database
// survives bytes -> UTF-8 -> bytes unchanged instead of being silently replaced.
char32_t toUnicode(unsigned char b) noexcept;

// The Windows-1250 byte for c, or no value when the code page cannot hold c.
// Inverse of toUnicode, so U+0081 U+0083 U+0088 U+0090 U+0098 are accepted.
std::optional<unsigned char> fromUnicode(char32_t c) noexcept;

// Decoding never fails: every byte has a character (see toUnicode).
std::string toUtf8(std::string_view cp1250Bytes);
std::u16string toUtf16(std::string_view cp1250Bytes);

// Encoding fails on malformed input (bad UTF-8, unpaired UTF-16 surrogate) and
// on a character Windows-1250 cannot hold, which includes every character
// outside the BMP. The throwing forms raise std::invalid_argument whose
// message names the offending character or byte and where it was, e.g.
// "character U+4E2D at UTF-8 byte 3 cannot be stored in Windows-1250".
std::string fromUtf8(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// The non-throwing forms, for callers that log a bad value and carry on.
struct Cp1250Result {
    std::string bytes; // the Windows-1250 text; empty when there is an error
    std::string error; // the same message the throwing form would raise; empty on success
    // On an error: whether the input itself was not well-formed UTF-8 or
    // UTF-16 (rather than a character the code page cannot hold), and the
    // byte or unit where the fault begins. A caller tells a file saved in
    // another encoding apart from a character that has no place here.
    bool malformed = false;
    std::size_t position = 0;
    explicit operator bool() const noexcept { return error.empty(); }
};
Cp1250Result tryFromUtf8(std::string_view utf8);
Cp1250Result tryFromUtf16(std::u16string_view utf16);

} // namespace cc::text
