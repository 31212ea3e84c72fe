/*
 * Builds a journal's default path from a folder, a data source and a UTC start time: the source
 * passes through a per-byte filter and a length cap, then the time stamp and suffix follow.
 */
#include "journal/file_name.h"

#include "journal/utc_time.h"

#include <string>

namespace cc::journal {
namespace {

constexpr std::size_t kMaxSourceChars = 64;

bool isSafe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
           || c == '-';
}

} // namespace

std::filesystem::path defaultJournalPath(const std::filesystem::path& folder, std::string_view dataSource,
                                         std::chrono::sys_seconds started)
{
    std::string name = "codeconvert-";
    // Example: "Trelun Demo" gives "codeconvert-Trelun_Demo-"; an empty source adds no dash, so
    // the time follows "codeconvert-" directly.
    for (char c : dataSource.substr(0, kMaxSourceChars))
        name.push_back(isSafe(c) ? c : '_');
    if (!dataSource.empty())
        name.push_back('-');
    name += basicUtc(started) + ".journal.jsonl";
    return folder / name;
}

} // namespace cc::journal
