#pragma once
// The runner's files: what it reads (the password and tables files) and
// what it writes (the report), kept apart so that nothing written can
// damage what is read.

#include <string>

namespace cc::cli {

// UsageError when the path names a folder: a folder read as a file would
// read as empty (no tables, an empty password) instead of failing.
void refuseFolder(const std::string& option, const std::string& path);

// Whether two paths name one existing file, also through another name (a
// link, "..", another spelling of the same folder).
bool sameFile(const std::string& a, const std::string& b);

} // namespace cc::cli
