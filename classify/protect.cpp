#include "classify/protect.h"

namespace cc::classify {

// Only the map's inline byte lookup is used here, so that this library
// needs nothing of the engine but the character map's header.
Spans keptSpans(const text::CharMap& map, std::string_view value, SpanKinds kinds)
{
    if (kinds.empty())
        return {};
    ByteSet sources{};
    for (int b = 0; b < 256; ++b)
        sources[b] = map(static_cast<unsigned char>(b)) != static_cast<unsigned char>(b);
    // Only the spans that hold a byte the map changes: keeping any other
    // span is the same as converting it.
    return findSpans(value, kinds, sources);
}

std::size_t convertProtected(const text::CharMap& map, std::string_view value, SpanKinds kinds, std::string& out)
{
    out.assign(value);
    std::size_t from = 0;
    auto convert = [&](std::size_t to) {
        for (; from < to; ++from)
            out[from] = static_cast<char>(map(static_cast<unsigned char>(value[from])));
    };
    const Spans spans = keptSpans(map, value, kinds);
    for (const Span& s : spans) {
        convert(s.begin);
        from = s.end;
    }
    convert(value.size());
    return spans.size();
}

} // namespace cc::classify
