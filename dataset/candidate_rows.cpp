#include "dataset/candidate_rows.h"

#include "text/ascii.h"

#include <algorithm>

namespace cc::dataset {

namespace {

bool named(const Field& f, std::initializer_list<const char*> names)
{
    const std::string type = text::upperAscii(f.typeName);
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return type == n; });
}

// Each database's test of "the column holds this byte", "@" standing for the
// column and "?" for the byte, and the column kinds it is exact for. Wide
// text (nchar, nvarchar, ntext: only SQL Server's drivers report them) has
// none here: its characters are not the bytes the map names.
// - PostgreSQL: strpos finds the character whose client-encoding byte is
//   the parameter, as the run reads it; under COLLATE "C", because a
//   nondeterministic collation refuses substring searches (and would
//   match by its own rule if it did not). Only its character types: a
//   boolean, json or an array reaches the run as text the driver makes of
//   it, which a test on the server's value would not see.
// - SQLite: read whole. It runs in the program's own process, so no row
//   crosses a network, and its driver holds the whole result of a SELECT
//   with parameters in memory (measured: 28 MB against 10 MB read whole for
//   500,000 short rows, growing with the rows), while the filter's copies of
//   a long value came to 12 times the value. (The exact test would be instr over the bytes,
//   instr(CAST(@ AS BLOB), CAST(? AS BLOB)) > 0: over text instr steps past
//   bytes 80-BF as if they were within a UTF-8 character, and so misses a
//   Windows-1250 byte among them; and every value of another kind than
//   text, which the driver gives as text it makes, X'6162' for a blob.)
// - SQL Server (from its documentation; no server here): CHARINDEX under a
//   binary collation (the column's own may ignore case or accents).
//   CHARINDEX does not take text or ntext. Only ASCII bytes: a collation
//   names a code page, and a letter outside ASCII (and a parameter in the
//   database's code page) would be converted to Latin1_General's, where a
//   column of another code page may not hold it as the parameter does.
struct Dialect {
    const char* dbmsName;
    const char* term; // nullptr: read whole, because of readWhole
    bool (*exact)(const Field&);
    bool asciiOnly = false;
    const char* readWhole = nullptr;
};

const Dialect kDialects[] = {
    {"PostgreSQL", "strpos(@ COLLATE \"C\", ?) > 0",
     [](const Field& f) {
         return named(f, {"VARCHAR", "TEXT", "BPCHAR", "CHAR", "NAME", "CHARACTER", "CHARACTER VARYING"});
     }},
    {"SQLite", nullptr, nullptr, false, "SQLite runs in the program's own process: no row crosses a network"},
    {"Microsoft SQL Server", "CHARINDEX(?, @ COLLATE Latin1_General_BIN2) > 0",
     [](const Field& f) {
         return named(f, {"VARCHAR", "CHAR"});
     },
     true},
};

std::string term(const char* pattern, const std::string& column)
{
    std::string out;
    for (const char* p = pattern; *p; ++p)
        out += *p == '@' ? column : std::string(1, *p);
    return out;
}

} // namespace

CandidateRead candidateRead(const std::string& dbmsName, const std::vector<Field>& columns,
                            std::string_view changedBytes)
{
    const auto dialect = std::find_if(std::begin(kDialects), std::end(kDialects),
                                      [&](const Dialect& d) { return dbmsName == d.dbmsName; });
    if (dialect == std::end(kDialects))
        return {std::nullopt, "no exact test of a character is known for the database \"" + dbmsName + "\""};
    if (dialect->readWhole)
        return {std::nullopt, dialect->readWhole};
    if (changedBytes.find('\0') != std::string_view::npos)
        return {std::nullopt, "the map changes the byte 00, which no test takes as a value"};
    if (dialect->asciiOnly
        && std::any_of(changedBytes.begin(), changedBytes.end(), [](char c) { return (c & 0x80) != 0; }))
        return {std::nullopt, "the map changes a byte outside ASCII, which \"" + dbmsName
                                  + "\" compares by the code page of a collation"};
    for (const Field& f : columns)
        if (f.wide || !dialect->exact(f))
            return {std::nullopt, "no exact test of a character is known for column \"" + f.name + "\" ("
                                      + (f.typeName.empty() ? std::string("type unknown") : f.typeName) + ")"};

    CandidateFilter filter;
    auto add = [&](const char* pattern, const Field& f) {
        filter.where += filter.where.empty() ? "WHERE " : " OR ";
        filter.where += term(pattern, text::delimited(f.name));
    };
    if (!changedBytes.empty())
        for (const Field& f : columns)
            for (char byte : changedBytes) {
                add(dialect->term, f);
                filter.parameters.emplace_back(1, byte);
            }
    if (filter.where.empty())
        filter.where = "WHERE 1 = 0";
    return {filter, ""};
}

} // namespace cc::dataset
