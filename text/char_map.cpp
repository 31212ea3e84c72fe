/*
 * Builds a 256-entry byte table and ten wide pairs from the same source and target strings. Each
 * conversion looks a character up once, so one mapping never feeds another: with a to b and b to
 * c, "ab" becomes "bc".
 */
#include "text/char_map.h"

#include "text/cp1250.h"

#include <algorithm>

namespace cc::text {

CharMap::CharMap(std::string_view from, std::string_view to)
{
    // The table starts as the identity, so a byte absent from the source maps to itself.
    for (int c = 0; c < 256; ++c)
        table_[c] = static_cast<unsigned char>(c);
    // Walk backwards so that the first position of a repeated source wins.
    // Only pairs that exist count (an accepted map has ten of each).
    const std::size_t pairs = std::min({from.size(), to.size(), wideFrom_.size()});
    // Counting down means the lowest position of a repeated source byte is written last and wins:
    // from "aa" to "xy" maps a to x.
    for (std::size_t k = pairs; k-- > 0;) {
        const auto f = static_cast<unsigned char>(from[k]);
        const auto t = static_cast<unsigned char>(to[k]);
        table_[f] = t;
        wideFrom_[k] = static_cast<char16_t>(toUnicode(f));
        wideTo_[k] = static_cast<char16_t>(toUnicode(t));
    }
}

std::string CharMap::convert(std::string_view text) const
{
    std::string out;
    convertInto(text, out);
    return out;
}

void CharMap::convertInto(std::string_view text, std::string& out) const
{
    // The text is copied first and then rewritten in place; assign reuses the room out already
    // has.
    out.assign(text);
    for (char& c : out)
        c = static_cast<char>(table_[static_cast<unsigned char>(c)]);
}

bool CharMap::changes(std::string_view text) const noexcept
{
    for (char c : text)
        if (table_[static_cast<unsigned char>(c)] != static_cast<unsigned char>(c))
            return true;
    return false;
}

std::string CharMap::changedBytes() const
{
    std::string bytes;
    // The bytes come out ascending because c walks from 0 to 255.
    for (int c = 0; c < 256; ++c)
        if (table_[c] != c)
            bytes += static_cast<char>(c);
    return bytes;
}

std::u16string CharMap::convert(std::u16string_view text) const
{
    std::u16string out(text);
    for (char16_t& c : out) {
        for (std::size_t k = 0; k < wideFrom_.size(); ++k) {
            // The break takes the first matching position, the same one the byte table keeps.
            if (c == wideFrom_[k]) {
                c = wideTo_[k];
                break;
            }
        }
    }
    return out;
}

} // namespace cc::text
