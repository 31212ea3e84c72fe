#pragma once
// The runner's own text files (--password-file, --tables-file) are UTF-8, as
// Notepad saves them with "UTF-8" or "UTF-8 with BOM". A file saved in
// another encoding (Notepad's "ANSI") is refused as such, never with the
// reason a well-formed character would get.

#include <string>
#include <string_view>

namespace cc::cli {

// How to mend a file that is not UTF-8.
inline constexpr const char* kSaveAsUtf8 = "save the file as UTF-8 (in Notepad: Save as, Encoding UTF-8)";

// The text without a UTF-8 byte-order mark at its start.
std::string_view withoutByteOrderMark(std::string_view text);

// Line `number` (from 1) of the file of `option`, in Windows-1250.
// UsageError when it is not UTF-8 ("--tables-file line 3 is not UTF-8 text
// (byte 5 is 0xE8): save the file as UTF-8") or holds a character that
// Windows-1250 cannot hold.
std::string windows1250Line(std::string_view utf8, const std::string& option, int number);

} // namespace cc::cli
