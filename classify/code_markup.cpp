// Code whose signs are structure: LaTeX commands with arguments, and
// Markdown's links, code spans, escapes and table rows. Their signs are
// protected as markup; the text of arguments, links and cells stays open to
// conversion (a code span is code, and kept whole).

#include "classify/finders.h"
#include "classify/letters.h"

#include <algorithm>
#include <cstring>

namespace cc::classify::detail {

namespace {

using u8 = unsigned char;

u8 at(std::string_view v, std::size_t i) { return i < v.size() ? static_cast<u8>(v[i]) : 0; }
bool oneOf(u8 c, const char* signs) { return c != 0 && std::strchr(signs, c) != nullptr; }
bool isAsciiPunct(u8 c) { return c > 0x20 && c < 0x7F && !isAsciiAlnum(c); }

constexpr std::size_t kLongestGroup = 300;

// The end of a run of ASCII letters at p.
std::size_t lettersEnd(std::string_view v, std::size_t p)
{
    while (isAsciiLetter(at(v, p)))
        ++p;
    return p;
}

// The closer that matches the opener at `open` on the same line, or npos.
std::size_t matching(std::string_view v, std::size_t open, char opener, char closer)
{
    int depth = 0;
    for (std::size_t p = open; p < v.size() && p - open <= kLongestGroup; ++p) {
        if (v[p] == '\r' || v[p] == '\n')
            break;
        if (v[p] == '\\' && p > open) {
            ++p; // an escaped bracket counts for nothing
            continue;
        }
        depth += v[p] == opener;
        depth -= v[p] == closer;
        if (depth == 0)
            return p;
    }
    return std::string_view::npos;
}

// Commands of LaTeX common enough to tell by their name alone.
bool knownCommand(std::string_view name)
{
    static constexpr std::string_view names[] = {
        "begin",
        "end",
        "section",
        "subsection",
        "chapter",
        "usepackage",
        "documentclass",
        "newcommand",
        "renewcommand",
        "def",
        "textbf",
        "textit",
        "texttt",
        "emph",
        "label",
        "ref",
        "cite",
        "caption",
        "item",
        "input",
        "include",
        "title",
        "author",
        "footnote",
        "url",
        "href",
        "newenvironment",
        "renewenvironment",
        "setcounter",
        "setlength",
        "addtolength",
        "newlength",
        "hspace",
        "vspace",
        "frac",
        "mathrm",
        "includegraphics",
    };
    for (std::string_view n : names)
        if (name == n)
            return true;
    return false;
}

// A LaTeX command with an argument that closes: "\section{Uvod}",
// "\usepackage[utf8]{x}". "\uro{evi}" is the name Đurošević in YUSCII: a
// command counts when its name is a known one or has a capital after its
// first letter ("\RequirePackage"), when its argument holds more than
// letters ("\def\x{#1}"), or when the value holds two such commands.
bool latexCommand(std::string_view v)
{
    int plain = 0;
    for (std::size_t k = v.find('\\'); k != std::string_view::npos; k = v.find('\\', k + 1)) {
        const std::size_t end = lettersEnd(v, k + 1);
        const char open = static_cast<char>(at(v, end));
        if (end - k <= 2 || (open != '{' && open != '['))
            continue;
        const std::size_t close = matching(v, end, open, open == '{' ? '}' : ']');
        if (close == std::string_view::npos)
            continue;
        const std::string_view name = v.substr(k + 1, end - k - 1);
        bool capital = false, letters = true;
        for (std::size_t i = 1; i < name.size(); ++i)
            capital = capital || (name[i] >= 'A' && name[i] <= 'Z');
        for (std::size_t i = end + 1; i < close; ++i)
            letters = letters && letterCase(at(v, i)) != LetterCase::None;
        if (knownCommand(name) || capital || !letters || close == end + 1 || ++plain == 2)
            return true;
    }
    return false;
}

// A row of a table: "| a | b |", with two separators at least.
bool tableRow(std::string_view v)
{
    const std::size_t first = v.find_first_not_of(" \t");
    const std::size_t last = v.find_last_not_of(" \t\r\n");
    return first != std::string_view::npos && last > first && v[first] == '|' && v[last] == '|';
}

// A Markdown link or reference: "[text](target)", "[text][ref]",
// "[text][]", a footnote "[^1]". Adds the signs' spans; false when the
// "[" at open starts none.
bool markdownLink(std::string_view v, std::size_t open, Spans& out)
{
    const std::size_t close = matching(v, open, '[', ']');
    if (close == std::string_view::npos || close == open + 1)
        return false;
    if (at(v, open + 1) == '^') {
        out.push_back(spanOf(open, close + 1, SpanKind::Markup));
        return true;
    }
    const u8 next = at(v, close + 1);
    if (next != '(' && next != '[')
        return false;
    const std::size_t end = next == '(' ? matching(v, close + 1, '(', ')') : matching(v, close + 1, '[', ']');
    if (end == std::string_view::npos)
        return false;
    out.push_back(spanOf(open, open + 1, SpanKind::Markup));
    out.push_back(spanOf(close, end + 1, SpanKind::Markup));
    return true;
}

bool isLetter(u8 c) { return letterCase(c) != LetterCase::None; }

// A code span "`fs.open()`" at k: its end, or 0. It opens after no letter
// and closes before none, on the same line ("[`f()`][]" is one).
std::size_t codeSpanEnd(std::string_view v, std::size_t k)
{
    if ((k > 0 && isLetter(at(v, k - 1))) || at(v, k + 1) == ' ' || at(v, k + 1) == '`')
        return 0;
    for (std::size_t p = k + 1; p < v.size() && p - k <= kLongestGroup; ++p) {
        if (v[p] == '\r' || v[p] == '\n')
            return 0;
        if (v[p] == '`')
            return v[p - 1] != ' ' && !isLetter(at(v, p + 1)) ? p + 1 : 0;
    }
    return 0;
}

void latexSpans(std::string_view v, Spans& out)
{
    for (std::size_t k = 0; k < v.size(); ++k) {
        const u8 c = at(v, k);
        if (c == '{' || c == '}') {
            out.push_back(spanOf(k, k + 1, SpanKind::Markup));
        } else if (c == '\\') {
            const std::size_t end = isAsciiLetter(at(v, k + 1))  ? lettersEnd(v, k + 1)
                                    : isAsciiPunct(at(v, k + 1)) ? k + 2
                                                                 : k + 1;
            out.push_back(spanOf(k, end, SpanKind::Markup));
            // An optional argument: "\usepackage[utf8]{inputenc}".
            if (end > k + 2 && at(v, end) == '[') {
                if (const std::size_t close = matching(v, end, '[', ']'); close != std::string_view::npos) {
                    out.push_back(spanOf(end, end + 1, SpanKind::Markup));
                    out.push_back(spanOf(close, close + 1, SpanKind::Markup));
                }
            }
            k = end - 1;
        }
    }
}

void markdownSpans(std::string_view v, bool table, Spans& out)
{
    for (std::size_t k = 0; k < v.size(); ++k) {
        const u8 c = at(v, k);
        if (c == '\\' && isAsciiPunct(at(v, k + 1))) {
            out.push_back(spanOf(k, k + 2, SpanKind::Markup)); // an escape: "\[", "\|"
            ++k;
        } else if (c == '`') {
            if (const std::size_t end = codeSpanEnd(v, k)) {
                out.push_back(spanOf(k, end, SpanKind::Markup));
                k = end - 1;
            }
        } else if (c == '|' && table) {
            out.push_back(spanOf(k, k + 1, SpanKind::Markup));
        } else if (c == '[' && (!gluedIndex(v, k) || at(v, k + 1) == '^')) {
            markdownLink(v, k, out);
        } else if (c == ']' && k > 0 && v[k - 1] == ')') {
            out.push_back(spanOf(k, k + 1, SpanKind::Markup)); // "\[[a](b)]"
        } else if (c == '@' && (k == 0 || !isWordByte(at(v, k - 1))) && at(v, k + 1) >= 'a' && at(v, k + 1) <= 'z') {
            // A handle: "@nodejs/gyp", "@bnoordhuis".
            std::size_t end = k + 1;
            while (isAsciiAlnum(at(v, end)) || oneOf(at(v, end), "-_/"))
                ++end;
            out.push_back(spanOf(k, end, SpanKind::Markup));
            k = end - 1;
        }
    }
}

} // namespace

void findCodeMarkup(std::string_view v, Spans& out)
{
    const bool latex = latexCommand(v);
    const bool table = tableRow(v);
    const bool link = v.find("](") != std::string_view::npos || v.find("][") != std::string_view::npos;
    if (!latex && !table && !link)
        return;
    const std::size_t first = out.size();
    if (latex)
        latexSpans(v, out);
    else
        markdownSpans(v, table, out);
    // In order, each span once: a link's spans come after those inside it.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     [](const Span& a, const Span& b) { return a.begin < b.begin; });
}

} // namespace cc::classify::detail
