// The set-based alternative an administrator could write by hand: one
// UPDATE over the text columns that lets the database map the characters,
// and, as a careful administrator writes it, only over the rows that hold a
// source character in one of them.

#include "bench/method.h"
#include "bench/odbc_link.h"
#include "bench/stopwatch.h"
#include "bench/workload.h"

namespace cc::bench {

namespace {

// The statement text is Windows-1250 bytes, like the data: PostgreSQL's
// client encoding is WIN1250 and SQLite keeps bytes as they are. With
// standard_conforming_strings (on by default) the backslash in a literal is
// itself; the driver is told not to scan for escapes (braces).
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string mapped(const Engine& engine, const std::string& column)
{
    if (engine.pg)
        return "translate(" + column + ", " + quoted(kMapFrom) + ", " + quoted(kMapTo) + ")";
    // SQLite has no translate(): one replace() per character. No target is
    // a source character, so the order does not matter.
    std::string expression = column;
    for (std::size_t k = 0; k < kMapFrom.size(); ++k)
        expression
            = "replace(" + expression + ", " + quoted(kMapFrom.substr(k, 1)) + ", " + quoted(kMapTo.substr(k, 1)) + ")";
    return expression;
}

// Whether the column holds a source character, as one test per column.
// PostgreSQL: a regular expression's bracket expression, in which "\" stays
// special (an ARE) and "]" would end it and "^" first negate it: each of
// the three escaped with "\". SQLite: GLOB's character class, in which "]"
// first is itself, "^" only first negates and "\" is itself; GLOB compares
// characters, and the sources are ASCII, which no UTF-8 sequence holds.
std::string holdsSource(const Engine& engine, const std::string& column)
{
    if (engine.pg) {
        std::string bracket = "[";
        for (char c : kMapFrom)
            bracket += (c == ']' || c == '\\' || c == '^' ? "\\" : "") + std::string(1, c);
        return column + " ~ " + quoted(bracket + "]");
    }
    std::string set = "]";
    for (char c : kMapFrom)
        if (c != ']' && c != '^')
            set += c;
    return column + " GLOB " + quoted("*[" + set + "^]*");
}

} // namespace

MethodResult runSetBased(const Engine& engine, const Route& route, const std::string& table, bool everyRow)
{
    Link link(route.dsn, route.attributes);
    std::string text = "UPDATE " + table + " SET ";
    for (std::size_t n = 0; n < textColumns().size(); ++n)
        text += (n ? ", " : "") + textColumns()[n] + " = " + mapped(engine, textColumns()[n]);
    if (!everyRow)
        for (std::size_t n = 0; n < textColumns().size(); ++n)
            text += (n ? " OR " : " WHERE ") + holdsSource(engine, textColumns()[n]);

    const Stopwatch watch;
    MethodResult result;
    result.rowsChanged = link.exec(text);
    result.seconds = watch.wallSeconds();
    result.cpuSeconds = watch.cpuSeconds();
    result.roundTrips = watch.roundTrips();
    return result;
}

} // namespace cc::bench
