#include "cli/files.h"

#include "cli/options.h"
#include "cli/system_text.h"

#include <filesystem>

namespace cc::cli {

void refuseFolder(const std::string& option, const std::string& path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(fileName(path), ignored))
        throw UsageError(option + " " + path + " is a folder, not a file");
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(fileName(a), fileName(b), error);
    return !error && same;
}

} // namespace cc::cli
