#include "cli/stop_request.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <atomic>
#include <cerrno>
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

// The signal may arrive on any of the run's threads (one reads rows ahead):
// a lock-free atomic, which a handler may set, rather than a volatile
// sig_atomic_t, which is only safe within the thread it interrupted.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal)
{
    const int savedErrno = errno; // std::signal may set it under the interrupted code
    stopSignal.store(signal);
    std::signal(signal, SIG_DFL);
    errno = savedErrno;
}

} // namespace

void catchStopRequests()
{
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
}

bool stopRequested() { return stopSignal.load() != 0; }

#endif

} // namespace cc::cli
