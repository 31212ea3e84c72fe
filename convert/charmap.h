#pragma once
// The character map: ten source bytes and their ten target bytes, joined
// from the twenty character boxes at every run.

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

// The map as a lookup: the first matching position wins; every byte is
// mapped once, from the value as read.
class CharMap {
public:
    CharMap(std::string_view from, std::string_view to);
    unsigned char operator()(unsigned char c) const noexcept { return table_[c]; }
    std::string convert(std::string_view text) const;
    // The same into a string the caller keeps, reusing its room.
    void convertInto(std::string_view text, std::string& out) const;
    // Whether the text holds a byte the map changes: most values hold none,
    // and then nothing needs to be copied.
    bool changes(std::string_view text) const noexcept;
    // Wide text: each map byte stands for its Windows-1250 character.
    std::u16string convert(std::u16string_view text) const;

private:
    std::array<unsigned char, 256> table_{};
    std::array<char16_t, 10> wideFrom_{}, wideTo_{};
};

} // namespace cc::convert
