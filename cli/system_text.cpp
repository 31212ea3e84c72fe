#include "cli/system_text.h"

#include <cstdlib>

#ifdef _WIN32
#include "cli/console_buffer.h"

#include <iostream>
#include <memory>

#include <windows.h>

// After windows.h, which declares what it builds on.
#include <shellapi.h>
#endif

namespace cc::cli {

#ifdef _WIN32

// Wide Windows calls rather than a manifest that makes UTF-8 the process's
// ANSI code page: that code page must stay the system's, since the driver
// manager and the "SQL Server" driver convert the engine's narrow text
// (Windows-1250 bytes) through it.

std::string utf8Of(const std::wstring& utf16)
{
    if (utf16.empty())
        return {};
    const int length = static_cast<int>(utf16.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    // argv holds the ANSI code page's rendering, where a character outside
    // it has become "?"; the command line itself is UTF-16.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(utf8Of(wide[i]));
    LocalFree(wide);
    return args;
}

std::optional<std::string> environmentVariable(const char* name)
{
    const std::wstring wideName(name, name + std::char_traits<char>::length(name)); // ASCII names only
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>(std::string());
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(length < size ? length : 0);
    return utf8Of(value);
}

std::filesystem::path fileName(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

namespace {

// A standard stream and the buffer it had before a console took it.
struct ConsoleStream {
    std::ostream& stream;
    std::unique_ptr<ConsoleBuffer> buffer;
    std::streambuf* before = nullptr;
};

std::vector<ConsoleStream>& consoleStreams()
{
    static std::vector<ConsoleStream> streams;
    return streams;
}

void takeConsole(std::ostream& stream, DWORD standardHandle)
{
    HANDLE console = consoleOf(standardHandle);
    if (!console)
        return; // a file or a pipe: UTF-8 as it is
    stream.flush();
    auto buffer = std::make_unique<ConsoleBuffer>(console);
    std::streambuf* before = stream.rdbuf(buffer.get());
    consoleStreams().push_back({stream, std::move(buffer), before});
}

} // namespace

// The console's code page is left alone: text reaches it as UTF-16, and the
// shell that shares the console keeps the code page it had.
Utf8Console::Utf8Console()
{
    takeConsole(std::cout, STD_OUTPUT_HANDLE);
    takeConsole(std::cerr, STD_ERROR_HANDLE);
}

Utf8Console::~Utf8Console()
{
    for (auto& s : consoleStreams()) {
        s.stream.flush();
        s.stream.rdbuf(s.before);
    }
    consoleStreams().clear();
}

#else

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> environmentVariable(const char* name)
{
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

std::filesystem::path fileName(const std::string& utf8) { return utf8; }

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

#endif

} // namespace cc::cli
