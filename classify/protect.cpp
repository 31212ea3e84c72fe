#include "classify/protect.h"

#include "classify/spans.h"

namespace cc::classify {

// Only the map's inline byte lookup is used here, so that this library
// needs nothing of the engine but the character map's header.
std::size_t convertProtected(const text::CharMap& map, std::string_view value, SpanKinds kinds, std::string& out)
{
    out.assign(value);
    std::size_t kept = 0, from = 0;
    auto convert = [&](std::size_t to) {
        for (; from < to; ++from)
            out[from] = static_cast<char>(map(static_cast<unsigned char>(value[from])));
    };
    for (const Span& s : kinds.empty() ? std::vector<Span>{} : findSpans(value, kinds)) {
        convert(s.begin);
        bool held = false;
        for (std::size_t k = s.begin; k < s.end && !held; ++k)
            held = map(static_cast<unsigned char>(value[k])) != static_cast<unsigned char>(value[k]);
        kept += held;
        from = s.end;
    }
    convert(value.size());
    return kept;
}

} // namespace cc::classify
