#pragma once
// Telling a journal from any other file by its first line, so that no other
// output (a report) ever replaces one: a journal lost is a run that can no
// longer be undone.

#include <filesystem>

namespace cc::journal {

// Whether the path is a regular file (after links) whose first line is a
// journal's header, sound or with a damaged checksum. Reads at most the
// first 64 KiB; a file that cannot be read is no journal.
bool isJournal(const std::filesystem::path& path);

} // namespace cc::journal
