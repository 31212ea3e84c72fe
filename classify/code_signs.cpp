#include "classify/code_signs.h"

#include "classify/finders.h"
#include "classify/letters.h"

#include <array>
#include <cstring>

namespace cc::classify::detail {

namespace {

using u8 = unsigned char;

u8 at(std::string_view v, std::size_t i) { return i < v.size() ? static_cast<u8>(v[i]) : 0; }
bool oneOf(u8 c, const char* signs) { return c != 0 && std::strchr(signs, c) != nullptr; }
bool isHexDigit(u8 c) { return isAsciiDigit(c) || oneOf(c, "abcdefABCDEF"); }
bool isNameByte(u8 c) { return isAsciiAlnum(c) || c == '_'; }

// A backquote at k that opens `...': a word right after it, and the first
// apostrophe after it closes a word, before the line ends and before any
// other backquote.
bool opensQuote(std::string_view v, std::size_t k)
{
    constexpr std::size_t kLongestQuote = 80;
    if ((k > 0 && isWordByte(at(v, k - 1))) || !(isAsciiAlnum(at(v, k + 1)) || oneOf(at(v, k + 1), "-.$/")))
        return false;
    for (std::size_t p = k + 1; p < v.size() && p - k <= kLongestQuote; ++p) {
        const u8 c = at(v, p);
        if (c == '`' || c == '\r' || c == '\n')
            return false;
        // The first apostrophe decides: one that closes a word closes the
        // quote; one after a blank opens a quote of its own ("`upanija 'Zagreb'").
        if (c == '\'')
            return at(v, p - 1) != ' ' && !isAsciiAlnum(at(v, p + 1));
    }
    return false;
}

// The commands of Doxygen and Javadoc, annotations of Java and C#, and the
// at-rules of CSS that start with small letters: none is a word with Ž.
bool annotation(std::string_view v, std::size_t k)
{
    static constexpr std::array<std::string_view, 44> names = {
        "param", "return",  "returns",   "brief",   "throw",   "throws",     "tparam", "see",       "sa",
        "note",  "warning", "since",     "author",  "version", "deprecated", "code",   "endcode",   "name",
        "ref",   "def",     "file",      "class",   "struct",  "todo",       "retval", "exception", "link",
        "pre",   "post",    "invariant", "details", "copydoc", "interface",  "end",    "property",  "import",
        "media", "charset", "keyframes", "include", "a",       "p",          "c",      "b",
    };
    std::size_t end = k + 1;
    while (end < v.size() && isNameByte(at(v, end)))
        ++end;
    const std::string_view word = v.substr(k + 1, end - k - 1);
    if (word.empty() || letterCase(at(v, end)) != LetterCase::None || (k > 0 && isWordByte(at(v, k - 1))))
        return false;
    for (std::string_view n : names)
        if (word == n)
            return true;
    // Annotations of Java and C#: @Override, @SuppressWarnings(...).
    return word.size() > 3 && letterCase(at(v, k + 1)) == LetterCase::Upper
           && letterCase(at(v, k + 2)) == LetterCase::Lower && (at(v, end) == '(' || end == v.size());
}

// Whether the text around shows Perl or a shell: a "$" sigil before a
// name ("$self", "${x}"), "::", "->", "qw(", or a statement's ";" at the
// end of the line or before a comment.
bool scriptAround(std::string_view v)
{
    for (std::size_t k = v.find('$'); k != std::string_view::npos; k = v.find('$', k + 1))
        if (isAsciiLetter(at(v, k + 1)) || oneOf(at(v, k + 1), "_{"))
            return true;
    if (v.find("::") != std::string_view::npos || v.find("->") != std::string_view::npos
        || v.find("qw(") != std::string_view::npos)
        return true;
    const std::size_t semicolon = v.rfind(';');
    if (semicolon == std::string_view::npos)
        return false;
    const std::size_t after = v.find_first_not_of(" \t\r\n", semicolon + 1);
    return after == std::string_view::npos || v[after] == '#';
}

// Whether the "@" at k is a sigil before a name: an array of Perl
// ("@_", "@{$x}", "@$list", "@ISA::x"), an array in code that shows itself
// (see scriptAround, or right after a call's "("), an assignment
// ("@H = (...)"), or a scope or a team of npm and GitHub ("@nodejs/gyp").
bool sigil(std::string_view v, std::size_t k)
{
    const u8 next = at(v, k + 1);
    if (k > 0 && (isWordByte(at(v, k - 1)) || isAsciiDigit(at(v, k - 1))))
        return false;
    if (oneOf(next, "_{$"))
        return true;
    if (!isAsciiLetter(next))
        return false;
    std::size_t end = k + 1;
    while (isNameByte(at(v, end)) || (at(v, end) == '-' && isNameByte(at(v, end + 1))))
        ++end;
    if (at(v, end) == ':' && at(v, end + 1) == ':')
        return true;
    if (at(v, end) == '/' && isAsciiLetter(at(v, end + 1)) && letterCase(next) == LetterCase::Lower)
        return true;
    std::size_t p = end;
    while (at(v, p) == ' ')
        ++p;
    if (at(v, p) == '=' && !oneOf(at(v, p + 1), "=~"))
        return true;
    if (letterCase(at(v, end)) != LetterCase::None || isYusciiSign(at(v, end)))
        return false; // a word goes on: "@u`emberk"
    const bool call = k > 1 && at(v, k - 1) == '(' && isNameByte(at(v, k - 2));
    return call || scriptAround(v);
}

// Whether the "[" at k opens an index glued to a name ("a[i]", "x_[0]",
// "f()[1]") or a half-open range of two names or numbers "[first, last)"
// (not in parentheses: "(Švica, Macintosh)" is written "([vica, Macintosh)").
bool indexOrRange(std::string_view v, std::size_t k)
{
    if (gluedIndex(v, k))
        return true;
    if (k > 0 && at(v, k - 1) == '(')
        return false;
    auto token = [&](std::size_t p) {
        while (p < v.size() && !oneOf(at(v, p), " ,()[]\r\n"))
            ++p;
        return p;
    };
    std::size_t p = token(k + 1);
    if (p == k + 1 || at(v, p) != ',')
        return false;
    while (at(v, ++p) == ' ') {
    }
    const std::size_t last = p;
    p = token(p);
    return p > last && at(v, p) == ')';
}

// Whether the text holds a word of small letters: ^C in a sentence is a
// control character, ^E in capitals may be the word ČE.
bool smallLetters(std::string_view v)
{
    for (u8 c : v)
        if (letterCase(c) == LetterCase::Lower)
            return true;
    return false;
}

bool escape(std::string_view v, std::size_t k)
{
    const u8 e = at(v, k + 1);
    if (oneOf(e, "nrtbfv0"))
        return true;
    if (e == 'x')
        return isHexDigit(at(v, k + 2)) && isHexDigit(at(v, k + 3));
    if (e == 'u' || e == 'U') {
        for (std::size_t i = 2; i < 6; ++i)
            if (!isHexDigit(at(v, k + i)))
                return false;
        return true;
    }
    return false;
}

} // namespace

bool standsForItself(std::string_view v, std::size_t k)
{
    const u8 c = at(v, k);
    const u8 before = k > 0 ? at(v, k - 1) : 0, after = at(v, k + 1);
    if (oneOf(before, "*=<>#$%&+") || oneOf(after, "*=<>#%&+"))
        return true;
    switch (c) {
    case '`': return opensQuote(v, k);
    case '@': return before == ')' || before == ']' || after == '(' || annotation(v, k) || sigil(v, k);
    case '[': return indexOrRange(v, k);
    case ']': {
        const std::size_t open = v.rfind('[', k);
        return open != std::string_view::npos && k - open <= 60 && indexOrRange(v, open);
    }
    case '{': return after == '}';
    case '}': return before == '{';
    case '^':
        return !isWordByte(before) && letterCase(after) == LetterCase::Upper && !isWordByte(at(v, k + 2))
               && smallLetters(v);
    case '\\': return escape(v, k);
    default: return false;
    }
}

} // namespace cc::classify::detail
