#pragma once
// A table's name as the runner writes it: NAME for a table of the
// connection's default schema, SCHEMA.NAME for one of another schema. A part
// that starts with a double quote, or holds a dot, is written in double
// quotes with inner double quotes doubled ("a.b", s2."x.y"); any other part
// is taken byte for byte (blanks and letter case kept). The engine carries a
// table as this written form; tableSql turns it into the statement's name.

#include <optional>
#include <string>
#include <string_view>

namespace cc::text {

struct TableName {
    std::string schema; // empty: the connection's default schema
    std::string name;
    bool operator==(const TableName&) const = default;
};

struct ParsedTableName {
    std::optional<TableName> table;
    std::string error; // why the text is no table name, when it is not
};

// The parts of a written name. Refused: an unclosed or stray quote, more
// than two parts, an empty schema before a dot.
ParsedTableName parseTableName(std::string_view written);

// The one written form of a name: each part quoted only where it must be.
std::string writtenTableName(const TableName& table);

// A bare name of the default schema (the window's table list, an older
// journal) in the written form.
inline std::string writtenTableName(std::string_view bareName) { return writtenTableName({{}, std::string(bareName)}); }

// The name in a statement: "name" or "schema"."name". A text that is no
// written name is taken whole as a name of the default schema.
std::string tableSql(std::string_view written);

// The name for people: the bare name of a table of the default schema (as
// the window shows it), the written form of any other.
std::string shownTableName(std::string_view written);

} // namespace cc::text
