#pragma once
// A file that another process appends to, read as it grows: the test sees
// each complete line once, as soon as it is there.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace cc::test {

class GrowingFile {
public:
    // A regular file, opened at the first read that finds it.
    explicit GrowingFile(std::string path) : path_(std::move(path)) {}
    // Makes `path` a pipe in the file system (a FIFO) that holds at most
    // `capacity` bytes (rounded up to the system's page): its writer waits
    // once that much is unread, so the test decides how far it may go ahead.
    // A writer opens it as a file; the test reads it from here.
    GrowingFile(std::string path, std::size_t capacity);
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // Reads what was written since the last call, at most `most` bytes;
    // `line` (when given) sees each new complete line without its end. Give
    // `line` at every call or at none. Returns how many complete lines were
    // read so far (a file that does not exist yet has none).
    std::size_t read(const std::function<void(std::string_view)>& line = {},
                     std::size_t most = std::numeric_limits<std::size_t>::max());

private:
    std::string path_;
    int fd_ = -1;
    std::size_t lines_ = 0;
    std::string partial_; // the start of a line still being written
};

} // namespace cc::test
