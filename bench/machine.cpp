/*
 * Gathers the CPU model, hardware thread count, total memory and kernel name and release from
 * /proc and uname, for the report and the JSON file.
 */
#include "bench/machine.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace cc::bench {

namespace {

// The first line of /proc/cpuinfo or /proc/meminfo that starts with key, after its colon.
std::string procField(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) {
            auto colon = line.find(':');
            auto start = line.find_first_not_of(" \t", colon + 1);
            // A key with nothing after its colon gives "", while a key that never appears gives
            // "?".
            return start == std::string::npos ? "" : line.substr(start);
        }
    return "?";
}

} // namespace

Machine thisMachine()
{
    Machine m;
    m.cpu = procField("/proc/cpuinfo", "model name");
    // This is 0 when the standard library cannot tell the number of threads.
    m.cores = std::thread::hardware_concurrency();
    // MemTotal reads like "16318480 kB", and atoll stops at the space. A missing field ("?") gives
    // 0.
    m.memoryKb = std::atoll(procField("/proc/meminfo", "MemTotal").c_str());
    utsname system{};
    uname(&system);
    m.system = std::string(system.sysname) + " " + system.release;
    return m;
}

} // namespace cc::bench
