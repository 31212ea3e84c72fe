/*
 * Cleans a driver's message for display: each line loses its trailing blanks, lines without a
 * letter or digit are dropped, a final letter or digit gets a full stop, and the Windows-1250
 * result is turned into UTF-8.
 */
#include "cli/message_text.h"

#include "text/cp1250.h"

#include <algorithm>

namespace cc::cli {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool letterOrDigit(char c)
{
    const auto b = static_cast<unsigned char>(c);
    // Windows-1250 letters above ASCII: all of 0x8A..0xFF but the signs.
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0 || b == 0x8A
           || b == 0x8C || b == 0x8D || b == 0x8E || b == 0x8F || b == 0x9A || b == 0x9C || b == 0x9D || b == 0x9E
           || b == 0x9F || b == 0xA3 || b == 0xA5 || b == 0xAA || b == 0xAF || b == 0xB3 || b == 0xB9 || b == 0xBA
           || b == 0xBC || b == 0xBE || b == 0xBF;
}

} // namespace

std::string shownMessage(const std::string& message)
{
    std::string shown;
    std::size_t start = 0;
    // The <= gives one last pass for the text after the final line end, empty or not: "Connection
    // failed\n;\n" yields the lines "Connection failed", ";" and "", of which only the first is
    // kept, giving "Connection failed.".
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        std::string line = message.substr(start, end - start);
        while (!line.empty() && blank(line.back()))
            line.pop_back();
        const bool content = std::any_of(line.begin(), line.end(), [](char c) { return letterOrDigit(c); });
        if (content)
            shown += (shown.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    if (shown.empty()) { // punctuation alone: shown as it is, but for blanks
        shown = message;
        while (!shown.empty() && blank(shown.back()))
            shown.pop_back();
    }
    if (!shown.empty() && letterOrDigit(shown.back()))
        shown += '.';
    return text::toUtf8(shown);
}

} // namespace cc::cli
