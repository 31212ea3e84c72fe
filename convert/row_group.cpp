#include "convert/row_group.h"

namespace cc::convert {

RowGroup::RowGroup(std::size_t rowsAtMost, std::size_t bytesAtMost, long long rowsBetweenReports)
    : rowsAtMost_(rowsAtMost),
      bytesAtMost_(bytesAtMost),
      rowsBetweenReports_(rowsBetweenReports)
{
}

void RowGroup::startTable() { done(0); }

void RowGroup::keep(dataset::GroupRow row, long long w, std::size_t bytes)
{
    rows_.push_back(std::move(row));
    numbers_.push_back(w);
    bytes_ += bytes;
}

bool RowGroup::due(long long w) const noexcept
{
    return rows_.size() >= rowsAtMost_ || bytes_ >= bytesAtMost_ || w - reported_ >= rowsBetweenReports_;
}

void RowGroup::done(long long last)
{
    reported_ = last;
    rows_.clear();
    numbers_.clear();
    bytes_ = 0;
}

} // namespace cc::convert
