// Markup: JSON, XML-like tags, bracketed marks and placeholders. Only the
// structure is protected; text between tags, inside brackets and in JSON
// string values stays open to conversion.

#include "classify/finders.h"
#include "classify/letters.h"

#include <cstring>
#include <optional>
#include <vector>

namespace cc::classify::detail {

namespace {

using u8 = unsigned char;

u8 at(std::string_view v, std::size_t i) { return i < v.size() ? static_cast<u8>(v[i]) : 0; }
bool oneOf(u8 c, const char* signs) { return c != 0 && std::strchr(signs, c) != nullptr; }
bool isBlank(u8 c) { return oneOf(c, " \t\r\n"); }
bool isHexDigit(u8 c) { return isAsciiDigit(c) || oneOf(c, "abcdefABCDEF"); }

// A strict JSON reader over bytes that appends the structure around string
// values to a list as it finds them (one span between two values, not a
// list of the values and then another of the spans between them: a long
// value holds hundreds of thousands), so that the values' text stays open.
class JsonScan {
public:
    // The structure up to the last string value goes to `structure`; the
    // caller drops it again when read() fails.
    JsonScan(std::string_view v, std::size_t start, Spans& structure)
        : v_(v),
          p_(start),
          structureFrom_(start),
          structure_(structure)
    {
    }

    // Reads one object or array; false when the text there is not one.
    bool read()
    {
        const u8 c = at(v_, p_);
        return (c == '{' || c == '[') && value();
    }
    std::size_t end() const { return p_; }
    // Whether a string was read: an array of numbers alone ("[1]", "[1, 2]")
    // is a footnote rather than JSON.
    bool sawString() const { return sawString_; }
    // Where the structure after the last string value begins.
    std::size_t structureFrom() const { return structureFrom_; }

private:
    // Nesting deeper than this is not taken for JSON: it bounds the reader's
    // stack on hostile text such as a long run of "[".
    static constexpr int kMaxDepth = 32;

    void blanks()
    {
        while (isBlank(at(v_, p_)))
            ++p_;
    }

    bool value()
    {
        blanks();
        switch (at(v_, p_)) {
        case '{': return container('}', true);
        case '[': return container(']', false);
        case '"': return string(true);
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number();
        }
    }

    bool container(char close, bool object)
    {
        if (++depth_ > kMaxDepth)
            return false;
        ++p_;
        blanks();
        if (at(v_, p_) == static_cast<u8>(close)) {
            ++p_;
            --depth_;
            return true;
        }
        while (true) {
            if (object) {
                blanks();
                if (at(v_, p_) != '"' || !string(false))
                    return false;
                blanks();
                if (at(v_, p_) != ':')
                    return false;
                ++p_;
            }
            if (!value())
                return false;
            blanks();
            const u8 c = at(v_, p_);
            ++p_;
            if (c == static_cast<u8>(close))
                break;
            if (c != ',')
                return false;
        }
        --depth_;
        return true;
    }

    // A string; a value's text is open to conversion, a key's is not.
    bool string(bool isValue)
    {
        sawString_ = true;
        const std::size_t open = ++p_;
        std::vector<Span> escapes;
        while (true) {
            const u8 c = at(v_, p_);
            if (p_ >= v_.size() || c < 0x20)
                return false;
            if (c == '"')
                break;
            if (c == '\\') {
                const u8 e = at(v_, p_ + 1);
                std::size_t length = 2;
                if (e == 'u') {
                    for (std::size_t k = 2; k < 6; ++k)
                        if (!isHexDigit(at(v_, p_ + k)))
                            return false;
                    length = 6;
                } else if (!oneOf(e, "\"\\/bfnrt")) {
                    return false;
                }
                escapes.push_back(spanOf(p_, p_ + length, SpanKind::Markup));
                p_ += length;
                continue;
            }
            ++p_;
        }
        if (isValue && p_ > open) {
            // The structure before the value, then the value's escapes: in order.
            structure_.push_back(spanOf(structureFrom_, open, SpanKind::Markup));
            structure_.insert(structure_.end(), escapes.begin(), escapes.end());
            structureFrom_ = p_;
        }
        ++p_;
        return true;
    }

    bool literal(std::string_view word)
    {
        if (v_.substr(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool number()
    {
        const std::size_t start = p_;
        if (at(v_, p_) == '-')
            ++p_;
        auto digits = [this] {
            const std::size_t s = p_;
            while (isAsciiDigit(at(v_, p_)))
                ++p_;
            return p_ > s;
        };
        if (!digits())
            return false;
        if (at(v_, p_) == '.') {
            ++p_;
            if (!digits())
                return false;
        }
        if (oneOf(at(v_, p_), "eE")) {
            ++p_;
            if (oneOf(at(v_, p_), "+-"))
                ++p_;
            if (!digits())
                return false;
        }
        return p_ > start;
    }

    std::string_view v_;
    std::size_t p_;
    int depth_ = 0;
    bool sawString_ = false;
    std::size_t structureFrom_;
    Spans& structure_;
};

// An XML-like tag or comment at i: its end, or 0.
std::size_t tagEnd(std::string_view v, std::size_t i)
{
    constexpr std::size_t kLongestTag = 400, kLongestComment = 4000;
    if (v.substr(i, 4) == "<!--") {
        const std::size_t close = v.substr(0, i + kLongestComment).find("-->", i + 4);
        return close == std::string_view::npos ? 0 : close + 3;
    }
    std::size_t p = i + 1;
    if (oneOf(at(v, p), "/?!"))
        ++p;
    if (!isAsciiLetter(at(v, p)))
        return 0;
    while (isAsciiAlnum(at(v, p)) || oneOf(at(v, p), ":_.-"))
        ++p;
    if (!isBlank(at(v, p)) && !oneOf(at(v, p), "/?>"))
        return 0;
    u8 quote = 0;
    for (; p < v.size() && p - i < kLongestTag; ++p) {
        const u8 c = at(v, p);
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return p + 1;
        } else if (c == '<') {
            return 0;
        }
    }
    return 0;
}

// Whether the text inside "[...]" makes the brackets markup rather than
// the letters Š and Ć: anything but one word of capitals, which may well be
// a surname in YUSCII ("[IMI]" is ŠIMIĆ), or capitals glued to a capital
// outside. A short word of capitals
// standing alone ("[OK]", "[B]") is markup too, and any word of capitals
// right beside a tag ("<kbd>[ENTER]</kbd>").
bool bracketedMarkup(std::string_view v, std::size_t open, std::size_t close)
{
    bool upper = false, lower = false, other = false;
    std::size_t letters = 0;
    for (std::size_t k = open + 1; k < close; ++k) {
        const u8 c = at(v, k);
        const LetterCase lc = letterCase(c);
        upper = upper || lc == LetterCase::Upper;
        lower = lower || lc == LetterCase::Lower;
        other = other || !isWordByte(c);
        letters += isWordByte(c);
    }
    // Capitals in brackets glued to a capital outside are letters of a text
    // in capitals, whatever stands between them:
    // "POTNI[KI CENTER IN KLJU]AR", "OBRI[ETE STAVKU, BITI ]E", "MI[A. 0 ZA MOGU]NOSTI".
    if (upper && !lower
        && ((open > 0 && letterCase(at(v, open - 1)) == LetterCase::Upper)
            || letterCase(at(v, close + 1)) == LetterCase::Upper))
        return false;
    if (lower || !upper || other)
        return true;
    // Right beside a tag: "<kbd>[ENTER]</kbd>", "<td>[E]".
    if ((open > 0 && v[open - 1] == '>') || at(v, close + 1) == '<')
        return true;
    const bool alone = (open == 0 || !isWordByte(at(v, open - 1))) && !isWordByte(at(v, close + 1));
    return alone && letters <= 2;
}

// "{name}", "{0}", "{0:N2}", "${name}" standing alone (not "Ba{i}", which
// is Bašić): the end of the placeholder at i, or 0.
std::size_t placeholderEnd(std::string_view v, std::size_t i)
{
    constexpr std::size_t kLongestName = 40;
    if (i > 0 && (isWordByte(at(v, i - 1)) || gluedToName(at(v, i - 1))))
        return 0;
    std::size_t p = i + 1;
    while (p < v.size() && p - i <= kLongestName && (isAsciiAlnum(at(v, p)) || oneOf(at(v, p), "_.:,$-")))
        ++p;
    if (p == i + 1 || at(v, p) != '}' || isWordByte(at(v, p + 1)))
        return 0;
    return p + 1;
}

// A block of CSS at i, "{font-family: inherit}", "{ margin: 0; color: red; }":
// its end, or 0.
std::size_t cssBlockEnd(std::string_view v, std::size_t i)
{
    constexpr std::size_t kLongestBlock = 400;
    std::size_t p = i + 1;
    while (p < v.size() && p - i < kLongestBlock) {
        while (isBlank(at(v, p)))
            ++p;
        const std::size_t name = p;
        while ((at(v, p) >= 'a' && at(v, p) <= 'z') || at(v, p) == '-')
            ++p;
        if (p - name < 2)
            return 0;
        while (isBlank(at(v, p)))
            ++p;
        if (at(v, p) != ':')
            return 0;
        const std::size_t value = ++p;
        while (p < v.size() && !oneOf(at(v, p), ";{}\r\n"))
            ++p;
        if (p == value || p >= v.size() || at(v, p) == '{' || oneOf(at(v, p), "\r\n"))
            return 0;
        if (at(v, p) == ';') {
            ++p;
            while (isBlank(at(v, p)))
                ++p;
        }
        if (at(v, p) == '}')
            return p + 1;
    }
    return 0;
}

// Signs alone between two tags ("</option>|<option>", "<code>|</code>"):
// the end of that run of signs and blanks at i, or i when there is none.
std::size_t signsBetweenTags(std::string_view v, std::size_t i)
{
    std::size_t p = i;
    bool sign = false;
    while (p < v.size() && (isYusciiSign(at(v, p)) || at(v, p) == ' ')) {
        sign = sign || at(v, p) != ' ';
        ++p;
    }
    return sign && at(v, p) == '<' && tagEnd(v, p) != 0 ? p : i;
}

} // namespace

void findJson(std::string_view v, Spans& out)
{
    for (std::size_t i = 0; i < v.size(); ++i) {
        if ((v[i] != '{' && v[i] != '[') || (v[i] == '[' && gluedIndex(v, i)))
            continue;
        const std::size_t before = out.size();
        JsonScan scan(v, i, out);
        if (!scan.read() || !scan.sawString()) {
            out.resize(before);
            continue;
        }
        // The structure: the whole text less its string values, and the
        // escapes inside those values, in order.
        out.push_back(spanOf(scan.structureFrom(), scan.end(), SpanKind::Markup));
        i = scan.end() - 1;
    }
}

namespace {

// The markup found, in order. A span is joined to the one before when they
// touch ("<div><p>"): a long value of nested tags keeps a few spans, not one
// per tag. A span that lies within one taken before (the brackets of a JSON
// array) is left out: it would protect nothing more, and a long value of
// JSON would otherwise hold another list as long as its own. With `holding`,
// a span (joined) without one of its bytes is left out as well.
class MarkupOut {
public:
    MarkupOut(Spans& out, const Spans& taken, std::string_view v, const ByteSet* holding)
        : out_(out),
          taken_(taken),
          v_(v),
          holding_(holding)
    {
    }
    void add(std::size_t begin, std::size_t end)
    {
        while (next_ < taken_.size() && taken_[next_].end <= begin)
            ++next_;
        if (next_ < taken_.size() && taken_[next_].begin <= begin && end <= taken_[next_].end)
            return;
        if (pending_ && pending_->end == begin) {
            pending_->end = static_cast<std::uint32_t>(end);
            return;
        }
        flush();
        pending_ = spanOf(begin, end, SpanKind::Markup);
    }

    // The last span, once nothing more can be joined to it.
    void flush()
    {
        if (!pending_)
            return;
        bool held = !holding_;
        for (std::size_t k = pending_->begin; k < pending_->end && !held; ++k)
            held = (*holding_)[static_cast<unsigned char>(v_[k])];
        if (held)
            out_.push_back(*pending_);
        pending_.reset();
    }

private:
    Spans& out_;
    const Spans& taken_;
    std::string_view v_;
    const ByteSet* holding_;
    std::optional<Span> pending_;
    std::size_t next_ = 0; // the first taken span that may hold what comes next
};

} // namespace

void findMarkup(std::string_view v, Spans& found, const Spans& taken, const ByteSet* holding)
{
    MarkupOut out(found, taken, v, holding);
    constexpr std::size_t kLongestBracket = 60, kLongestDoubleBrace = 80;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const u8 c = at(v, i);
        if (c == '<') {
            if (const std::size_t end = tagEnd(v, i)) {
                out.add(i, end);
                i = end - 1;
                if (const std::size_t signs = signsBetweenTags(v, end); signs > end) {
                    out.add(end, signs);
                    i = signs - 1;
                }
            }
        } else if (c == '[' && !gluedIndex(v, i)) {
            const std::size_t close = v.find_first_of("[]\r\n", i + 1);
            if (close != std::string_view::npos && v[close] == ']' && close - i <= kLongestBracket
                && bracketedMarkup(v, i, close)) {
                out.add(i, i + 1);
                out.add(close, close + 1);
                i = close;
            }
        } else if (c == '{' && at(v, i + 1) == '{') {
            const std::size_t close = v.substr(0, i + kLongestDoubleBrace).find("}}", i + 2);
            if (close != std::string_view::npos
                && v.substr(i, close - i).find_first_of("\r\n") == std::string_view::npos) {
                out.add(i, i + 2);
                out.add(close, close + 2);
                i = close + 1;
            }
        } else if (c == '{' && cssBlockEnd(v, i)) {
            const std::size_t end = cssBlockEnd(v, i);
            out.add(i, end);
            i = end - 1;
        } else if (c == '{') {
            if (const std::size_t end = placeholderEnd(v, i)) {
                out.add(i, end);
                i = end - 1;
            }
        }
    }
    out.flush();
}

} // namespace cc::classify::detail
