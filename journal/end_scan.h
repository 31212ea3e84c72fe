#pragma once
// Where a journal's sound rows end, checked line by line by their checksums
// alone (internal to journal/): a resume's cost is then that of reading the
// file, not of parsing every value in it.

#include <cstdint>
#include <istream>
#include <optional>

namespace cc::journal {

struct RowsScanned {
    std::uint64_t rows = 0;      // sound row lines, numbered 1, 2, ... in order
    std::uint64_t lastRowAt = 0; // where the last of them begins (0: none)
    std::uint64_t soundBytes = 0;
    bool tornLastLine = false; // a last line without its '\n' follows them
};

// From `offset` (after the header) to the end of `in`. None when anything
// but sound row lines and at most a torn last line is met (a checksum that
// does not match, a row out of sequence, another record): the caller then
// reads the journal the thorough way, which says what is wrong.
std::optional<RowsScanned> scanRows(std::istream& in, std::uint64_t offset);

} // namespace cc::journal
