// The character map: how the twenty boxes join into FromChars/ToChars, and
// how a map turns bytes (and wide characters) into their targets.
#include "convert/charmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace cc::convert;

struct Pair {
    unsigned char from;
    unsigned char to;
    char16_t wideFrom;
    char16_t wideTo;
};

// The YUSCII letters and their Windows-1250 bytes and Unicode characters,
// written out here rather than taken from the product's box defaults.
constexpr Pair kYuscii[] = {
    {'^', 0xC8, u'^', u'\u010C'}, {'@', 0x8E, u'@', u'\u017D'},   {'[', 0x8A, u'[', u'\u0160'},
    {']', 0xC6, u']', u'\u0106'}, {'\\', 0xD0, u'\\', u'\u0110'}, {'~', 0xE8, u'~', u'\u010D'},
    {'`', 0x9E, u'`', u'\u017E'}, {'{', 0x9A, u'{', u'\u0161'},   {'}', 0xE6, u'}', u'\u0107'},
    {'|', 0xF0, u'|', u'\u0111'},
};

std::string byteName(int c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", c);
    return buf;
}

std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

// Builds the map from the boxes, insisting that it is accepted.
CharMap accepted(const Boxes& source, const Boxes& target)
{
    EXPECT_TRUE(buildMap(source, target));
    return CharMap(FromChars, ToChars);
}

TEST(CharMapDefaults, MapTheTenLettersAndPassEveryOtherByte)
{
    const CharMap map = accepted(defaultSourceBoxes(), defaultTargetBoxes());

    std::string all, expected;
    for (int c = 0; c < 256; ++c) {
        unsigned char want = static_cast<unsigned char>(c);
        for (const Pair& p : kYuscii)
            if (p.from == c)
                want = p.to;
        SCOPED_TRACE(byteName(c));
        EXPECT_EQ(map(static_cast<unsigned char>(c)), want);
        all += static_cast<char>(c);
        expected += static_cast<char>(want);
    }
    // The whole range as one text, embedded NUL included: nothing lost or added.
    EXPECT_EQ(map.convert(std::string_view(all)), expected);
}

TEST(CharMapDefaults, JoinedTextsAreTheTenSourcesAndTheTenTargets)
{
    ASSERT_TRUE(buildMap(defaultSourceBoxes(), defaultTargetBoxes()));
    EXPECT_EQ(FromChars, "^@[]\\~`{}|");
    EXPECT_EQ(ToChars, bytes({0xC8, 0x8E, 0x8A, 0xC6, 0xD0, 0xE8, 0x9E, 0x9A, 0xE6, 0xF0}));
}

TEST(CharMapDefaults, TypicalYusciiLine)
{
    const CharMap map = accepted(defaultSourceBoxes(), defaultTargetBoxes());
    // "Čačak, Šid, Đakovo, Žužemberk, Ćićarija" written in YUSCII.
    EXPECT_EQ(map.convert(std::string_view("^a~ak, [id, \\akovo, @u`emberk, ]i}arija")), "\xC8"
                                                                                         "a\xE8"
                                                                                         "ak, \x8Aid, \xD0"
                                                                                         "akovo, \x8Eu\x9E"
                                                                                         "emberk, \xC6i\xE6"
                                                                                         "arija");
}

// Only the joined lengths decide whether a map is accepted.
TEST(BuildMap, AcceptsOrRejectsByJoinedLengthOnly)
{
    struct Case {
        const char* name;
        bool sourceSide; // which side the change is made on
        int box;         // box given `text`
        const char* text;
        int emptied; // box emptied, or -1
        bool accepted;
        const char* joined; // the joined text of the changed side
    };
    const Case cases[] = {
        {"one box emptied: 9", true, 3, "]", 3, false, "^@[\\~`{}|"},
        {"two characters in one box, another empty: 10", true, 9, "|@", 1, true, "^[]\\~`{}|@"},
        {"two characters in one box: 11", true, 0, "^x", -1, false, "^x@[]\\~`{}|"},
        {"all ten in the first box", true, 0, "^@[]\\~`{}|", -1, false, "^@[]\\~`{}|@[]\\~`{}|"},
        {"target: one box emptied: 9", false, 0, "\xC8", 0, false, "\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0"},
        {"target: two characters, another empty: 10", false, 9, "\xF0\xC8", 0, true,
         "\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0\xC8"},
        {"target: two characters in one box: 11", false, 4, "\xD0\xD0", -1, false,
         "\xC8\x8E\x8A\xC6\xD0\xD0\xE8\x9E\x9A\xE6\xF0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes source = defaultSourceBoxes();
        Boxes target = defaultTargetBoxes();
        Boxes& side = c.sourceSide ? source : target;
        side[c.box] = c.text;
        if (c.emptied >= 0)
            side[c.emptied] = "";

        // A different map in force before, so that a kept old value shows.
        Boxes before = defaultSourceBoxes();
        before[0] = "#";
        ASSERT_TRUE(buildMap(before, defaultTargetBoxes()));

        EXPECT_EQ(buildMap(source, target), c.accepted);
        // Accepted or not, the joined texts replace the old ones.
        const std::string& changed = c.sourceSide ? FromChars : ToChars;
        const std::string& other = c.sourceSide ? ToChars : FromChars;
        EXPECT_EQ(changed, c.joined);
        EXPECT_EQ(other, c.sourceSide ? std::string(bytes({0xC8, 0x8E, 0x8A, 0xC6, 0xD0, 0xE8, 0x9E, 0x9A, 0xE6, 0xF0}))
                                      : std::string("^@[]\\~`{}|"));
    }
}

TEST(BuildMap, PairsFollowPositionsInTheJoinedTextNotTheBoxes)
{
    // Box 1 ("@") empty, its character moved to the end of box 9: the sources
    // slide one place left against the targets.
    Boxes source = defaultSourceBoxes();
    source[1] = "";
    source[9] = "|@";
    const CharMap map = accepted(source, defaultTargetBoxes());
    EXPECT_EQ(map.convert(std::string_view("^[]\\~`{}|@")),
              bytes({0xC8, 0x8E, 0x8A, 0xC6, 0xD0, 0xE8, 0x9E, 0x9A, 0xE6, 0xF0}));
    EXPECT_EQ(map('['), 0x8E);
    EXPECT_EQ(map('@'), 0xF0);

    // The same on the target side: targets slide one place left.
    Boxes target = defaultTargetBoxes();
    target[0] = "";
    target[9] = "\xF0\xC8";
    const CharMap shifted = accepted(defaultSourceBoxes(), target);
    EXPECT_EQ(shifted.convert(std::string_view("^@[]\\~`{}|")),
              bytes({0x8E, 0x8A, 0xC6, 0xD0, 0xE8, 0x9E, 0x9A, 0xE6, 0xF0, 0xC8}));
    EXPECT_EQ(shifted('^'), 0x8E);
    EXPECT_EQ(shifted('|'), 0xC8);
}

TEST(CharMapPairs, FirstPositionOfARepeatedSourceWins)
{
    Boxes source = defaultSourceBoxes();
    source[1] = "^"; // "^" at positions 0 and 1; "@" no longer mapped
    const CharMap map = accepted(source, defaultTargetBoxes());
    EXPECT_EQ(map('^'), 0xC8);
    EXPECT_EQ(map('^'), 0xC8);
    EXPECT_EQ(map('@'), '@');
    EXPECT_EQ(map('@'), '@');
    EXPECT_EQ(map.convert(std::u16string_view(u"^@")), u"\u010C@");

    // The repeat at the end: still the first position.
    source = defaultSourceBoxes();
    source[9] = "^";
    const CharMap last = accepted(source, defaultTargetBoxes());
    EXPECT_EQ(last('^'), 0xC8);
    EXPECT_EQ(last('^'), 0xC8);
    EXPECT_EQ(last.convert(std::u16string_view(u"^|")), u"\u010C|");
}

TEST(CharMapPairs, SourceEqualToTargetChangesNothing)
{
    Boxes target = defaultTargetBoxes();
    target[0] = "^";
    target[5] = "~";
    const CharMap map = accepted(defaultSourceBoxes(), target);
    EXPECT_EQ(map.convert(std::string_view("^~@")), "^~\x8E");
    EXPECT_EQ(map('^'), '^');
    EXPECT_EQ(map('~'), '~');
    EXPECT_EQ(map.convert(std::u16string_view(u"^~@")), u"^~\u017D");
}

TEST(CharMapPairs, EveryByteIsMappedOnceFromTheValueAsRead)
{
    // ^ -> @ and @ -> Ž: "^@" becomes "@Ž", not "ŽŽ".
    Boxes target = defaultTargetBoxes();
    target[0] = "@";
    const CharMap map = accepted(defaultSourceBoxes(), target);
    EXPECT_EQ(map.convert(std::string_view("^@")), "@\x8E");
    EXPECT_EQ(map('^'), '@');
    EXPECT_EQ(map('@'), 0x8E);
    EXPECT_EQ(map.convert(std::u16string_view(u"^@")), u"@\u017D");

    // The other order in the map: @ -> ^ (box 1), ^ -> Č (box 0).
    target = defaultTargetBoxes();
    target[1] = "^";
    const CharMap back = accepted(defaultSourceBoxes(), target);
    EXPECT_EQ(back.convert(std::string_view("@^")), "^\xC8");
    EXPECT_EQ(back.convert(std::u16string_view(u"@^")), u"^\u010C");
}

TEST(CharMapPairs, EmptyTextStaysEmpty)
{
    const CharMap map = accepted(defaultSourceBoxes(), defaultTargetBoxes());
    EXPECT_EQ(map.convert(std::string_view()), "");
    EXPECT_EQ(map.convert(std::u16string_view()), u"");
}

TEST(CharMapWide, EachLetterBecomesItsUnicodeCharacter)
{
    const CharMap map = accepted(defaultSourceBoxes(), defaultTargetBoxes());
    for (const Pair& p : kYuscii) {
        SCOPED_TRACE(byteName(p.from));
        EXPECT_EQ(map.convert(std::u16string_view(&p.wideFrom, 1)), std::u16string(1, p.wideTo));
    }
    EXPECT_EQ(map.convert(std::u16string_view(u"^a~ak [id")), u"\u010Ca\u010Dak \u0160id");
}

TEST(CharMapWide, CharactersOutsideTheMapPassUnchanged)
{
    const CharMap map = accepted(defaultSourceBoxes(), defaultTargetBoxes());
    // U+4E2D cannot be held in Windows-1250; U+00C8 and U+00E8 are the
    // Latin-1 readings of the target bytes C8 and E8; U+010C is already a
    // target; U+0000 and U+FFFF the ends of the range.
    const std::u16string text = u"\u4E2D\u00C8\u00E8\u010C\u0000\uFFFFabc";
    EXPECT_EQ(map.convert(std::u16string_view(text)), text);
}

TEST(CharMapWide, MapBytesAboveAsciiStandForTheirWindows1250Characters)
{
    // č (byte E8, U+010D) -> c and Š (byte 8A, U+0160) -> S.
    Boxes source = defaultSourceBoxes();
    Boxes target = defaultTargetBoxes();
    source[0] = "\xE8";
    target[0] = "c";
    source[1] = "\x8A";
    target[1] = "S";
    const CharMap map = accepted(source, target);
    EXPECT_EQ(map.convert(std::u16string_view(u"\u010D\u0160")), u"cS");
    // The Latin-1 readings of the same bytes are other characters.
    EXPECT_EQ(map.convert(std::u16string_view(u"\u00E8\u008A")), u"\u00E8\u008A");
    EXPECT_EQ(map.convert(std::string_view("\xE8\x8A")), "cS");
}

} // namespace
