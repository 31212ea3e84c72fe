#pragma once
// Protected spans: the parts of a text value that are not YUSCII letters in
// words but e-mail addresses, URLs, file and network paths, and markup, and
// that a run with --protect keeps byte for byte. Values are Windows-1250
// bytes. Finding them is a heuristic: it reads the shape of the text, not
// its meaning.

#include "classify/kinds.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace cc::classify {

struct Span {
    std::size_t begin = 0, end = 0; // the bytes [begin, end)
    SpanKind kind = SpanKind::Email;
    bool operator==(const Span&) const = default;
};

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
std::vector<Span> findSpans(std::string_view value, SpanKinds kinds = SpanKinds::all());

} // namespace cc::classify
