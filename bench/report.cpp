#include "bench/report.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <string>
#include <thread>

namespace cc::bench {

namespace {

constexpr double kBaselineGoal = 1.10;
constexpr double kMemoryGoal = 1.20;

// 200000 -> "200,000"
std::string grouped(long long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string megabytes(long kb) { return format("%.1f MB", kb / 1024.0); }

std::string against(double ratio, double goal)
{
    return format("%.2f", ratio) + format(" (goal <= %.2f: ", goal) + (ratio <= goal ? "met)" : "not met)");
}

// The first line of /proc/cpuinfo or /proc/meminfo that starts with key, after its colon.
std::string procField(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) {
            auto colon = line.find(':');
            auto start = line.find_first_not_of(" \t", colon + 1);
            return start == std::string::npos ? "" : line.substr(start);
        }
    return "?";
}

void row(std::ostream& out, const std::vector<std::string>& cells, const std::vector<int>& widths)
{
    for (std::size_t i = 0; i < cells.size(); ++i)
        out << std::left << std::setw(widths[i]) << cells[i] << (i + 1 < cells.size() ? "  " : "\n");
}

} // namespace

void printMachine(std::ostream& out, const Options& o)
{
    utsname system{};
    uname(&system);
    const long memKb = std::atol(procField("/proc/meminfo", "MemTotal").c_str());
    out << "codeconvert benchmark\n"
        << "machine: " << procField("/proc/cpuinfo", "model name") << ", " << std::thread::hardware_concurrency()
        << " cores, " << format("%.1f GB", memKb / 1024.0 / 1024.0) << " RAM; " << system.sysname << " "
        << system.release << "\n"
        << "table: " << grouped(o.rows) << " rows, YUSCII in " << o.sharePercent << "% of them; " << o.rounds
        << (o.rounds == 1 ? " run" : " runs") << " of each method on a fresh copy"
        << (o.rounds > 1 ? ", the better counts" : "") << "\n"
        << std::flush;
}

void printTables(std::ostream& out, const Options& o, const std::vector<EngineFigures>& engines)
{
    out << "\nWall time of the conversion alone ("
        << (o.rounds > 1 ? "the better of " + std::to_string(o.rounds) + " runs" : "one run")
        << "; fresh copy each):\n";
    const std::vector<int> w = {10, 9, 12, 9, 10, 11, 31, 17};
    row(out,
        {"engine", "rows", "rows changed", "product", "baseline", "set-based", "product/baseline", "product/set-based"},
        w);
    for (const auto& e : engines) {
        const double product = EngineFigures::best(e.product), baseline = EngineFigures::best(e.baseline),
                     setBased = EngineFigures::best(e.setBased);
        row(out,
            {e.engine->title, grouped(e.rows), e.yusciiRows < 0 ? "?" : grouped(e.yusciiRows),
             format("%.2f s", product), format("%.2f s", baseline), format("%.2f s", setBased),
             against(product / baseline, kBaselineGoal), format("%.2f", product / setBased)},
            w);
    }

    out << "\nCPU time of the converting process (the client side; the least of the runs):\n";
    const std::vector<int> c = {10, 9, 10, 16};
    row(out, {"engine", "product", "baseline", "product/baseline"}, c);
    for (const auto& e : engines) {
        const double product = EngineFigures::bestCpu(e.product), baseline = EngineFigures::bestCpu(e.baseline);
        row(out,
            {e.engine->title, format("%.2f s", product), format("%.2f s", baseline),
             format("%.2f", product / baseline)},
            c);
    }

    out << "\nPeak resident memory (each run a process of its own):\n";
    const std::vector<int> m = {10, 19, 21, 31, 19};
    row(out,
        {"engine", "product at " + grouped(o.rows), "product at " + grouped(10 * o.rows), "10 x N / N",
         "baseline at " + grouped(o.rows)},
        m);
    for (const auto& e : engines) {
        const long atN = EngineFigures::peak(e.product), at10N = e.big.peakKb;
        row(out,
            {e.engine->title, megabytes(atN), megabytes(at10N), against(static_cast<double>(at10N) / atN, kMemoryGoal),
             megabytes(EngineFigures::peak(e.baseline))},
            m);
    }
    out << "\nThe product at " << grouped(10 * o.rows) << " rows:";
    for (const auto& e : engines)
        out << " " << e.engine->title << " " << format("%.2f s", e.big.seconds) << ";";
    out << "\n";
}

} // namespace cc::bench
