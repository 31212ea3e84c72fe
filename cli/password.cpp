#include "cli/password.h"

#include "cli/files.h"
#include "cli/options.h"
#include "cli/run_stats.h"
#include "cli/system_text.h"
#include "cli/terminal.h"
#include "cli/text_file.h"
#include "text/cp1250.h"

#include <fstream>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace cc::cli {

namespace {

std::string stripLineEnd(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

#ifdef _WIN32
// The console's input mode before the prompt, put back also when Ctrl-Break
// or closing the window ends the program at the prompt. Ctrl-C ends the read
// instead (the handler runs on a thread of its own and tells the prompt).
HANDLE promptInput = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;
HANDLE interruptedEvent = nullptr;

BOOL WINAPI restoreConsoleOrInterrupt(DWORD event)
{
    if (event == CTRL_C_EVENT) {
        SetEvent(interruptedEvent);
        return TRUE;
    }
    SetConsoleMode(promptInput, savedMode);
    return FALSE;
}

// One line from the console with echo off, as UTF-16 (whatever the console's
// code page) and then UTF-8. Ctrl-C raises Interrupted.
std::string readConsoleLine()
{
    promptInput = GetStdHandle(STD_INPUT_HANDLE);
    GetConsoleMode(promptInput, &savedMode);
    interruptedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(restoreConsoleOrInterrupt, TRUE);
    // Line input and processed input keep Enter ending the read and Ctrl-C
    // a signal rather than a character.
    SetConsoleMode(promptInput, (savedMode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
    std::wstring line;
    wchar_t buffer[256];
    DWORD read = 0;
    while (line.find(L'\n') == std::wstring::npos && ReadConsoleW(promptInput, buffer, 256, &read, nullptr) && read > 0)
        line.append(buffer, read);
    // Ctrl-C ends the read with nothing read, and the handler's thread may
    // not have run yet: wait for it briefly, so that it cannot find itself
    // removed and let the system end the program with the echo off.
    const bool interrupted
        = line.find(L'\n') == std::wstring::npos && WaitForSingleObject(interruptedEvent, 1000) == WAIT_OBJECT_0;
    SetConsoleMode(promptInput, savedMode);
    SetConsoleCtrlHandler(restoreConsoleOrInterrupt, FALSE);
    CloseHandle(interruptedEvent);
    interruptedEvent = nullptr;
    if (interrupted) {
        std::cerr << "\n";
        throw Interrupted();
    }
    // Ctrl-Z at the start of the line ends the input, as for the C library.
    if (!line.empty() && line.front() == L'\x1A')
        return {};
    return utf8Of(line);
}
#else
// The terminal as it was before the prompt, put back also when Ctrl-C ends
// the program at the prompt (tcsetattr is safe in a signal handler).
termios savedTerminal{};

extern "C" void restoreTerminalAndStop(int signal)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

// Reads one line from the terminal with echo off, restoring it afterwards.
std::string promptWithoutEcho()
{
    std::cerr << "Geslo: " << std::flush;
    std::string line;
#ifdef _WIN32
    line = readConsoleLine();
#else
    const bool haveTerminal = tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    void (*previousInt)(int) = SIG_DFL;
    void (*previousTerm)(int) = SIG_DFL;
    if (haveTerminal) {
        previousInt = std::signal(SIGINT, restoreTerminalAndStop);
        previousTerm = std::signal(SIGTERM, restoreTerminalAndStop);
        termios quiet = savedTerminal;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::getline(std::cin, line);
    if (haveTerminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
    }
#endif
    std::cerr << "\n";
    return stripLineEnd(line);
}

// Neither the character nor its place is told: both are part of the secret.
std::string windows1250(std::string_view utf8, const std::string& notUtf8)
{
    auto converted = text::tryFromUtf8(utf8);
    if (converted)
        return std::move(converted.bytes);
    if (converted.malformed)
        throw UsageError(notUtf8);
    throw UsageError("the password holds a character that Windows-1250 cannot represent");
}

} // namespace

std::string readPassword(const std::optional<std::string>& passwordFile)
{
    if (passwordFile) {
        refuseFolder("--password-file", *passwordFile);
        std::ifstream in(fileName(*passwordFile), std::ios::binary);
        if (!in)
            throw UsageError("cannot read the password file " + *passwordFile);
        std::string line;
        std::getline(in, line);
        if (in.bad())
            throw UsageError("cannot read the password file " + *passwordFile);
        return windows1250(withoutByteOrderMark(stripLineEnd(line)),
                           "the password file is not UTF-8 text: " + std::string(kSaveAsUtf8));
    }
    if (const auto env = environmentVariable("CODECONVERT_PASSWORD"))
        return windows1250(*env, "the password in CODECONVERT_PASSWORD is not UTF-8 text");
    if (stdinIsTerminal())
        return windows1250(promptWithoutEcho(), "the password typed is not UTF-8 text");
    return {};
}

} // namespace cc::cli
