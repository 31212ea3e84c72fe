#pragma once
// The machine a benchmark ran on, as the report and the JSON file name it.

#include <string>

namespace cc::bench {

struct Machine {
    std::string cpu;    // the model name
    unsigned cores = 0; // hardware threads
    long long memoryKb = 0;
    std::string system; // kernel name and release
};

Machine thisMachine();

} // namespace cc::bench
