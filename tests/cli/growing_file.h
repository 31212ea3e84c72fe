#pragma once
// A file that another process appends to, read as it grows: the test sees
// each complete line once, as soon as it is there.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace cc::test {

class GrowingFile {
public:
    explicit GrowingFile(std::string path) : path_(std::move(path)) {}
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // Reads what was appended since the last call; `line` (when given) sees
    // each new complete line without its end. Returns how many complete
    // lines the file holds so far; a file that does not exist yet has none.
    // Give `line` at every call or at none.
    std::size_t read(const std::function<void(std::string_view)>& line = {});

private:
    std::string path_;
    int fd_ = -1;
    std::size_t lines_ = 0;
    std::string partial_; // the start of a line still being written
};

} // namespace cc::test
