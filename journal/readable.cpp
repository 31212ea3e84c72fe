/*
 * Renders a journal value as UTF-8 for people: wide text is converted from UTF-16 here, a double
 * by std::to_chars, text by text::toUtf8, and NULL and bytes get nothing.
 */
#include "journal/readable.h"

#include "text/cp1250.h"

#include <charconv>

namespace cc::journal {
namespace {

void appendUtf8(std::string& out, char32_t c)
{
    // UTF-8 lengths: one byte below 0x80, two below 0x800, three below 0x10000, four above.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::string utf16ToUtf8(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (isHigh(u) && i + 1 < units.size() && isLow(units[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            // A lone high or low surrogate, including a high one at the very end, becomes U+FFFD.
            appendUtf8(out, isHigh(u) || isLow(u) ? U'\uFFFD' : char32_t(u));
        }
    }
    return out;
}

std::string shortestDecimal(double number)
{
    char buffer[64];
    // With no format given, to_chars writes the shortest digits that read back as the same double;
    // 64 bytes is more than its longest output.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

} // namespace

std::optional<std::string> readable(const Value& value)
{
    if (value.isNull)
        return std::nullopt;
    switch (value.kind) {
    case Kind::Text: return text::toUtf8(value.bytes);
    case Kind::Wide: return utf16ToUtf8(value.units);
    case Kind::Double: return shortestDecimal(value.number);
    case Kind::Bytes: break;
    }
    return std::nullopt;
}

} // namespace cc::journal
