// Written here rather than taken from zlib: the journal is part of the
// Windows runner as well, whose build needs nothing but the system's
// libraries and header-only ones, and twenty lines do not justify a compiled
// library on every Windows toolchain. The unit test checks it against
// zlib's crc32.
#include "journal/crc32.h"

#include <array>

namespace cc::journal {
namespace {

constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto kTable = makeTable();

} // namespace

std::uint32_t crc32(std::string_view data, std::uint32_t crcSoFar) noexcept
{
    std::uint32_t c = crcSoFar ^ 0xFFFFFFFFu;
    for (unsigned char b : data)
        c = kTable[(c ^ b) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace cc::journal
