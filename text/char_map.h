#pragma once
// The character map as a lookup: ten source bytes and their ten target
// bytes (Windows-1250), every other byte left as it is.

#include <array>
#include <string>
#include <string_view>

namespace cc::text {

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
    // The bytes the map changes, in ascending order: a value holding none
    // of them stays as it is.
    std::string changedBytes() const;
    // Wide text: each map byte stands for its Windows-1250 character.
    std::u16string convert(std::u16string_view text) const;

private:
    std::array<unsigned char, 256> table_{};
    std::array<char16_t, 10> wideFrom_{}, wideTo_{};
};

} // namespace cc::text
