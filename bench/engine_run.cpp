#include "bench/engine_run.h"

#include "bench/child.h"
#include "bench/steps.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace cc::bench {

namespace {

std::string seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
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

} // namespace

double EngineFigures::best(const std::vector<MethodRun>& runs)
{
    double b = 0;
    for (std::size_t i = 0; i < runs.size(); ++i)
        b = i == 0 ? runs[i].seconds : std::min(b, runs[i].seconds);
    return b;
}

double EngineFigures::bestCpu(const std::vector<MethodRun>& runs)
{
    double b = 0;
    for (std::size_t i = 0; i < runs.size(); ++i)
        b = i == 0 ? runs[i].cpuSeconds : std::min(b, runs[i].cpuSeconds);
    return b;
}

long EngineFigures::peak(const std::vector<MethodRun>& runs)
{
    long p = 0;
    for (const auto& r : runs)
        p = std::max(p, r.peakKb);
    return p;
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

    // Each run gets a fresh copy of the workload. The order turns round
    // every round so that no method always runs right after another.
    struct Method {
        const char* step;
        const std::string* table;
        std::vector<MethodRun>* runs;
    };
    std::vector<Method> order = {{"product", &kProductTable, &f.product},
                                 {"baseline", &kBaselineTable, &f.baseline},
                                 {"set-based", &kSetBasedTable, &f.setBased}};
    for (int round = 1; round <= o.rounds; ++round) {
        log << "  round " << round << ":";
        for (const Method& m : order) {
            steps.run("copy", {"--from", kSourceTable, "--table", *m.table});
            m.runs->push_back(methodRun(steps.run(m.step, {"--table", *m.table})));
            log << " " << m.step << " " << seconds(m.runs->back().seconds) << " (client CPU "
                << seconds(m.runs->back().cpuSeconds) << ");" << std::flush;
        }
        log << "\n";
        std::reverse(order.begin(), order.end());
    }

    // The last copies of the three methods against each other and the source.
    try {
        const StepReport c = steps.run("compare");
        f.identical = true;
        f.yusciiRows = integer(c, "yuscii_rows");
        log << "  contents: identical, " << integer(c, "rows") << " rows (" << f.yusciiRows
            << " with YUSCII); checked in " << seconds(std::stod(c.at("seconds"))) << "\n";
    } catch (const std::exception& e) {
        f.problems.push_back(std::string("contents not shown identical: ") + e.what());
        log << "  contents: DIFFERENT (see above)\n";
    }
    auto expect = [&](const char* what, long long got, long long want) {
        if (got != want)
            f.problems.push_back(std::string(what) + ": " + std::to_string(got) + ", expected " + std::to_string(want));
    };
    for (const auto& r : f.product) {
        expect("rows the product read", r.rowsRead, f.rows);
        if (f.identical)
            expect("rows the product wrote", r.rowsChanged, f.yusciiRows);
    }
    for (const auto& r : f.baseline) {
        expect("rows the baseline read", r.rowsRead, f.rows);
        if (f.identical)
            expect("rows the baseline wrote", r.rowsChanged, f.yusciiRows);
    }
    for (const auto& r : f.setBased)
        expect("rows the UPDATE changed", r.rowsChanged, f.rows);

    // Memory: the product over ten times the rows, in a process of its own.
    made = steps.run("workload", {"--table", kMemoryTable, "--rows", std::to_string(f.bigRows), "--share", share});
    log << "  memory run: " << f.bigRows << " rows made in " << seconds(std::stod(made["seconds"])) << ";"
        << std::flush;
    f.big = methodRun(steps.run("product", {"--table", kMemoryTable}));
    log << " product " << seconds(f.big.seconds) << "\n" << std::flush;
    expect("rows the product read at 10 x N", f.big.rowsRead, f.bigRows);

    if (!o.keep)
        steps.run("drop");
    return f;
}

} // namespace cc::bench
