// E-mail addresses, URLs and paths: the shapes that carry "@", "\", "~" and
// the other YUSCII signs as what they are.

#include "classify/finders.h"
#include "classify/letters.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cc::classify::detail {

namespace {

using u8 = unsigned char;

u8 at(std::string_view v, std::size_t i) { return i < v.size() ? static_cast<u8>(v[i]) : 0; }

// Whether c is one of the signs (never true for a NUL byte).
bool oneOf(u8 c, const char* signs) { return c != 0 && std::strchr(signs, c) != nullptr; }

u8 lowerAscii(u8 c) { return c >= 'A' && c <= 'Z' ? static_cast<u8>(c + 32) : c; }

bool startsWithNoCase(std::string_view v, std::size_t i, std::string_view prefix)
{
    if (v.size() - i < prefix.size())
        return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (lowerAscii(at(v, i + k)) != static_cast<u8>(prefix[k]))
            return false;
    return true;
}

// Trailing signs that end a sentence rather than an address, and closers
// without an opener inside the span.
std::size_t trimEnd(std::string_view v, std::size_t begin, std::size_t end, const char* trailing)
{
    static constexpr std::string_view openers = "([{", closers = ")]}";
    std::array<long, 3> depth{}; // openers less closers, per kind
    for (std::size_t k = begin; k < end; ++k) {
        if (const auto o = openers.find(v[k]); o != std::string_view::npos)
            ++depth[o];
        else if (const auto c = closers.find(v[k]); c != std::string_view::npos)
            --depth[c];
    }
    while (end > begin) {
        const u8 c = at(v, end - 1);
        const auto closer = closers.find(static_cast<char>(c));
        if (oneOf(c, trailing)) {
            --end;
        } else if (closer != std::string_view::npos && depth[closer] < 0) {
            ++depth[closer];
            --end;
        } else {
            break;
        }
    }
    return end;
}

bool isLocalByte(u8 c) { return isAsciiAlnum(c) || oneOf(c, "._%+-'"); }
bool isDomainByte(u8 c) { return isAsciiAlnum(c) || c == '-'; }

// The end of the domain that starts at p, or 0 when it is not one.
std::size_t domainEnd(std::string_view v, std::size_t p)
{
    std::size_t labels = 0, end = 0, lastStart = 0;
    while (true) {
        const std::size_t s = p;
        while (isDomainByte(at(v, p)))
            ++p;
        if (p == s || v[s] == '-' || v[p - 1] == '-')
            return 0;
        ++labels;
        lastStart = s;
        end = p;
        if (at(v, p) == '.' && isDomainByte(at(v, p + 1))) {
            ++p;
            continue;
        }
        break;
    }
    if (labels < 2 || end - lastStart < 2)
        return 0;
    for (std::size_t k = lastStart; k < end; ++k)
        if (!isAsciiLetter(at(v, k)))
            return 0;
    return end;
}

bool isUrlByte(u8 c)
{
    if (c <= 0x20 || c == 0x7F)
        return false;
    // Quotes and angle brackets around an address, Windows-1250's typographic
    // quotes and the no-break space.
    static constexpr std::array<u8, 12> stops = {'"', '<', '>', 0x84, 0x91, 0x92, 0x93, 0x94, 0x8B, 0x9B, 0xAB, 0xBB};
    for (u8 s : stops)
        if (c == s)
            return false;
    return c != 0xA0;
}

bool isSeparator(u8 c) { return c == '\\' || c == '/'; }

// Bytes Windows refuses in a file name, and controls.
bool endsPath(u8 c) { return c < 0x20 || c == 0x7F || oneOf(c, "\"<>|*?;"); }

bool endsPathAt(std::string_view v, std::size_t i)
{
    const u8 c = at(v, i);
    if (i >= v.size() || endsPath(c))
        return true;
    // A comma is part of a name, but not one followed by a blank.
    return c == ',' && (i + 1 >= v.size() || v[i + 1] == ' ');
}

// Whether the words after the blank at i reach a separator: a name with
// blanks ("Program Files\") goes on, a sentence after a path does not.
bool blankInsideName(std::string_view v, std::size_t i)
{
    std::size_t j = i;
    for (int words = 0; words < 4 && at(v, j) == ' '; ++words) {
        std::size_t k = j + 1;
        if (at(v, k) == ' ' || isSeparator(at(v, k)))
            return false;
        while (k < v.size() && !isSeparator(at(v, k)) && at(v, k) != ' ' && !endsPathAt(v, k))
            ++k;
        if (k == j + 1)
            return false;
        if (isSeparator(at(v, k)))
            return true;
        j = k;
    }
    return false;
}

// Whether the server's name at pos is followed by a share: "\\\\fs01\\x",
// not the escaped backslash of "\\\\u0014" in code.
bool uncShare(std::string_view v, std::size_t pos)
{
    while (pos < v.size() && (isAsciiAlnum(at(v, pos)) || oneOf(at(v, pos), "_.$-")))
        ++pos;
    return at(v, pos) == '\\' && !endsPathAt(v, pos + 1) && at(v, pos + 1) != ' ';
}

// The end of a path whose first name starts at pos (after its root).
std::size_t pathEnd(std::string_view v, std::size_t begin, std::size_t pos)
{
    std::size_t end = pos;
    for (std::size_t i = pos; i < v.size(); ++i) {
        if (endsPathAt(v, i))
            break;
        if (v[i] == ' ') {
            if (!blankInsideName(v, i))
                break;
            continue;
        }
        end = i + 1;
    }
    return trimEnd(v, begin, end, ".,:'");
}

bool isTokenByte(std::string_view v, std::size_t i) { return !endsPathAt(v, i) && v[i] != ' ' && v[i] != ','; }

// A relative path around the backslash at b, or its end 0 when the token
// there does not look like one. A backslash that stands for Đ, as in
// "\uro" or "\OR\EVI]", starts a word or sits among capitals. tokenEnd
// gets the token's end either way: its other backslashes give the same answer.
std::size_t relativePath(std::string_view v, std::size_t b, std::size_t from, std::size_t& begin, std::size_t& tokenEnd)
{
    std::size_t l = b;
    while (l > from && isTokenByte(v, l - 1))
        --l;
    while (l < b && oneOf(at(v, l), "([{'"))
        ++l;
    std::size_t r = b;
    while (r < v.size() && isTokenByte(v, r))
        ++r;
    tokenEnd = r;
    r = trimEnd(v, l, r, ".,:'");
    if (r <= b + 1)
        return 0;
    const std::string_view token = v.substr(l, r - l);
    // Code, not a name: an assignment, a format ("%f") past a leading
    // %VARIABLE%, or backslashes that are all escapes ("hello\n", "$\r$\n").
    if (token.find('=') != std::string_view::npos
        || token.find('%', token.starts_with('%') ? token.find('%', 1) + 1 : 0) != std::string_view::npos)
        return 0;
    // A LaTeX command with an argument ("\def\x{", "\usepackage[") is code.
    for (std::size_t k = token.find('\\'); k != std::string_view::npos; k = token.find('\\', k + 1)) {
        std::size_t e = k + 1;
        while (isAsciiLetter(at(token, e)))
            ++e;
        if (e > k + 2 && oneOf(at(token, e), "{["))
            return 0;
    }
    bool onlyEscapes = true;
    for (std::size_t k = 0; k < token.size(); ++k)
        if (token[k] == '\\')
            onlyEscapes = onlyEscapes && oneOf(at(token, k + 1), "nrt0\"") && !isAsciiAlnum(at(token, k + 2));
    if (onlyEscapes)
        return 0;

    bool path = token.starts_with(".\\") || token.starts_with("..\\");
    if (!path && token.size() > 2 && token[0] == '%') {
        const std::size_t close = token.find('%', 1);
        path = close != std::string_view::npos && close + 1 < token.size() && token[close + 1] == '\\';
    }
    // A backslash after a small letter, a digit or a sign of file names,
    // and before more of the name: "dir\file", "2003\jan".
    std::size_t backslashes = 0;
    for (std::size_t k = 0; k < token.size(); ++k) {
        if (token[k] != '\\')
            continue;
        ++backslashes;
        const u8 before = k > 0 ? static_cast<u8>(token[k - 1]) : 0;
        const bool small = before != 0 && letterCase(before) == LetterCase::Lower;
        if (k > 0 && k + 1 < token.size() && (small || isAsciiDigit(before) || oneOf(before, "._-$)")))
            path = true;
    }
    // A name with an extension after the last backslash: "TRELUN\RACUNI.DBF".
    if (!path && (backslashes >= 2 || token.find('\\') > 0)) {
        const std::size_t last = token.rfind('\\');
        const std::size_t dot = token.rfind('.');
        if (dot != std::string_view::npos && dot > last + 1) {
            const std::string_view ext = token.substr(dot + 1);
            bool letter = false, ok = !ext.empty() && ext.size() <= 4;
            for (char c : ext) {
                ok = ok && isAsciiAlnum(static_cast<u8>(c));
                letter = letter || isAsciiLetter(static_cast<u8>(c));
            }
            path = ok && letter;
        }
    }
    if (!path)
        return 0;
    begin = l;
    return r;
}

} // namespace

bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(unsigned char c) { return isAsciiLetter(c) || isAsciiDigit(c); }
bool isYusciiSign(unsigned char c) { return oneOf(c, "^@[]\\~`{}|"); }
bool isWordByte(unsigned char c) { return letterCase(c) != LetterCase::None || isYusciiSign(c); }
bool gluedToName(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || isAsciiDigit(c) || c == '_' || c == ')' || c == ']';
}
bool gluedIndex(std::string_view v, std::size_t open)
{
    return open > 0 && gluedToName(at(v, open - 1)) && at(v, open + 1) != '/';
}

void findEmails(std::string_view v, Spans& out)
{
    std::size_t from = 0;
    for (std::size_t a = v.find('@'); a != std::string_view::npos; a = v.find('@', a + 1)) {
        if (a < from)
            continue;
        std::size_t l = a;
        while (l > from && isLocalByte(at(v, l - 1)))
            --l;
        while (l < a && (v[l] == '.' || v[l] == '\''))
            ++l;
        if (l == a || v[a - 1] == '.')
            continue;
        const std::size_t end = domainEnd(v, a + 1);
        if (end == 0)
            continue;
        out.push_back(spanOf(l, end, SpanKind::Email));
        from = end;
    }
}

namespace {

// RFC 3986's scheme: a letter, then letters, digits, "+", "-" and ".".
bool isSchemeByte(u8 c) { return isAsciiAlnum(c) || oneOf(c, "+-."); }

// The length of "scheme://" at i, or 0: any scheme (git://, git+ssh://,
// svn+ssh://, cvs://, ...) of two bytes at least, so that a drive "C://"
// is none; not the tail of a longer name ("x.git://").
std::size_t schemeAt(std::string_view v, std::size_t i)
{
    if (!isAsciiLetter(at(v, i)) || (i > 0 && isSchemeByte(at(v, i - 1))))
        return 0;
    std::size_t p = i + 1;
    while (isSchemeByte(at(v, p)))
        ++p;
    return p - i >= 2 && v.substr(p, 3) == "://" ? p + 3 - i : 0;
}

} // namespace

void findUrls(std::string_view v, Spans& out)
{
    static constexpr std::array<std::string_view, 2> starts = {"mailto:", "www."};
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0 && isAsciiAlnum(at(v, i - 1)))
            continue;
        std::size_t length = schemeAt(v, i);
        std::string_view start = v.substr(i, length);
        for (std::string_view s : starts)
            if (length == 0 && startsWithNoCase(v, i, s)) {
                length = s.size();
                start = s;
            }
        if (length == 0)
            continue;
        const std::size_t body = i + length;
        std::size_t end = body;
        while (end < v.size() && isUrlByte(at(v, end)))
            ++end;
        end = trimEnd(v, body, end, ".,;:!?'");
        // "www." needs a host after it: "www.kovac.si".
        if (end == body || (start == "www." && v.substr(body, end - body).find('.') == std::string_view::npos))
            continue;
        // A mailto: link is an e-mail address, protected as one.
        out.push_back(spanOf(i, end, start == "mailto:" ? SpanKind::Email : SpanKind::Url));
        i = end - 1;
    }
}

void findPaths(std::string_view v, Spans& out)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const bool wordStart = i == 0 || !isAsciiAlnum(at(v, i - 1));
        std::size_t begin = i, end = 0;
        if (wordStart && isAsciiLetter(at(v, i)) && at(v, i + 1) == ':' && isSeparator(at(v, i + 2))) {
            end = pathEnd(v, i, i + 3); // C:\...
        } else if (v[i] == '\\' && at(v, i + 1) == '\\' && (i == 0 || v[i - 1] != '\\')
                   && (isAsciiAlnum(at(v, i + 2)) || oneOf(at(v, i + 2), "_.$-")) && uncShare(v, i + 2)) {
            end = pathEnd(v, i, i + 2); // \\server\share
        } else if (v[i] == '\\') {
            std::size_t tokenEnd = i;
            end = relativePath(v, i, from, begin, tokenEnd);
            if (end == 0) {
                i = std::max(i, tokenEnd - 1);
                continue;
            }
        }
        if (end == 0)
            continue;
        out.push_back(spanOf(begin, end, SpanKind::Path));
        from = end;
        i = end - 1;
    }
}

} // namespace cc::classify::detail
