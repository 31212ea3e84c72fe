#pragma once
// The journal's one error: a file that cannot be created, written or read.
// Its message is UTF-8 and names the file.

#include <stdexcept>
#include <string>

namespace cc::journal {

class JournalError : public std::runtime_error {
public:
    explicit JournalError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace cc::journal
