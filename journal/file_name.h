#pragma once
// The journal's default file name.

#include <chrono>
#include <filesystem>
#include <string_view>

namespace cc::journal {

// folder/codeconvert-TrelunDemo-20261214T102300Z.journal.jsonl: the data
// source (Windows-1250) and the run's start in UTC. Of the data source only
// the characters A-Z a-z 0-9 . _ - are kept, each other byte becomes "_",
// and at most 64 of them, so the name is valid on Windows and POSIX alike.
std::filesystem::path defaultJournalPath(const std::filesystem::path& folder, std::string_view dataSource,
                                         std::chrono::sys_seconds started);

} // namespace cc::journal
