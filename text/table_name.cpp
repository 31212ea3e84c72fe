/*
 * Parses and writes table names of one part or two dot-separated parts. A part that begins with a
 * double quote runs to its closing quote, and a doubled quote inside stands for one. takePart
 * reads a single part and advances the view, and parseTableName calls it once or twice.
 * writtenTableName quotes only the parts that need it. tableSql quotes every part for a statement,
 * and shownTableName gives the bare name for the default schema.
 */
#include "text/table_name.h"

#include "text/ascii.h"

namespace cc::text {
namespace {

bool needsQuotes(std::string_view part)
{
    // A part with blanks or an inner quote that is not at its start stays bare: a"b is written as
    // a"b and parses back the same.
    return (!part.empty() && part.front() == '"') || part.find('.') != std::string_view::npos;
}

std::string writtenPart(std::string_view part) { return needsQuotes(part) ? delimited(part) : std::string(part); }

// One part at the start of text: a quoted part up to its closing quote, or
// a bare one up to the next dot. Advances text past it.
std::optional<std::string> takePart(std::string_view& text, std::string& error)
{
    if (text.empty() || text.front() != '"') {
        const std::size_t dot = text.find('.');
        std::string part(text.substr(0, dot));
        // The dot is left in text, so the caller can tell a second part follows. Empty text gives
        // an empty part.
        text.remove_prefix(dot == std::string_view::npos ? text.size() : dot);
        return part;
    }
    std::string part;
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at] != '"') {
            part += text[at];
            continue;
        }
        // Two quotes in a row add one quote and skip both.
        if (at + 1 < text.size() && text[at + 1] == '"') {
            part += '"';
            ++at;
            continue;
        }
        text.remove_prefix(at + 1);
        // After the closing quote only a dot or the end may follow: "a"b is refused.
        if (!text.empty() && text.front() != '.') {
            error = "a quoted part ends with its closing double quote, followed by a dot or nothing (write a "
                    "double quote inside it twice)";
            return std::nullopt;
        }
        return part;
    }
    error = "a double quote opens a part that is never closed";
    return std::nullopt;
}

} // namespace

ParsedTableName parseTableName(std::string_view written)
{
    ParsedTableName out;
    auto part = takePart(written, out.error);
    if (!part)
        return out;
    // With nothing left there is no dot, so this is a name in the default schema.
    if (written.empty()) {
        out.table = TableName{{}, std::move(*part)};
        return out;
    }
    written.remove_prefix(1); // the dot
    auto name = takePart(written, out.error);
    if (!name)
        return out;
    if (!written.empty()) {
        out.error = "more than two parts (SCHEMA.TABLE); a name that holds a dot is written in double quotes";
        return out;
    }
    // The schema is checked only after both parts parse, so ".t" and "".t are refused.
    if (part->empty()) {
        out.error = "the schema before the dot is empty";
        return out;
    }
    out.table = TableName{std::move(*part), std::move(*name)};
    return out;
}

std::string writtenTableName(const TableName& table)
{
    return table.schema.empty() ? writtenPart(table.name) : writtenPart(table.schema) + "." + writtenPart(table.name);
}

std::string tableSql(std::string_view written)
{
    const auto parsed = parseTableName(written);
    // Text that fails to parse is quoted whole as one name.
    if (!parsed.table)
        return delimited(written);
    if (parsed.table->schema.empty())
        return delimited(parsed.table->name);
    return delimited(parsed.table->schema) + "." + delimited(parsed.table->name);
}

std::string shownTableName(std::string_view written)
{
    const auto parsed = parseTableName(written);
    if (parsed.table && parsed.table->schema.empty())
        return parsed.table->name;
    // A schema-qualified name, or one that fails to parse, is shown as written.
    return std::string(written);
}

} // namespace cc::text
