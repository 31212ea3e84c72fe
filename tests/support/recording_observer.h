#pragma once
#include "convert/run_observer.h"

#include <string>
#include <vector>

namespace cc::test {

// Keeps everything a run showed, in order.
struct RecordingObserver : convert::RunObserver {
    std::vector<std::string> statuses;
    std::vector<long long> positions;
    std::vector<std::string> messages;

    void status(const std::string& text) override;
    void progress(long long position) override;
    void message(const std::string& text) override;
};

} // namespace cc::test
