#include "classify/key_collisions.h"

#include "classify/letters.h"

#include <cstdint>

namespace cc::classify {

namespace {

// A key as one string: per value a mark (0 NULL, 1 a value), then its
// length in four bytes and its bytes; `fold` turns capitals into small
// letters.
std::string encode(const Key& key, bool fold)
{
    std::string out;
    for (const auto& v : key) {
        out += static_cast<char>(v ? 1 : 0);
        if (!v)
            continue;
        const auto n = static_cast<std::uint32_t>(v->size());
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((n >> shift) & 0xFF);
        for (char c : *v)
            out += fold ? static_cast<char>(lowerLetter(static_cast<unsigned char>(c))) : c;
    }
    return out;
}

Key decode(const std::string& s)
{
    Key key;
    for (std::size_t p = 0; p < s.size();) {
        if (s[p++] == 0) {
            key.emplace_back();
            continue;
        }
        std::uint32_t n = 0;
        for (int shift = 0; shift < 32; shift += 8)
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[p++])) << shift;
        key.emplace_back(s.substr(p, n));
        p += n;
    }
    return key;
}

} // namespace

void KeyCollisions::add(const Key& before, const Key& after)
{
    const bool changes = before != after;
    const std::string afterText = encode(after, false);
    Seen entry{encode(before, false), changes ? afterText : std::string(), changes};
    auto [it, inserted] = seen_.try_emplace(encode(after, true), std::move(entry));
    if (inserted)
        return;
    // Keys that are equal already, before any conversion, are none of the
    // run's doing: neither changes, or both were equal as read (trailing
    // blanks are not read: "A[1" and "A[1 " stay as apart, or as equal, in
    // the database after the run as before), also without regard to case.
    const Seen& first = it->second;
    if (!changes && !first.changes)
        return;
    if (encode(decode(first.before), true) == encode(before, true))
        return;
    ++count_;
    if (kept_.size() < kKept) {
        const std::string& firstAfter = first.changes ? first.after : first.before;
        kept_.push_back({decode(first.before), before, after, firstAfter != afterText});
    }
}

void KeyCollisions::addByCollation(const Key& first, const Key& second, const Key& after)
{
    if (encode(first, true) == encode(after, true))
        return; // the same once converted, or but for case: add() has counted it
    ++count_;
    if (kept_.size() < kKept)
        kept_.push_back({first, second, after, false, true});
}

} // namespace cc::classify
