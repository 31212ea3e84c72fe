/*
 * Byte-level text helpers trim trailing blanks and control codes, quote identifiers, and make a
 * count statement by cutting a SELECT's text from its FROM up to GROUP or ORDER.
 */
#include "convert/text_rules.h"

namespace cc::convert {

std::size_t trimmedLength(std::string_view text)
{
    std::size_t n = text.size();
    // The cast keeps bytes 80-FF, which are negative as char, from being trimmed as if they were
    // below 32.
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= 32)
        --n;
    return n;
}

std::string trimTrailing(std::string_view text) { return std::string(text.substr(0, trimmedLength(text))); }

std::u16string trimTrailing(std::u16string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] <= 32)
        --n;
    return std::u16string(text.substr(0, n));
}

std::string delimited(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string countText(std::string_view statementText)
{
    std::string text;
    for (std::size_t i = 0; i < statementText.size(); ++i) {
        // A CR LF pair becomes one blank, so text and upper keep the same length, and a position
        // found in one cuts the other.
        if (statementText[i] == '\r' && i + 1 < statementText.size() && statementText[i + 1] == '\n') {
            text += ' ';
            ++i;
        } else {
            text += statementText[i];
        }
    }
    // The keywords are looked for in an upper-case copy in which "," "(" ")"
    // count as blanks. Delimited identifiers are blanked out too: a table
    // named "Sales ORDER lines" must not be cut inside its own name.
    std::string upper = text;
    bool quoted = false;
    for (char& c : upper) {
        // The quote marks stay, and a doubled inner quote toggles twice, so the name stays
        // blanked.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c == ',' || c == '(' || c == ')')
            c = ' ';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    const auto from = upper.find(" FROM ");
    if (from == std::string::npos)
        return {};
    for (const char* word : {" DISTINCT ", " HAVING ", " UNION "})
        if (upper.find(word) != std::string::npos)
            return {};
    std::size_t end = text.size();
    for (const char* word : {" GROUP ", " ORDER "}) {
        const auto at = upper.find(word, from);
        if (at != std::string::npos && at < end)
            end = at;
    }
    // For "SELECT a FROM t ORDER BY a", from is 8 and end is 15, which gives "SELECT Count(*) FROM
    // t".
    return "SELECT Count(*)" + text.substr(from, end - from);
}

} // namespace cc::convert
