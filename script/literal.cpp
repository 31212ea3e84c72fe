/*
 * Writes names and values as SQL literals that a client reads back unchanged. Text is split into
 * Parts: runs of plain bytes, and expressions such as CHAR(n) for each control character. Each
 * dialect joins these in its own way: nested || for SQLite, CONCAT for T-SQL, E'...' escapes for
 * PostgreSQL. A value with more than kMostControlParts control characters goes as hex cast to text
 * instead. valueLiteral picks the form by field: wide, binary, double, exact number or text.
 */
#include "script/literal.h"

#include "text/ascii.h"
#include "text/cp1250.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace cc::script {

namespace {

// Bytes 0x00 to 0x1F and DEL count as control; bytes at or above 0x80 are plain text of the code
// page.
bool isControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

std::string hexByte(unsigned char b)
{
    constexpr const char* kDigits = "0123456789ABCDEF";
    // High nibble first, then low: 0x0D gives "0D".
    return {kDigits[b >> 4], kDigits[b & 15]};
}

void appendHex(std::string& out, std::string_view bytes)
{
    out.reserve(out.size() + bytes.size() * 2 + 32);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += "0123456789ABCDEF"[b >> 4];
        out += "0123456789ABCDEF"[b & 15];
    }
}

std::size_t controlCount(std::string_view bytes)
{
    std::size_t n = 0;
    for (char c : bytes)
        n += isControl(static_cast<unsigned char>(c)) ? 1 : 0;
    return n;
}

// Wraps the run in single quotes and doubles each quote inside, so it's becomes 'it''s'. With
// prefix N it gives N'...'.
std::string quoted(std::string_view run, const char* prefix = "")
{
    std::string out = prefix;
    out += '\'';
    for (char c : run) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

// A value with more control characters than this is written in hex, cast
// to text (the same bytes): as parts it would take a client long to parse.
constexpr std::size_t kMostControlParts = 64;

// A value as literal runs and expressions of single characters.
struct Part {
    bool expression = false; // text is SQL as it stands (char(13))
    std::string text;
};

void addRun(std::vector<Part>& parts, char c)
{
    // A new run starts at the beginning or after an expression. Otherwise the byte extends the
    // last run, so plain bytes between two control characters form one literal.
    if (parts.empty() || parts.back().expression)
        parts.push_back({false, {}});
    parts.back().text += c;
}

// Joined by || two halves at a time: the tree stays shallow (SQLite allows
// an expression 1000 levels deep), however many line ends a value holds.
std::string joinedSqlite(const std::vector<Part>& parts, std::size_t from, std::size_t to)
{
    // A single part is its expression or its quoted run. With 5 parts the split is [0,2) and
    // [2,5), giving ((a || b) || (c || (d || e))).
    if (to - from == 1)
        return parts[from].expression ? parts[from].text : quoted(parts[from].text);
    const std::size_t middle = from + (to - from) / 2;
    return "(" + joinedSqlite(parts, from, middle) + " || " + joinedSqlite(parts, middle, to) + ")";
}

// CONCAT of at most kArguments parts, each level begun by an empty
// VARCHAR(MAX) so that nothing is cut at 8000 bytes.
constexpr std::size_t kArguments = 100;

std::string concatTsql(std::vector<std::string> items, bool wide)
{
    const std::string empty = wide ? "CAST(N'' AS NVARCHAR(MAX))" : "CAST('' AS VARCHAR(MAX))";
    while (true) {
        std::vector<std::string> level;
        // Each CONCAT takes the empty cast plus up to kArguments items. For example, 250 items
        // give three calls (100, 100 and 50), and the next pass wraps those three in one CONCAT.
        for (std::size_t i = 0; i < items.size(); i += kArguments) {
            std::string call = "CONCAT(" + empty;
            for (std::size_t k = i; k < items.size() && k < i + kArguments; ++k)
                call += ", " + items[k];
            level.push_back(call + ")");
        }
        // The loop ends when a pass yields a single call, so even a single item is wrapped once.
        if (level.size() == 1)
            return level.front();
        items = std::move(level);
    }
}

std::string renderTsql(const std::vector<Part>& parts, bool wide)
{
    const char* prefix = wide ? "N" : "";
    // No parts means empty bytes, written as '' or N''.
    if (parts.empty())
        return quoted("", prefix);
    if (parts.size() == 1 && !parts.front().expression)
        return quoted(parts.front().text, prefix); // longer than 8000 bytes: VARCHAR(MAX) by itself
    std::vector<std::string> items;
    for (const Part& p : parts)
        items.push_back(p.expression ? p.text : quoted(p.text, prefix));
    return concatTsql(std::move(items), wide);
}

std::string narrowTsql(std::string_view bytes)
{
    // Over the limit, the whole value goes as hex, and CONVERT reads those bytes as the database's
    // code page.
    if (controlCount(bytes) > kMostControlParts) {
        // The bytes as they stand, taken as text of the database's code page.
        std::string out = "CONVERT(VARCHAR(MAX), 0x";
        appendHex(out, bytes);
        return out + ")";
    }
    std::vector<Part> parts;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isControl(b)) {
            // A control byte becomes CHAR of its decimal value, so a tab becomes CHAR(9).
            parts.push_back({true, "CHAR(" + std::to_string(b) + ")"});
            continue;
        }
        addRun(parts, bytes[i]);
        // The empty run makes '(' start a new quoted literal. For example, a$( becomes CONCAT(...,
        // 'a$', '(').
        if (b == '$' && i + 1 < bytes.size() && bytes[i + 1] == '(')
            parts.push_back({false, {}}); // "$(" never stands in the text sqlcmd reads
    }
    return renderTsql(parts, false);
}

std::string sqliteText(std::string_view bytes)
{
    // Uses the same limit as T-SQL. X'...' is a blob literal, and the cast to TEXT keeps its
    // bytes.
    if (controlCount(bytes) > kMostControlParts) {
        std::string out = "CAST(X'";
        appendHex(out, bytes);
        return out + "' AS TEXT)";
    }
    std::vector<Part> parts;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (isControl(b))
            parts.push_back({true, "char(" + std::to_string(b) + ")"});
        else
            addRun(parts, c);
    }
    // Empty bytes leave no parts, and joinedSqlite needs at least one.
    if (parts.empty())
        return "''";
    return joinedSqlite(parts, 0, parts.size());
}

// PostgreSQL: '...' as it stands (the script turns standard_conforming_strings
// on), E'...' with \xHH where a control character is in it.
std::string postgresText(std::string_view bytes)
{
    bool control = false;
    for (char c : bytes)
        control = control || isControl(static_cast<unsigned char>(c));
    // With no control character present, a backslash needs no escape, so plain quoting is enough.
    if (!control)
        return quoted(bytes);
    std::string out = "E'";
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Inside E'...' a backslash is an escape, so backslashes are doubled as well as quotes,
        // and a tab becomes \x09.
        if (isControl(b))
            out += "\\x" + hexByte(b);
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\'')
            out += "''";
        else
            out += c;
    }
    return out + "'";
}

bool isExactNumber(const std::string& s)
{
    // Accepts an optional minus, then digits, then optionally a point followed by at least one
    // digit. "-12.50" passes; "12.", ".5", "+1" and "1e3" all fail.
    std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        ++digits;
    if (i < s.size() && s[i] == '.' && digits > 0) {
        std::size_t fraction = 0;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            ++fraction;
        if (fraction == 0)
            return false;
    }
    return digits > 0 && i == s.size();
}

std::string hexLiteral(Dialect dialect, const std::string& bytes)
{
    std::string hex;
    appendHex(hex, bytes);
    switch (dialect) {
    case Dialect::PostgreSQL: return "'\\x" + hex + "'::bytea";
    case Dialect::SQLite: return "X'" + hex + "'";
    case Dialect::TSql: return "0x" + hex;
    }
    return hex;
}

std::u16string unitsOf(const std::string& bytes)
{
    // Units are copied in the machine's byte order, and an odd trailing byte is dropped.
    std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    return units;
}

} // namespace

std::string identifier(Dialect dialect, std::string_view name)
{
    // T-SQL quotes names with brackets and doubles each ']' inside, so a]b becomes [a]]b].
    if (dialect != Dialect::TSql)
        return text::delimited(name);
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']')
            out += ']';
    }
    return out + "]";
}

std::string textLiteral(Dialect dialect, std::string_view bytes)
{
    switch (dialect) {
    case Dialect::PostgreSQL: return postgresText(bytes);
    case Dialect::SQLite: return sqliteText(bytes);
    case Dialect::TSql: return narrowTsql(bytes);
    }
    return {};
}

std::string wideLiteral(Dialect dialect, std::u16string_view units)
{
    if (dialect != Dialect::TSql) {
        // Outside T-SQL a wide value is narrowed to Windows-1250 and written as ordinary text
        // under the same rules.
        const text::Cp1250Result narrow = text::tryFromUtf16(units);
        if (!narrow)
            throw std::runtime_error("a wide value cannot be written in the script's code page (Windows-1250): "
                                     + narrow.error);
        return textLiteral(dialect, narrow.bytes);
    }
    std::size_t controls = 0;
    for (char16_t u : units)
        controls += u < 0x20 || u == 0x7F ? 1 : 0;
    if (controls > kMostControlParts) {
        std::string out = "CONVERT(NVARCHAR(MAX), 0x"; // UTF-16LE, as SQL Server keeps it
        std::string le;
        for (char16_t u : units) {
            // Writes the low byte first, so the unit 0x010D becomes the bytes 0D 01.
            le += static_cast<char>(u & 0xFF);
            le += static_cast<char>(u >> 8);
        }
        appendHex(out, le);
        return out + ")";
    }
    std::vector<Part> parts;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const std::optional<unsigned char> b = text::fromUnicode(u);
        // A unit becomes NCHAR(n) when the code page has no byte for it, when its byte is a
        // control character, or when it is half of a surrogate pair. A pair therefore becomes two
        // NCHAR calls.
        if (!b || isControl(*b) || (u >= 0xD800 && u <= 0xDFFF)) {
            parts.push_back({true, "NCHAR(" + std::to_string(static_cast<unsigned>(u)) + ")"});
            continue;
        }
        // The run holds the code page's byte, which the client reads back as the same character
        // inside N'...'.
        addRun(parts, static_cast<char>(*b));
        if (u == u'$' && i + 1 < units.size() && units[i + 1] == u'(')
            parts.push_back({false, {}});
    }
    return renderTsql(parts, true);
}

std::string valueLiteral(Dialect dialect, const dataset::Field& field, const std::string& bytes)
{
    // Wide fields are checked first, whatever their C type, because their bytes hold UTF-16 units.
    if (field.wide)
        return wideLiteral(dialect, unitsOf(bytes));
    if (field.cType == SQL_C_BINARY)
        return hexLiteral(dialect, bytes);
    // Only a value of exactly a double's size is read as a double; other sizes fall through to the
    // checks below.
    if (field.cType == SQL_C_DOUBLE && bytes.size() == sizeof(double)) {
        double d = 0;
        std::memcpy(&d, bytes.data(), sizeof d);
        if (!std::isfinite(d))
            throw std::runtime_error("column " + field.name + ": a key that is not a finite number cannot be written");
        char out[40];
        // %.17g gives enough significant digits for the text to read back as the same double, so
        // 0.1 becomes 0.10000000000000001.
        std::snprintf(out, sizeof out, "%.17g", d);
        return out;
    }
    const bool number = field.type == dataset::FieldType::ftInteger || field.type == dataset::FieldType::ftLargeint
                        || field.type == dataset::FieldType::ftBCD;
    // Integer, large-integer and BCD values pass unquoted only when they are plain decimals;
    // anything else is quoted as text.
    if (number && isExactNumber(bytes))
        return bytes;
    return textLiteral(dialect, bytes);
}

std::string commentText(Dialect dialect, std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isControl(b)) {
            out += "\\x" + hexByte(b);
            continue;
        }
        out += bytes[i];
        // A space after '$' stops sqlcmd from taking $( as a variable reference inside a comment
        // or message.
        if (dialect == Dialect::TSql && b == '$' && i + 1 < bytes.size() && bytes[i + 1] == '(')
            out += ' ';
    }
    return out;
}

} // namespace cc::script
