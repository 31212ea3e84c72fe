#include "tests/cli/growing_file.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace cc::test {

GrowingFile::~GrowingFile()
{
    if (fd_ >= 0)
        close(fd_);
}

std::size_t GrowingFile::read(const std::function<void(std::string_view)>& line)
{
    if (fd_ < 0 && (fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
        return 0;
    char buffer[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
        std::string_view rest(buffer, static_cast<std::size_t>(n));
        for (;;) {
            const auto* end = static_cast<const char*>(std::memchr(rest.data(), '\n', rest.size()));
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
