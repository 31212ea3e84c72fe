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
    if (!error)
        return same;
    // One of them does not exist (yet): where both resolve to (links of the
    // folders followed, "." and ".." taken out).
    std::error_code errorA, errorB;
    const auto whereA = std::filesystem::weakly_canonical(std::filesystem::absolute(fileName(a)), errorA);
    const auto whereB = std::filesystem::weakly_canonical(std::filesystem::absolute(fileName(b)), errorB);
    return !errorA && !errorB && whereA == whereB;
}

void refuseSharedFiles(const std::vector<FileOption>& outputs, const std::vector<FileOption>& inputs)
{
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        const auto& output = outputs[o];
        if (!output.path)
            continue;
        for (const auto& input : inputs)
            if (input.path && sameFile(*output.path, *input.path))
                throw UsageError(output.option + " " + *output.path + " is the file of " + input.option + ": the "
                                 + output.option.substr(2) + " would overwrite it");
        for (std::size_t other = 0; other < o; ++other)
            if (outputs[other].path && sameFile(*output.path, *outputs[other].path))
                throw UsageError(output.option + " " + *output.path + " is the file of " + outputs[other].option
                                 + ": one would overwrite the other");
    }
}

} // namespace cc::cli
