/*
 * Checks a journal's row lines from a byte offset onward without holding a whole line in memory.
 * scanRows reads 1 MiB blocks and feeds each line to LineCheck, which keeps the first 64 bytes,
 * the last kTail bytes and a running CRC of the bytes between. At each newline the line's row
 * number must be the count so far plus one; the first mismatch fails the scan. The result gives
 * the count, the start of the last row, the end of the last sound line, and whether unterminated
 * bytes follow.
 */
#include "journal/end_scan.h"

#include "journal/crc32.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace cc::journal {
namespace {

// The writer's row lines begin so (line_format.cpp) and end in the checksum.
constexpr std::string_view kRowStart = "{\"record\":\"row\",\"row\":";
constexpr std::string_view kChecksumStart = ",\"crc32\":\"";
// 10 + 8 + 2 = 20 bytes.
constexpr std::size_t kTail = kChecksumStart.size() + 8 + 2; // ,"crc32":"89abcdef"}
constexpr std::size_t kPrefix = 64;

// One line as it streams by: its first bytes, its last kTail bytes, and the
// checksum of everything before those.
class LineCheck {
public:
    void feed(std::string_view piece)
    {
        // Only enough bytes are taken to fill the prefix up to 64.
        if (prefix_.size() < kPrefix)
            prefix_.append(piece.substr(0, kPrefix - prefix_.size()));
        tail_.append(piece);
        if (tail_.size() > kTail) {
            const std::size_t spill = tail_.size() - kTail;
            // Bytes that drop out of the tail enter the CRC, so at the line's end crc_ covers all
            // but the last 20 bytes.
            crc_ = crc32(std::string_view(tail_).substr(0, spill), crc_);
            tail_.erase(0, spill);
        }
    }
    // The row number of a sound row line; 0 otherwise.
    std::uint64_t rowNumber() const
    {
        // A line shorter than 20 bytes, or one not ending in the checksum field, fails.
        if (tail_.size() != kTail || !std::string_view(tail_).starts_with(kChecksumStart) || !tail_.ends_with("\"}"))
            return 0;
        char expected[16];
        // The stored checksum is that of the line with its checksum field replaced by a closing
        // "}", written as eight lowercase hex digits.
        std::snprintf(expected, sizeof expected, "%08x", static_cast<unsigned>(crc32("}", crc_)));
        if (std::string_view(tail_).substr(kChecksumStart.size(), 8) != expected)
            return 0;
        if (!std::string_view(prefix_).starts_with(kRowStart))
            return 0;
        std::uint64_t n = 0;
        const char* at = prefix_.data() + kRowStart.size();
        const char* end = prefix_.data() + prefix_.size();
        const auto [stop, error] = std::from_chars(at, end, n);
        // The number must be followed by a comma: a line starting {"record":"row","row":12, gives
        // 12.
        return error == std::errc() && stop < end && *stop == ',' ? n : 0;
    }
    void clear()
    {
        prefix_.clear();
        tail_.clear();
        crc_ = 0;
    }

private:
    std::string prefix_, tail_;
    std::uint32_t crc_ = 0;
};

} // namespace

std::optional<RowsScanned> scanRows(std::istream& in, std::uint64_t offset)
{
    RowsScanned scanned;
    scanned.soundBytes = offset;
    // Clearing first lets the seek work on a stream left at EOF by an earlier read.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<char> buffer(1 << 20);
    LineCheck line;
    std::uint64_t lineStart = offset, at = offset;
    bool open = false; // bytes of a line not yet ended
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        std::string_view data(buffer.data(), got);
        while (!data.empty()) {
            const std::size_t newline = data.find('\n');
            line.feed(data.substr(0, newline));
            open = true;
            if (newline == std::string_view::npos) {
                at += data.size();
                break;
            }
            at += newline + 1;
            data.remove_prefix(newline + 1);
            // After two rows the next line must be row 3. An empty line gives 0 and fails the
            // whole scan, as does any checked line that fails.
            if (line.rowNumber() != scanned.rows + 1)
                return std::nullopt;
            ++scanned.rows;
            scanned.lastRowAt = lineStart;
            // soundBytes moves only past a checked line, so a torn tail stays after it.
            scanned.soundBytes = lineStart = at;
            line.clear();
            open = false;
        }
    }
    // bad() separates a read failure from the expected end of file that ends the loop.
    if (in.bad())
        return std::nullopt;
    // open is true only when bytes after the last newline were fed but never ended.
    scanned.tornLastLine = open;
    return scanned;
}

} // namespace cc::journal
