#pragma once
// How the runner shows a message (on standard error and in the report).

#include <string>

namespace cc::cli {

// A message (Windows-1250 bytes) as the runner shows it, in UTF-8: its lines
// without trailing blanks, with no empty line and no line of punctuation
// alone (psqlODBC ends its messages with a line end and joins its parts with
// ";" and a line end), and a full stop after a closing letter or digit. The
// window keeps its own full-stop rule (errors/fullstop.h).
std::string shownMessage(const std::string& message);

} // namespace cc::cli
