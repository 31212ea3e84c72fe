/*
 * Prints the benchmark's report as fixed-width text. printMachine writes the header from the
 * machine's description and the options; printTables writes the speed table, the wall-time ratios
 * with their goals, peak memory at N and 10 x N rows, lines for single long values, the
 * command-line runner's peaks and any notes from the engines. Small helpers group digits, format
 * one double through printf patterns and pad cells into columns.
 */
#include "bench/report.h"

#include "bench/goals.h"
#include "bench/machine.h"
#include "bench/steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <string>

namespace cc::bench {

namespace {

// 200000 -> "200,000"
std::string grouped(long long n)
{
    // Works on the absolute value and puts a comma before digit i when the digits after it are a
    // multiple of three: 1234567 has 7 digits, so commas go before i = 1 and i = 4, giving
    // "1,234,567".
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

// The pattern must take exactly one double; output longer than 63 characters is cut off.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// 144384 KiB / 1024 gives "141.0 MB".
std::string megabytes(long kb) { return format("%.1f MB", kb / 1024.0); }

// A ratio of 1.5 with goal 2 prints "1.50 (goal <= 2.00: met)"; with no goal only "1.50".
std::string against(std::optional<double> ratio, std::optional<double> goal)
{
    if (!ratio)
        return "-";
    if (!goal)
        return format("%.2f", *ratio);
    return format("%.2f", *ratio) + format(" (goal <= %.2f: ", *goal) + (*ratio <= *goal ? "met)" : "not met)");
}

// The relay's count, and the goal beside a runner's.
std::string roundTrips(const std::string& method, const MethodRun& run)
{
    // A negative count means the relay counted nothing for this run.
    if (run.roundTrips < 0)
        return "-";
    const auto goal = roundTripGoal(method, run.rowsRead, run.rowsChanged);
    if (!goal)
        return grouped(run.roundTrips);
    return grouped(run.roundTrips) + " (goal <= " + grouped(*goal) + ": "
           + (run.roundTrips <= *goal ? "met)" : "not met)");
}

// Pads each cell to its column's width with two spaces between cells; widths needs at least as
// many entries as cells.
void row(std::ostream& out, const std::vector<std::string>& cells, const std::vector<int>& widths)
{
    for (std::size_t i = 0; i < cells.size(); ++i)
        out << std::left << std::setw(widths[i]) << cells[i] << (i + 1 < cells.size() ? "  " : "\n");
}

// "141.0 MB = 7.05 x", with the goal's verdict where it has one.
std::string peakOfValue(const MethodRun& run, long long bytes, bool goal)
{
    // Peak in bytes over the value's bytes: 144384 KiB over 20 MiB (20971520 bytes) gives 7.05.
    const double multiple = run.peakKb * 1024.0 / bytes;
    return megabytes(run.peakKb) + format(" = %.2f x", multiple)
           + (goal ? (multiple <= kLongValueMemoryGoal ? " (met)" : " (not met)") : "");
}

// The command-line runner over the long value of each shape, and its undo.
void printCliPeaks(std::ostream& out, const std::vector<EngineFigures>& engines)
{
    // The first engine that measured long shapes supplies the value's size in the heading.
    const auto measured
        = std::find_if(engines.begin(), engines.end(), [](const EngineFigures& e) { return !e.longShapes.empty(); });
    if (measured == engines.end())
        return;
    out << "\nPeak resident memory of codeconvert-cli over one value of "
        << format("%.0f MiB", measured->longBytes / 1048576.0)
        << " and its multiple of the value (goal for scan, protect and undo: at most "
        << format("%.0f x", kLongValueMemoryGoal) << "; the plain dry run for reference):\n";
    const std::vector<int> w = {10, 8, 21, 31, 31};
    row(out, {"engine", "shape", "--dry-run", "--scan --no-dictionaries", "--dry-run --protect markup"}, w);
    // Each shape must hold the modes "dry-run", "scan" and "protect"; at() throws when one is
    // absent.
    for (const auto& e : engines)
        for (const auto& [shape, modes] : e.longShapes)
            row(out,
                {e.engine->title, shape, peakOfValue(modes.at("dry-run"), e.longBytes, false),
                 peakOfValue(modes.at("scan"), e.longBytes, true), peakOfValue(modes.at("protect"), e.longBytes, true)},
                w);
    // The undo line compares against the "yuscii" shape's dry run, so that shape must be among the
    // engine's long shapes.
    for (const auto& e : engines)
        if (!e.longShapes.empty())
            out << "--undo of a run over it, " << e.engine->title << ": " << peakOfValue(e.longUndo, e.longBytes, true)
                << " (dry run of the same value "
                << peakOfValue(e.longShapes.at("yuscii").at("dry-run"), e.longBytes, false) << "; "
                << format("%.2f s", e.longUndo.seconds) << ")\n";
}

} // namespace

void printMachine(std::ostream& out, const Options& o)
{
    const Machine m = thisMachine();
    out << "codeconvert benchmark\n"
        << "machine: " << m.cpu << ", " << m.cores << " cores, " << format("%.1f GB", m.memoryKb / 1024.0 / 1024.0)
        << " RAM; " << m.system << "\n"
        << "table: " << grouped(o.rows) << " rows, YUSCII in " << o.sharePercent << "% of them; " << o.rounds
        << (o.rounds == 1 ? " run" : " runs") << " of each method on a fresh copy"
        << (o.rounds > 1 ? ", the fastest counts" : "") << "\n"
        << "methods: set-based (one UPDATE with translate() over the rows holding a source character), "
           "set-based (all rows) (the same UPDATE over every row), runner (reading the rows with a source "
           "character, groups of "
        << kRunnerBatchRows
        << " changed rows), runner (all rows) (the same reading every row), runner+journal (the same with the undo "
           "journal), window (a row at a time), "
           "baseline (the row-at-a-time calls in plain ODBC)\n"
        << std::flush;
}

void printTables(std::ostream& out, const Options& o, const std::vector<EngineFigures>& engines)
{
    out << "\nThe conversion alone ("
        << (o.rounds > 1 ? "the fastest of " + std::to_string(o.rounds) + " runs" : "one run")
        << "; client CPU the least of them; rows/s over all rows of the table; round trips counted by the relay):\n";
    const std::vector<int> w = {10, 12, 20, 9, 10, 9, 30};
    row(out, {"engine", "condition", "method", "wall", "client CPU", "rows/s", "round trips"}, w);
    for (const auto& e : engines)
        for (const auto& c : e.conditions)
            for (const auto& method : c.condition.methods) {
                // The wall time is the fastest round's, while CPU is the least over all rounds, so
                // the two can come from different rounds.
                const MethodRun& run = c.fastest(method);
                row(out,
                    {e.engine->title, conditionName(c.condition), method, format("%.2f s", run.seconds),
                     format("%.2f s", c.leastCpu(method)),
                     run.seconds > 0 ? grouped(std::llround(e.rows / run.seconds)) : "-", roundTrips(method, run)},
                    w);
            }

    out << "\nRatios of wall times (goals beside them, not enforced; - where a method did not run):\n";
    const std::vector<int> r = {10, 12, 12, 29, 29, 21, 27, 24};
    std::vector<std::string> heading = {"engine", "condition", "rows changed"};
    // The heading's ratio columns come from ratioNames() in the same order the cells below are
    // filled.
    heading.insert(heading.end(), ratioNames().begin(), ratioNames().end());
    row(out, heading, r);
    for (const auto& e : engines)
        for (const auto& c : e.conditions) {
            std::vector<std::string> cells
                = {e.engine->title, conditionName(c.condition), c.yusciiRows < 0 ? "?" : grouped(c.yusciiRows)};
            for (const auto& name : ratioNames())
                cells.push_back(against(c.ratio(name), ratioGoal(*e.engine, c.condition, name)));
            row(out, cells, r);
        }

    out << "\nPeak resident memory of the converting process (each run a process of its own):\n";
    const std::vector<int> m = {10, 19, 21, 29, 18, 18};
    row(out,
        {"engine", "runner at " + grouped(o.rows), "runner at " + grouped(10 * o.rows), "10 x N / N",
         "window at " + grouped(o.rows), "baseline at " + grouped(o.rows)},
        m);
    // A peak of zero or less prints "-".
    auto peak = [](long kb) { return kb > 0 ? megabytes(kb) : std::string("-"); };
    for (const auto& e : engines) {
        // The 10 x N to N ratio of the runner's peaks is set against kMemoryGoal.
        const long atN = e.peakAtN("runner"), at10N = e.big.peakKb;
        row(out,
            {e.engine->title, peak(atN), peak(at10N), against(static_cast<double>(at10N) / atN, kMemoryGoal),
             peak(e.peakAtN("window")), peak(e.peakAtN("baseline"))},
            m);
    }
    out << "The runner at " << grouped(10 * o.rows) << " rows:";
    for (const auto& e : engines)
        out << " " << e.engine->title << " " << format("%.2f s", e.big.seconds) << ";";
    out << "\n";
    for (const auto& e : engines)
        for (const auto& [method, run] : e.longRuns) {
            // Memory the long value adds over the runner at N rows: a peak of 200 MB with the
            // runner at 60 MB over a 64 MiB value is 140 MB above, 143360 * 1024 / 67108864 = 2.19
            // x.
            const long above = run.peakKb - e.peakAtN("runner");
            out << "One value of " << format("%.0f MiB", e.longBytes / 1048576.0) << ", " << e.engine->title << ", "
                << method << ": peak " << megabytes(run.peakKb) << " = "
                << format("%.2f", run.peakKb * 1024.0 / e.longBytes) << " x the value; " << megabytes(above)
                << " above the runner at " << grouped(o.rows)
                << " rows = " << format("%.2f", above * 1024.0 / e.longBytes) << " x (" << format("%.2f s", run.seconds)
                << ")\n";
        }

    // Prints nothing when no engine measured long shapes.
    printCliPeaks(out, engines);

    for (const auto& e : engines)
        for (const auto& note : e.notes)
            out << "Note (" << e.engine->title << "): " << note << "\n";
}

} // namespace cc::bench
