#include "cli/password.h"

#include "cli/options.h"
#include "text/cp1250.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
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

bool stdinIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

#ifndef _WIN32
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
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, mode & ~ENABLE_ECHO_INPUT);
    std::getline(std::cin, line);
    SetConsoleMode(in, mode);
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

std::string windows1250(const std::string& utf8)
{
    auto converted = text::tryFromUtf8(utf8);
    // The message names a character, never the password itself.
    if (!converted)
        throw UsageError("password: " + converted.error);
    return converted.bytes;
}

} // namespace

std::string readPassword(const std::optional<std::string>& passwordFile)
{
    if (passwordFile) {
        std::ifstream in(*passwordFile, std::ios::binary);
        if (!in)
            throw UsageError("cannot read the password file " + *passwordFile);
        std::string line;
        std::getline(in, line);
        return windows1250(stripLineEnd(line));
    }
    if (const char* env = std::getenv("CODECONVERT_PASSWORD"))
        return windows1250(env);
    if (stdinIsTerminal())
        return windows1250(promptWithoutEcho());
    return {};
}

} // namespace cc::cli
