/*
 * Runs the reader on its own thread and hands rows to next through a bounded queue guarded by one
 * mutex and one condition variable. The thread stops after the last row, on a failure, or at the
 * destructor's stop flag, and next or the destructor then joins it.
 */
#include "dataset/read_ahead.h"

#include <utility>

namespace cc::dataset {

bool readsAheadBesideWrites(const std::string& dbmsName) { return dbmsName == "PostgreSQL"; }

ReadAhead::ReadAhead(std::function<bool(RowValues&)> read, std::size_t rowsAtMost, std::size_t bytesAtMost)
    : read_(std::move(read)),
      rowsAtMost_(rowsAtMost),
      bytesAtMost_(bytesAtMost),
      thread_([this] { run(); })
{
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so that a reader waiting for room sees it and returns rather than
        // blocking the join.
        stopping_ = true;
    }
    changed_.notify_all();
    end();
}

void ReadAhead::end() noexcept
{
    if (thread_.joinable())
        thread_.join();
}

void ReadAhead::run()
{
    for (;;) {
        RowValues row;
        bool more = false;
        try {
            more = read_(row);
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
            ended_ = true;
            changed_.notify_all();
            return;
        }
        std::unique_lock lock(mutex_);
        if (!more) {
            ended_ = true;
            changed_.notify_all();
            return;
        }
        // Waits while the queue is full. An empty queue always takes the row, so a row larger than
        // bytesAtMost still passes alone.
        changed_.wait(lock, [&] {
            return stopping_ || rows_.empty() || (rows_.size() < rowsAtMost_ && bytes_ + row.bytes <= bytesAtMost_);
        });
        if (stopping_)
            return;
        bytes_ += row.bytes;
        rows_.push_back(std::move(row));
        changed_.notify_all();
    }
}

bool ReadAhead::next(RowValues& row)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !rows_.empty() || ended_; });
    if (!rows_.empty()) {
        row = std::move(rows_.front());
        rows_.pop_front();
        bytes_ -= row.bytes;
        lock.unlock();
        changed_.notify_all();
        return true;
    }
    // The queue is empty and the thread has ended, so the failure is raised once, after every row
    // read before it.
    const std::exception_ptr failure = std::exchange(failure_, nullptr);
    lock.unlock();
    end();
    if (failure)
        std::rethrow_exception(failure);
    return false;
}

} // namespace cc::dataset
