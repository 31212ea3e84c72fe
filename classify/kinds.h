#pragma once
// The kinds of text a scan tells apart from YUSCII and a run can keep as it
// is (--protect): e-mail addresses, URLs, file and network paths, markup.

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace cc::classify {

enum class SpanKind : unsigned char { Email, Url, Path, Markup };

inline constexpr std::array<SpanKind, 4> kAllKinds = {SpanKind::Email, SpanKind::Url, SpanKind::Path, SpanKind::Markup};

class SpanKinds {
public:
    constexpr SpanKinds() = default;
    constexpr SpanKinds(std::initializer_list<SpanKind> kinds)
    {
        for (SpanKind k : kinds)
            add(k);
    }
    static constexpr SpanKinds all() { return {SpanKind::Email, SpanKind::Url, SpanKind::Path, SpanKind::Markup}; }

    constexpr bool has(SpanKind k) const { return (bits_ & bit(k)) != 0; }
    constexpr void add(SpanKind k) { bits_ |= bit(k); }
    constexpr bool empty() const { return bits_ == 0; }
    // Whether every kind of the other set is in this one.
    constexpr bool covers(SpanKinds other) const { return (other.bits_ & ~bits_) == 0; }
    constexpr SpanKinds operator|(SpanKinds other) const
    {
        SpanKinds s;
        s.bits_ = bits_ | other.bits_;
        return s;
    }
    constexpr bool operator==(const SpanKinds&) const = default;

private:
    static constexpr unsigned bit(SpanKind k) { return 1u << static_cast<unsigned>(k); }
    unsigned bits_ = 0;
};

// "email", "url", "path", "markup": the names of --protect.
const char* kindName(SpanKind kind);
// The same in words for people, plural: "e-mail addresses", "URLs", ...
const char* kindWords(SpanKind kind);
std::optional<SpanKind> kindNamed(std::string_view name);

// A comma-separated list of kind names ("email,url"); std::invalid_argument
// naming the first word that is not a kind, or when the list is empty.
SpanKinds parseKinds(std::string_view list);
// The names of the set's kinds joined by commas, in the order of kAllKinds.
std::string kindList(SpanKinds kinds);

} // namespace cc::classify
