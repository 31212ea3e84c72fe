#pragma once
// The keys (as read) of the rows a run wrote in one table, kept as a
// fixed-size filter: a key never added is never reported as seen; a key
// added is always seen; a key not added is taken for seen with a small
// chance that grows with the rows written (about 0.4 % at 600,000). It is
// asked only when a write found no row, to tell a key that cannot locate
// the row that was read (its text names a row the run already wrote) from
// a row the application changed; a wrong "seen" stops the run with a
// message, it never writes. Its memory stays the same for any table size.

#include <cstdint>
#include <string_view>
#include <vector>

namespace cc::dataset {

class WrittenKeys {
public:
    void clear();
    void add(std::string_view key);
    bool seen(std::string_view key) const;

private:
    static constexpr std::size_t kBits = std::size_t{1} << 23; // 1 MiB
    std::vector<std::uint64_t> bits_;
};

} // namespace cc::dataset
