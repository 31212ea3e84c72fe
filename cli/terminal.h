#pragma once
// How the command-line runner shows a run: the table in progress and its
// progress, redrawn in place on a terminal, plain lines otherwise.

#include "convert/run_observer.h"

#include <ostream>

namespace cc::cli {

bool stdoutIsTerminal();

class TerminalObserver : public convert::RunObserver {
public:
    TerminalObserver(std::ostream& out, bool interactive) : out_(out), interactive_(interactive) {}
    ~TerminalObserver() override;

    void status(const std::string& text) override;
    void progress(long long position) override;
    void message(const std::string& text) override;

private:
    void endLine();

    std::ostream& out_;
    bool interactive_;
    std::string status_;       // UTF-8
    bool lineOpen_ = false;
};

} // namespace cc::cli
