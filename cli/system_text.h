#pragma once
// The runner works in UTF-8. On POSIX the command line, the environment and
// file names are bytes and pass through unchanged; on Windows they are
// UTF-16 and are turned into UTF-8 here, and the console shows UTF-8.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cc::cli {

// The arguments after the program name.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// An environment variable; nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);

// A file name given in UTF-8, as the file functions take it.
std::filesystem::path fileName(const std::string& utf8);

#ifdef _WIN32
std::string utf8Of(const std::wstring& utf16);
#endif

// While it lives, standard output and standard error that are a console
// (Windows) show the runner's UTF-8 through the console's wide API, whatever
// its code page; a file or a pipe gets UTF-8. Elsewhere the terminal takes
// UTF-8 already.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;
};

} // namespace cc::cli
