// Written here rather than taken from zlib: the journal is part of the
// Windows runner as well, whose build needs nothing but the system's
// libraries and header-only ones, and forty lines do not justify a compiled
// library on every Windows toolchain. The unit test checks it against
// zlib's crc32.
#include "journal/crc32.h"

#include <array>

namespace cc::journal {
namespace {

// Eight tables, so that eight bytes take one step ("slicing by 8"): a
// record's checksum runs over every byte the journal writes, and a table
// step per byte cost as much as making the line.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::uint32_t n = 0; n < 256; ++n)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    return t;
}

constexpr Tables kTables = makeTables();

// Four bytes as a little-endian number, whatever the machine's order.
std::uint32_t le32(const unsigned char* p) noexcept
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

std::uint32_t crc32(std::string_view data, std::uint32_t crcSoFar) noexcept
{
    const auto& t = kTables;
    std::uint32_t c = crcSoFar ^ 0xFFFFFFFFu;
    auto p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t n = data.size();
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t low = c ^ le32(p), high = le32(p + 4);
        c = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24]
            ^ t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
    }
    for (; n > 0; --n, ++p)
        c = t[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace cc::journal
