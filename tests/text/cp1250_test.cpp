// Checks the Windows-1250 table against glibc's iconv, which serves as the
// independent reference, plus round trips and the error rules.
#include "text/cp1250.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace cc::text;

// The bytes Windows-1250 leaves undefined; cp1250.h maps them to C1 controls.
constexpr unsigned char kUndefined[] = {0x81, 0x83, 0x88, 0x90, 0x98};

// Compares a code point with the five byte values, so only U+0081, U+0083, U+0088, U+0090 and
// U+0098 count as undefined.
bool isUndefined(char32_t c)
{
    return std::find(std::begin(kUndefined), std::end(kUndefined), c) != std::end(kUndefined);
}

std::string hexName(char32_t c)
{
    char buf[16];
    // Always at least four uppercase hex digits: 0x4E2D gives U+4E2D, and 0x1F600 gives U+1F600.
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// One iconv conversion direction. Returns no value when iconv rejects the input.
class Iconv {
public:
    // iconv_open returns (iconv_t)-1 for a pair it cannot convert, and that is turned into an
    // exception.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == kBad)
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    std::optional<std::string> operator()(std::string_view in)
    {
        // Resets the conversion state so that each call starts fresh, even after an earlier
        // failure.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes per input byte covers every conversion used here, as no input byte
        // yields more than one character and UTF-32 needs four bytes per character.
        std::string out(in.size() * 4 + 16, '\0');
        char* src = const_cast<char*>(in.data());
        char* dst = out.data();
        std::size_t srcLeft = in.size(), dstLeft = out.size();
        // Nonzero counts a lossy substitution, which is as bad as a refusal here.
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != 0 || iconv(cd_, nullptr, nullptr, &dst, &dstLeft) != 0)
            return std::nullopt;
        // dstLeft is the unused tail, and cutting it leaves only the converted bytes.
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    static inline const iconv_t kBad = reinterpret_cast<iconv_t>(-1);
    iconv_t cd_;
};

// Lays out the code point as four little-endian bytes, so U+010D becomes 0D 01 00 00.
std::string utf32le(char32_t c)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
    return s;
}

std::u32string fromUtf32le(std::string_view s)
{
    std::u32string out;
    // Reads whole 4-byte groups only; trailing bytes short of a group are ignored.
    for (std::size_t i = 0; i + 3 < s.size(); i += 4) {
        char32_t c = 0;
        for (int k = 3; k >= 0; --k)
            c = (c << 8) | static_cast<unsigned char>(s[i + k]);
        out += c;
    }
    return out;
}

std::string allBytes()
{
    std::string s(256, '\0');
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<char>(i);
    return s;
}

// Each byte is checked in three ways: the table's code point against iconv's, toUtf8 against
// iconv's UTF-8, and fromUtf8 back to the same byte.
TEST(Cp1250Table, EveryByteDecodesAsIconvDoes)
{
    Iconv toUtf32("UTF-32LE", "CP1250"), toUtf8Ref("UTF-8", "CP1250");
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const std::string one(1, static_cast<char>(b));
        const auto ref = toUtf32(one);
        // iconv must refuse the five undefined bytes, while the table maps each one to the C1
        // control of the same value, so 0x81 decodes to U+0081.
        if (isUndefined(b)) {
            EXPECT_FALSE(ref) << "iconv defines a byte taken as undefined";
            EXPECT_EQ(toUnicode(b), char32_t(b));
            continue;
        }
        ASSERT_TRUE(ref) << "iconv leaves undefined a byte the table defines";
        EXPECT_EQ(fromUtf32le(*ref), std::u32string(1, toUnicode(b)));
        const auto utf8 = toUtf8Ref(one);
        ASSERT_TRUE(utf8);
        EXPECT_EQ(toUtf8(one), *utf8);
        EXPECT_EQ(fromUtf8(*utf8), one);
    }
}

// Sweeps every code point so the reverse lookup is checked for what it must
// reject, not only for what the table holds.
TEST(Cp1250Table, EveryCodePointEncodesAsIconvDoes)
{
    Iconv fromUtf32("CP1250", "UTF-32LE");
    int mismatches = 0;
    // The sweep stops after ten mismatches so that a broken table does not flood the output with
    // failures.
    for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
        // No value means fromUnicode must refuse the code point.
        std::optional<unsigned char> expected;
        // An undefined byte's C1 control must encode back to that byte, which iconv cannot
        // confirm.
        if (isUndefined(c)) {
            expected = static_cast<unsigned char>(c);
        } else if (const auto ref = fromUtf32(utf32le(c)); ref && !ref->empty()) {
            // (Empty output: glibc silently drops the tag characters U+E0000..U+E007F.)
            ASSERT_EQ(ref->size(), 1u) << hexName(c);
            // iconv must yield exactly one byte, and the table must match it.
            expected = static_cast<unsigned char>((*ref)[0]);
        }
        if (fromUnicode(c) != expected) {
            ++mismatches;
            ADD_FAILURE() << hexName(c) << ": got " << (fromUnicode(c) ? std::to_string(*fromUnicode(c)) : "none")
                          << ", iconv " << (expected ? std::to_string(*expected) : "none");
        }
    }
    // Values past U+10FFFF, up to the largest 32-bit value, must be refused outright.
    EXPECT_FALSE(fromUnicode(0x110000));
    EXPECT_FALSE(fromUnicode(0xFFFFFFFF));
}

TEST(Cp1250RoundTrip, AllBytesThroughUtf8AndUtf16)
{
    const std::string all = allBytes();

    const std::string utf8 = toUtf8(all);
    // iconv validates our UTF-8, including the C1 controls it has no table for.
    const auto decoded = Iconv("UTF-32LE", "UTF-8")(utf8);
    ASSERT_TRUE(decoded) << "toUtf8 produced malformed UTF-8";
    const std::u32string chars = fromUtf32le(*decoded);
    // Each of the 256 bytes must come out as exactly one code point, in byte order.
    ASSERT_EQ(chars.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(chars[b], toUnicode(b)) << "byte " << b;

    // The result converts to true on success and otherwise carries an error text, which is shown
    // on failure.
    const Cp1250Result back = tryFromUtf8(utf8);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back.bytes, all);

    const std::u16string utf16 = toUtf16(all);
    // One UTF-16 unit per byte, since every code point in the table fits a single unit.
    ASSERT_EQ(utf16.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(char32_t(utf16[b]), toUnicode(b)) << "byte " << b;
    EXPECT_EQ(fromUtf16(utf16), all);
}

// One rejected UTF-8 input: a label for the trace, the bytes, and the exact error text expected.
struct Utf8Case {
    const char* name;
    std::string_view input;
    const char* error;
};

// Positions are byte offsets of the offending sequence's first byte. In ab followed by U+4E2D, the
// character starts at byte 2.
const Utf8Case kBadUtf8[] = {
    {"CJK", "ab\xE4\xB8\xAD", "character U+4E2D at UTF-8 byte 2 cannot be stored in Windows-1250"},
    {"emoji", "\xF0\x9F\x98\x80", "character U+1F600 at UTF-8 byte 0 cannot be stored in Windows-1250"},
    {"last code point", "\xF4\x8F\xBF\xBF", "character U+10FFFF at UTF-8 byte 0 cannot be stored in Windows-1250"},
    {"U+0080, whose byte 0x80 is the euro sign", "\xC2\x80",
     "character U+0080 at UTF-8 byte 0 cannot be stored in Windows-1250"},
    {"lone continuation", "a\x80", "malformed UTF-8 at byte 1: unexpected continuation byte 0x80"},
    {"truncated two-byte", "\xC4", "malformed UTF-8 at byte 0: truncated sequence at end of input"},
    {"truncated three-byte", "x\xE2\x82", "malformed UTF-8 at byte 1: truncated sequence at end of input"},
    {"sequence cut by ASCII", "\xC4z",
     "malformed UTF-8 at byte 0: incomplete sequence, byte 0x7A is not a continuation byte"},
    {"overlong two-byte", "\xC0\xAF", "malformed UTF-8 at byte 0: invalid byte 0xC0"},
    {"overlong three-byte", "\xE0\x80\xAF", "malformed UTF-8 at byte 0: overlong, surrogate or out-of-range sequence"},
    {"encoded surrogate", "\xED\xA0\x80", "malformed UTF-8 at byte 0: overlong, surrogate or out-of-range sequence"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "malformed UTF-8 at byte 0: overlong, surrogate or out-of-range sequence"},
    {"never-valid byte", "ok\xFF", "malformed UTF-8 at byte 2: invalid byte 0xFF"},
};

// Both forms are checked. tryFromUtf8 must fail with the exact text, set malformed just for the
// malformed messages, and leave no partial bytes. fromUtf8 must throw std::invalid_argument with
// that same text.
TEST(Cp1250Errors, BadUtf8IsRejectedWithItsReason)
{
    for (const Utf8Case& c : kBadUtf8) {
        SCOPED_TRACE(c.name);
        const Cp1250Result r = tryFromUtf8(c.input);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.malformed, std::string_view(c.error).starts_with("malformed"));
        EXPECT_TRUE(r.bytes.empty());
        try {
            fromUtf8(c.input);
            // Reaching here means fromUtf8 returned normally, which counts as a failure.
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

struct Utf16Case {
    const char* name;
    std::u16string input;
    const char* error;
};

// Positions count UTF-16 units, and a surrogate pair is reported at its high surrogate, so the
// pair D800 DC00 is U+10000 at unit 0.
const Utf16Case kBadUtf16[] = {
    {"CJK", u"a\u4E2D", "character U+4E2D at UTF-16 unit 1 cannot be stored in Windows-1250"},
    {"emoji as a surrogate pair", u"\U0001F600", "character U+1F600 at UTF-16 unit 0 cannot be stored in Windows-1250"},
    {"first pair", {0xD800, 0xDC00}, "character U+10000 at UTF-16 unit 0 cannot be stored in Windows-1250"},
    {"last pair", {0xDBFF, 0xDFFF}, "character U+10FFFF at UTF-16 unit 0 cannot be stored in Windows-1250"},
    {"high surrogate at end", {u'a', 0xD83D}, "malformed UTF-16 at unit 1: unpaired surrogate 0xD83D"},
    {"high surrogate before a non-surrogate", {0xD83D, u'x'}, "malformed UTF-16 at unit 0: unpaired surrogate 0xD83D"},
    {"lone low surrogate", {0xDE00}, "malformed UTF-16 at unit 0: unpaired surrogate 0xDE00"},
};

// Mirrors the UTF-8 test for tryFromUtf16 and the throwing fromUtf16.
TEST(Cp1250Errors, BadUtf16IsRejectedWithItsReason)
{
    for (const Utf16Case& c : kBadUtf16) {
        SCOPED_TRACE(c.name);
        const Cp1250Result r = tryFromUtf16(c.input);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.malformed, std::string_view(c.error).starts_with("malformed"));
        EXPECT_TRUE(r.bytes.empty());
        try {
            fromUtf16(c.input);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// YUSCII letters and the Windows-1250 bytes the product's default character
// map turns them into: Č Ž Š Ć Đ č ž š ć đ.
struct YusciiLetter {
    char yuscii;
    unsigned char cp1250;
};
constexpr YusciiLetter kYuscii[] = {
    {'^', 0xC8}, {'@', 0x8E}, {'[', 0x8A}, {']', 0xC6}, {'\\', 0xD0},
    {'~', 0xE8}, {'`', 0x9E}, {'{', 0x9A}, {'}', 0xE6}, {'|', 0xF0},
};

// iconv's JUS_I.B1.002 (the YUSCII charset) must agree with that map, and
// must leave every other ASCII byte alone, i.e. the map misses no letter.
TEST(Yuscii, IconvAgreesWithTheDefaultMap)
{
    Iconv jusToCp1250("CP1250", "JUS_I.B1.002"), jusToUtf32("UTF-32LE", "JUS_I.B1.002");
    // Only the 128 ASCII bytes are checked, and the map covers no byte above 0x7F.
    for (int a = 0; a < 0x80; ++a) {
        const char ch = static_cast<char>(a);
        SCOPED_TRACE(std::string("ASCII ") + std::to_string(a));
        const auto* letter = std::find_if(std::begin(kYuscii), std::end(kYuscii),
                                          [&](const YusciiLetter& l) { return l.yuscii == ch; });
        // For example, [ expects 0x8A and A expects 0x41.
        const unsigned char expected = letter != std::end(kYuscii) ? letter->cp1250 : a;
        const auto viaIconv = jusToCp1250(std::string(1, ch));
        ASSERT_TRUE(viaIconv);
        EXPECT_EQ(*viaIconv, std::string(1, static_cast<char>(expected)));
        // And our table reaches the same byte from the letter's code point.
        const auto u32 = jusToUtf32(std::string(1, ch));
        ASSERT_TRUE(u32);
        // The code point iconv gives for the YUSCII byte must encode, through the table, to the
        // same byte.
        EXPECT_EQ(fromUnicode(fromUtf32le(*u32).at(0)), expected);
    }
}

} // namespace
