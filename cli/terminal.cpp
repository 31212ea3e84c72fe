#include "cli/terminal.h"

#include "text/cp1250.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cc::cli {

bool stdoutIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

TerminalObserver::~TerminalObserver() { endLine(); }

void TerminalObserver::endLine()
{
    if (!lineOpen_)
        return;
    out_ << "\n" << std::flush;
    lineOpen_ = false;
}

void TerminalObserver::status(const std::string& text)
{
    endLine();
    status_ = text::toUtf8(text);
    lineOpen_ = true;
    out_ << (interactive_ ? "\r" : "") << status_ << std::flush;
}

void TerminalObserver::progress(long long position)
{
    if (interactive_ && lineOpen_ && position != 0)
        out_ << "\r" << status_ << " " << position << "%" << std::flush;
}

void TerminalObserver::message(const std::string& text)
{
    endLine();
    out_ << text::toUtf8(text) << "\n" << std::flush;
}

} // namespace cc::cli
