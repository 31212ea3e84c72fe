#pragma once
// Ctrl-C during a run: the first asks the run to stop after the current row,
// a second ends the program at once.

namespace cc::cli {

// From here on Ctrl-C (and on POSIX SIGTERM) is a stop request, and output
// that goes away (a closed pipe) does not end the program.
void catchStopRequests();

bool stopRequested();

} // namespace cc::cli
