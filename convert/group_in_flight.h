#pragma once
// A group of rows being sent on a thread of its own while the run reads on
// (rows read ahead, the writes on a connection of their own). At most one
// at a time; the send ends before this goes.

#include "convert/row_group.h"
#include "dataset/table_dataset.h"

#include <exception>
#include <future>
#include <memory>

namespace cc::convert {

class GroupInFlight {
public:
    GroupInFlight() = default;
    GroupInFlight(const GroupInFlight&) = delete;
    GroupInFlight& operator=(const GroupInFlight&) = delete;
    ~GroupInFlight();

    bool active() const noexcept { return group_ != nullptr; }
    // Sends the group (its records already told) through the dataset's
    // write connection on a thread of its own. Only while none is active.
    void start(dataset::TableDataset& table, SentGroup group);
    // Waits for the send to end and hands the group back, each row with
    // its count, and what the send raised (the group rolled back), if it did.
    struct Finished {
        SentGroup group;
        std::exception_ptr failure;
    };
    Finished finish();

private:
    std::unique_ptr<SentGroup> group_;
    std::future<void> sent_;
};

} // namespace cc::convert
