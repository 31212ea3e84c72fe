/*
 * Builds the JSON text of the run report by appending to one string. jsonString turns any byte
 * string into a JSON string literal, passing through only sequences that utf8Length accepts as
 * valid UTF-8. JsonWriter keeps a stack of open objects and arrays, each marked with whether it
 * holds a member yet, plus a flag set by key so that the next value stays on the key's line.
 * beforeValue, key and the end calls throw std::logic_error whenever the order of calls would not
 * make one well-formed JSON value.
 */
#include "cli/json.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace cc::cli {

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0 when there is none.
std::size_t utf8Length(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    char32_t min = 0, cp = 0;
    // Lead bytes C2..DF, E0..EF and F0..F4 start 2-, 3- and 4-byte sequences; C0 and C1 could only
    // start overlong forms, and any other byte, continuation bytes included, starts none.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // min refuses overlong forms: E0 80 80 decodes to 0, below 0x800, and is refused, while C3 A9
    // decodes to 0xE9, at least 0x80, and gives 2.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

std::string jsonString(std::string_view s)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        if (const std::size_t n = utf8Length(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            // Only the bad byte is replaced, and the scan resumes at the next byte, so E0 80 80
            // becomes three U+FFFD escapes.
            out += "\\ufffd";
            ++i;
        }
    }
    return out + "\"";
}

void JsonWriter::newline()
{
    // Two blanks per open level; the end calls pop their level first, so a closer lines up with
    // the line that opened it.
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
}

void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // At the top only one value may ever be written: once it is, out_ is no longer empty and any
    // further value throws.
    if (levels_.empty()) {
        if (!out_.empty())
            throw std::logic_error("JSON: a second value at the top");
        return;
    }
    if (levels_.back().object)
        throw std::logic_error("JSON: a value in an object needs a key");
    // Every element but the first is preceded by a comma.
    if (!levels_.back().empty)
        out_ += ',';
    levels_.back().empty = false;
    newline();
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    if (levels_.empty() || !levels_.back().object || afterKey_)
        throw std::logic_error("JSON: a key outside an object");
    if (!levels_.back().empty)
        out_ += ',';
    levels_.back().empty = false;
    newline();
    out_ += jsonString(name);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginObject()
{
    beforeValue();
    out_ += '{';
    levels_.push_back({true});
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    beforeValue();
    out_ += '[';
    levels_.push_back({false});
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    if (levels_.empty() || !levels_.back().object || afterKey_)
        throw std::logic_error("JSON: no object to end");
    // An empty object or array stays on one line as {} or []; a filled one closes on a new line.
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty)
        newline();
    out_ += '}';
    if (levels_.empty())
        out_ += '\n';
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    if (levels_.empty() || levels_.back().object)
        throw std::logic_error("JSON: no array to end");
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty)
        newline();
    out_ += ']';
    if (levels_.empty())
        out_ += '\n';
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view utf8)
{
    beforeValue();
    out_ += jsonString(utf8);
    return *this;
}

JsonWriter& JsonWriter::value(long long number)
{
    beforeValue();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    beforeValue();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::seconds(double value)
{
    beforeValue();
    // Whole milliseconds, written without the locale's decimal sign.
    const long long ms = value > 0 ? std::llround(value * 1000) : 0;
    // Example: 2.5 gives 2500 ms, written as "2" and ".500", so "2.500"; zero or a negative time
    // gives "0.000".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, ".%03lld", ms % 1000);
    out_ += std::to_string(ms / 1000) + buffer;
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    out_ += "null";
    return *this;
}

} // namespace cc::cli
