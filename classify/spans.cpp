#include "classify/spans.h"

#include "classify/finders.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace cc::classify {

namespace {

// The spans taken so far, by their first byte.
class Taken {
public:
    // Takes the span unless it overlaps one taken before.
    void whole(const Span& s)
    {
        if (s.begin < s.end && free(s.begin, s.end))
            spans_.emplace(s.begin, s);
    }

    // Takes what of the span no stronger span holds: markup around a URL
    // ("<a href="http://...">") keeps its own parts.
    void around(const Span& s)
    {
        std::size_t from = s.begin;
        auto it = spans_.lower_bound(s.begin);
        if (it != spans_.begin() && std::prev(it)->second.end > from)
            from = std::prev(it)->second.end;
        std::vector<Span> parts;
        for (; from < s.end; ++it) {
            const std::size_t to = it == spans_.end() ? s.end : std::min(s.end, it->first);
            if (to > from)
                parts.push_back({from, to, s.kind});
            if (it == spans_.end())
                break;
            from = std::max(from, it->second.end);
        }
        for (const Span& p : parts)
            spans_.emplace(p.begin, p);
    }

    std::vector<Span> inOrder(SpanKinds kinds) const
    {
        std::vector<Span> out;
        for (const auto& [begin, s] : spans_)
            if (kinds.has(s.kind))
                out.push_back(s);
        return out;
    }

private:
    bool free(std::size_t begin, std::size_t end) const
    {
        auto it = spans_.lower_bound(begin);
        if (it != spans_.end() && it->first < end)
            return false;
        return it == spans_.begin() || std::prev(it)->second.end <= begin;
    }

    std::map<std::size_t, Span> spans_;
};

} // namespace

std::vector<Span> findSpans(std::string_view value, SpanKinds kinds)
{
    Taken taken;
    std::vector<Span> candidates;
    auto take = [&](void (*finder)(std::string_view, std::vector<Span>&), bool split) {
        candidates.clear();
        finder(value, candidates);
        for (const Span& s : candidates)
            split ? taken.around(s) : taken.whole(s);
    };
    // Addresses end at a quote, so that they never run across JSON's
    // structure; JSON inside an address ("?k[]=1") is part of the address.
    take(detail::findUrls, false);
    take(detail::findEmails, false);
    take(detail::findPaths, false);
    take(detail::findJson, false);
    take(detail::findMarkup, true);
    return taken.inOrder(kinds);
}

} // namespace cc::classify
