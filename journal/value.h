#pragma once
// A value as the run read or wrote it, exactly: the journal keeps the bytes,
// not a rendering, so that undo can write back and compare what was there.

#include <string>

namespace cc::journal {

// The C types the engine reads values in.
enum class Kind {
    Text,   // SQL_C_CHAR: Windows-1250 bytes (also numbers, dates and uuids as their text)
    Wide,   // SQL_C_WCHAR: UTF-16 code units, unpaired surrogates included
    Bytes,  // SQL_C_BINARY
    Double, // SQL_C_DOUBLE
};

struct Value {
    Kind kind = Kind::Text;
    bool isNull = false;  // NULL, which is not the empty value
    std::string bytes;    // Text and Bytes
    std::u16string units; // Wide
    double number = 0;    // Double
};

Value nullValue(Kind kind);
Value textValue(std::string windows1250);
Value wideValue(std::u16string utf16);
Value bytesValue(std::string bytes);
Value doubleValue(double number);

// Same kind and the same stored value; doubles compare by their bits, so a
// NaN equals itself and 0.0 differs from -0.0.
bool operator==(const Value& a, const Value& b);

// "text", "wide", "bytes", "double": the names the file uses.
const char* kindName(Kind kind);

} // namespace cc::journal
