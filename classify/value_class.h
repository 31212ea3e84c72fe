#pragma once
// What a text value that holds a source character most likely is: YUSCII
// letters in words, or an e-mail address, a URL, a path, markup, or several
// of these. A heuristic: it reads the shape of the text (where the signs
// stand, the case of the words around them), not its meaning, and is wrong
// now and then; the scan shows examples so that a person can check.

#include "classify/dictionaries.h"
#include "classify/letters.h"
#include "classify/spans.h"
#include "text/char_map.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace cc::classify {

enum class ValueClass : unsigned char {
    Yuscii, // every source character stands for a letter in a word, in a case that fits
    Email,  // every source character is inside protected spans, most of them of this kind
    Url,
    Path,
    Markup,
    Mixed,     // YUSCII letters beside protected spans that hold source characters
    Converted, // already holds target letters (Č Ž Š Ć Đ č ž š ć đ) beside source characters
    Other,     // a source character that fits no rule: signs, codes such as "A[1", math
};

inline constexpr std::array<ValueClass, 8> kAllClasses = {
    ValueClass::Yuscii, ValueClass::Email, ValueClass::Url,       ValueClass::Path,
    ValueClass::Markup, ValueClass::Mixed, ValueClass::Converted, ValueClass::Other,
};

// "yuscii", "email", "url", "path", "markup", "mixed", "converted", "other".
const char* className(ValueClass c);
std::optional<ValueClass> classNamed(std::string_view name);
// The class of values whose source characters all lie in spans of this kind.
ValueClass classOf(SpanKind kind);

struct Classification {
    ValueClass valueClass = ValueClass::Other;
    // The spans that hold a source character (a span without one changes
    // nothing), and their kinds.
    Spans spans;
    SpanKinds kinds;
    // Where an example of the value is cut: the first word that fits no
    // rule (other), the first span (a protected kind, mixed), else the
    // first source character.
    std::size_t focus = 0;
    // With dictionaries: the words outside the spans that hold a source
    // character and, once converted, are letters only (two at least), and
    // how many of them are real words. A value of the class "other" whose
    // every such word is real is YUSCII after all ("MLE~NI IZDELKI"); one
    // that looks like YUSCII but holds several such words (see
    // Classifier::kLeastWordsToVeto) and not one real is "other". One or two
    // unknown words never decide: place names and surnames are often in no
    // dictionary.
    int wordsLooked = 0, wordsReal = 0;
    // For "other": every word that fits no rule does so only for being glued
    // to "_", a digit or "+", and fits the case rule without them ("OB^+1",
    // "OB^1", "_Pove`i", "[iroki1"). A short code or a mnemonic: the column
    // decides (ColumnSummary::gluedJudgedYuscii).
    bool glued = false;
};

class Classifier {
public:
    // Source characters are the bytes the map changes; the case a sign
    // stands for is the case of its target letter (with the default map
    // ^ @ [ ] \ are capitals, ~ ` { } | small letters).
    //
    // words: dictionaries to look the converted words up in, or none;
    // they must outlive the classifier.
    explicit Classifier(const text::CharMap& map, const Dictionaries* words = nullptr);

    bool usesWords() const { return words_ && !words_->empty(); }

    static constexpr int kLeastWordsToVeto = 3;

    // Only meaningful for a value that holds a source character.
    Classification classify(std::string_view value) const;

    bool isSource(unsigned char b) const { return source_[b]; }

private:
    // The first word outside the spans whose source characters do not all
    // stand for letters in a case that fits; npos when every one does.
    // onlyGlued: whether every such word fits once the "_", digits and "+"
    // glued to it are left out (see Classification::glued).
    std::size_t wordThatDoesNotFit(std::string_view value, const Spans& spans, bool& onlyGlued) const;
    bool fitsUnglued(std::string_view value, std::size_t begin, std::size_t end, const Spans& spans) const;
    bool wordFits(std::string_view value, std::size_t begin, std::size_t end) const;
    bool betweenWords(std::string_view value, std::size_t k) const;
    void dropBracketsOfRealWords(std::string_view value, Spans& spans) const;
    void lookUpWords(std::string_view value, const Spans& spans, Classification& c) const;

    std::array<bool, 256> source_{};
    std::array<bool, 256> target_{};      // a letter some source character becomes
    std::array<LetterCase, 256> case_{};  // as a letter: its own case, or its target's
    std::array<unsigned char, 256> to_{}; // the map
    const Dictionaries* words_ = nullptr;
};

} // namespace cc::classify
