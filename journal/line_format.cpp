#include "journal/line_format.h"

#include "journal/crc32.h"
#include "journal/hex.h"
#include "journal/json_string.h"
#include "journal/readable.h"
#include "journal/utc_time.h"
#include "journal/value_json.h"
#include "text/cp1250.h"
#include "text/table_name.h"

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

Json utf8Array(const std::vector<std::string>& windows1250)
{
    Json a = Json::array();
    for (const auto& s : windows1250)
        a.push_back(text::toUtf8(s));
    return a;
}

std::vector<std::string> windows1250Array(const Json& object, const char* name)
{
    std::vector<std::string> out;
    for (const auto& item : member(object, name, Json::value_t::array)) {
        const Json holder = Json{{name, item}};
        out.push_back(windows1250Member(holder, name));
    }
    return out;
}

RunSettings runFrom(const Json& j)
{
    RunSettings r;
    r.tables = windows1250Array(j, "tables");
    r.exclusions = windows1250Array(j, "exclude");
    r.inclusions = windows1250Array(j, "include");
    r.protect = windows1250Member(j, "protect");
    const auto& readAll = j.find("readAll");
    if (readAll == j.end() || !readAll->is_boolean())
        throw BadRecord("\"run\" has no \"readAll\"");
    r.readAll = readAll->get<bool>();
    return r;
}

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
    // Older journals have none, and close with no end record.
    h.endRecord = j.contains("endRecord") && member(j, "endRecord", Json::value_t::boolean).get<bool>();
    if (j.contains("defaultSchema"))
        h.defaultSchema = windows1250Member(j, "defaultSchema");
    h.userName = windows1250Member(j, "user");
    const Json& map = member(j, "map", Json::value_t::object);
    h.from = windows1250Member(map, "from");
    h.to = windows1250Member(map, "to");
    const auto started = parseIsoUtc(member(j, "started", Json::value_t::string).get_ref<const std::string&>());
    if (!started)
        throw BadRecord("\"started\" is not a UTC time such as 2026-12-14T10:23:00Z");
    h.started = *started;
    if (j.contains("run"))
        h.run = runFrom(member(j, "run", Json::value_t::object));
    return h;
}

// A table of the default schema is its bare name, as journals always held
// it; one of another schema is an object, which an older undo takes for no
// record rather than for a table of the same name in its default schema.
std::string tableFrom(const Json& j)
{
    const auto& table = j.find("table");
    if (table != j.end() && table->is_object()) {
        text::TableName name{windows1250Member(*table, "schema"), windows1250Member(*table, "name")};
        if (name.schema.empty())
            throw BadRecord("\"table\" names an empty schema");
        if (name.name.empty())
            throw BadRecord("the row has no table");
        return text::writtenTableName(name);
    }
    const std::string bare = windows1250Member(j, "table");
    if (bare.empty())
        throw BadRecord("the row has no table");
    return text::writtenTableName(bare);
}

// A column's name as a record holds it: a name, and not one given twice in
// the same list (the key, or the changes).
std::string columnName(const Json& object, const char* list, std::vector<std::string>& seen)
{
    std::string name = windows1250Member(object, "column");
    if (name.empty())
        throw BadRecord(std::string("a column of \"") + list + "\" has no name");
    for (const auto& other : seen)
        if (other == name)
            throw BadRecord(std::string("the column \"") + text::toUtf8(name) + "\" is in \"" + list + "\" twice");
    seen.push_back(name);
    return name;
}

// Every row record is checked whole before the undo uses any of it: a row
// the run wrote has a table, a key of one column or more (the run writes
// no row it cannot locate), and one changed column or more, each column
// named and named once in its list. (A value of another kind than its
// column's is the undo's conflict: it is told when the table is known.)
NumberedRow rowFrom(const Json& j, std::vector<std::string>* taken)
{
    NumberedRow r;
    const auto& number = j.find("row");
    if (number == j.end() || !number->is_number_unsigned())
        throw BadRecord("no row number");
    r.number = number->get<std::uint64_t>();
    r.row.table = tableFrom(j);
    std::vector<std::string> seen;
    for (const auto& k : member(j, "key", Json::value_t::array)) {
        if (!k.is_object())
            throw BadRecord("a key column is not an object");
        std::string column = columnName(k, "key", seen);
        r.row.key.push_back({std::move(column), valueFromJson(member(k, "value", Json::value_t::object), taken)});
    }
    if (r.row.key.empty())
        throw BadRecord("the row has no key");
    seen.clear();
    for (const auto& c : member(j, "changes", Json::value_t::array)) {
        if (!c.is_object())
            throw BadRecord("a change is not an object");
        std::string column = columnName(c, "changes", seen);
        r.row.changes.push_back({std::move(column), valueFromJson(member(c, "before", Json::value_t::object), taken),
                                 valueFromJson(member(c, "after", Json::value_t::object), taken)});
    }
    if (r.row.changes.empty())
        throw BadRecord("the row has no changed column");
    return r;
}

End endFrom(const Json& j)
{
    End e;
    const auto& rows = j.find("rows");
    if (rows == j.end() || !rows->is_number_unsigned())
        throw BadRecord("the end record counts no rows");
    e.rows = rows->get<std::uint64_t>();
    const auto ended = parseIsoUtc(member(j, "ended", Json::value_t::string).get_ref<const std::string&>());
    if (!ended)
        throw BadRecord("\"ended\" is not a UTC time such as 2026-12-14T10:23:00Z");
    e.ended = *ended;
    e.result = member(j, "result", Json::value_t::string).get<std::string>();
    if (e.result != "done" && e.result != "failed" && e.result != "interrupted")
        throw BadRecord("the end record's result \"" + e.result + "\" is none of done, failed, interrupted");
    return e;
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
    if (!h.defaultSchema.empty())
        j["defaultSchema"] = utf8(h.defaultSchema);
    j["user"] = utf8(h.userName);
    j["map"] = Json{{"from", utf8(h.from)}, {"to", utf8(h.to)}};
    j["started"] = isoUtc(h.started);
    if (h.run)
        j["run"] = Json{{"tables", utf8Array(h.run->tables)},
                        {"exclude", utf8Array(h.run->exclusions)},
                        {"include", utf8Array(h.run->inclusions)},
                        {"protect", utf8(h.run->protect)},
                        {"readAll", h.run->readAll}};
    if (h.endRecord)
        j["endRecord"] = true;
    return sealed(j);
}

std::string endLine(const End& e)
{
    Json j = Json::object();
    j["record"] = "end";
    j["rows"] = e.rows;
    j["ended"] = isoUtc(e.ended);
    j["result"] = e.result;
    return sealed(j);
}

namespace {

// A line as it is made, appended to out; see appendRowLine.
class LineMaker {
public:
    LineMaker(std::string& out, const Drain& drain) : out_(out), drain_(drain), lineStart_(out.size()) {}

    void raw(std::string_view s) { out_.append(s); }
    // Windows-1250 text, UTF-8 text: the content of a JSON string.
    void cp1250(std::string_view bytes) { appendJsonCp1250(out_, bytes); }
    void utf8(std::string_view text) { appendJsonUtf8(out_, text); }
    void hex(std::string_view bytes) { appendHex(out_, bytes); }

    // Between two pieces of a long value.
    void mayDrain()
    {
        if (!drain_ || out_.size() < kDrainSize)
            return;
        crc_ = crc32(std::string_view(out_).substr(lineStart_), crc_);
        drain_(out_);
        out_.clear();
        lineStart_ = 0;
    }

    // The checksum is that of the object closed where it begins.
    void seal()
    {
        crc_ = crc32("}", crc32(std::string_view(out_).substr(lineStart_), crc_));
        char checksum[16];
        std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(crc_));
        out_.append(kChecksumStart).append(checksum).append("\"}\n");
    }

private:
    std::string& out_;
    const Drain& drain_;
    std::size_t lineStart_;
    std::uint32_t crc_ = 0;
};

// A value's object with its members in the order of valueJson
// (journal/value_json.h). Text and bytes go in pieces.
void appendValue(LineMaker& line, const Value& v)
{
    line.raw("{\"kind\":\"");
    line.raw(kindName(v.kind));
    if (v.isNull) {
        line.raw("\",\"null\":true}");
        return;
    }
    line.raw("\",\"hex\":\"");
    constexpr std::size_t kPiece = 32 * 1024;
    switch (v.kind) {
    case Kind::Text:
    case Kind::Bytes: {
        const std::string_view bytes = v.bytes;
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            line.hex(bytes.substr(at, kPiece));
            line.mayDrain();
        }
        line.raw("\"");
        if (v.kind == Kind::Text) {
            // Windows-1250 is one byte per character: the pieces' UTF-8
            // and its escapes are those of the whole.
            line.raw(",\"readable\":\"");
            for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
                line.cp1250(bytes.substr(at, kPiece));
                line.mayDrain();
            }
            line.raw("\"");
        }
        break;
    }
    case Kind::Wide:
    case Kind::Double:
        line.hex(hexBytes(v));
        line.raw("\",\"readable\":\"");
        line.utf8(readable(v).value_or(std::string()));
        line.raw("\"");
        break;
    }
    line.raw("}");
}

} // namespace

// The same members in the same order as a record built whole with
// nlohmann's json (as the journals before were written), made directly:
// a JSON document per record cost more than the run's conversion.
void appendRowLine(const RowRecord& row, std::uint64_t number, std::string& out, const Drain& drain)
{
    LineMaker line(out, drain);
    line.raw("{\"record\":\"row\",\"row\":");
    line.raw(std::to_string(number));
    const auto table = text::parseTableName(row.table).table.value_or(text::TableName{{}, row.table});
    if (table.schema.empty()) {
        line.raw(",\"table\":\"");
        line.cp1250(table.name);
        line.raw("\"");
    } else {
        line.raw(",\"table\":{\"schema\":\"");
        line.cp1250(table.schema);
        line.raw("\",\"name\":\"");
        line.cp1250(table.name);
        line.raw("\"}");
    }
    line.raw(",\"key\":[");
    for (std::size_t i = 0; i < row.key.size(); ++i) {
        line.raw(i ? ",{\"column\":\"" : "{\"column\":\"");
        line.cp1250(row.key[i].column);
        line.raw("\",\"value\":");
        appendValue(line, row.key[i].value);
        line.raw("}");
    }
    line.raw("],\"changes\":[");
    for (std::size_t i = 0; i < row.changes.size(); ++i) {
        line.raw(i ? ",{\"column\":\"" : "{\"column\":\"");
        line.cp1250(row.changes[i].column);
        line.raw("\",\"before\":");
        appendValue(line, row.changes[i].before);
        line.raw(",\"after\":");
        appendValue(line, row.changes[i].after);
        line.raw("}");
    }
    line.raw("]");
    line.seal();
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
    if (kind == "end")
        return endFrom(j);
    throw BadRecord("unknown record \"" + kind.get<std::string>() + "\"");
}

} // namespace cc::journal
