#pragma once
// The command line of codeconvert-cli. Every text arrives as UTF-8 and is
// kept as Windows-1250 bytes, the form the database and the map use.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cc::cli {

struct Options {
    std::string dataSource;
    std::string userName = "sa";
    std::optional<std::string> passwordFile;
    std::vector<std::string> tables; // empty: the listed tables
    std::optional<std::string> from, to;
    bool help = false;
};

// A command line that cannot be used; exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options parseOptions(const std::vector<std::string>& args);
const char* usageText();

} // namespace cc::cli
