/*
 * Converts between Windows-1250 bytes and Unicode. Decoding looks up the upper half in kHigh, and
 * ASCII maps to itself. Encoding goes through kReverse, which is the same table sorted by code
 * point and searched by binary search. The try forms walk the input one character at a time: UTF-8
 * through decodeUtf8 and UTF-16 through its surrogate test. They map each character with
 * fromUnicode and stop at the first failure, giving a message, a malformed flag and a position.
 * The throwing forms wrap the try forms.
 */
#include "text/cp1250.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace cc::text {
namespace {

// Bytes 0x80..0xFF; 0x00..0x7F are ASCII. Every entry is in the BMP, so one
// UTF-16 unit each. The five undefined bytes hold their C1 control (see header).
constexpr std::array<char16_t, 128> kHigh = {
    // 0x80
    0x20AC,
    0x0081,
    0x201A,
    0x0083,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x0088,
    0x2030,
    0x0160,
    0x2039,
    0x015A,
    0x0164,
    0x017D,
    0x0179,
    // 0x90
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x0098,
    0x2122,
    0x0161,
    0x203A,
    0x015B,
    0x0165,
    0x017E,
    0x017A,
    // 0xA0
    0x00A0,
    0x02C7,
    0x02D8,
    0x0141,
    0x00A4,
    0x0104,
    0x00A6,
    0x00A7,
    0x00A8,
    0x00A9,
    0x015E,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x017B,
    // 0xB0
    0x00B0,
    0x00B1,
    0x02DB,
    0x0142,
    0x00B4,
    0x00B5,
    0x00B6,
    0x00B7,
    0x00B8,
    0x0105,
    0x015F,
    0x00BB,
    0x013D,
    0x02DD,
    0x013E,
    0x017C,
    // 0xC0
    0x0154,
    0x00C1,
    0x00C2,
    0x0102,
    0x00C4,
    0x0139,
    0x0106,
    0x00C7,
    0x010C,
    0x00C9,
    0x0118,
    0x00CB,
    0x011A,
    0x00CD,
    0x00CE,
    0x010E,
    // 0xD0
    0x0110,
    0x0143,
    0x0147,
    0x00D3,
    0x00D4,
    0x0150,
    0x00D6,
    0x00D7,
    0x0158,
    0x016E,
    0x00DA,
    0x0170,
    0x00DC,
    0x00DD,
    0x0162,
    0x00DF,
    // 0xE0
    0x0155,
    0x00E1,
    0x00E2,
    0x0103,
    0x00E4,
    0x013A,
    0x0107,
    0x00E7,
    0x010D,
    0x00E9,
    0x0119,
    0x00EB,
    0x011B,
    0x00ED,
    0x00EE,
    0x010F,
    // 0xF0
    0x0111,
    0x0144,
    0x0148,
    0x00F3,
    0x00F4,
    0x0151,
    0x00F6,
    0x00F7,
    0x0159,
    0x016F,
    0x00FA,
    0x0171,
    0x00FC,
    0x00FD,
    0x0163,
    0x02D9,
};

// One upper-half byte with the code point it stands for.
struct Entry {
    char16_t code;
    unsigned char byte;
};

// kHigh inverted and sorted by code point, built at compile time so the two
// directions cannot drift apart.
constexpr std::array<Entry, 128> kReverse = [] {
    std::array<Entry, 128> r{};
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = {kHigh[i], static_cast<unsigned char>(0x80 + i)};
    // The sort by code point is what lets fromUnicode use lower_bound.
    std::sort(r.begin(), r.end(), [](Entry a, Entry b) { return a.code < b.code; });
    return r;
}();

// A repeated or ASCII code point would make some byte impossible to get back.
static_assert(kReverse.front().code >= 0x80, "high half must not repeat ASCII");
// After the sort, equal code points sit next to each other, so adjacent_find finds every
// duplicate.
static_assert(std::adjacent_find(kReverse.begin(), kReverse.end(), [](Entry a, Entry b) { return a.code == b.code; })
                  == kReverse.end(),
              "every byte needs its own code point");

void appendUtf8(std::string& out, char32_t c)
{
    // The sequence length follows from the value: one byte below 0x80, two below 0x800, otherwise
    // three. U+00E9 gives 0xC3 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else { // kHigh holds nothing beyond the BMP
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string hex(unsigned value, int digits)
{
    char buf[16];
    // %0*X pads with zeros to a width taken from digits, in upper case: hex(5, 2) gives "05".
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

std::string cannotStore(char32_t c, const char* unit, std::size_t pos)
{
    return "character U+" + hex(c, 4) + " at " + unit + " " + std::to_string(pos) + " cannot be stored in Windows-1250";
}

std::string malformedUtf8(std::size_t pos, const std::string& why)
{
    return "malformed UTF-8 at byte " + std::to_string(pos) + ": " + why;
}

// Decodes one well-formed UTF-8 sequence (Unicode Table 3-7: no overlongs, no
// surrogates, nothing past U+10FFFF) starting at in[pos]. On success advances
// pos and returns an empty string; otherwise returns the error message.
std::string decodeUtf8(std::string_view in, std::size_t& pos, char32_t& c)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = at(pos);
    int extra;
    // Only the second byte's range is narrowed. The later bytes always take 0x80 to 0xBF.
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (lead >= 0x80 && lead <= 0xBF)
        return malformedUtf8(pos, "unexpected continuation byte 0x" + hex(lead, 2));
    // The range starts at 0xC2 because 0xC0 and 0xC1 could only encode values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        // c starts with the lead byte's payload bits: five, four or three of them.
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        // Below 0xA0, an 0xE0 sequence would encode a value under U+0800. Above 0x9F, an 0xED
        // sequence would encode U+D800 to U+DFFF.
        if (lead == 0xE0)
            lo = 0xA0; // overlong
        if (lead == 0xED)
            hi = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        // Below 0x90, an 0xF0 sequence stays under U+10000. Above 0x8F, an 0xF4 sequence passes
        // U+10FFFF.
        if (lead == 0xF0)
            lo = 0x90; // overlong
        if (lead == 0xF4)
            hi = 0x8F; // past U+10FFFF
    } else {           // C0, C1 (always overlong) and F5..FF
        return malformedUtf8(pos, "invalid byte 0x" + hex(lead, 2));
    }
    for (int k = 1; k <= extra; ++k) {
        // The sequence runs past the end. The error names the lead byte's position, not the
        // missing byte's.
        if (pos + k >= in.size())
            return malformedUtf8(pos, "truncated sequence at end of input");
        const unsigned char b = at(pos + k);
        if (b < 0x80 || b > 0xBF)
            return malformedUtf8(pos, "incomplete sequence, byte 0x" + hex(b, 2) + " is not a continuation byte");
        if (k == 1 && (b < lo || b > hi))
            return malformedUtf8(pos, "overlong, surrogate or out-of-range sequence");
        // Six bits go in per continuation byte. For C3 A9, c goes from 3 to (3 << 6) | 0x29 =
        // 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    // pos moves only on success, so after an error it still points at the lead byte.
    pos += 1 + extra;
    return {};
}

} // namespace

char32_t toUnicode(unsigned char b) noexcept { return b < 0x80 ? char32_t{b} : char32_t{kHigh[b - 0x80]}; }

std::optional<unsigned char> fromUnicode(char32_t c) noexcept
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    // Every kHigh entry is in the BMP, so nothing above U+FFFF can match.
    if (c > 0xFFFF)
        return std::nullopt;
    const auto it
        = std::lower_bound(kReverse.begin(), kReverse.end(), c, [](Entry e, char32_t v) { return e.code < v; });
    // lower_bound gives the first entry not below c. Only an exact match is a byte of the code
    // page.
    if (it == kReverse.end() || it->code != c)
        return std::nullopt;
    return it->byte;
}

std::string toUtf8(std::string_view cp1250Bytes)
{
    std::string out;
    // This is a lower bound on the size: an upper-half byte takes two or three UTF-8 bytes.
    out.reserve(cp1250Bytes.size());
    for (const char ch : cp1250Bytes)
        appendUtf8(out, toUnicode(static_cast<unsigned char>(ch)));
    return out;
}

std::u16string toUtf16(std::string_view cp1250Bytes)
{
    std::u16string out;
    out.reserve(cp1250Bytes.size());
    for (const char ch : cp1250Bytes)
        out += static_cast<char16_t>(toUnicode(static_cast<unsigned char>(ch)));
    return out;
}

Cp1250Result tryFromUtf8(std::string_view utf8)
{
    Cp1250Result r;
    r.bytes.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        // An ASCII byte is the same in both encodings and is copied without decoding.
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) { // ASCII fast path
            r.bytes += utf8[pos++];
            continue;
        }
        const std::size_t start = pos;
        char32_t c = 0;
        r.error = decodeUtf8(utf8, pos, c);
        // malformed follows the decoding error only. A well-formed character the code page lacks
        // leaves it false.
        r.malformed = !r.error.empty();
        if (r.error.empty()) {
            if (const auto b = fromUnicode(c)) {
                r.bytes += static_cast<char>(*b);
                continue;
            }
            // The message names start, because decodeUtf8 has already moved pos past the sequence.
            r.error = cannotStore(c, "UTF-8 byte", start);
        }
        r.position = start;
        // On any error the bytes are emptied, so a failed result never holds partial text.
        r.bytes.clear();
        return r;
    }
    return r;
}

Cp1250Result tryFromUtf16(std::u16string_view utf16)
{
    Cp1250Result r;
    r.bytes.reserve(utf16.size());
    for (std::size_t pos = 0; pos < utf16.size(); ++pos) {
        char32_t c = utf16[pos];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        // A high surrogate counts as a pair only when a low one follows. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (high && pos + 1 < utf16.size() && utf16[pos + 1] >= 0xDC00 && utf16[pos + 1] <= 0xDFFF) {
            // A valid pair is decoded only to name the character in the error:
            // nothing outside the BMP fits in Windows-1250.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[pos + 1] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            r.error = "malformed UTF-16 at unit " + std::to_string(pos) + ": unpaired surrogate 0x" + hex(c, 4);
            r.malformed = true;
            r.position = pos;
            r.bytes.clear();
            return r;
        }
        if (const auto b = fromUnicode(c)) {
            r.bytes += static_cast<char>(*b);
            continue;
        }
        // A decoded pair fails here through fromUnicode, at the index of its high unit.
        r.error = cannotStore(c, "UTF-16 unit", pos);
        r.position = pos;
        r.bytes.clear();
        return r;
    }
    return r;
}

std::string fromUtf8(std::string_view utf8)
{
    Cp1250Result r = tryFromUtf8(utf8);
    // The result is false exactly when error is non-empty, and the exception carries that same
    // message.
    if (!r)
        throw std::invalid_argument(r.error);
    // Moving out of r hands over the string's buffer instead of copying it.
    return std::move(r.bytes);
}

std::string fromUtf16(std::u16string_view utf16)
{
    Cp1250Result r = tryFromUtf16(utf16);
    if (!r)
        throw std::invalid_argument(r.error);
    return std::move(r.bytes);
}

} // namespace cc::text
