/*
 * Gathers one classification per value of a column and turns the tallies into a verdict of
 * convert, exclude or review, with a reason and whether the scan's run takes the column. add fills
 * every counter: classes, distinct examples, span kinds, and the kinds left unprotected in
 * spoiling_. verdict is const and reads only those counters, so each value must be added before it
 * is asked. It first judges by the shape of the classes, then lets a scarcity of real words veto a
 * non-exclude verdict, and last decides the run with placeInRun.
 */
#include "classify/column_summary.h"

#include <algorithm>
#include <cmath>

namespace cc::classify {

namespace {

// Only exactly one takes the singular; zero reads "0 values fit".
std::string plural(long long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "e-mail addresses", "e-mail addresses or URLs", "e-mail addresses, URLs or paths".
std::string kindsInWords(SpanKinds kinds, const char* last)
{
    // Each kind in kAllKinds order; one kind gives just its name, none gives an empty string.
    std::vector<std::string> words;
    for (SpanKind k : kAllKinds)
        if (kinds.has(k))
            words.push_back(kindWords(k));
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? std::string(" ") + last + " " : ", ") + words[i];
    return out;
}

} // namespace

const char* verdictName(VerdictKind kind)
{
    switch (kind) {
    case VerdictKind::Convert: return "convert";
    case VerdictKind::Exclude: return "exclude";
    // Review falls out of the switch to the shared return below, so any value outside the three
    // cases also reads "review".
    case VerdictKind::Review: break;
    }
    return "review";
}

// A value longer than width is cut to a window that starts a quarter of the width before focus,
// clamped so it never runs past the end, with a 0x85 byte on each cut side. Size 100, width 40,
// focus 50: lead 10, start 40, bytes 40 to 79, marked at both ends.
std::string exampleOf(std::string_view value, std::size_t focus, std::size_t width)
{
    if (value.size() <= width)
        return std::string(value);
    const std::size_t lead = width / 4;
    std::size_t start = focus > lead ? focus - lead : 0;
    // value.size() > width here, so the subtraction cannot wrap.
    start = std::min(start, value.size() - width);
    std::string out = start > 0 ? "\x85" : "";
    out += value.substr(start, width);
    if (start + width < value.size())
        out += "\x85";
    return out;
}

// Every value counts once in values_, and glued values only when their class is Other. A repeated
// example is skipped but its value still counts.
void ColumnSummary::add(std::string_view value, const Classification& c)
{
    ++values_;
    valuesLooked_ += c.wordsLooked > 0;
    valuesReal_ += c.wordsReal > 0;
    glued_ += c.valueClass == ValueClass::Other && c.glued;
    const std::size_t i = index(c.valueClass);
    ++counts_[i];
    if (examples_[i].size() < kExamples) {
        // Different values show more than the same one again.
        std::string example = exampleOf(value, c.focus);
        if (std::find(examples_[i].begin(), examples_[i].end(), example) == examples_[i].end())
            examples_[i].push_back(std::move(example));
    }
    for (const Span& s : c.spans)
        ++spans_[static_cast<std::size_t>(s.kind)];

    switch (c.valueClass) {
    case ValueClass::Yuscii: ++fine_; break;
    // A mixed value is fine only when the protected kinds cover all of its kinds; each kind left
    // over joins spoiling_, the list later offered for --protect.
    case ValueClass::Mixed:
        if (protect_.covers(c.kinds)) {
            ++fine_;
        } else {
            ++spoiledMixed_;
            for (SpanKind k : kAllKinds)
                if (c.kinds.has(k) && !protect_.has(k))
                    spoiling_.add(k);
        }
        break;
    case ValueClass::Email:
    case ValueClass::Url:
    case ValueClass::Path:
    case ValueClass::Markup:
        // A value of a protected kind alone never counts as fine, even when covered; it only
        // spoils when a kind of it is unprotected.
        if (!protect_.covers(c.kinds)) {
            ++spoiledAlone_;
            for (SpanKind k : kAllKinds)
                if (c.kinds.has(k) && !protect_.has(k))
                    spoiling_.add(k);
        }
        break;
    case ValueClass::Converted:
    case ValueClass::Other: break;
    }
}

// An exclude verdict is never vetoed; a veto replaces any other with review outside the run, and
// the words summary goes only on verdicts that keep their run decision.
Verdict ColumnSummary::verdict() const
{
    Verdict v = shapeVerdict();
    if (vetoedByWords(v)) {
        v = {VerdictKind::Review, wordsInWords() + ": code or markup rather than text? Check the examples", {}};
        v.inRun = false;
        v.runReason = "too few real words to call it YUSCII (under " + std::to_string(kVetoPercent) + " %)";
        return v;
    }
    placeInRun(v);
    if (words_ && valuesLooked_ > 0 && v.kind != VerdictKind::Exclude)
        v.runReason += "; " + wordsInWords();
    return v;
}

// Sums the probabilities of 0..real hits from the log of the binomial coefficient and the log
// powers of p and 1 - p. Since the sum only grows, the loop stops once it reaches the limit, and
// the answer is then false.
bool ColumnSummary::tooFewForText(long long real, long long looked)
{
    // The binomial tail: the chance that at most `real` of `looked` values
    // hold a real word when each does with kTextRealPercent, summed in logs
    // (2^-looked underflows for a long column).
    const double p = kTextRealPercent / 100.0, limit = kVetoChancePercent / 100.0;
    const auto n = static_cast<double>(looked);
    double chance = 0;
    for (long long i = 0; i <= real && chance < limit; ++i) {
        const auto k = static_cast<double>(i);
        chance += std::exp(std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1) + k * std::log(p)
                           + (n - k) * std::log1p(-p));
    }
    return chance < limit;
}

// Both a low share of real words and a small binomial chance are needed, so a short column with a
// low share can still pass.
bool ColumnSummary::vetoedByWords(const Verdict& v) const
{
    return words_ && v.kind != VerdictKind::Exclude && valuesLooked_ > 0 && realPercent() < kVetoPercent
           && tooFewForText(valuesReal_, valuesLooked_);
}

// Glued values are judged by the column only when every Other value is glued, none holds converted
// letters, and the yuscii and mixed values outnumber them.
bool ColumnSummary::gluedJudgedYuscii() const
{
    const long long decided = count(ValueClass::Yuscii) + count(ValueClass::Mixed);
    return glued_ > 0 && glued_ == count(ValueClass::Other) && count(ValueClass::Converted) == 0 && decided > glued_;
}

std::string ColumnSummary::wordsInWords() const
{
    return std::to_string(valuesReal_) + " of " + std::to_string(valuesLooked_) + " values ("
           + std::to_string(realPercent()) + " %) hold a real word once converted";
}

void ColumnSummary::placeInRun(Verdict& v) const
{
    switch (v.kind) {
    case VerdictKind::Convert:
        v.runReason = values_ == 0 ? "nothing in it would change" : "it looks like YUSCII";
        return;
    case VerdictKind::Exclude:
        v.inRun = false;
        v.runReason = "it holds no YUSCII";
        return;
    case VerdictKind::Review: break;
    }
    // A review that already names kinds to protect runs, converting around them.
    if (!v.protect.empty()) {
        v.runReason = "its YUSCII is converted around the protected " + kindsInWords(v.protect, "and");
        return;
    }
    // Values that are only protected kinds keep their bytes under the
    // protection and count neither way.
    const long long odd = count(ValueClass::Other);
    const long long likely = count(ValueClass::Yuscii) + count(ValueClass::Mixed) + count(ValueClass::Converted);
    // Integer percent: 9 likely and 1 odd give 90.
    const long long percent = likely > 0 ? likely * 100 / (likely + odd) : 0;
    const std::string share = std::to_string(likely) + " of " + std::to_string(likely + odd) + " values ("
                              + std::to_string(percent) + " %) look like YUSCII";
    const bool supported = words_ && percent >= kSupportedPercent && realPercent() >= kRealWordsPercent;
    v.inRun = percent >= kClearlyYusciiPercent || supported;
    if (!v.inRun) {
        v.runReason = "only " + share + ", under the " + std::to_string(kClearlyYusciiPercent)
                      + " % the scan needs to call it YUSCII";
        if (words_)
            v.runReason += " (" + std::to_string(kSupportedPercent) + " % when at least "
                           + std::to_string(kRealWordsPercent) + " % of its values hold a real word)";
        return;
    }
    v.runReason = share;
    if (percent < kClearlyYusciiPercent)
        v.runReason += ", and real words bear it out";
    if (odd > 0)
        v.runReason += odd == 1 ? "; the value that fits no rule is converted too"
                                : "; the " + std::to_string(odd) + " values that fit no rule are converted too";
    // Unprotected spans beside the odd values are protected as well.
    v.protect = spoiling_;
    if (!spoiling_.empty())
        v.runReason += ", around the protected " + kindsInWords(spoiling_, "and");
}

// Checks run in order: no values, then values fitting no rule or already converted, then values of
// protected kinds only, then spoiled values, and last the plain convert.
Verdict ColumnSummary::shapeVerdict() const
{
    const std::string of = " of " + std::to_string(values_) + " values with a source character";
    if (values_ == 0)
        return {VerdictKind::Convert, "no value holds a source character", {}};

    // Codes glued to digits or signs go with a column of YUSCII.
    const long long glued = gluedJudgedYuscii() ? glued_ : 0;
    // Glued values judged by the column leave other here and join yuscii below.
    const long long other = count(ValueClass::Other) - glued, converted = count(ValueClass::Converted);
    if (other + converted > 0) {
        std::string reason;
        if (other > 0)
            reason = plural(other, "value fits", "values fit") + " no rule (signs, codes or typing errors?)";
        if (converted > 0)
            reason += (reason.empty() ? "" : " and ") + plural(converted, "value already holds", "values already hold")
                      + " converted letters beside source characters";
        return {VerdictKind::Review, reason + of + ": check the examples", {}};
    }

    SpanKinds alone;
    for (SpanKind k : kAllKinds)
        if (count(classOf(k)) > 0)
            alone.add(k);
    const long long mixed = count(ValueClass::Mixed);
    // Other and converted are zero by now, so no fine and no mixed value means every value is a
    // protected kind alone.
    if (fine_ == 0 && mixed == 0)
        return {VerdictKind::Exclude,
                "all values with a source character (" + std::to_string(values_) + ") are " + kindsInWords(alone, "or"),
                {}};

    if (spoiledAlone_ + spoiledMixed_ > 0) {
        const std::string kinds = kindsInWords(spoiling_, "and");
        std::string reason = "YUSCII beside " + kinds + " (";
        if (spoiledMixed_ > 0)
            reason += plural(spoiledMixed_, "value holds", "values hold") + " both";
        if (spoiledAlone_ > 0)
            reason += std::string(spoiledMixed_ > 0 ? ", " : "") + plural(spoiledAlone_, "value holds", "values hold")
                      + " only " + kinds;
        return {VerdictKind::Review, reason + ")" + of + ": convert with --protect " + kindList(spoiling_), spoiling_};
    }

    const long long yuscii = count(ValueClass::Yuscii) + glued;
    const std::string gluedToo = glued == 0 ? ""
                                            : " (" + plural(glued, "value", "values")
                                                  + " with words glued to digits or signs, judged by the column)";
    if (yuscii == values_)
        return {VerdictKind::Convert,
                "all values with a source character (" + std::to_string(values_) + ") look like YUSCII" + gluedToo,
                {}};
    // The values past yuscii are mixed or protected-only values whose kinds protect_ covers.
    return {VerdictKind::Convert,
            std::to_string(yuscii) + of + " look like YUSCII" + gluedToo + ", " + std::to_string(values_ - yuscii)
                + " more keep their protected spans (--protect " + kindList(protect_) + ")",
            {}};
}

} // namespace cc::classify
