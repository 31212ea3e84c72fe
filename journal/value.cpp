/*
 * Builds Values and compares them by kind, NULL mark and the one payload field that kind uses.
 * Each maker sets kind and only that field.
 */
#include "journal/value.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace cc::journal {

Value nullValue(Kind kind)
{
    Value v;
    v.kind = kind;
    v.isNull = true;
    return v;
}

Value textValue(std::string windows1250)
{
    Value v;
    v.kind = Kind::Text;
    v.bytes = std::move(windows1250);
    return v;
}

Value wideValue(std::u16string utf16)
{
    Value v;
    v.kind = Kind::Wide;
    v.units = std::move(utf16);
    return v;
}

Value bytesValue(std::string bytes)
{
    Value v;
    v.kind = Kind::Bytes;
    v.bytes = std::move(bytes);
    return v;
}

Value doubleValue(double number)
{
    Value v;
    v.kind = Kind::Double;
    v.number = number;
    return v;
}

bool operator==(const Value& a, const Value& b)
{
    // Two NULLs of one kind are equal whatever their payload fields hold.
    if (a.kind != b.kind || a.isNull != b.isNull)
        return false;
    if (a.isNull)
        return true;
    switch (a.kind) {
    case Kind::Wide: return a.units == b.units;
    case Kind::Double: return std::bit_cast<std::uint64_t>(a.number) == std::bit_cast<std::uint64_t>(b.number);
    case Kind::Text:
    case Kind::Bytes: break;
    }
    // Reached for Text and Bytes, which both keep their value in bytes.
    return a.bytes == b.bytes;
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Wide: return "wide";
    case Kind::Bytes: return "bytes";
    case Kind::Double: return "double";
    case Kind::Text: break;
    }
    // Reached for Text and for any value outside the four enumerators.
    return "text";
}

} // namespace cc::journal
