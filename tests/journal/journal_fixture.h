#pragma once
// What the journal tests share: a header and rows of a small run, and a
// journal written from them (and tests/support/temp_folder.h).

#include "journal/records.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cc::test {

journal::Header sampleHeader();
// Three rows of two tables, keys of text and integer text, YUSCII fixed.
std::vector<journal::RowRecord> sampleRows();

// Writes header and rows through the writer, syncing after each row.
void writeJournal(const std::filesystem::path& path, const journal::Header& header,
                  const std::vector<journal::RowRecord>& rows);

std::string fileBytes(const std::filesystem::path& path);

} // namespace cc::test
