#pragma once
// CRC-32 as zlib, PNG and Ethernet compute it (reflected polynomial
// 0xEDB88320, initial and final value 0xFFFFFFFF): the checksum of every
// journal line, so that any tool with zlib's crc32 can check a line.

#include <cstdint>
#include <string_view>

namespace cc::journal {

// The CRC of data; pass the CRC of the bytes before to continue over pieces.
std::uint32_t crc32(std::string_view data, std::uint32_t crcSoFar = 0) noexcept;

} // namespace cc::journal
