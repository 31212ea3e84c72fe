/*
 * Runs one engine's whole benchmark by launching each step as a separate process through runStep
 * and gathering the key/value reports the steps return into EngineFigures. EngineBenchmark::run
 * makes the source table, then for each condition starts a relay if needed, copies the source
 * fresh before every method's run, times the methods over several rounds and has a compare step
 * check the copies. It then measures memory at ten times the rows and over one long value.
 * Mismatched counts become problems in the figures rather than exceptions, while a failing step
 * other than compare throws and ends the engine's run.
 */
#include "bench/engine_run.h"

#include "bench/child.h"
#include "bench/cli_peak.h"
#include "bench/ini_file.h"
#include "bench/relay.h"
#include "bench/shared_counter.h"
#include "bench/steps.h"
#include "bench/workload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace cc::bench {

namespace {

std::string seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

std::string milliseconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g ms", ms);
    return text;
}

// A key the step did not report reads as -1, the same "not known" that MethodRun's counts start
// from; a value that is not a number makes std::stoll throw.
long long integer(const StepReport& r, const std::string& key)
{
    auto it = r.find(key);
    return it == r.end() ? -1 : std::stoll(it->second);
}

// Missing times read as 0 and missing counts as -1, so a missing peak_kb gives -1 rather than the
// struct's default of 0.
MethodRun methodRun(const StepReport& r)
{
    MethodRun run;
    run.seconds = r.count("seconds") ? std::stod(r.at("seconds")) : 0;
    run.cpuSeconds = r.count("cpu_seconds") ? std::stod(r.at("cpu_seconds")) : 0;
    run.rowsRead = integer(r, "rows_read");
    run.rowsChanged = integer(r, "rows_changed");
    run.roundTrips = integer(r, "round_trips");
    run.groups = integer(r, "groups");
    run.journalSyncs = integer(r, "journal_syncs");
    run.peakKb = static_cast<long>(integer(r, "peak_kb"));
    return run;
}

// Every step's command line starts with the step name, the engine and the test bench folder,
// followed by the step's own arguments.
class Steps {
public:
    Steps(const Options& o, const Engine& e) : options_(o), engine_(e) {}
    StepReport run(const std::string& step, std::vector<std::string> more = {}) const
    {
        std::vector<std::string> args = {"--step", step, "--for", engine_.name, "--testbench", options_.testbench};
        args.insert(args.end(), more.begin(), more.end());
        return runStep(args);
    }

private:
    // Held by reference, so the Options and Engine must outlive this object.
    const Options& options_;
    const Engine& engine_;
};

// The relay of one round trip time, and what a step is told to use it.
struct Relayed {
    SharedCounter roundTrips;
    std::unique_ptr<Relay> relay;
    std::vector<std::string> stepArguments;
};

// The host and port are read from the engine's odbc.ini with iniValue, because this process makes
// no ODBC call; a missing setting throws, and a port that is not a number makes std::stoi throw.
std::unique_ptr<Relayed> relayFor(const Options& o, const Engine& engine, double rttMs)
{
    const std::string file = dataSourceFile(engine, o.testbench);
    const std::string host = iniValue(file, engine.dsn, "Servername");
    const std::string port = iniValue(file, engine.dsn, "Port");
    if (host.empty() || port.empty())
        throw std::runtime_error("the relay needs the server's Servername and Port from [" + engine.dsn + "] in "
                                 + file);
    auto r = std::make_unique<Relayed>();
    // The relay delays each direction by half the round trip, rounded to whole microseconds: 1 ms
    // gives 500 µs each way, and 0.3 ms gives 150 µs.
    const auto oneWay = std::chrono::microseconds(std::llround(rttMs * 1000 / 2));
    r->relay = std::make_unique<Relay>(host, std::stoi(port), oneWay, r->roundTrips);
    // The step is told which local port the relay listens on and which descriptor carries the
    // shared round trip counter.
    r->stepArguments
        = {"--relay-port", std::to_string(r->relay->port()), "--round-trips-fd", std::to_string(r->roundTrips.fd())};
    return r;
}

} // namespace

// runs.at throws std::out_of_range for a method that never ran. When two runs have equal times,
// std::min_element returns the earlier one.
const MethodRun& ConditionFigures::fastest(const std::string& method) const
{
    const auto& list = runs.at(method);
    return *std::min_element(list.begin(), list.end(),
                             [](const MethodRun& a, const MethodRun& b) { return a.seconds < b.seconds; });
}

double ConditionFigures::leastCpu(const std::string& method) const
{
    const auto& list = runs.at(method);
    return std::min_element(list.begin(), list.end(),
                            [](const MethodRun& a, const MethodRun& b) { return a.cpuSeconds < b.cpuSeconds; })
        ->cpuSeconds;
}

std::optional<double> ConditionFigures::ratio(const std::string& name) const
{
    // The name is split at its first slash: "runner/set-based (all rows)" gives "runner" over
    // "set-based (all rows)".
    const auto slash = name.find('/');
    const std::string a = name.substr(0, slash), b = name.substr(slash + 1);
    if (!ran(a) || !ran(b))
        return std::nullopt;
    // Fastest over fastest, for example 2.4 s over 1.6 s gives 1.5.
    return fastest(a).seconds / fastest(b).seconds;
}

// The maximum is taken over every run of the method under every condition, so a method that never
// ran gives 0.
long EngineFigures::peakAtN(const std::string& method) const
{
    long peak = 0;
    for (const auto& c : conditions)
        if (c.ran(method))
            for (const auto& r : c.runs.at(method))
                peak = std::max(peak, r.peakKb);
    return peak;
}

namespace {

// PostgreSQL at each round trip time; SQLite, which has no network, with and
// without its disk sync. With the sync every row-at-a-time commit waits for
// the disk (2 to 14 ms on the test machine): the window and the baseline
// would take minutes and time the disk alike, so they run without it.
std::vector<Condition> conditionsFor(const Options& o, const Engine& engine)
{
    // Every method goes into all; grouped leaves out window and baseline. SQLite under its default
    // sync gets only grouped, and under "off" gets all. PostgreSQL gets one condition per round
    // trip time, each with all methods and an empty sync.
    std::vector<std::string> all, grouped;
    for (const auto& m : methodTables()) {
        all.push_back(m.method);
        if (m.method != "window" && m.method != "baseline")
            grouped.push_back(m.method);
    }
    std::vector<Condition> conditions;
    if (engine.pg) {
        for (double rtt : o.rttMs)
            conditions.push_back({rtt, "", all});
    } else {
        for (const auto& sync : o.sqliteSync)
            conditions.push_back({0, sync, sync == "off" ? all : grouped});
    }
    return conditions;
}

class EngineBenchmark {
public:
    EngineBenchmark(const Options& o, const Engine& e, std::ostream& log) : o_(o), engine_(e), steps_(o, e), log_(log)
    {
        f_.engine = &e;
        f_.rows = o.rows;
        // The memory run's table has ten times the rows: 10,000 rows give 100,000.
        f_.bigRows = 10 * o.rows;
    }

    EngineFigures run()
    {
        log_ << "\n" << engine_.title << " (" << engine_.setting << ")\n" << std::flush;
        // The source table is made once per engine, and every method's run starts from a copy of
        // it.
        const StepReport made = steps_.run("workload", {"--table", kSourceTable, "--rows", std::to_string(o_.rows),
                                                        "--share", std::to_string(o_.sharePercent)});
        f_.driver = made.at("driver");
        f_.dbms = made.at("dbms");
        log_ << "  driver " << f_.driver << ", server " << f_.dbms << "\n";
        log_ << "  workload: " << o_.rows << " rows made in " << seconds(std::stod(made.at("seconds"))) << "\n"
             << std::flush;

        if (!engine_.pg && std::any_of(o_.rttMs.begin(), o_.rttMs.end(), [](double ms) { return ms > 0; }))
            f_.notes.push_back("SQLite has no network: its methods run without the relay");
        for (const Condition& condition : conditionsFor(o_, engine_))
            runCondition(condition);
        measureMemory();
        if (o_.longMb > 0)
            measureLongValue();
        // Every table of this engine is dropped unless the options ask to keep them.
        if (!o_.keep)
            steps_.run("drop");
        // f_ is moved out, so run is meant to be called once per object.
        return std::move(f_);
    }

private:
    // A mismatch is recorded as a problem and the benchmark carries on.
    void expect(const std::string& what, long long got, long long want)
    {
        if (got != want)
            f_.problems.push_back(what + ": " + std::to_string(got) + ", expected " + std::to_string(want));
    }

    // The runner+journal step's arguments for its journal's sync.
    void addJournalSync(const std::string& method, std::vector<std::string>& arguments) const
    {
        // groupsAnnounced_ stays false until learnGroups has seen a runner run, so a
        // runner+journal run that comes before the runner also gets the per-record sync.
        if (method == "runner+journal" && !groupsAnnounced_)
            arguments.push_back("--sync-each-record");
    }

    // Each method in turn on a fresh copy, `rounds` times, then the copies compared.
    void runCondition(const Condition& condition)
    {
        // l refers into f_.conditions; it stays valid here because nothing else is added to that
        // vector before compare(l) returns.
        ConditionFigures& l = f_.conditions.emplace_back();
        l.condition = condition;
        // The relay lives until this method returns, so every round of the condition goes through
        // the same relay and the same counter.
        const std::unique_ptr<Relayed> relayed = condition.rttMs > 0 ? relayFor(o_, engine_, condition.rttMs) : nullptr;
        std::vector<std::string> where;
        if (relayed)
            where = relayed->stepArguments;
        // Under "off", the method's step is pointed at the quick source, the one on the same file
        // without the sync.
        if (condition.sync == "off")
            where.push_back("--quick-source");
        log_ << "  "
             << (relayed ? "through the relay, round trip " + milliseconds(condition.rttMs) : conditionName(condition))
             << "\n";

        // The order turns round every round so that no method always runs
        // right after another.
        std::vector<MethodTable> order;
        // The methods keep methodTables' order, limited to those the condition runs.
        for (const auto& m : methodTables())
            if (std::find(condition.methods.begin(), condition.methods.end(), m.method) != condition.methods.end())
                order.push_back(m);
        for (int round = 1; round <= o_.rounds; ++round) {
            log_ << "  round " << round << ":";
            for (const MethodTable& m : order) {
                // Each method converts a fresh copy of the source, so no run starts from rows that
                // an earlier run already converted.
                steps_.run("copy", {"--from", kSourceTable, "--table", m.table, "--quick-source"});
                std::vector<std::string> more = {"--table", m.table};
                more.insert(more.end(), where.begin(), where.end());
                addJournalSync(m.method, more);
                const MethodRun run = methodRun(steps_.run(m.method, more));
                l.runs[m.method].push_back(run);
                if (m.method == "runner")
                    learnGroups(run);
                log_ << " " << m.method << " " << seconds(run.seconds);
                if (run.roundTrips >= 0)
                    log_ << " (" << run.roundTrips << " round trips)";
                log_ << ";" << std::flush;
            }
            log_ << "\n";
            // With methods a, b and c, round 1 runs a b c, round 2 runs c b a, and round 3 runs a
            // b c again.
            std::reverse(order.begin(), order.end());
        }
        compare(l);
    }

    // Whether the engine announces its groups of rows, as the runner's first
    // run tells: the journal is then synced once per group, else per record.
    void learnGroups(const MethodRun& run)
    {
        // Only the runner's first run under the first condition that runs it decides; later runs
        // change nothing.
        if (runnerSeen_)
            return;
        runnerSeen_ = true;
        groupsAnnounced_ = run.groups > 0;
        if (!groupsAnnounced_ && run.rowsChanged > 0)
            f_.notes.push_back("the engine announced no groups of rows: runner wrote row by row like the window, "
                               "and runner+journal synced its journal per record");
    }

    // The last copies of the condition's methods against each other and the
    // source, and the rows each method said it read and wrote.
    void compare(ConditionFigures& l)
    {
        // A failed compare step is caught so that the row counts below are still checked;
        // identical then stays false and yusciiRows stays -1.
        try {
            std::string methods;
            // The condition's methods joined with commas, for example "runner,window,baseline".
            for (const auto& m : l.condition.methods)
                methods += (methods.empty() ? "" : ",") + m;
            const StepReport c = steps_.run("compare", {"--methods", methods});
            l.identical = true;
            l.yusciiRows = integer(c, "yuscii_rows");
            log_ << "  contents: identical, " << integer(c, "rows") << " rows (" << l.yusciiRows
                 << " with YUSCII); checked in " << seconds(std::stod(c.at("seconds"))) << "\n";
        } catch (const std::exception& e) {
            f_.problems.push_back(std::string("contents not shown identical: ") + e.what());
            log_ << "  contents: DIFFERENT (see above)\n";
        }
        const std::string at = " (" + conditionName(l.condition) + ")";
        for (const auto& [method, runs] : l.runs)
            for (const MethodRun& r : runs) {
                // The filtered UPDATE touches exactly the rows with a source character.
                if (method == "set-based") {
                    // The count to expect is known only when the compare step succeeded and
                    // reported its YUSCII rows.
                    if (l.identical)
                        expect("rows the filtered UPDATE changed" + at, r.rowsChanged, l.yusciiRows);
                    continue;
                }
                if (method == "set-based (all rows)") {
                    expect("rows the UPDATE of every row changed" + at, r.rowsChanged, f_.rows);
                    continue;
                }
                // The runner asks for the rows with a source character only
                // over a network (SQLite, in the process, is read whole).
                const bool filtered = (method == "runner" || method == "runner+journal") && f_.engine->pg;
                expect("rows " + method + " read" + at, r.rowsRead,
                       filtered ? yusciiRowCount(f_.rows, o_.sharePercent) : f_.rows);
                if (l.identical)
                    expect("rows " + method + " wrote" + at, r.rowsChanged, l.yusciiRows);
            }
    }

    // The runner over ten times the rows, in a process of its own, directly
    // (the relay changes no client memory; the sync neither).
    void measureMemory()
    {
        // The memory run uses a table of its own with the same share, so the N-row source stays
        // untouched.
        const StepReport made = steps_.run("workload", {"--table", kMemoryTable, "--rows", std::to_string(f_.bigRows),
                                                        "--share", std::to_string(o_.sharePercent)});
        log_ << "  memory run: " << f_.bigRows << " rows made in " << seconds(std::stod(made.at("seconds"))) << ";"
             << std::flush;
        // The memory run is a single run with no relay and no journal sync arguments.
        f_.big = methodRun(steps_.run("runner", {"--table", kMemoryTable, "--quick-source"}));
        log_ << " runner " << seconds(f_.big.seconds) << "\n" << std::flush;
        expect("rows the runner read at 10 x N", f_.big.rowsRead,
               f_.engine->pg ? yusciiRowCount(f_.bigRows, o_.sharePercent) : f_.bigRows);
    }

    // One long value, converted and written by the runner, without and with
    // its journal (the command-line runner keeps one by default), and the
    // least the driver holds to write it back (long_floor.cpp).
    void measureLongValue()
    {
        // The cast comes before the multiplication so that 2,048 MiB and more does not overflow an
        // int; 8 MiB gives 8,388,608 bytes.
        f_.longBytes = static_cast<long long>(o_.longMb) * 1024 * 1024;
        const std::string bytes = std::to_string(f_.longBytes);
        log_ << "  one value of " << o_.longMb << " MiB:" << std::flush;
        for (const std::string& method :
             {std::string("runner"), std::string("runner+journal"), kFloorCursorOpen, kFloorCursorClosed}) {
            // The long value is made anew before each method, because the previous method has
            // already converted it.
            steps_.run("long-workload", {"--table", kLongTable, "--bytes", bytes});
            std::vector<std::string> more = {"--table", kLongTable, "--quick-source"};
            addJournalSync(method, more);
            const MethodRun& run = f_.longRuns[method] = methodRun(steps_.run(method, more));
            log_ << " " << method << " " << seconds(run.seconds) << ";" << std::flush;
            expect("rows " + method + " wrote of the long value", run.rowsChanged, 1);
            // long-check reports "converted" as "yes" only when the value it finds is the whole
            // value, converted.
            if (steps_.run("long-check", {"--table", kLongTable, "--bytes", bytes})["converted"] != "yes")
                f_.problems.push_back("the long value was not converted whole by " + method);
        }
        // The command-line runner's run with its journal, and its undo.
        steps_.run("long-workload", {"--table", kLongTable, "--bytes", bytes});
        // The command-line runner must convert the value, and its undo must then bring back a
        // value that no longer reads as converted; either failure is one problem.
        steps_.run("cli", {"--cli-mode", "run", "--table", kLongTable});
        const bool converted
            = steps_.run("long-check", {"--table", kLongTable, "--bytes", bytes})["converted"] == "yes";
        f_.longUndo = methodRun(steps_.run("cli", {"--cli-mode", "undo", "--table", kLongTable}));
        log_ << " codeconvert-cli --undo " << seconds(f_.longUndo.seconds) << ";";
        if (!converted || steps_.run("long-check", {"--table", kLongTable, "--bytes", bytes})["converted"] == "yes")
            f_.problems.push_back("codeconvert-cli did not convert the long value and undo that");
        log_ << "\n  the command-line runner over one value of " << o_.longMb << " MiB:" << std::flush;
        // Each shape gets a fresh value once, and then every mode runs over that same value in
        // turn.
        for (const auto& shape : longValueShapes()) {
            steps_.run("long-workload", {"--table", kLongTable, "--bytes", bytes, "--shape", shape});
            log_ << " " << shape << " (" << std::flush;
            for (const auto& mode : cliModes()) {
                const MethodRun& run = f_.longShapes[shape][mode]
                    = methodRun(steps_.run("cli", {"--cli-mode", mode, "--table", kLongTable}));
                // No comma goes before the first mode.
                log_ << (mode == cliModes().front() ? "" : ", ") << mode << " " << seconds(run.seconds) << std::flush;
            }
            log_ << ");";
        }
        log_ << "\n";
    }

    const Options& o_;
    const Engine& engine_;
    const Steps steps_;
    std::ostream& log_;
    EngineFigures f_;
    // Together these record, after the first runner run, whether the engine announced its groups
    // of rows.
    bool groupsAnnounced_ = false, runnerSeen_ = false;
};

} // namespace

// A fresh EngineBenchmark is made for each engine, so the group flags and figures never carry over
// from one engine to another.
EngineFigures benchmarkEngine(const Options& o, const Engine& engine, std::ostream& log)
{
    return EngineBenchmark(o, engine, log).run();
}

} // namespace cc::bench
