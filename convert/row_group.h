#pragma once
// The changed rows a grouped run keeps until they are sent together, and
// where the reports stand: when a group is due, and which rows to report,
// in order, once it is done. Nothing here reads or writes the database.

#include "dataset/write_back.h"

#include <cstddef>
#include <vector>

namespace cc::convert {

// A group taken to be sent: its rows, their row numbers, and the rows to
// report once it is done (those after `reportedBefore` up to `last`).
struct SentGroup {
    std::vector<dataset::GroupRow> rows;
    std::vector<long long> numbers; // the kept rows' row numbers
    long long reportedBefore = 0;
    long long last = 0;

    // The first row kept.
    long long firstKept() const { return numbers.front(); }
    // Calls row(w, kept) for each row after reportedBefore up to `end`, in
    // order: kept is the index of the row kept for it, or -1 for a row that
    // needed no write.
    template <class Row> void eachRowUpTo(long long end, Row&& row) const
    {
        std::size_t next = 0;
        for (long long w = reportedBefore + 1; w <= end; ++w) {
            const bool isKept = next < numbers.size() && numbers[next] == w;
            row(w, isKept ? static_cast<long long>(next++) : -1LL);
        }
    }
};

class RowGroup {
public:
    // Due at this many rows, at this many bytes of values, or once this many
    // rows were read since the last report (the progress moves).
    RowGroup(std::size_t rowsAtMost, std::size_t bytesAtMost, long long rowsBetweenReports);

    // A new table: nothing kept, nothing reported.
    void startTable();
    // A changed row, read as row number w, holding this many bytes of values.
    void keep(dataset::GroupRow row, long long w, std::size_t bytes);
    bool empty() const noexcept { return rows_.empty(); }
    // Whether the group is to be sent once row w is read.
    bool due(long long w) const noexcept;
    // Row w was reported at once (no row is kept before it).
    void reportedUpTo(long long w) noexcept { reported_ = w; }

    // The rows kept, to be sent and then reported up to `last`; the next
    // group starts empty after `last`.
    SentGroup take(long long last);

private:
    std::size_t rowsAtMost_, bytesAtMost_;
    long long rowsBetweenReports_;
    std::vector<dataset::GroupRow> rows_;
    std::vector<long long> numbers_; // the kept rows' row numbers
    std::size_t bytes_ = 0;
    long long reported_ = 0;
};

} // namespace cc::convert
