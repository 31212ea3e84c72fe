#pragma once
// The error kinds. Every failure travels as one of these; message texts are
// single-byte Windows-1250 strings.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace cc {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// Abandons an action silently: nothing displays it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The data-access layer's own checks, with a fixed text.
class EODBCExpress : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// One diagnostic record. A record the data-access layer makes up itself has
// an empty SQLSTATE and native error 0.
struct TErrorRec {
    std::string SqlState;
    std::int32_t NativeError = 0;
    std::string Message; // at most 255 characters

    bool operator==(const TErrorRec&) const = default;
};

} // namespace cc
