#include "cli/system_text.h"

#include <cstdlib>

#ifdef _WIN32
#include <cstdio>
#include <iostream>

// windows.h first: shellapi.h needs its declarations.
#include <windows.h>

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

UINT savedOutputCodePage = 0;

void restoreCodePage()
{
    if (savedOutputCodePage != 0)
        SetConsoleOutputCP(savedOutputCodePage);
}

// Registered first, so called last: after the handlers that may keep the
// program running, right before the system's own ends it.
BOOL WINAPI restoreCodePageAtEnd(DWORD)
{
    restoreCodePage();
    return FALSE;
}

} // namespace

Utf8Console::Utf8Console()
{
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        return; // no console, or nothing to change
    savedOutputCodePage = current;
    SetConsoleCtrlHandler(restoreCodePageAtEnd, TRUE);
}

Utf8Console::~Utf8Console()
{
    // What is still buffered is UTF-8 and goes out first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    restoreCodePage();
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
