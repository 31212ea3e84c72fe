#include "dataset/count_text.h"

#include "text/ascii.h"

namespace cc::dataset {

std::string countText(std::string_view statementText)
{
    std::string text;
    for (std::size_t i = 0; i < statementText.size(); ++i) {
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
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c == ',' || c == '(' || c == ')')
            c = ' ';
        else
            c = text::upperAscii(c);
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
    return "SELECT Count(*)" + text.substr(from, end - from);
}

} // namespace cc::dataset
