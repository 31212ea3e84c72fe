// The journal's CRC-32 against zlib's, the reference its lines are
// documented to match.
#include "journal/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace {

using cc::journal::crc32;

// The CRC is seeded with crc32(0, Z_NULL, 0), zlib's initial value, and then computed over the
// whole string in one call. The size cast to uInt is fine for the largest case here, 100000 bytes.
std::uint32_t zlibCrc(const std::string& data)
{
    return static_cast<std::uint32_t>(
        ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string allBytes()
{
    std::string s;
    // Each byte value from 0 to 255 appears once, in order.
    for (int b = 0; b < 256; ++b)
        s.push_back(static_cast<char>(b));
    return s;
}

std::string randomBytes(std::size_t size)
{
    // The fixed seed gives every run the same bytes, so a failing case can be repeated.
    std::mt19937 generator(12345);
    std::string s(size, '\0');
    for (char& c : s)
        c = static_cast<char>(generator() & 0xFF);
    return s;
}

TEST(Crc32, MatchesZlib)
{
    const std::string cases[] = {"",
                                 "a",
                                 "123456789",
                                 allBytes(),
                                 std::string(1000, '\0'),
                                 randomBytes(100000),
                                 "{\"record\":\"row\",\"row\":1}"};
    for (const auto& data : cases) {
        SCOPED_TRACE("size " + std::to_string(data.size()));
        EXPECT_EQ(crc32(data), zlibCrc(data));
    }
    // The standard check value is pinned as well, so the result is tied to a known constant and
    // not only to agreement with zlib.
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u); // the check value of CRC-32/ISO-HDLC
}

TEST(Crc32, ContinuesOverPieces)
{
    const std::string data = randomBytes(5000);
    // The second argument carries the CRC of the earlier piece. Cuts at 0 and at the full size
    // also cover an empty piece at either end.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(2500), data.size()})
        EXPECT_EQ(crc32(data.substr(cut), crc32(data.substr(0, cut))), crc32(data)) << "cut at " << cut;
}

} // namespace
