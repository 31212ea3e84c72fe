/*
 * Converts bytes to lower-case hex pairs through a 512-character table that is built once at
 * compile time. It also parses hex of either case back into bytes, and rejects odd lengths and
 * non-digits.
 */
#include "journal/hex.h"

#include <array>
#include <cstring>

namespace cc::journal {

std::string toHex(std::string_view bytes)
{
    std::string out;
    appendHex(out, bytes);
    return out;
}

void appendHex(std::string& out, std::string_view bytes)
{
    // Each byte's two digits from one table: a journal writes the hex of
    // every value it keeps.
    static constexpr auto kPairs = [] {
        constexpr char kDigits[] = "0123456789abcdef";
        // Entry 2*b holds byte b's high digit and entry 2*b+1 its low digit; for byte 0xA7 these
        // are 'a' and '7'.
        std::array<char, 512> pairs{};
        for (std::size_t b = 0; b < 256; ++b) {
            pairs[2 * b] = kDigits[b >> 4];
            pairs[2 * b + 1] = kDigits[b & 0x0F];
        }
        return pairs;
    }();
    const std::size_t at = out.size();
    // Growing the string once and writing through a pointer avoids a reallocation per byte, and
    // whatever out held before stays in front.
    out.resize(at + 2 * bytes.size());
    char* d = out.data() + at;
    for (unsigned char b : bytes) {
        std::memcpy(d, &kPairs[2 * std::size_t(b)], 2);
        d += 2;
    }
}

std::optional<std::string> fromHex(std::string_view digits)
{
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexDigitValue(digits[i]), low = hexDigitValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Example: "7F" gives high 7 and low 15, so the byte is 7*16+15 = 127.
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

int hexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace cc::journal
