#pragma once
// A count shared by the benchmark's main process and the steps it starts:
// one number in an anonymous memory file whose descriptor the steps inherit
// through exec. The relay (in the main process) adds round trips to it; a
// step reads it before and after the part it times.

namespace cc::bench {

class SharedCounter {
public:
    // A new counter at zero. Throws std::runtime_error when the memory file
    // cannot be made.
    SharedCounter();
    // The counter of the process that started this one, by its inherited descriptor.
    explicit SharedCounter(int fd);
    ~SharedCounter();
    SharedCounter(const SharedCounter&) = delete;
    SharedCounter& operator=(const SharedCounter&) = delete;

    // The descriptor a step is told (it stays open across exec).
    int fd() const { return fd_; }
    void add(long long n);
    long long value() const;

private:
    void map();

    int fd_ = -1;
    long long* cell_ = nullptr;
};

} // namespace cc::bench
