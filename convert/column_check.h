#pragma once
// The columns a map's letters would be lost in: a column whose encoding
// cannot hold a letter the map writes is refused before a row of its table
// is converted (dataset/column_charset.h says what each column holds).

#include "convert/charmap.h"
#include "dataset/column_charset.h"

#include <string>
#include <vector>

namespace cc::convert {

struct LostLetters {
    std::string column;
    std::string charset; // as shown
    std::string letters; // Windows-1250 bytes the map writes that the column cannot hold
};

// The letters the map writes (each target of a byte it changes), once each.
std::string writtenLetters(const CharMap& map);

// The columns among `charsets` that cannot hold a letter the map writes.
std::vector<LostLetters> lostLetters(const std::vector<dataset::ColumnCharset>& charsets, const CharMap& map);

// "Table "t", column "c" (LATIN2) cannot hold €: ..." (Windows-1250).
std::string lostLettersText(const std::string& table, const LostLetters& lost);

} // namespace cc::convert
