#include "classify/spans.h"

#include "classify/finders.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace cc::classify {

namespace {

// The spans taken so far, in order and not overlapping. Each finder's
// candidates are settled against them in one pass that merges the two
// ordered lists: a long value with millions of tags costs a few lists of
// spans, not a tree node per span.
class Taken {
public:
    // whole: a candidate is taken unless it overlaps a span taken before.
    // split: what of a candidate no span holds is taken, in parts: markup
    // around a URL ("<a href="http://...">") keeps its own parts.
    void settle(Spans& candidates, bool split)
    {
        // The finders give their candidates in order; this keeps them so.
        if (candidates.empty())
            return;
        auto before = [](const Span& a, const Span& b) { return a.begin < b.begin; };
        if (!std::is_sorted(candidates.begin(), candidates.end(), before))
            std::stable_sort(candidates.begin(), candidates.end(), before);
        if (spans_.empty()) {
            takeAlone(candidates, split);
            spans_.swap(candidates);
            return;
        }
        Spans merged;
        std::size_t i = 0;
        auto takenUpTo = [&merged] { return merged.empty() ? std::size_t{0} : merged.back().end; };
        for (const Span& c : candidates) {
            while (i < spans_.size() && spans_[i].begin < c.begin)
                merged.push_back(spans_[i++]);
            if (c.begin >= c.end)
                continue;
            if (!split) {
                if (c.begin >= takenUpTo() && (i == spans_.size() || spans_[i].begin >= c.end))
                    merged.push_back(c);
                continue;
            }
            std::size_t from = std::max<std::size_t>(c.begin, takenUpTo());
            while (from < c.end) {
                const std::size_t to = i < spans_.size() ? std::min(c.end, spans_[i].begin) : c.end;
                if (to > from)
                    merged.push_back(spanOf(from, to, c.kind));
                if (i == spans_.size() || spans_[i].begin >= c.end)
                    break;
                from = std::max<std::size_t>(from, spans_[i].end);
                merged.push_back(spans_[i++]);
            }
        }
        while (i < spans_.size())
            merged.push_back(spans_[i++]);
        spans_.swap(merged);
    }

    const Spans& spans() const { return spans_; }

    Spans inOrder(std::string_view value, SpanKinds kinds, const ByteSet* holding)
    {
        auto leftOut = [&](const Span& s) {
            if (!kinds.has(s.kind))
                return true;
            if (!holding)
                return false;
            for (std::size_t k = s.begin; k < s.end; ++k)
                if ((*holding)[static_cast<unsigned char>(value[k])])
                    return false;
            return true;
        };
        spans_.erase(std::remove_if(spans_.begin(), spans_.end(), leftOut), spans_.end());
        return std::move(spans_);
    }

private:
    // Nothing taken yet: the candidates are what is taken, less those that
    // overlap one before (split: less the part that overlaps), sifted where
    // they lie (a long value of JSON or markup has hundreds of thousands: no
    // second list of them).
    static void takeAlone(Spans& candidates, bool split)
    {
        std::size_t kept = 0;
        std::uint32_t takenUpTo = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            Span c = candidates[i];
            if (split)
                c.begin = std::max(c.begin, takenUpTo);
            if (c.begin < c.end && c.begin >= takenUpTo) {
                candidates[kept++] = c;
                takenUpTo = c.end;
            }
        }
        candidates.resize(kept);
    }

    Spans spans_;
};

Spans spansHolding(std::string_view value, SpanKinds kinds, const ByteSet* holding)
{
    if (value.size() > kLongestSpannedValue)
        throw std::length_error("a value of " + std::to_string(value.size())
                                + " bytes is too long to look for addresses, paths and markup in (4 GiB at most)");
    Taken taken;
    Spans candidates;
    auto take = [&](void (*finder)(std::string_view, Spans&), bool split) {
        candidates.clear();
        finder(value, candidates);
        taken.settle(candidates, split);
    };
    // Addresses end at a quote, so that they never run across JSON's
    // structure; JSON inside an address ("?k[]=1") is part of the address.
    take(detail::findUrls, false);
    take(detail::findEmails, false);
    take(detail::findPaths, false);
    take(detail::findJson, false);
    // Code's structure around addresses: "[text](http://...)".
    take(detail::findCodeMarkup, true);
    // Markup within what is taken would add nothing (the brackets of JSON).
    candidates.clear();
    candidates.shrink_to_fit();
    detail::findMarkup(value, candidates, taken.spans(), holding);
    taken.settle(candidates, true);
    return taken.inOrder(value, kinds, holding);
}

} // namespace

Spans findSpans(std::string_view value, SpanKinds kinds) { return spansHolding(value, kinds, nullptr); }

Spans findSpans(std::string_view value, SpanKinds kinds, const ByteSet& holding)
{
    return spansHolding(value, kinds, &holding);
}

} // namespace cc::classify
