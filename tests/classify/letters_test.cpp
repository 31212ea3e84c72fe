// Letter case in Windows-1250: the letters YUSCII stands for, the other
// letters of the code page, and bytes that are no letters.

#include "classify/letters.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <array>

namespace cc::classify {
namespace {

TEST(Letters, CapitalsSmallLettersAndTheRest)
{
    struct Pair {
        unsigned char upper, lower;
    };
    // Č Ž Š Ć Đ, the ASCII ends, and the letters of the code page's other languages.
    const Pair pairs[] = {{0xC8, 0xE8}, {0x8E, 0x9E}, {0x8A, 0x9A}, {0xC6, 0xE6}, {0xD0, 0xF0}, {'A', 'a'},
                          {'Z', 'z'},   {0xA3, 0xB3}, {0xA5, 0xB9}, {0xBC, 0xBE}, {0xAF, 0xBF}, {0xDE, 0xFE}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(text::toUtf8(std::string(1, static_cast<char>(p.upper))));
        EXPECT_EQ(letterCase(p.upper), LetterCase::Upper);
        EXPECT_EQ(letterCase(p.lower), LetterCase::Lower);
        EXPECT_EQ(lowerLetter(p.upper), p.lower);
        EXPECT_EQ(lowerLetter(p.lower), p.lower);
    }
    EXPECT_EQ(letterCase(0xDF), LetterCase::Lower); // ß, which has no capital here
    EXPECT_EQ(lowerLetter(0xDF), 0xDF);
    // Signs, digits, the multiplication and division signs, the micro sign,
    // the no-break space.
    const unsigned char others[] = {'@', '[', '~', '0', ' ', '\0', 0xD7, 0xF7, 0xB5, 0xA0, 0x85};
    for (unsigned char b : others) {
        EXPECT_EQ(letterCase(b), LetterCase::None) << int(b);
        EXPECT_EQ(lowerLetter(b), b);
    }
}

TEST(Letters, EveryCapitalHasASmallLetterOfItsOwn)
{
    std::array<int, 256> smallOf{};
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        if (letterCase(c) != LetterCase::Upper)
            continue;
        const unsigned char lower = lowerLetter(c);
        EXPECT_EQ(letterCase(lower), LetterCase::Lower) << b;
        EXPECT_EQ(smallOf[lower]++, 0) << "two capitals share a small letter: " << b;
    }
}

} // namespace
} // namespace cc::classify
