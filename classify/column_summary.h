#pragma once
// What a scan says of one column: how many of its values with a source
// character fall in each class, a few examples of each, and a verdict
// (convert, exclude or review) with its reason. Like the classes it rests
// on, the verdict is a heuristic: a suggestion to check, never applied by
// itself.

#include "classify/value_class.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace cc::classify {

enum class VerdictKind : unsigned char { Convert, Exclude, Review };
const char* verdictName(VerdictKind kind); // "convert", "exclude", "review"

struct Verdict {
    Verdict() = default;
    Verdict(VerdictKind k, std::string r, SpanKinds p) : kind(k), reason(std::move(r)), protect(p) {}

    VerdictKind kind = VerdictKind::Convert;
    std::string reason;
    // For a review that --protect would settle: the kinds to protect.
    SpanKinds protect;
    // Whether the run the scan suggests converts the column, and why. Only
    // a column the scan can call YUSCII goes in: a review goes in when its
    // values are clearly YUSCII (or protecting kinds settles it), else it
    // is left out with --exclude.
    bool inRun = true;
    std::string runReason;
};

class ColumnSummary {
public:
    static constexpr std::size_t kExamples = 3;

    // protect: the kinds the run keeps as they are (--protect); values whose
    // spans are all of those kinds are safe to convert. words: whether the
    // values were classified with dictionaries (Classification::wordsLooked).
    explicit ColumnSummary(SpanKinds protect = {}, bool words = false) : protect_(protect), words_(words) {}

    // One value with a source character and its classification.
    void add(std::string_view value, const Classification& c);

    long long values() const { return values_; }
    long long count(ValueClass c) const { return counts_[index(c)]; }
    // The values of the class "other" that are so only for words glued to
    // "_", a digit or "+" ("OB^+1", "_Pove`i"), and whether the column's
    // other values settle them as YUSCII: all of them YUSCII (or mixed),
    // and more of them than these.
    long long glued() const { return glued_; }
    bool gluedJudgedYuscii() const;
    // The first different values of a class, as read (Windows-1250); a
    // long value only around the part that decided its class (see
    // Classification::focus), "\x85" (…) where cut.
    const std::vector<std::string>& examples(ValueClass c) const { return examples_[index(c)]; }
    // The spans that held a source character, by kind.
    long long spans(SpanKind k) const { return spans_[static_cast<std::size_t>(k)]; }

    // With dictionaries: the values that had a word to look up, and those
    // of them with a real word among it.
    bool words() const { return words_; }
    long long valuesLooked() const { return valuesLooked_; }
    long long valuesWithRealWords() const { return valuesReal_; }

    Verdict verdict() const;

    // A review column goes in the suggested run when at least this share of
    // its values (in percent) is YUSCII, converted around protected spans,
    // or already partly converted: the rest, converted too, are few enough
    // to check by hand.
    static constexpr int kClearlyYusciiPercent = 95;
    // Real words as evidence, never as a requirement (place names and
    // surnames are often in no dictionary). In support: a review column
    // goes in from this share on when at least kRealWordsPercent of its
    // values hold a real word once converted.
    static constexpr int kSupportedPercent = 80, kRealWordsPercent = 50;
    // As a veto: a column that looks like YUSCII, but of whose values fewer
    // than kVetoPercent hold a real word once converted, is code or markup
    // rather than text, once there are enough of them to say so: when text,
    // which has real words in at least kTextRealPercent of its values,
    // would show so few with a chance under kVetoChancePercent (none in 7
    // values, one in 11, and from 21 values on the share alone decides).
    static constexpr int kVetoPercent = 10, kTextRealPercent = 50;
    static constexpr double kVetoChancePercent = 1.0;
    // Whether text would show at most `real` values with a real word of
    // `looked` with a chance under kVetoChancePercent.
    static bool tooFewForText(long long real, long long looked);

private:
    Verdict shapeVerdict() const;
    void placeInRun(Verdict& v) const;
    bool vetoedByWords(const Verdict& byShapes) const;
    long long realPercent() const { return valuesLooked_ > 0 ? valuesReal_ * 100 / valuesLooked_ : 0; }
    std::string wordsInWords() const;

    static std::size_t index(ValueClass c) { return static_cast<std::size_t>(c); }

    SpanKinds protect_;
    bool words_ = false;
    long long valuesLooked_ = 0, valuesReal_ = 0;
    // Values of the class "other" only for words glued to "_", a digit or
    // "+" (Classification::glued): judged by the column's other values.
    long long glued_ = 0;
    long long values_ = 0;
    std::array<long long, kAllClasses.size()> counts_{};
    std::array<std::vector<std::string>, kAllClasses.size()> examples_;
    std::array<long long, kAllKinds.size()> spans_{};
    // Values a run with protect_ converts as they should be: YUSCII, and
    // mixed values whose spans are all protected.
    long long fine_ = 0;
    // Values such a run would spoil: spans of an unprotected kind, alone or
    // beside YUSCII; and those kinds.
    long long spoiledAlone_ = 0, spoiledMixed_ = 0;
    SpanKinds spoiling_;
};

// A value cut for showing: whole when it is at most `width` bytes, else
// `width` bytes from a little before the byte at `focus`, with "\x85" (…)
// where text was left out.
std::string exampleOf(std::string_view value, std::size_t focus, std::size_t width = 60);

} // namespace cc::classify
