#pragma once
// The journal's lines (internal to journal/). Each record is one line of
// JSON ending in '\n', its last member the checksum of the line:
//   {"record":"row",...,"crc32":"89abcdef"}
// "crc32" is the CRC-32 (journal/crc32.h) of the line's bytes with
// ,"crc32":"89abcdef" taken out, that is of the object as it was before the
// member was added, as eight lower-case hex digits. A line cut anywhere or
// with any byte changed fails the check and is never read as a record.

#include "journal/records.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cc::journal {

inline constexpr int kFormatVersion = 1;

// Lines end in '\n'. Rows are numbered 1, 2, ... in the order written.
std::string headerLine(const Header& header);
// The end record, the journal's last line (older readers take it for a
// damaged last line: they undo every row, and call the undo partial).
std::string endLine(const End& end);
// A row's line, appended to out as it is made. A long text or byte string
// goes in pieces: whenever out has grown past kDrainSize between two
// pieces, drain is handed all of out (which is then emptied), so that
// neither the line nor a value's hex is ever held whole. Without a drain
// the whole line is appended.
inline constexpr std::size_t kDrainSize = 64 * 1024;
using Drain = std::function<void(std::string_view)>;
void appendRowLine(const RowRecord& row, std::uint64_t number, std::string& out, const Drain& drain = {});

struct NumberedRow {
    std::uint64_t number = 0;
    RowRecord row;
};
using Record = std::variant<Header, NumberedRow, End>;

// A line without its '\n'. Raises BadRecord (journal/value_json.h) saying why
// it is no record: a checksum that does not match, or content that is not one.
Record parseLine(std::string_view line);
// The record of a line's JSON object (its checksum checked); taken as for
// valueFromJson (journal/value_json.h).
Record recordFrom(const nlohmann::ordered_json& object, std::vector<std::string>* taken);

} // namespace cc::journal
