#pragma once
// The character map: ten source bytes and their ten target bytes, joined
// from the twenty character boxes at every run.

#include "text/char_map.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cc::convert {

// Module-level map strings: empty at start-up, replaced at every run
// (also when the map is then rejected), kept between runs.
extern std::string FromChars;
extern std::string ToChars;

using Boxes = std::array<std::string, 10>;

// The boxes' defaults (Windows-1250 bytes): ^ @ [ ] \ ~ ` { } | become
// Č Ž Š Ć Đ č ž š ć đ.
const Boxes& defaultSourceBoxes();
const Boxes& defaultTargetBoxes();

// Joins the box texts into FromChars and ToChars; true when both hold
// exactly ten bytes. Only the joined lengths count.
bool buildMap(const Boxes& source, const Boxes& target);

// The same as a value, for a front end that keeps no module state: the
// joined source and target characters, when both are ten bytes.
struct MapText {
    std::string from, to;
};
std::optional<MapText> joinBoxes(const Boxes& source, const Boxes& target);

// The map as a lookup (text/char_map.h).
using CharMap = text::CharMap;

} // namespace cc::convert
