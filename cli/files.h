#pragma once
// The runner's files: what it reads (the password and tables files) and
// what it writes (the report), kept apart so that nothing written can
// damage what is read.

#include <optional>
#include <string>
#include <vector>

namespace cc::cli {

// UsageError when the path names a folder: a folder read as a file would
// read as empty (no tables, an empty password) instead of failing.
void refuseFolder(const std::string& option, const std::string& path);

// Whether two paths name one file, also through another name (a link,
// "..", another spelling of the same folder); a path not made yet is the
// same file as another that resolves to the same place.
bool sameFile(const std::string& a, const std::string& b);

// A file option and its path, when given.
struct FileOption {
    std::string option;
    std::optional<std::string> path;
};

// UsageError when an output names the file of an input or of another
// output ("--report R is the file of --journal: ..."), checked before any
// output is made.
void refuseSharedFiles(const std::vector<FileOption>& outputs, const std::vector<FileOption>& inputs);

} // namespace cc::cli
