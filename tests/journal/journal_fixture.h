#pragma once
// What the journal tests share: a temporary folder, a header and rows of a
// small run, and a journal written from them.

#include "journal/records.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cc::test {

// A new empty folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

journal::Header sampleHeader();
// Three rows of two tables, keys of text and integer text, YUSCII fixed.
std::vector<journal::RowRecord> sampleRows();

// Writes header and rows through the writer, syncing after each row.
void writeJournal(const std::filesystem::path& path, const journal::Header& header,
                  const std::vector<journal::RowRecord>& rows);

std::string fileBytes(const std::filesystem::path& path);

} // namespace cc::test
