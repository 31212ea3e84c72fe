#pragma once
// The benchmark's table: an integer key, two varchar columns, a char
// column, a long text, a number, a timestamp and a binary column. A set
// share of the rows holds YUSCII in its text; the rest is plain ASCII, and
// the binary column holds the YUSCII bytes too (binary data must not change).
// The rows are made by the server from their number alone, so every run
// gets the same table.

#include "bench/engines.h"
#include "bench/odbc_link.h"

#include <string>
#include <vector>

namespace cc::bench {

// The texts the rows are made of (the scan's benchmark makes the same rows).
struct WorkloadTexts {
    std::vector<std::string> yusciiNames, plainNames, yusciiPlaces, plainPlaces, yusciiChars;
    std::string yusciiNote, plainNote;
};
const WorkloadTexts& workloadTexts();

// The map every method converts with: the ten YUSCII characters and the
// Windows-1250 letters they stand for.
inline const std::string kMapFrom = "^@[]\\~`{}|";
inline const std::string kMapTo = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0";
// Maps the text through it where it lies.
void mapInPlace(std::string& text);

// The columns a conversion maps (and the hand-written UPDATE translates).
const std::vector<std::string>& textColumns();

// The rows of such a table that hold YUSCII in their text.
long long yusciiRowCount(long long rows, int sharePercent);

// Creates `table` anew with `rows` rows, sharePercent of them with YUSCII.
void makeWorkload(Link& link, const Engine& engine, const std::string& table, long long rows, int sharePercent);

// Creates `to` anew with the same definition (key included) and the rows of `from`.
void copyTable(Link& link, const Engine& engine, const std::string& from, const std::string& to);

void dropTable(Link& link, const std::string& table);

// The shapes of the long value: YUSCII words alone, or YUSCII inside the
// text of a JSON array of objects, of flat markup (one element after
// another) or of nested tags (all opened, then all closed).
const std::vector<std::string>& longValueShapes(); // "yuscii" first

// A table of one row whose text holds about `bytes` bytes (whole pieces of
// the shape) of YUSCII text: the memory of one long value.
void makeLongValue(Link& link, const Engine& engine, const std::string& table, long long bytes,
                   const std::string& shape = "yuscii");
// Whether that row (of the "yuscii" shape) now holds its text converted, whole.
bool longValueConverted(Link& link, const Engine& engine, const std::string& table, long long bytes);

} // namespace cc::bench
