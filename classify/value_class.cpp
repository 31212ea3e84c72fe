#include "classify/value_class.h"

#include "classify/code_signs.h"
#include "classify/finders.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace cc::classify {
namespace {

// Whether a byte lies in one of the spans (in order, not overlapping), asked
// for bytes in rising order: a long value needs no map of its bytes.
class InSpans {
public:
    explicit InSpans(const Spans& spans) : next_(spans.begin()), last_(spans.end()) {}

    bool operator()(std::size_t k)
    {
        while (k >= until_) {
            if (next_ == last_) {
                from_ = until_ = SIZE_MAX;
                break;
            }
            from_ = next_->begin;
            until_ = next_->end;
            ++next_;
        }
        return k >= from_;
    }

private:
    Spans::const_iterator next_, last_;
    std::size_t from_ = 0, until_ = 0; // the span at hand
};

} // namespace

const char* className(ValueClass c)
{
    switch (c) {
    case ValueClass::Yuscii: return "yuscii";
    case ValueClass::Email: return "email";
    case ValueClass::Url: return "url";
    case ValueClass::Path: return "path";
    case ValueClass::Markup: return "markup";
    case ValueClass::Mixed: return "mixed";
    case ValueClass::Converted: return "converted";
    case ValueClass::Other: break;
    }
    return "other";
}

std::optional<ValueClass> classNamed(std::string_view name)
{
    for (ValueClass c : kAllClasses)
        if (name == className(c))
            return c;
    return std::nullopt;
}

ValueClass classOf(SpanKind kind)
{
    switch (kind) {
    case SpanKind::Email: return ValueClass::Email;
    case SpanKind::Url: return ValueClass::Url;
    case SpanKind::Path: return ValueClass::Path;
    case SpanKind::Markup: break;
    }
    return ValueClass::Markup;
}

Classifier::Classifier(const text::CharMap& map, const Dictionaries* words) : words_(words)
{
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        case_[b] = letterCase(byte);
        to_[b] = map(byte);
        if (map(byte) != byte) {
            source_[b] = true;
            target_[map(byte)] = true;
        }
    }
    for (int b = 0; b < 256; ++b)
        if (source_[b])
            case_[b] = letterCase(map(static_cast<unsigned char>(b)));
}

Classification Classifier::classify(std::string_view v) const
{
    Classification c;
    std::array<std::size_t, kAllKinds.size()> sourcesOfKind{};
    c.spans = findSpans(v, SpanKinds::all(), source_);
    if (usesWords())
        dropBracketsOfRealWords(v, c.spans);
    for (const Span& s : c.spans) {
        std::size_t sources = 0;
        for (std::size_t k = s.begin; k < s.end; ++k)
            sources += source_[static_cast<unsigned char>(v[k])];
        c.kinds.add(s.kind);
        sourcesOfKind[static_cast<std::size_t>(s.kind)] += sources;
    }

    bool target = false;
    std::size_t firstOutside = v.size();
    InSpans inSpan(c.spans);
    for (std::size_t k = 0; k < v.size(); ++k) {
        const auto b = static_cast<unsigned char>(v[k]);
        if (source_[b] && firstOutside == v.size() && !inSpan(k))
            firstOutside = k;
        target = target || (target_[b] && !source_[b]);
    }
    c.focus = c.spans.empty() ? firstOutside : c.spans.front().begin;
    if (firstOutside == v.size()) {
        // The kind that holds the most source characters names the value.
        std::size_t best = 0;
        for (std::size_t k = 1; k < sourcesOfKind.size(); ++k)
            if (sourcesOfKind[k] > sourcesOfKind[best])
                best = k;
        c.valueClass = c.spans.empty() ? ValueClass::Other : classOf(kAllKinds[best]);
    } else if (target) {
        c.valueClass = ValueClass::Converted;
        c.focus = firstOutside;
    } else if (const std::size_t odd = wordThatDoesNotFit(v, c.spans, c.glued); odd != std::string_view::npos) {
        c.valueClass = ValueClass::Other;
        c.focus = odd;
    } else {
        c.valueClass = c.spans.empty() ? ValueClass::Yuscii : ValueClass::Mixed;
    }
    if (usesWords() && firstOutside < v.size()) {
        lookUpWords(v, c.spans, c);
        if (c.valueClass == ValueClass::Other && c.wordsLooked > 0 && c.wordsReal == c.wordsLooked) {
            c.valueClass = c.spans.empty() ? ValueClass::Yuscii : ValueClass::Mixed;
            c.focus = c.spans.empty() ? firstOutside : c.spans.front().begin;
        } else if ((c.valueClass == ValueClass::Yuscii || c.valueClass == ValueClass::Mixed)
                   && c.wordsLooked >= kLeastWordsToVeto && c.wordsReal == 0) {
            // Several words with signs and not one of them real: code.
            c.valueClass = ValueClass::Other;
        }
    }
    return c;
}

// A bracket taken for markup that makes a real word once converted is a
// letter: "[IRINU I BITI ISCRTANI POMO]" (ŠIRINU, POMOĆ) in a text in
// capitals. The word around it, up to blanks or other signs of code, must be
// of three letters at least.
void Classifier::dropBracketsOfRealWords(std::string_view v, Spans& spans) const
{
    auto letterOrSource = [&](std::size_t k) {
        const auto b = static_cast<unsigned char>(v[k]);
        return source_[b] || case_[b] != LetterCase::None;
    };
    std::string word;
    auto realWord = [&](const Span& s) {
        if (s.kind != SpanKind::Markup || s.end != s.begin + 1 || (v[s.begin] != '[' && v[s.begin] != ']'))
            return false;
        std::size_t begin = s.begin, end = s.end;
        while (begin > 0 && letterOrSource(begin - 1))
            --begin;
        while (end < v.size() && letterOrSource(end))
            ++end;
        word.clear();
        for (std::size_t k = begin; k < end; ++k) {
            const auto to = to_[static_cast<unsigned char>(v[k])];
            if (letterCase(to) == LetterCase::None)
                return false;
            word += static_cast<char>(to);
        }
        return word.size() >= 3 && words_->known(word);
    };
    spans.erase(std::remove_if(spans.begin(), spans.end(), realWord), spans.end());
}

void Classifier::lookUpWords(std::string_view v, const Spans& spans, Classification& c) const
{
    std::string word;
    InSpans inSpan(spans);
    for (std::size_t i = 0; i < v.size();) {
        auto wordByte = [&](std::size_t k) {
            const auto b = static_cast<unsigned char>(v[k]);
            return (source_[b] || case_[b] != LetterCase::None) && !inSpan(k);
        };
        if (!wordByte(i)) {
            ++i;
            continue;
        }
        word.clear();
        bool sources = false, letters = true;
        for (; i < v.size() && wordByte(i); ++i) {
            const auto b = static_cast<unsigned char>(v[i]);
            sources = sources || source_[b];
            letters = letters && letterCase(to_[b]) != LetterCase::None;
            word += static_cast<char>(to_[b]);
        }
        // A word glued to a digit or "_" is a code (see wordFits).
        const auto code
            = [&](std::size_t k) { return detail::isAsciiDigit(static_cast<unsigned char>(v[k])) || v[k] == '_'; };
        const bool glued = (i < v.size() && code(i)) || (i > word.size() && code(i - word.size() - 1));
        if (!sources || !letters || glued || word.size() < 2)
            continue;
        ++c.wordsLooked;
        c.wordsReal += words_->known(word);
    }
}

// Whether the byte at k stands between two words of letters, one of them
// of two letters at least, a blank on either side: "in @ zamenjana",
// "i @ zamjenjeni", not "a ^ b" or "50 @ 3".
bool Classifier::betweenWords(std::string_view v, std::size_t k) const
{
    auto letter = [&](std::size_t i) { return letterCase(static_cast<unsigned char>(v[i])) != LetterCase::None; };
    if (k < 2 || k + 2 >= v.size() || v[k - 1] != ' ' || v[k + 1] != ' ' || !letter(k - 2) || !letter(k + 2))
        return false;
    if (!(k >= 3 && letter(k - 3)) && !(k + 3 < v.size() && letter(k + 3)))
        return false;
    // The words are made of letters only, up to a blank or punctuation.
    auto plain = [&](std::size_t i, int step) {
        for (; i < v.size() && v[i] != ' '; i += static_cast<std::size_t>(step)) {
            const auto b = static_cast<unsigned char>(v[i]);
            if (letterCase(b) == LetterCase::None && (source_[b] || detail::isAsciiDigit(b) || b == '_'))
                return false;
            if (i == 0)
                break;
        }
        return true;
    };
    return plain(k - 2, -1) && plain(k + 2, 1);
}

std::size_t Classifier::wordThatDoesNotFit(std::string_view v, const Spans& spans, bool& onlyGlued) const
{
    std::size_t first = std::string_view::npos;
    onlyGlued = false;
    InSpans inSpan(spans);
    auto wordByte = [&](std::size_t k) {
        const auto b = static_cast<unsigned char>(v[k]);
        return (source_[b] || letterCase(b) != LetterCase::None) && !inSpan(k);
    };
    for (std::size_t i = 0; i < v.size();) {
        if (!wordByte(i)) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        bool sources = false, signs = false;
        for (; i < v.size() && wordByte(i); ++i) {
            if (source_[static_cast<unsigned char>(v[i])]) {
                sources = true;
                signs = signs || detail::standsForItself(v, i);
            }
        }
        if (signs || (sources && !wordFits(v, begin, i))) {
            // Go on only while every such word is a code glued to digits or signs.
            const bool glued = fitsUnglued(v, begin, i, spans);
            if (first == std::string_view::npos)
                first = begin;
            onlyGlued = glued;
            if (!glued)
                return first;
        }
    }
    return first;
}

bool Classifier::fitsUnglued(std::string_view v, std::size_t begin, std::size_t end, const Spans& spans) const
{
    auto glue = [&](std::size_t k) {
        return detail::isAsciiDigit(static_cast<unsigned char>(v[k])) || v[k] == '_' || v[k] == '+';
    };
    if (!((begin > 0 && glue(begin - 1)) || (end < v.size() && glue(end))))
        return false;
    InSpans inSpan(spans);
    auto part = [&](std::size_t k) {
        const auto b = static_cast<unsigned char>(v[k]);
        return glue(k) || source_[b] || letterCase(b) != LetterCase::None;
    };
    while (begin > 0 && part(begin - 1))
        --begin;
    while (end < v.size() && part(end))
        ++end;
    std::string word;
    bool letter = false;
    for (std::size_t k = begin; k < end; ++k) {
        if (inSpan(k))
            return false;
        if (glue(k))
            continue;
        const auto b = static_cast<unsigned char>(v[k]);
        letter = letter || (!source_[b] && letterCase(b) != LetterCase::None);
        word += v[k];
    }
    if (!letter || !wordFits(word, 0, word.size()))
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (source_[static_cast<unsigned char>(word[k])] && detail::standsForItself(word, k))
            return false;
    return true;
}

// The case rule. A word's own letters tell its shape: all small, all
// capitals, or a capital and then small letters (title case). A source
// character fits when the letter it stands for has the case that shape
// wants where it stands; in any other word, when it has the case of the
// letters beside it. A word glued to a digit or "_" is a code, and a word
// of source characters alone is a sign, except a capital before a full stop
// (an initial, "^. Novak") and a capital between two words of letters
// ("Z in @ zamenjana": the letter Ž named in a sentence).
bool Classifier::wordFits(std::string_view v, std::size_t begin, std::size_t end) const
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(v[k]); };
    auto code = [&](std::size_t k) { return k < v.size() && (detail::isAsciiDigit(byte(k)) || v[k] == '_'); };
    if ((begin > 0 && code(begin - 1)) || code(end))
        return false;

    std::size_t upper = 0, lower = 0;
    bool smallAfterFirst = true;
    for (std::size_t k = begin; k < end; ++k) {
        if (source_[byte(k)])
            continue;
        const LetterCase lc = letterCase(byte(k));
        upper += lc == LetterCase::Upper;
        lower += lc == LetterCase::Lower;
        if (k > begin && lc != LetterCase::Lower)
            smallAfterFirst = false;
    }
    if (upper + lower == 0)
        return end - begin == 1 && case_[byte(begin)] == LetterCase::Upper
               && ((end < v.size() && v[end] == '.') || betweenWords(v, begin));

    const bool caps = lower == 0, small = upper == 0;
    const bool title = case_[byte(begin)] == LetterCase::Upper && smallAfterFirst;
    for (std::size_t k = begin; k < end; ++k) {
        if (!source_[byte(k)])
            continue;
        const LetterCase want = case_[byte(k)];
        if (want == LetterCase::None)
            continue; // a target that is no letter has no case to fit
        bool fits = want == LetterCase::Upper ? caps || (k == begin && title) : small || (title && k > begin);
        if (!fits && !caps && !small && !title) {
            fits = true;
            if (k > begin && case_[byte(k - 1)] != want)
                fits = false;
            if (k + 1 < end && case_[byte(k + 1)] != want)
                fits = false;
        }
        if (!fits)
            return false;
    }
    return true;
}

} // namespace cc::classify
