/*
 * Folds ASCII letters to upper case, compares strings through that folding, drops trailing bytes
 * of code 32 or below, and writes a name as a double-quoted identifier.
 */
#include "text/ascii.h"

#include <algorithm>

namespace cc::text {

// Only 'a' to 'z' move. A byte above 0x7F is negative as a signed char, fails the test and comes
// back unchanged.
char upperAscii(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperAscii(std::string text)
{
    for (char& c : text)
        c = upperAscii(c);
    return text;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

std::size_t trimmedLength(std::string_view text) noexcept
{
    std::size_t n = text.size();
    // The cast keeps a byte such as 0xA0, which is -96 as a signed char, from counting as 32 or
    // below.
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= 32)
        --n;
    return n;
}

std::string trimTrailing(std::string_view text) { return std::string(text.substr(0, trimmedLength(text))); }

std::u16string trimTrailing(std::u16string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] <= 32)
        --n;
    return std::u16string(text.substr(0, n));
}

std::string delimited(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        // Each inner quote is written twice, so a"b gives "a""b".
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

} // namespace cc::text
