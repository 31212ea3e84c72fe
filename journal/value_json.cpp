/*
 * Turns a Value into the JSON object of a journal line and back. valueJson writes the kind name
 * and then either "null": true or the hex of hexBytes, which lays out wide units and double bits
 * high byte first. valueFromJson reads the kind, then either the NULL mark or the bytes, taken
 * from hex digits or from the caller's taken list, and rebuilds the value in the same byte order.
 * member and windows1250Member fetch typed members. Every malformed input is reported as
 * BadRecord.
 */
#include "journal/value_json.h"

#include "journal/hex.h"
#include "journal/readable.h"
#include "text/cp1250.h"

#include <bit>
#include <cstdlib>
#include <optional>
#include <cstdint>

namespace cc::journal {
namespace {

std::string bigEndianUnits(const std::u16string& units)
{
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        // High byte first: the unit 0x010D becomes the bytes 0x01, 0x0D.
        bytes.push_back(static_cast<char>(u >> 8));
        bytes.push_back(static_cast<char>(u & 0xFF));
    }
    return bytes;
}

std::string bigEndianBits(double number)
{
    const auto bits = std::bit_cast<std::uint64_t>(number);
    std::string bytes(8, '\0');
    // Byte i takes bits 63-8i down to 56-8i, so 1.0 (0x3FF0000000000000) comes out as the hex
    // 3ff0000000000000.
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
    return bytes;
}

Kind kindOf(const std::string& name)
{
    for (Kind k : {Kind::Text, Kind::Wide, Kind::Bytes, Kind::Double})
        if (name == kindName(k))
            return k;
    throw BadRecord("unknown value kind \"" + name + "\"");
}

} // namespace

const Json& member(const Json& object, const char* name, Json::value_t type)
{
    const auto it = object.find(name);
    if (it == object.end())
        throw BadRecord(std::string("no \"") + name + "\"");
    // Json(type) builds a default value of the wanted type only to ask its type name for the
    // message.
    if (it->type() != type)
        throw BadRecord(std::string("\"") + name + "\" is not a " + Json(type).type_name());
    return *it;
}

std::string windows1250Member(const Json& object, const char* name)
{
    const auto& utf8 = member(object, name, Json::value_t::string).get_ref<const std::string&>();
    auto bytes = text::tryFromUtf8(utf8);
    if (!bytes)
        throw BadRecord(std::string("\"") + name + "\": " + bytes.error);
    return std::move(bytes.bytes);
}

std::string hexBytes(const Value& value)
{
    switch (value.kind) {
    case Kind::Wide: return bigEndianUnits(value.units);
    case Kind::Double: return bigEndianBits(value.number);
    case Kind::Text:
    case Kind::Bytes: break;
    }
    return value.bytes;
}

Json valueJson(const Value& value)
{
    Json json = Json::object();
    json["kind"] = kindName(value.kind);
    if (value.isNull) {
        json["null"] = true;
        return json;
    }
    json["hex"] = toHex(hexBytes(value));
    if (auto shown = readable(value))
        json["readable"] = std::move(*shown);
    return json;
}

Value valueFromJson(const Json& json, std::vector<std::string>* taken)
{
    if (!json.is_object())
        throw BadRecord("a value is not an object");
    const Kind kind = kindOf(member(json, "kind", Json::value_t::string).get<std::string>());
    if (json.contains("null")) {
        // "null": false is refused too, so a non-NULL value must leave the member out.
        if (json["null"] != true || json.contains("hex"))
            throw BadRecord("a NULL value with \"hex\" or without \"null\": true");
        return nullValue(kind);
    }
    const auto& hex = member(json, "hex", Json::value_t::string).get_ref<const std::string&>();
    std::optional<std::string> bytes;
    if (taken && hex.starts_with('#')) {
        // strtoul reads the decimal digits after '#'; if there are none, it gives 0.
        const std::size_t index = std::strtoul(hex.c_str() + 1, nullptr, 10);
        // An index past the list's end leaves bytes empty, which raises the BadRecord below.
        if (index < taken->size())
            bytes = std::move((*taken)[index]);
    } else {
        bytes = fromHex(hex);
    }
    if (!bytes)
        throw BadRecord("\"hex\" holds a character that is no hex digit, or an odd number of them");
    switch (kind) {
    case Kind::Wide: {
        if (bytes->size() % 2 != 0)
            throw BadRecord("wide text whose \"hex\" is not whole code units");
        std::u16string units(bytes->size() / 2, u'\0');
        // Reassembles each unit high byte first, the inverse of bigEndianUnits: the bytes 0x01,
        // 0x0D give 0x010D.
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>((static_cast<unsigned char>((*bytes)[2 * i]) << 8)
                                             | static_cast<unsigned char>((*bytes)[2 * i + 1]));
        return wideValue(std::move(units));
    }
    case Kind::Double: {
        if (bytes->size() != 8)
            throw BadRecord("a double whose \"hex\" is not 8 bytes");
        std::uint64_t bits = 0;
        // Shifts the bytes in from first to last, so the first byte ends up as the top eight bits,
        // undoing bigEndianBits.
        for (unsigned char b : *bytes)
            bits = bits << 8 | b;
        return doubleValue(std::bit_cast<double>(bits));
    }
    case Kind::Bytes: return bytesValue(std::move(*bytes));
    case Kind::Text: break;
    }
    return textValue(std::move(*bytes));
}

} // namespace cc::journal
