/*
 * Starts a thread that waits on wake_ for the given time. Unless cancel sets cancelled_ first, the
 * thread sets fired_ and runs the action, swallowing its exceptions. cancel, which the destructor
 * also calls, joins the thread and reports fired_.
 */
#include "tests/support/deadline.h"

#include <utility>

namespace cc::test {

Deadline::Deadline(std::chrono::milliseconds after, std::function<void()> action)
{
    thread_ = std::thread([this, after, action = std::move(action)] {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakes and a cancel that came before the wait began.
        if (wake_.wait_for(lock, after, [this] { return cancelled_; }))
            return;
        fired_ = true;
        // Released before the action, so a cancel meanwhile can take the lock and then waits in
        // join until the action ends.
        lock.unlock();
        try {
            action();
        } catch (...) {
            // The test's own checks tell that the deadline passed.
        }
    });
}

Deadline::~Deadline() { cancel(); }

bool Deadline::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return fired_;
}

} // namespace cc::test
