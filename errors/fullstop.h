#pragma once
#include <string>

namespace cc {

// The text an error is shown with: a message whose last byte is above "."
// (compared unsigned, so letters, digits, "?", ":" and "č" qualify) gets a
// full stop; ".", "!", ")", quotes and blanks end it as they are.
std::string withFullStop(std::string message);

} // namespace cc
