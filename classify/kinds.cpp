/*
 * Translates between SpanKind values and their --protect names or plural descriptions, and between
 * comma-separated name lists and SpanKinds sets. parseKinds and kindList both go through kindName,
 * so a list that kindList writes parses back to the same set.
 */
#include "classify/kinds.h"

#include <stdexcept>

namespace cc::classify {

const char* kindName(SpanKind kind)
{
    switch (kind) {
    case SpanKind::Email: return "email";
    case SpanKind::Url: return "url";
    case SpanKind::Path: return "path";
    case SpanKind::Markup: break;
    }
    return "markup";
}

const char* kindWords(SpanKind kind)
{
    switch (kind) {
    case SpanKind::Email: return "e-mail addresses";
    case SpanKind::Url: return "URLs";
    case SpanKind::Path: return "file or network paths";
    case SpanKind::Markup: break;
    }
    return "markup";
}

// A linear, case-sensitive match against each kind's name in kAllKinds order; any other text gives
// nullopt.
std::optional<SpanKind> kindNamed(std::string_view name)
{
    for (SpanKind k : kAllKinds)
        if (name == kindName(k))
            return k;
    return std::nullopt;
}

SpanKinds parseKinds(std::string_view list)
{
    SpanKinds kinds;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma, substr takes the rest. An empty word, as in "", "email,,url" or
        // a trailing comma, matches no name and throws.
        const std::string_view word = list.substr(start, comma == std::string_view::npos ? comma : comma - start);
        const auto kind = kindNamed(word);
        if (!kind)
            throw std::invalid_argument("unknown kind \"" + std::string(word)
                                        + "\" (the kinds are email, url, path and markup)");
        // A repeated name only sets the same bit again.
        kinds.add(*kind);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return kinds;
}

std::string kindList(SpanKinds kinds)
{
    std::string out;
    for (SpanKind k : kAllKinds)
        if (kinds.has(k))
            out += (out.empty() ? "" : ",") + std::string(kindName(k));
    return out;
}

} // namespace cc::classify
