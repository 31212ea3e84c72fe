#include "bench/peak_memory.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace cc::bench {

long peakResidentKb()
{
    // Linux keeps in ru_maxrss the peak of the process that forked this one
    // (fork and exec carry it over), so a step started by the benchmark's
    // main process would report at least that process's size. VmHWM belongs
    // to this address space alone.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace cc::bench
