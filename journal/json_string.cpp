/*
 * Escapes text into the content of a JSON string through lookup tables built once. For each byte
 * the tables record whether it stands for itself, its escaped form as UTF-8 input, and its escaped
 * form as a Windows-1250 character converted to UTF-8. appendEscaped copies each run of plain
 * bytes in one append and looks up every other byte in the table the caller passes.
 */
#include "journal/json_string.h"

#include "text/cp1250.h"

#include <array>
#include <cstdio>

namespace cc::journal {
namespace {

struct Escape {
    char bytes[7];
    unsigned char size;
};

struct Tables {
    std::array<bool, 256> plain{};    // stands for itself in both: ASCII, no quote, backslash or control
    std::array<Escape, 256> ascii{};  // a UTF-8 byte: escaped below 0x20, else itself
    std::array<Escape, 256> cp1250{}; // a Windows-1250 byte: its character, escaped
};

void set(Escape& e, std::string_view s)
{
    s.copy(e.bytes, s.size());
    e.size = static_cast<unsigned char>(s.size());
}

Tables makeTables()
{
    Tables t;
    for (int b = 0; b < 256; ++b) {
        const auto i = static_cast<std::size_t>(b);
        const char c = static_cast<char>(b);
        switch (c) {
        case '"': set(t.ascii[i], "\\\""); break;
        case '\\': set(t.ascii[i], "\\\\"); break;
        case '\b': set(t.ascii[i], "\\b"); break;
        case '\t': set(t.ascii[i], "\\t"); break;
        case '\n': set(t.ascii[i], "\\n"); break;
        case '\f': set(t.ascii[i], "\\f"); break;
        case '\r': set(t.ascii[i], "\\r"); break;
        default:
            if (b < 0x20) {
                char u[8];
                std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned>(b));
                set(t.ascii[i], u);
            } else {
                set(t.ascii[i], std::string_view(&c, 1));
                // Only bytes below 0x80 are plain, because higher bytes differ between the tables:
                // themselves in UTF-8, a converted character in Windows-1250.
                t.plain[i] = b < 0x80;
            }
        }
        // Below 0x80 Windows-1250 agrees with ASCII, so both tables share those entries.
        if (b < 0x80)
            t.cp1250[i] = t.ascii[i];
        else
            set(t.cp1250[i], text::toUtf8(std::string_view(&c, 1)));
    }
    return t;
}

const Tables& tables()
{
    // This function-local static is built on first use, once, with initialisation that is safe
    // across threads.
    static const Tables t = makeTables();
    return t;
}

// Runs of plain bytes go in one append each.
void appendEscaped(std::string& out, std::string_view s, const std::array<Escape, 256>& table)
{
    const auto& plain = tables().plain;
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
        const char* const run = p;
        while (p < end && plain[static_cast<unsigned char>(*p)])
            ++p;
        // Example: for a"b, the run "a" is appended, then the table's escape \" for the quote, and
        // on the next pass the run "b".
        out.append(run, p);
        if (p < end) {
            const Escape& e = table[static_cast<unsigned char>(*p++)];
            out.append(e.bytes, e.size);
        }
    }
}

} // namespace

void appendJsonCp1250(std::string& out, std::string_view windows1250)
{
    appendEscaped(out, windows1250, tables().cp1250);
}

void appendJsonUtf8(std::string& out, std::string_view utf8) { appendEscaped(out, utf8, tables().ascii); }

} // namespace cc::journal
