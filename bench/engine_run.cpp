#include "bench/engine_run.h"

#include "bench/child.h"
#include "bench/ini_file.h"
#include "bench/relay.h"
#include "bench/shared_counter.h"
#include "bench/steps.h"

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

long long integer(const StepReport& r, const std::string& key)
{
    auto it = r.find(key);
    return it == r.end() ? -1 : std::stoll(it->second);
}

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
    const Options& options_;
    const Engine& engine_;
};

// The relay of one round trip time, and what a step is told to use it.
struct Relayed {
    SharedCounter roundTrips;
    std::unique_ptr<Relay> relay;
    std::vector<std::string> stepArguments;
};

std::unique_ptr<Relayed> relayFor(const Options& o, const Engine& engine, double rttMs)
{
    const std::string file = dataSourceFile(engine, o.testbench);
    const std::string host = iniValue(file, engine.dsn, "Servername");
    const std::string port = iniValue(file, engine.dsn, "Port");
    if (host.empty() || port.empty())
        throw std::runtime_error("the relay needs the server's Servername and Port from [" + engine.dsn + "] in "
                                 + file);
    auto r = std::make_unique<Relayed>();
    const auto oneWay = std::chrono::microseconds(std::llround(rttMs * 1000 / 2));
    r->relay = std::make_unique<Relay>(host, std::stoi(port), oneWay, r->roundTrips);
    r->stepArguments
        = {"--relay-port", std::to_string(r->relay->port()), "--round-trips-fd", std::to_string(r->roundTrips.fd())};
    return r;
}

} // namespace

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
    const auto slash = name.find('/');
    const std::string a = name.substr(0, slash), b = name.substr(slash + 1);
    if (!ran(a) || !ran(b))
        return std::nullopt;
    return fastest(a).seconds / fastest(b).seconds;
}

long EngineFigures::peakAtN(const std::string& method) const
{
    long peak = 0;
    for (const auto& c : conditions)
        if (c.ran(method))
            for (const auto& r : c.runs.at(method))
                peak = std::max(peak, r.peakKb);
    return peak;
}

EngineFigures benchmarkEngine(const Options& o, const Engine& engine, std::ostream& log)
{
    const Steps steps(o, engine);
    EngineFigures f;
    f.engine = &engine;
    f.rows = o.rows;
    f.bigRows = 10 * o.rows;
    log << "\n" << engine.title << " (" << engine.setting << ")\n" << std::flush;

    const std::string rows = std::to_string(o.rows), share = std::to_string(o.sharePercent);
    StepReport made = steps.run("workload", {"--table", kSourceTable, "--rows", rows, "--share", share});
    f.driver = made["driver"];
    f.dbms = made["dbms"];
    log << "  driver " << f.driver << ", server " << f.dbms << "\n";
    log << "  workload: " << rows << " rows made in " << seconds(std::stod(made["seconds"])) << "\n" << std::flush;

    auto expect = [&](const std::string& what, long long got, long long want) {
        if (got != want)
            f.problems.push_back(what + ": " + std::to_string(got) + ", expected " + std::to_string(want));
    };

    // PostgreSQL at each round trip time; SQLite, which has no network, with
    // and without its disk sync. With the sync every row-at-a-time commit
    // waits for the disk (some 12 ms here): the window and the baseline
    // would take minutes and time the disk alike, so they run without it.
    std::vector<Condition> conditions;
    std::vector<std::string> all, grouped;
    for (const auto& m : methodTables()) {
        all.push_back(m.method);
        if (m.method != "window" && m.method != "baseline")
            grouped.push_back(m.method);
    }
    if (engine.pg) {
        for (double rtt : o.rttMs)
            conditions.push_back({rtt, "", all});
    } else {
        if (std::any_of(o.rttMs.begin(), o.rttMs.end(), [](double ms) { return ms > 0; }))
            f.notes.push_back("SQLite has no network: its methods run without the relay");
        for (const auto& sync : o.sqliteSync)
            conditions.push_back({0, sync, sync == "off" ? all : grouped});
    }
    // Whether the engine announces its groups of rows (the runner's first
    // run tells): the journal is then synced once per group, else per record.
    bool groupsAnnounced = false, runnerSeen = false;
    for (const Condition& condition : conditions) {
        ConditionFigures& l = f.conditions.emplace_back();
        l.condition = condition;
        const double rtt = condition.rttMs;
        const std::unique_ptr<Relayed> relayed = rtt > 0 ? relayFor(o, engine, rtt) : nullptr;
        std::vector<std::string> where;
        if (relayed)
            where = relayed->stepArguments;
        if (condition.sync == "off")
            where.push_back("--quick-source");
        log << "  " << (relayed ? "through the relay, round trip " + milliseconds(rtt) : conditionName(condition))
            << "\n";

        // Each run gets a fresh copy of the workload. The order turns round
        // every round so that no method always runs right after another.
        std::vector<MethodTable> order;
        for (const auto& m : methodTables())
            if (std::find(condition.methods.begin(), condition.methods.end(), m.method) != condition.methods.end())
                order.push_back(m);
        for (int round = 1; round <= o.rounds; ++round) {
            log << "  round " << round << ":";
            for (const MethodTable& m : order) {
                steps.run("copy", {"--from", kSourceTable, "--table", m.table, "--quick-source"});
                std::vector<std::string> more = {"--table", m.table};
                more.insert(more.end(), where.begin(), where.end());
                if (m.method == "runner+journal" && !groupsAnnounced)
                    more.push_back("--sync-each-record");
                const MethodRun run = methodRun(steps.run(m.method, more));
                l.runs[m.method].push_back(run);
                if (m.method == "runner" && !runnerSeen) {
                    runnerSeen = true;
                    groupsAnnounced = run.groups > 0;
                    if (!groupsAnnounced && run.rowsChanged > 0)
                        f.notes.push_back("the engine announced no groups of rows: runner wrote row by row like the "
                                          "window, and runner+journal synced its journal per record");
                }
                log << " " << m.method << " " << seconds(run.seconds);
                if (run.roundTrips >= 0)
                    log << " (" << run.roundTrips << " round trips)";
                log << ";" << std::flush;
            }
            log << "\n";
            std::reverse(order.begin(), order.end());
        }

        // The last copies of all methods against each other and the source.
        try {
            std::string methods;
            for (const auto& m : condition.methods)
                methods += (methods.empty() ? "" : ",") + m;
            const StepReport c = steps.run("compare", {"--methods", methods});
            l.identical = true;
            l.yusciiRows = integer(c, "yuscii_rows");
            log << "  contents: identical, " << integer(c, "rows") << " rows (" << l.yusciiRows
                << " with YUSCII); checked in " << seconds(std::stod(c.at("seconds"))) << "\n";
        } catch (const std::exception& e) {
            f.problems.push_back(std::string("contents not shown identical: ") + e.what());
            log << "  contents: DIFFERENT (see above)\n";
        }
        const std::string at = " (" + conditionName(condition) + ")";
        for (const auto& [method, runs] : l.runs)
            for (const MethodRun& r : runs) {
                if (method == "set-based") {
                    expect("rows the UPDATE changed" + at, r.rowsChanged, f.rows);
                    continue;
                }
                expect("rows " + method + " read" + at, r.rowsRead, f.rows);
                if (l.identical)
                    expect("rows " + method + " wrote" + at, r.rowsChanged, l.yusciiRows);
            }
    }

    // Memory: the runner over ten times the rows, in a process of its own,
    // directly (the relay changes no client memory; the sync neither).
    made = steps.run("workload", {"--table", kMemoryTable, "--rows", std::to_string(f.bigRows), "--share", share});
    log << "  memory run: " << f.bigRows << " rows made in " << seconds(std::stod(made["seconds"])) << ";"
        << std::flush;
    f.big = methodRun(steps.run("runner", {"--table", kMemoryTable, "--quick-source"}));
    log << " runner " << seconds(f.big.seconds) << "\n" << std::flush;
    expect("rows the runner read at 10 x N", f.big.rowsRead, f.bigRows);

    // One long value, converted and written by the runner, without and
    // with its journal (the command-line runner keeps one by default).
    if (o.longMb > 0) {
        f.longBytes = static_cast<long long>(o.longMb) * 1024 * 1024;
        const std::string bytes = std::to_string(f.longBytes);
        log << "  one value of " << o.longMb << " MiB:" << std::flush;
        for (const std::string method : {"runner", "runner+journal"}) {
            steps.run("long-workload", {"--table", kLongTable, "--bytes", bytes});
            std::vector<std::string> more = {"--table", kLongTable, "--quick-source"};
            if (method == "runner+journal" && !groupsAnnounced)
                more.push_back("--sync-each-record");
            const MethodRun& run = f.longRuns[method] = methodRun(steps.run(method, more));
            log << " " << method << " " << seconds(run.seconds) << ";" << std::flush;
            expect("rows " + method + " wrote of the long value", run.rowsChanged, 1);
            if (steps.run("long-check", {"--table", kLongTable, "--bytes", bytes})["converted"] != "yes")
                f.problems.push_back("the long value was not converted whole by " + method);
        }
        log << "\n";
    }

    if (!o.keep)
        steps.run("drop");
    return f;
}

} // namespace cc::bench
