/*
 * Sends one group on an async thread, keeping it on the heap until finish() waits, catches the
 * send's exception and hands the group back.
 */
#include "convert/group_in_flight.h"

#include <utility>

namespace cc::convert {

GroupInFlight::~GroupInFlight()
{
    if (sent_.valid())
        sent_.wait(); // the send uses the group and the dataset's connection
}

void GroupInFlight::start(dataset::TableDataset& table, SentGroup group)
{
    auto kept = std::make_unique<SentGroup>(std::move(group));
    // The pointer taken here stays valid after the move below, because moving the unique_ptr
    // leaves the group where it is.
    sent_ = std::async(std::launch::async, [&table, rows = &kept->rows] { table.sendAnnounced(*rows); });
    group_ = std::move(kept);
}

GroupInFlight::Finished GroupInFlight::finish()
{
    Finished done;
    try {
        sent_.get();
    } catch (...) {
        done.failure = std::current_exception();
    }
    done.group = std::move(*group_);
    group_.reset();
    return done;
}

} // namespace cc::convert
