/*
 * Each callback appends its argument to its own list, so a test reads statuses, positions and
 * messages in the order the run reported them.
 */
#include "tests/support/recording_observer.h"

namespace cc::test {

void RecordingObserver::status(const std::string& text) { statuses.push_back(text); }
void RecordingObserver::progress(long long position) { positions.push_back(position); }
void RecordingObserver::message(const std::string& text) { messages.push_back(text); }

} // namespace cc::test
