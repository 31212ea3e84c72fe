#pragma once
#include <exception>

namespace cc {

// Called when the code that caught an error is done with it. An ODBC error
// that reports a lost connection (SQLSTATE class 08) shuts that connection
// down, so the next use connects again.
void releaseError(const std::exception& error) noexcept;

} // namespace cc
