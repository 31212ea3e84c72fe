#pragma once
// The table list read from a file: the lines of the window's table list.

#include <string>
#include <string_view>
#include <vector>

namespace cc::cli {

// The file's text split into table names, as the window's list counts its
// lines: a line ends at LF, and a CR right before the LF is dropped; a last
// line that is empty does not count (so a text that ends with a line end,
// or an empty text, has no empty entry at the end); an empty line anywhere
// else is an entry with an empty name; lines are not trimmed. A UTF-8 byte
// order mark at the start is dropped. Each name turns from UTF-8 into
// Windows-1250 and into its written form (writtenTable); a line that
// cannot raises UsageError naming its number.
std::vector<std::string> tableLines(std::string_view utf8);

// Whether a table's name can stand on a line of a tables file and read back
// as itself: not when it holds a line end (LF, or a CR that would be taken
// for one).
bool fitsOnALine(std::string_view name);
// The name with its line ends shown as \n and \r (and a backslash as \\),
// for a message.
std::string escapedLineEnds(std::string_view name);
// A table name as given (Windows-1250) in its one written form
// (text/table_name.h): SCHEMA.TABLE, quoted parts where they must be.
// UsageError, starting with where, when it is no table name.
std::string writtenTable(const std::string& given, const std::string& where);

// The table list of a file (tableLines of its bytes); UsageError when it
// cannot be read.
std::vector<std::string> readTablesFile(const std::string& path);

} // namespace cc::cli
