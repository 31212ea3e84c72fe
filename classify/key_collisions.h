#pragma once
// Keys that a conversion would make equal: two rows whose key values differ
// as read but not once converted ("A[1" and "AŠ1" both become "AŠ1"), which
// would stop a run with a unique violation. Keys are compared as the run
// reads them (text without its trailing blanks); a pair equal only when
// letter case is ignored is reported too and marked, since SQL Server's
// usual collations ignore case.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace cc::classify {

// A row's key: one value per key column, Windows-1250 bytes; no value: NULL.
using Key = std::vector<std::optional<std::string>>;

struct KeyCollision {
    Key first, second; // as read, in row order
    Key after;         // what the second becomes (the first too, but for case)
    bool ignoringCase = false;
    // Found by the database: the first, which keeps its key, equals the
    // second's converted key under the column's own collation (accents,
    // case or trailing blanks ignored), as its unique index would judge.
    bool byCollation = false;
};

class KeyCollisions {
public:
    // Collisions kept for showing; all are counted.
    static constexpr std::size_t kKept = 20;

    // One row's key as read and as the run would write it. Holds every key
    // seen (the memory grows with the table).
    void add(const Key& before, const Key& after);
    // A collision the database found: a row that keeps its key (first)
    // equal under the column's collation to another row's key once
    // converted. Not counted again when add() found it already (equal
    // once converted, also without regard to case).
    void addByCollation(const Key& first, const Key& second, const Key& after);

    const std::vector<KeyCollision>& kept() const { return kept_; }
    long long count() const { return count_; }

private:
    struct Seen {
        std::string before;
        std::string after; // empty when the key does not change
        bool changes = false;
    };
    std::unordered_map<std::string, Seen> seen_; // by the folded key after conversion
    std::vector<KeyCollision> kept_;
    long long count_ = 0;
};

} // namespace cc::classify
