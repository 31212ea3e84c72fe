/*
 * Joins the ten source and ten target box strings, either into the module-level FromChars and
 * ToChars or into a MapText value. Only the joined byte lengths decide whether a map is accepted.
 */
#include "convert/charmap.h"

namespace cc::convert {

std::string FromChars;
std::string ToChars;

const Boxes& defaultSourceBoxes()
{
    // Function-local statics, built once on first call.
    static const Boxes boxes{"^", "@", "[", "]", "\\", "~", "`", "{", "}", "|"};
    return boxes;
}

const Boxes& defaultTargetBoxes()
{
    static const Boxes boxes{"\xC8", "\x8E", "\x8A", "\xC6", "\xD0", "\xE8", "\x9E", "\x9A", "\xE6", "\xF0"};
    return boxes;
}

namespace {
std::string joined(const Boxes& boxes)
{
    std::string text;
    for (const auto& box : boxes)
        text += box;
    return text;
}
} // namespace

bool buildMap(const Boxes& source, const Boxes& target)
{
    // Both strings are assigned before the check, so a rejected map remains in them.
    FromChars = joined(source);
    ToChars = joined(target);
    return FromChars.size() == 10 && ToChars.size() == 10;
}

std::optional<MapText> joinBoxes(const Boxes& source, const Boxes& target)
{
    MapText map{joined(source), joined(target)};
    // Lengths alone count: a two-byte box beside an empty one still totals ten.
    if (map.from.size() != 10 || map.to.size() != 10)
        return std::nullopt;
    return map;
}

} // namespace cc::convert
