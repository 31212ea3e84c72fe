/*
 * Collects changed rows, their row numbers and value bytes until due(); take() hands them off as a
 * SentGroup and moves the report mark to last.
 */
#include "convert/row_group.h"

#include <utility>

namespace cc::convert {

RowGroup::RowGroup(std::size_t rowsAtMost, std::size_t bytesAtMost, long long rowsBetweenReports)
    : rowsAtMost_(rowsAtMost),
      bytesAtMost_(bytesAtMost),
      rowsBetweenReports_(rowsBetweenReports)
{
}

void RowGroup::startTable() { take(0); }

void RowGroup::keep(dataset::GroupRow row, long long w, std::size_t bytes)
{
    rows_.push_back(std::move(row));
    numbers_.push_back(w);
    bytes_ += bytes;
}

bool RowGroup::due(long long w) const noexcept
{
    // The third test counts every row read since the last report, kept or not.
    return rows_.size() >= rowsAtMost_ || bytes_ >= bytesAtMost_ || w - reported_ >= rowsBetweenReports_;
}

SentGroup RowGroup::take(long long last)
{
    SentGroup sent{std::exchange(rows_, {}), std::exchange(numbers_, {}), reported_, last};
    reported_ = last;
    bytes_ = 0;
    return sent;
}

} // namespace cc::convert
