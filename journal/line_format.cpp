#include "journal/line_format.h"

#include "journal/crc32.h"
#include "journal/hex.h"
#include "journal/utc_time.h"
#include "journal/value_json.h"
#include "text/cp1250.h"

#include <cstdio>

namespace cc::journal {
namespace {

constexpr std::string_view kFormatName = "codeconvert journal";
constexpr std::string_view kChecksumStart = ",\"crc32\":\"";
constexpr std::size_t kChecksumSize = kChecksumStart.size() + 8 + 2; // digits, then "}

std::string sealed(const Json& record)
{
    // Every string in the record is UTF-8 by construction (toUtf8, hex,
    // readable); strict makes a mistake there an exception, not a bad line.
    std::string line = record.dump(-1, ' ', false, Json::error_handler_t::strict);
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(crc32(line)));
    line.pop_back(); // the closing brace
    line.append(kChecksumStart).append(checksum).append("\"}\n");
    return line;
}

bool isLowerHex(std::string_view s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The object without its checksum member, once the checksum holds.
std::string checkedBody(std::string_view line)
{
    if (line.size() < kChecksumSize + 2)
        throw BadRecord("too short to be a record");
    const std::string_view tail = line.substr(line.size() - kChecksumSize);
    const std::string_view digits = tail.substr(kChecksumStart.size(), 8);
    if (!tail.starts_with(kChecksumStart) || !tail.ends_with("\"}") || !isLowerHex(digits))
        throw BadRecord("no checksum at its end");
    std::string body(line.substr(0, line.size() - kChecksumSize));
    body.push_back('}');
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08x", static_cast<unsigned>(crc32(body)));
    if (digits != expected)
        throw BadRecord("its checksum does not match");
    return body;
}

std::string utf8(const std::string& windows1250) { return text::toUtf8(windows1250); }

Header headerFrom(const Json& j)
{
    if (member(j, "format", Json::value_t::string) != kFormatName)
        throw BadRecord("not a codeconvert journal");
    const auto& version = j.find("version");
    if (version == j.end() || !version->is_number_unsigned())
        throw BadRecord("no format version");
    if (*version != kFormatVersion)
        throw BadRecord("format version " + version->dump() + ", which this program does not know (it reads "
                        + std::to_string(kFormatVersion) + ")");
    Header h;
    h.program = windows1250Member(j, "program");
    h.dataSource = windows1250Member(j, "dataSource");
    if (j.contains("database"))
        h.database = windows1250Member(j, "database");
    h.userName = windows1250Member(j, "user");
    const Json& map = member(j, "map", Json::value_t::object);
    h.from = windows1250Member(map, "from");
    h.to = windows1250Member(map, "to");
    const auto started = parseIsoUtc(member(j, "started", Json::value_t::string).get_ref<const std::string&>());
    if (!started)
        throw BadRecord("\"started\" is not a UTC time such as 2026-12-14T10:23:00Z");
    h.started = *started;
    return h;
}

NumberedRow rowFrom(const Json& j, std::vector<std::string>* taken)
{
    NumberedRow r;
    const auto& number = j.find("row");
    if (number == j.end() || !number->is_number_unsigned())
        throw BadRecord("no row number");
    r.number = number->get<std::uint64_t>();
    r.row.table = windows1250Member(j, "table");
    for (const auto& k : member(j, "key", Json::value_t::array)) {
        if (!k.is_object())
            throw BadRecord("a key column is not an object");
        r.row.key.push_back(
            {windows1250Member(k, "column"), valueFromJson(member(k, "value", Json::value_t::object), taken)});
    }
    for (const auto& c : member(j, "changes", Json::value_t::array)) {
        if (!c.is_object())
            throw BadRecord("a change is not an object");
        r.row.changes.push_back({windows1250Member(c, "column"),
                                 valueFromJson(member(c, "before", Json::value_t::object), taken),
                                 valueFromJson(member(c, "after", Json::value_t::object), taken)});
    }
    return r;
}

} // namespace

std::string headerLine(const Header& h)
{
    Json j = Json::object();
    j["record"] = "header";
    j["format"] = kFormatName;
    j["version"] = kFormatVersion;
    j["program"] = utf8(h.program);
    j["dataSource"] = utf8(h.dataSource);
    if (!h.database.empty())
        j["database"] = utf8(h.database);
    j["user"] = utf8(h.userName);
    j["map"] = Json{{"from", utf8(h.from)}, {"to", utf8(h.to)}};
    j["started"] = isoUtc(h.started);
    return sealed(j);
}

std::string rowLine(const RowRecord& row, std::uint64_t number)
{
    std::string line;
    writeRowLine(row, number, [&line](std::string_view piece) { line.append(piece); });
    return line;
}

// The same members in the same order as a record built whole, written as
// they come: a long text or byte string goes as its hex and readable text
// in pieces, so that neither the line nor a value's hex is ever held whole.
void writeRowLine(const RowRecord& row, std::uint64_t number, const std::function<void(std::string_view)>& out)
{
    std::uint32_t crc = 0;
    auto put = [&](std::string_view piece) {
        crc = crc32(piece, crc);
        out(piece);
    };
    auto string = [](const std::string& utf8Text) {
        return Json(utf8Text).dump(-1, ' ', false, Json::error_handler_t::strict);
    };
    auto value = [&](const Value& v) {
        constexpr std::size_t kPiece = 32 * 1024;
        const bool pieces = !v.isNull && (v.kind == Kind::Text || v.kind == Kind::Bytes) && v.bytes.size() > kPiece;
        if (!pieces) {
            put(valueJson(v).dump(-1, ' ', false, Json::error_handler_t::strict));
            return;
        }
        const std::string_view bytes = v.bytes;
        put(std::string("{\"kind\":\"") + kindName(v.kind) + "\",\"hex\":\"");
        for (std::size_t at = 0; at < bytes.size(); at += kPiece)
            put(toHex(bytes.substr(at, kPiece)));
        put("\"");
        if (v.kind == Kind::Text) {
            // Windows-1250 is one byte per character: the pieces' UTF-8
            // and its escapes are those of the whole.
            put(",\"readable\":\"");
            for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
                const std::string escaped = string(text::toUtf8(bytes.substr(at, kPiece)));
                put(std::string_view(escaped).substr(1, escaped.size() - 2));
            }
            put("\"");
        }
        put("}");
    };
    put("{\"record\":\"row\",\"row\":" + std::to_string(number) + ",\"table\":" + string(utf8(row.table))
        + ",\"key\":[");
    for (std::size_t i = 0; i < row.key.size(); ++i) {
        put(std::string(i ? "," : "") + "{\"column\":" + string(utf8(row.key[i].column)) + ",\"value\":");
        value(row.key[i].value);
        put("}");
    }
    put("],\"changes\":[");
    for (std::size_t i = 0; i < row.changes.size(); ++i) {
        put(std::string(i ? "," : "") + "{\"column\":" + string(utf8(row.changes[i].column)) + ",\"before\":");
        value(row.changes[i].before);
        put(",\"after\":");
        value(row.changes[i].after);
        put("}");
    }
    put("]");
    // The checksum is that of the object closed where it begins.
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(crc32("}", crc)));
    out(std::string(kChecksumStart) + checksum + "\"}\n");
}

Record parseLine(std::string_view line)
{
    const std::string body = checkedBody(line);
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw BadRecord("not a JSON object");
    return recordFrom(j, nullptr);
}

Record recordFrom(const Json& j, std::vector<std::string>* taken)
{
    const auto& kind = member(j, "record", Json::value_t::string);
    if (kind == "header")
        return headerFrom(j);
    if (kind == "row")
        return rowFrom(j, taken);
    throw BadRecord("unknown record \"" + kind.get<std::string>() + "\"");
}

} // namespace cc::journal
