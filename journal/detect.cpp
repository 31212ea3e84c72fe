/*
 * Reads at most 64 KiB, takes the bytes before the first newline and asks parseLine whether they
 * form a Header. A BadRecord falls back to looking for two fixed fields.
 */
#include "journal/detect.h"

#include "journal/line_format.h"
#include "journal/value_json.h"

#include <fstream>
#include <string>
#include <system_error>

namespace cc::journal {

bool isJournal(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overload turns a missing or unreachable path into false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    constexpr std::size_t kMost = 64u << 10;
    std::string line(kMost, '\0');
    in.read(line.data(), static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t end = line.find('\n');
    // A file with no newline in its first 64 KiB counts as no journal. A stream that failed to
    // open also lands here, because gcount() is 0.
    if (end == std::string::npos)
        return false;
    line.resize(end);
    try {
        return std::holds_alternative<Header>(parseLine(line));
    } catch (const BadRecord&) {
        // A header whose checksum no longer matches is still a journal's.
        return line.find("\"record\":\"header\"") != std::string::npos
               && line.find("\"format\":\"codeconvert journal\"") != std::string::npos;
    }
}

} // namespace cc::journal
