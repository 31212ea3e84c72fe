#pragma once
// Text for a Windows console. The runner writes UTF-8; a console shows it
// right only through the wide API (WriteConsoleW), whatever its code page,
// while a file or a pipe takes the UTF-8 bytes as they are.

#include <string_view>

#ifdef _WIN32
#include <streambuf>

#include <windows.h>
#endif

namespace cc::cli {

// How much of `utf8` ends on a whole character: the bytes of a character
// that a flush cut off wait for the rest of it.
std::size_t wholeCharactersLength(std::string_view utf8);

#ifdef _WIN32
// A stream buffer that writes its UTF-8 to a console as UTF-16.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console);
    ~ConsoleBuffer() override;
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    HANDLE console_;
    char buffer_[4096];
};

// The console behind a standard handle (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE);
// nullptr when it is a file, a pipe or nothing.
HANDLE consoleOf(DWORD standardHandle);
#endif

} // namespace cc::cli
