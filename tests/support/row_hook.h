#pragma once
// An observer that runs an action once, when the run has done a given row
// of its table: the moment a second connection, playing the application,
// acts in the middle of a run.

#include "tests/support/recording_observer.h"

#include <functional>

namespace cc::test {

struct RowHook : RecordingObserver {
    long long row = 0; // 1-based, as the run counts its rows
    std::function<void()> action;

    void rowDone(long long w, long long v, bool changed) override;
};

} // namespace cc::test
