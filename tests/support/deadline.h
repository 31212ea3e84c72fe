#pragma once
// Runs an action on a thread of its own once a time has passed, unless it
// is cancelled first: a test whose run would wait without end (on a lock
// the test itself holds) ends that wait and fails, instead of hanging.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace cc::test {

class Deadline {
public:
    Deadline(std::chrono::milliseconds after, std::function<void()> action);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // Cancels the action if it has not run yet, and waits for the thread.
    // Returns whether the action ran.
    bool cancel();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    bool fired_ = false;
    std::thread thread_;
};

} // namespace cc::test
