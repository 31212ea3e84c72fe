/*
 * Records keys in a bit filter. add hashes a key to three bit positions and sets them. seen
 * reports true only when all three are set. clear zeroes the bits but keeps them allocated.
 */
#include "dataset/written_keys.h"

#include <algorithm>
#include <array>

namespace cc::dataset {

namespace {

// FNV-1a, 64 bits; three positions from its two halves (double hashing).
std::array<std::size_t, 3> positions(std::string_view key, std::size_t bits)
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // b is forced odd so that, with a power-of-two bit count, the three positions a, a+b and a+2b
    // always differ.
    const std::uint64_t a = h & 0xFFFFFFFFu, b = (h >> 32) | 1;
    return {static_cast<std::size_t>(a % bits), static_cast<std::size_t>((a + b) % bits),
            static_cast<std::size_t>((a + 2 * b) % bits)};
}

} // namespace

void WrittenKeys::clear() { std::fill(bits_.begin(), bits_.end(), 0); }

void WrittenKeys::add(std::string_view key)
{
    // Allocated on the first add: 2^23 bits make 131,072 words.
    if (bits_.empty())
        bits_.assign(kBits / 64, 0);
    for (std::size_t p : positions(key, kBits))
        bits_[p / 64] |= std::uint64_t{1} << (p % 64);
}

bool WrittenKeys::seen(std::string_view key) const
{
    // Before any add, no key is seen.
    if (bits_.empty())
        return false;
    for (std::size_t p : positions(key, kBits))
        if (!(bits_[p / 64] & (std::uint64_t{1} << (p % 64))))
            return false;
    return true;
}

} // namespace cc::dataset
