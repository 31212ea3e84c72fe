#pragma once
// A value as a JSON object of a journal line (internal to journal/):
//   {"kind":"text","hex":"4b6f7661e8","readable":"Kovač"}
//   {"kind":"bytes","hex":"00ff"}
//   {"kind":"text","null":true}
// "hex" is exact: the bytes of text and bytes; for wide text each UTF-16 code
// unit as four digits, high byte first; for a double its IEEE 754 bits, 16
// digits, high byte first. "readable" is for people only and never read back.

#include "journal/value.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace cc::journal {

// A line whose checksum holds but whose content is not a journal record.
class BadRecord : public std::runtime_error {
public:
    explicit BadRecord(const std::string& reason) : std::runtime_error(reason) {}
};

using Json = nlohmann::ordered_json; // members in the order written, for people

Json valueJson(const Value& value);
// The bytes a value's "hex" holds (not of NULL).
std::string hexBytes(const Value& value);
// Raises BadRecord naming what is wrong. taken: the values' bytes taken
// out of the line as it was read (journal/line_stream.h), which "hex"
// then names as "#3" (the fourth); they are moved from there.
Value valueFromJson(const Json& json, std::vector<std::string>* taken = nullptr);

// Member name of a JSON object, or BadRecord when it is missing or not of the type.
const Json& member(const Json& object, const char* name, Json::value_t type);
// A Windows-1250 string stored as UTF-8; BadRecord when it is not one.
std::string windows1250Member(const Json& object, const char* name);

} // namespace cc::journal
