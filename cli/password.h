#pragma once
#include <optional>
#include <string>

namespace cc::cli {

// The password, never from the command line: the first line of the file,
// else CODECONVERT_PASSWORD, else a prompt without echo when standard input
// is a terminal, else empty. UTF-8 in, Windows-1250 bytes out.
std::string readPassword(const std::optional<std::string>& passwordFile);

} // namespace cc::cli
