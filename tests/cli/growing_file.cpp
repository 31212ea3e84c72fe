/*
 * Reads a file or FIFO that another process writes, splitting its bytes into newline-ended lines
 * and counting them across calls. The capacity constructor makes the FIFO, opens it non-blocking
 * at once so no writer is awaited, and sets its buffer size. The path-only form opens at the first
 * read that finds the file. read() pulls chunks into a stack buffer and carries an unfinished tail
 * in partial_ to the next call.
 */
#include "tests/cli/growing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cc::test {

GrowingFile::GrowingFile(std::string path, std::size_t capacity) : path_(std::move(path))
{
    // Opened without waiting for a writer; F_SETPIPE_SZ is Linux's, as the
    // tests are.
    if (mkfifo(path_.c_str(), 0600) != 0 || (fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0
        || fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(capacity)) < 0) {
        // errno is saved before close can change it.
        const std::string why = std::strerror(errno);
        if (fd_ >= 0)
            close(fd_);
        throw std::runtime_error("cannot make the pipe " + path_ + ": " + why);
    }
}

GrowingFile::~GrowingFile()
{
    if (fd_ >= 0)
        close(fd_);
}

std::size_t GrowingFile::read(const std::function<void(std::string_view)>& line, std::size_t most)
{
    if (fd_ < 0 && (fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
        return 0;
    char buffer[1 << 16];
    ssize_t n = 0;
    // A pipe without data answers EAGAIN, one without a writer 0: nothing more now.
    while (most > 0 && (n = ::read(fd_, buffer, std::min(sizeof buffer, most))) > 0) {
        most -= static_cast<std::size_t>(n);
        std::string_view rest(buffer, static_cast<std::size_t>(n));
        for (;;) {
            const auto* end = static_cast<const char*>(std::memchr(rest.data(), '\n', rest.size()));
            // Without a callback partial_ is never touched, which is why the callback is given at
            // every call or at none.
            if (!end) {
                if (line)
                    partial_ += rest;
                break;
            }
            const auto length = static_cast<std::size_t>(end - rest.data());
            ++lines_;
            if (line) {
                partial_.append(rest.data(), length);
                line(partial_);
                partial_.clear();
            }
            rest.remove_prefix(length + 1);
        }
    }
    return lines_;
}

} // namespace cc::test
