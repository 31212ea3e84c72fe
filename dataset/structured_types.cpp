#include "dataset/structured_types.h"

#include <array>

namespace cc::dataset {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view::size_type endingAt(std::string_view text, std::string_view ending)
{
    if (text.size() < ending.size())
        return std::string_view::npos;
    const auto start = text.size() - ending.size();
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (lowerAscii(text[start + i]) != ending[i])
            return std::string_view::npos;
    return start;
}

// The names by driver, as measured with a table of every such type
// (psqlODBC 13.02 on PostgreSQL 15, SQLite ODBC 0.9998):
//
// psqlODBC names a result column's type only when it knows the type:
// SQL_DESC_TYPE_NAME is "xml" (LONGVARCHAR), while arrays, ranges,
// multiranges, json, jsonb, jsonpath, tsvector, tsquery, the geometric and
// bit-string types, enums, composites and every extension type (hstore,
// citext, ...) come as VARCHAR 255 named "unknown". Its SQLColumns gives the
// server's names: "_int4" for int4[], "int4range", "json", "jsonb", ...
//
// SQLite ODBC reports the declared type as written ("json", "XML", "int[]").
//
// SQL Server's drivers name xml columns "xml" (as their documentation
// says; no SQL Server was at hand to measure).
constexpr std::array<std::string_view, 8> kNames = {
    "unknown",                         // psqlODBC: a type it has no name for
    "json",     "jsonb",   "jsonpath", // PostgreSQL; SQLite as declared
    "xml",                             // PostgreSQL, SQL Server; SQLite as declared
    "tsvector", "tsquery",             // PostgreSQL text search: quotes and | & ! are syntax
    "hstore",                          // PostgreSQL key/value pairs: quotes and \ are syntax
};

} // namespace

bool isStructuredType(std::string_view typeName)
{
    for (std::string_view name : kNames)
        if (endingAt(typeName, name) == 0 && typeName.size() == name.size())
            return true;
    // PostgreSQL arrays: "_int4" in SQLColumns, "int4[]" as declared.
    if (typeName.size() > 1 && typeName.front() == '_')
        return true;
    if (typeName.size() > 2 && endingAt(typeName, "[]") != std::string_view::npos)
        return true;
    // PostgreSQL ranges and multiranges: int4range, tstzmultirange, ...
    return typeName.size() > 5 && endingAt(typeName, "range") != std::string_view::npos;
}

} // namespace cc::dataset
