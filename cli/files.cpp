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

namespace {

// Where a path not made yet leads: a link at its end that names nothing yet
// (a dangling link, perhaps through other links) is followed to the path it
// names, which a file written through the link would become; then its
// folders' links are followed, and "." and ".." taken out.
std::filesystem::path whereItLeads(const std::string& path, std::error_code& error)
{
    std::filesystem::path where = std::filesystem::absolute(fileName(path), error);
    // As many links as a system follows before it gives up (ELOOP).
    for (int links = 0; !error && links < 40; ++links) {
        std::error_code notThere;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(where, notThere)))
            break;
        const auto target = std::filesystem::read_symlink(where, error);
        where = target.is_absolute() ? target : where.parent_path() / target;
    }
    if (error)
        return {};
    return std::filesystem::weakly_canonical(where, error);
}

} // namespace

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(fileName(a), fileName(b), error);
    if (!error)
        return same;
    // One of them does not exist (yet): where both lead.
    std::error_code errorA, errorB;
    const auto whereA = whereItLeads(a, errorA);
    const auto whereB = whereItLeads(b, errorB);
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
