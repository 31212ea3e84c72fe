/*
 * Derives the letters a map writes and the columns whose character set cannot hold them, then
 * phrases the refusal for one such column.
 */
#include "convert/column_check.h"

namespace cc::convert {

std::string writtenLetters(const CharMap& map)
{
    std::string out;
    // Each changed byte's target is taken once, in first-seen order. Two source bytes mapped to
    // one target give one letter.
    for (char b : map.changedBytes()) {
        const char letter = static_cast<char>(map(static_cast<unsigned char>(b)));
        if (out.find(letter) == std::string::npos)
            out += letter;
    }
    return out;
}

std::vector<LostLetters> lostLetters(const std::vector<dataset::ColumnCharset>& charsets, const CharMap& map)
{
    const std::string letters = writtenLetters(map);
    std::vector<LostLetters> out;
    for (const auto& c : charsets) {
        std::string lost = text::lettersNotHeld(c.holds, letters);
        // A column that holds every written letter is left out of the result.
        if (!lost.empty())
            out.push_back({c.column, c.shown, std::move(lost)});
    }
    return out;
}

std::string lostLettersText(const std::string& table, const LostLetters& lost)
{
    std::string letters;
    for (char c : lost.letters)
        letters += (letters.empty() ? "" : " ") + std::string(1, c);
    return "Table \"" + table + "\", column \"" + lost.column + "\" (" + lost.charset + ") cannot hold " + letters
           + ", which the map writes: the database would store another character in its place without an error";
}

} // namespace cc::convert
