#pragma once
// Protected spans: the parts of a text value that are not YUSCII letters in
// words but e-mail addresses, URLs, file and network paths, and markup, and
// that a run with --protect keeps byte for byte. Values are Windows-1250
// bytes. Finding them is a heuristic: it reads the shape of the text, not
// its meaning.

#include "classify/kinds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

namespace cc::classify {

// 12 bytes: a long value of markup or JSON has millions of spans, and the
// values a run reads are under 4 GiB (SQL Server's longest is 2 GiB).
struct Span {
    std::uint32_t begin = 0, end = 0; // the bytes [begin, end)
    SpanKind kind = SpanKind::Email;
    bool operator==(const Span&) const = default;
};

inline Span spanOf(std::size_t begin, std::size_t end, SpanKind kind)
{
    return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), kind};
}

// Spans in order. A long value of JSON has one per string value, millions
// of them: a list that grows by blocks never holds its old and its new room
// at once, as a vector that doubles does.
using Spans = std::deque<Span>;

// The longest value whose spans are found: findSpans raises
// std::length_error for a longer one.
inline constexpr std::size_t kLongestSpannedValue = UINT32_MAX;

// The spans of the given kinds, in order and not overlapping.
//
// Every kind is looked for, whatever is asked: where two overlap, the
// stronger shape wins (URL, then e-mail address, path, JSON structure,
// other markup), and only then are the kinds asked for kept. So "http://ana@x.si/"
// is a URL, never an e-mail address, also when only e-mail is protected.
//
// Markup protects its structure, not its text: the brackets of "[1]" and
// "[opomba]", a placeholder "{name}", XML tags, and JSON outside its string
// values (keys and escapes included), so that YUSCII inside is converted.
Spans findSpans(std::string_view value, SpanKinds kinds = SpanKinds::all());

// A set of byte values: the bytes a character map changes.
using ByteSet = std::array<bool, 256>;

// The same spans, less those that hold none of the bytes in `holding`: the
// spans a conversion can tell apart from converting, since converting a
// span without a source character changes nothing. A long value of markup
// then keeps a few spans, not two per tag.
Spans findSpans(std::string_view value, SpanKinds kinds, const ByteSet& holding);

} // namespace cc::classify
