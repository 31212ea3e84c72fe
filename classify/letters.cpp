#include "classify/letters.h"

#include <array>

namespace cc::classify {

namespace {

// The Windows-1250 capitals above ASCII and their small letters: Š Ś Ť Ž Ź
// Ł Ą Ş Ż Ľ, then À..Þ (without ×) 32 places below their small letters.
constexpr std::array<std::array<unsigned char, 2>, 10> kPairsBelowC0 = {{
    {0x8A, 0x9A},
    {0x8C, 0x9C},
    {0x8D, 0x9D},
    {0x8E, 0x9E},
    {0x8F, 0x9F},
    {0xA3, 0xB3},
    {0xA5, 0xB9},
    {0xAA, 0xBA},
    {0xAF, 0xBF},
    {0xBC, 0xBE},
}};

struct Tables {
    std::array<LetterCase, 256> cases{};
    std::array<unsigned char, 256> lower{};
};

constexpr Tables makeTables()
{
    Tables t;
    for (int b = 0; b < 256; ++b)
        t.lower[b] = static_cast<unsigned char>(b);
    auto pair = [&t](int upper, int lower) {
        t.cases[upper] = LetterCase::Upper;
        t.cases[lower] = LetterCase::Lower;
        t.lower[upper] = static_cast<unsigned char>(lower);
    };
    for (int b = 'A'; b <= 'Z'; ++b)
        pair(b, b + 32);
    for (const auto& p : kPairsBelowC0)
        pair(p[0], p[1]);
    for (int b = 0xC0; b <= 0xDE; ++b)
        if (b != 0xD7)
            pair(b, b + 32);
    t.cases[0xDF] = LetterCase::Lower; // ß has no capital here
    return t;
}

constexpr Tables kTables = makeTables();

} // namespace

LetterCase letterCase(unsigned char b) noexcept { return kTables.cases[b]; }

unsigned char lowerLetter(unsigned char b) noexcept { return kTables.lower[b]; }

} // namespace cc::classify
