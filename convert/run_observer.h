#pragma once
#include <string>

namespace cc::convert {

// What a front end shows of a run. Texts are Windows-1250 bytes. Each call
// must show its change at once: the run holds the thread until it ends.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // The status text: the table in progress, then the closing message.
    virtual void status(const std::string& text) = 0;
    // The progress bar's position; above 100 when a table yields more rows
    // than its row count said.
    virtual void progress(long long position) = 0;
    // The plain message of a rejected character map; returns when the user
    // has seen it.
    virtual void message(const std::string& text) = 0;
};

} // namespace cc::convert
