#pragma once
// Which characters a database's single-byte encoding or code page holds, for
// telling before a run whether a column can store the letters a map writes.
// The tables are written out here (ISO 8859-2 and Windows-1252's upper
// halves, from their published mappings): the Windows build has no iconv,
// and a lookup of a few dozen letters needs no library.

#include <string>
#include <string_view>

namespace cc::text {

enum class Repertoire {
    Everything,  // Unicode (UTF-8, UTF-16), or bytes stored as written (SQLite)
    Windows1250, // the tool's own code page
    Latin2,      // ISO 8859-2
    Windows1252, // SQL Server's Latin1_General and SQL_Latin1_General_CP1 collations
    Latin1,      // ISO 8859-1
    AsciiOnly,   // any other or unknown encoding: only ASCII is sure to survive
    NotChecked,  // a database whose encodings the tool does not know how to ask
};

// Whether the encoding holds the character.
bool holds(Repertoire repertoire, char32_t c) noexcept;

// The Windows-1250 bytes of `letters` whose characters the encoding cannot
// hold, each once, in order; empty when it holds them all (NotChecked holds
// everything: nothing is known to be lost).
std::string lettersNotHeld(Repertoire repertoire, std::string_view letters);

} // namespace cc::text
