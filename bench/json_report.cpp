/*
 * Builds one JSON document from every figure of a benchmark and writes it to a file. writeJson
 * walks each engine's figures: conditionJson turns each condition into its methods, ratios and
 * goals, using runJson for every single run, and memoryJson adds the peaks at N, at 10 × N and
 * over the long value. Counts below zero mean "not measured" and become null through count, so
 * readers never see -1. The document goes to path + ".tmp" and is then renamed over path.
 * checkJsonFile tests that same temporary name before the run. ordered_json keeps the keys in the
 * order they are written here.
 */
#include "bench/json_report.h"

#include "bench/goals.h"
#include "bench/machine.h"
#include "bench/report.h"
#include "bench/steps.h"
#include "version/version.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace cc::bench {

namespace {

using Json = nlohmann::ordered_json;

// -1 (not counted, not measured) is null.
Json count(long long n) { return n < 0 ? Json() : Json(n); }

// One run's raw figures: both times and peak_kb pass through unchanged, and only the counters go
// through count.
Json runJson(const MethodRun& r)
{
    return {{"wall_seconds", r.seconds},
            {"cpu_seconds", r.cpuSeconds},
            {"round_trips", count(r.roundTrips)},
            {"rows_read", count(r.rowsRead)},
            {"rows_changed", count(r.rowsChanged)},
            {"groups", count(r.groups)},
            {"journal_syncs", count(r.journalSyncs)},
            {"peak_kb", r.peakKb}};
}

Json conditionJson(const EngineFigures& e, const ConditionFigures& l)
{
    Json methods = Json::object();
    for (const auto& method : l.condition.methods) {
        // This run's figures head the method's entry, but cpu_seconds comes from a separate call,
        // leastCpu, and not from this run.
        const MethodRun& fastest = l.fastest(method);
        Json runs = Json::array();
        for (const MethodRun& r : l.runs.at(method))
            runs.push_back(runJson(r));
        // Without a round-trip count (no relay) there is no goal at all. With a count,
        // roundTripGoal may still give none, and round_trips_goal is then null.
        const auto tripGoal
            = fastest.roundTrips < 0 ? std::nullopt : roundTripGoal(method, fastest.rowsRead, fastest.rowsChanged);
        // rows_per_second is the engine's rows over the fastest wall time, for example 200000 rows
        // in 4 s gives 50000. A time of zero gives null instead of a division by zero.
        methods[method] = {{"wall_seconds", fastest.seconds},
                           {"cpu_seconds", l.leastCpu(method)},
                           {"rows_per_second", fastest.seconds > 0 ? Json(e.rows / fastest.seconds) : Json()},
                           {"round_trips", count(fastest.roundTrips)},
                           {"round_trips_goal",
                            tripGoal ? Json{{"at_most", *tripGoal}, {"met", fastest.roundTrips <= *tripGoal}} : Json()},
                           {"runs", runs}};
    }
    Json ratios = Json::object(), goals = Json::object();
    // Every ratio name appears in both objects. A ratio without a value is null, a goal that
    // ratioGoal does not give is null as a whole, and "met" is null when a goal exists but no
    // ratio does.
    for (const auto& name : ratioNames()) {
        const auto value = l.ratio(name);
        ratios[name] = value ? Json(*value) : Json();
        const auto goal = ratioGoal(*e.engine, l.condition, name);
        goals[name] = goal ? Json{{"at_most", *goal}, {"met", value ? Json(*value <= *goal) : Json()}} : Json();
    }
    const Condition& c = l.condition;
    // relay is true exactly when the condition adds a round trip. disk_sync is null when the
    // condition has no sync setting.
    return {{"condition", conditionName(c)},
            {"rtt_ms", c.rttMs},
            {"relay", c.rttMs > 0},
            {"disk_sync", c.sync.empty() ? Json() : Json(c.sync)},
            {"rows_changed", count(l.yusciiRows)},
            {"identical", l.identical},
            {"methods", methods},
            {"ratios", ratios},
            {"goals", goals}};
}

Json memoryJson(const Options& o, const EngineFigures& e)
{
    // ratio_10n_n is the peak at 10 × N over the runner's peak at N, for example 30000 kB over
    // 12000 kB gives 2.5. It stays 0 when the N peak is not positive.
    const long atN = e.peakAtN("runner");
    // Only the window and baseline peaks turn zero or less into null. The runner's own peak at N
    // is written raw.
    auto peak = [](long kb) { return kb > 0 ? Json(kb) : Json(); };
    const double ratio = atN > 0 ? static_cast<double>(e.big.peakKb) / atN : 0;
    Json memory = {{"rows", o.rows},
                   {"runner_peak_kb", atN},
                   {"rows_10n", e.bigRows},
                   {"runner_peak_kb_10n", e.big.peakKb},
                   {"runner_seconds_10n", e.big.seconds},
                   {"ratio_10n_n", ratio},
                   {"goal", {{"at_most", kMemoryGoal}, {"met", ratio <= kMemoryGoal}}},
                   {"window_peak_kb", peak(e.peakAtN("window"))},
                   {"baseline_peak_kb", peak(e.peakAtN("baseline"))},
                   {"long_value", nullptr}};
    // long_value stays null when no long value was measured. A positive byte count also keeps the
    // divisions below from dividing by zero.
    if (e.longBytes > 0) {
        Json runs = Json::object();
        for (const auto& [method, run] : e.longRuns)
            runs[method] = {{"peak_kb", run.peakKb},
                            {"multiple_of_value", run.peakKb * 1024.0 / e.longBytes},
                            {"above_runner_at_n_kb", run.peakKb - atN},
                            {"seconds", run.seconds}};
        // The command-line runner's peaks, as a multiple of the value beside the goal.
        auto cliJson = [&](const MethodRun& run, bool goal) {
            // Peak kB times 1024 gives bytes, divided by the value's bytes. For example, a 50 MiB
            // value (52428800 bytes) with a 102400 kB peak gives 2.0.
            const double multiple = run.peakKb * 1024.0 / e.longBytes;
            return Json{{"peak_kb", run.peakKb},
                        {"multiple_of_value", multiple},
                        {"seconds", run.seconds},
                        {"goal",
                         goal ? Json{{"at_most", kLongValueMemoryGoal}, {"met", multiple <= kLongValueMemoryGoal}}
                              : Json()}};
        };
        Json shapes = Json::object();
        // Nested as shape, then mode. A dry-run gets a null goal, while every other mode, and the
        // undo below, is held against kLongValueMemoryGoal.
        for (const auto& [shape, modes] : e.longShapes)
            for (const auto& [mode, run] : modes)
                shapes[shape][mode] = cliJson(run, mode != "dry-run");
        memory["long_value"] = {{"bytes", e.longBytes},
                                {"methods", runs},
                                {"cli_by_shape", shapes},
                                {"cli_undo", cliJson(e.longUndo, true)}};
    }
    return memory;
}

// checkJsonFile and writeJson share this name, so the check tests the very file the write creates.
std::string temporaryName(const std::string& path) { return path + ".tmp"; }

std::runtime_error fileError(const std::string& what, const std::string& path)
{
    return std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(errno));
}

} // namespace

// Creates and at once removes the temporary, so an unwritable folder fails before the benchmark
// spends its time. The "w" mode truncates any .tmp already there.
void checkJsonFile(const std::string& path)
{
    const std::string temporary = temporaryName(path);
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        throw fileError("write", temporary);
    std::fclose(file);
    std::remove(temporary.c_str());
}

void writeJson(const std::string& path, const Options& o, const std::vector<EngineFigures>& engines, bool allAgree,
               double totalSeconds)
{
    const Machine m = thisMachine();
    Json list = Json::array();
    for (const auto& e : engines) {
        Json conditions = Json::array();
        for (const auto& c : e.conditions)
            conditions.push_back(conditionJson(e, c));
        list.push_back({{"engine", e.engine->name},
                        {"title", e.engine->title},
                        {"data_source", e.engine->dsn},
                        {"setting", e.engine->setting},
                        {"driver", e.driver},
                        {"dbms", e.dbms},
                        {"rows", e.rows},
                        {"conditions", conditions},
                        {"memory", memoryJson(o, e)},
                        {"notes", e.notes},
                        {"problems", e.problems}});
    }
    // runner_batch_rows is the compile-time kRunnerBatchRows, not an option from the command line.
    const Json document
        = {{"program", std::string("codeconvert-bench ") + programVersion()},
           {"machine", {{"cpu", m.cpu}, {"cores", m.cores}, {"memory_kb", m.memoryKb}, {"system", m.system}}},
           {"options",
            {{"rows", o.rows},
             {"share_percent", o.sharePercent},
             {"engines", o.engines},
             {"rounds", o.rounds},
             {"rtt_ms", o.rttMs},
             {"sqlite_sync", o.sqliteSync},
             {"runner_batch_rows", kRunnerBatchRows},
             {"long_value_mib", o.longMb}}},
           {"engines", list},
           {"all_agree", allAgree},
           {"seconds", totalSeconds}};

    const std::string temporary = temporaryName(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Indent of 2 and no escaping of non-ASCII text. Invalid UTF-8 in any string is replaced
        // with U+FFFD instead of making dump throw.
        out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        // Closing before the state check makes a failed final flush show up as a failed stream.
        out.close();
        if (!out)
            throw fileError("write", temporary);
    }
    // The old file is replaced only after the whole new one is written. Until then a reader still
    // finds the previous document.
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw fileError("rename " + temporary + " to", path);
}

} // namespace cc::bench
