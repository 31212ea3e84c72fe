#include "cli/stop_request.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace cc::cli {

#ifdef _WIN32

namespace {

// The console runs its handlers on a thread of their own.
volatile LONG stopPresses = 0;

BOOL WINAPI onConsoleStop(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    // FALSE hands a second press on to the system's handler, which ends
    // the program.
    return InterlockedIncrement(&stopPresses) == 1 ? TRUE : FALSE;
}

} // namespace

void catchStopRequests() { SetConsoleCtrlHandler(onConsoleStop, TRUE); }

bool stopRequested() { return InterlockedCompareExchange(&stopPresses, 0, 0) != 0; }

#else

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal)
{
    stopSignal = signal;
    std::signal(signal, SIG_DFL);
}

} // namespace

void catchStopRequests()
{
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
}

bool stopRequested() { return stopSignal != 0; }

#endif

} // namespace cc::cli
