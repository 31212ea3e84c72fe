/*
 * Keeps one long long in a memory file that memfd_create makes and mmap maps shared, so the
 * process that makes it and any process that inherits its descriptor read and add to the same
 * cell. Both constructors go through map, and the destructor unmaps the cell and closes the
 * descriptor.
 */
#include "bench/shared_counter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace cc::bench {

namespace {
std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error("round trip counter: " + what + ": " + std::strerror(errno));
}
} // namespace

SharedCounter::SharedCounter()
{
    // No MFD_CLOEXEC: the steps must inherit it.
    fd_ = memfd_create("codeconvert-bench-round-trips", 0);
    if (fd_ < 0)
        throw systemError("memfd_create");
    // The descriptor is closed here because a destructor does not run for a constructor that
    // throws.
    if (ftruncate(fd_, sizeof(long long)) != 0) {
        close(fd_);
        throw systemError("ftruncate");
    }
    map();
}

SharedCounter::SharedCounter(int fd) : fd_(fd) { map(); }

void SharedCounter::map()
{
    void* at = mmap(nullptr, sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (at == MAP_FAILED)
        throw systemError("mmap of descriptor " + std::to_string(fd_));
    cell_ = static_cast<long long*>(at);
}

SharedCounter::~SharedCounter()
{
    munmap(cell_, sizeof(long long));
    close(fd_);
}

void SharedCounter::add(long long n) { std::atomic_ref<long long>(*cell_).fetch_add(n); }

long long SharedCounter::value() const { return std::atomic_ref<long long>(*cell_).load(); }

} // namespace cc::bench
