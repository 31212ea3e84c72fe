/*
 * Runs one named benchmark step inside the current process and prints its figures through report.
 * runStepHere picks the engine and builds the route, which goes through a relay port when one is
 * given; the inherited counter descriptor then feeds the stopwatch's round trips. It then
 * dispatches on the step's name to a method, a table chore or the comparison. methodTables lists
 * the method steps with their tables, and the drop and compare steps also walk that list.
 */
#include "bench/steps.h"

#include "bench/child.h"
#include "bench/cli_peak.h"
#include "bench/compare.h"
#include "bench/method.h"
#include "bench/odbc_link.h"
#include "bench/peak_memory.h"
#include "bench/shared_counter.h"
#include "bench/stopwatch.h"
#include "bench/workload.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace cc::bench {

namespace {

std::string fixed(double value)
{
    // Six digits after the point and never exponent form, so 1.5 becomes "1.500000".
    std::ostringstream out;
    out.precision(6);
    out << std::fixed << value;
    return out.str();
}

// The fields every method step reports, with this process's peak memory read once the method has
// finished.
void reportMethod(const MethodResult& result)
{
    report("seconds", fixed(result.seconds));
    report("cpu_seconds", fixed(result.cpuSeconds));
    report("rows_read", std::to_string(result.rowsRead));
    report("rows_changed", std::to_string(result.rowsChanged));
    report("round_trips", std::to_string(result.roundTrips));
    report("groups", std::to_string(result.groups));
    report("journal_syncs", std::to_string(result.journalSyncs));
    report("peak_kb", std::to_string(peakResidentKb()));
}

// With testbench "/tb" and engine "pg" this gives "/tb/pg/bench.journal.jsonl".
std::string journalFile(const Options& o) { return o.testbench + "/" + o.engine + "/bench.journal.jsonl"; }

// The product's settings for each of its methods.
ProductSettings productSettings(const Options& o)
{
    ProductSettings s;
    // The window step keeps the settings exactly as a default ProductSettings makes them.
    if (o.step == "window")
        return s;
    s.batchRows = kRunnerBatchRows;
    s.listenForGroups = true;
    // Only the all-rows runner reads every row; the other runner steps read only candidate rows.
    s.readCandidatesOnly = o.step != "runner (all rows)";
    if (o.step == "runner+journal") {
        s.journal = journalFile(o);
        s.syncEachRecord = o.syncEachRecord;
    }
    return s;
}

} // namespace

const std::vector<MethodTable>& methodTables()
{
    // Drop and compare walk this list in this order.
    static const std::vector<MethodTable> methods = {{"set-based", "bench_set_based"},
                                                     {"set-based (all rows)", "bench_set_based_all"},
                                                     {"runner", "bench_runner"},
                                                     {"runner (all rows)", "bench_runner_all"},
                                                     {"runner+journal", "bench_runner_journal"},
                                                     {"window", "bench_window"},
                                                     {"baseline", "bench_baseline"}};
    return methods;
}

int runStepHere(const Options& o)
{
    const Engine& engine = engineNamed(o.engine);
    useEngineConfiguration(engine, o.testbench);
    // quickSource picks the engine's other data source; the attribute list starts empty.
    Route route{o.quickSource ? engine.quickDsn : engine.dsn, {}};
    std::unique_ptr<SharedCounter> roundTrips;
    // Without a relay port no counter is ever set, so every Stopwatch in this step reports -1
    // round trips.
    if (o.relayPort) {
        // Overrides the data source's server: psqlODBC takes both from the connection string.
        route.attributes = {"Servername=127.0.0.1", "Port=" + std::to_string(o.relayPort)};
        if (o.roundTripsFd >= 0) {
            roundTrips = std::make_unique<SharedCounter>(o.roundTripsFd);
            // The unique_ptr keeps the counter alive for the rest of this function, which outlives
            // every Stopwatch made in it.
            countRoundTripsWith(roundTrips.get());
        }
    }
    // Started after the connection setup, so the workload, copy and compare steps time only their
    // own work.
    const Stopwatch watch;
    if (o.step == "runner" || o.step == "window" || o.step == "runner+journal" || o.step == "runner (all rows)") {
        reportMethod(runProduct(route, o.table, productSettings(o)));
    } else if (o.step == "baseline") {
        reportMethod(runBaseline(route, o.table));
    } else if (o.step == kFloorCursorOpen || o.step == kFloorCursorClosed) {
        reportMethod(runLongFloor(route, o.table, o.step == kFloorCursorClosed));
    } else if (o.step == "set-based" || o.step == "set-based (all rows)") {
        // everyRow is true only for "set-based (all rows)", which leaves out the WHERE clause.
        reportMethod(runSetBased(engine, route, o.table, o.step != "set-based"));
    } else if (o.step == "workload") {
        Link link(engine.quickDsn);
        makeWorkload(link, engine, o.table, o.rows, o.sharePercent);
        report("seconds", fixed(watch.wallSeconds()));
        report("driver", link.info(SQL_DRIVER_NAME) + " " + link.info(SQL_DRIVER_VER));
        report("dbms", link.info(SQL_DBMS_NAME) + " " + link.info(SQL_DBMS_VER));
    } else if (o.step == "long-workload") {
        Link link(engine.quickDsn);
        makeLongValue(link, engine, o.table, o.bytes, o.shape);
        report("seconds", fixed(watch.wallSeconds()));
    } else if (o.step == "cli") {
        const CliPeak peak
            = runCli(engine, o.cliMode, o.table, o.testbench + "/" + o.engine + "/bench.cli.journal.jsonl");
        report("seconds", fixed(peak.seconds));
        report("peak_kb", std::to_string(peak.peakKb));
        report("spawner_kb", std::to_string(peak.spawnerKb));
    } else if (o.step == "long-check") {
        Link link(engine.quickDsn);
        report("converted", longValueConverted(link, engine, o.table, o.bytes) ? "yes" : "no");
    } else if (o.step == "copy") {
        Link link(engine.quickDsn);
        copyTable(link, engine, o.from, o.table);
        report("seconds", fixed(watch.wallSeconds()));
    } else if (o.step == "drop") {
        Link link(engine.quickDsn);
        // An empty table option drops every table in this list; otherwise only the one named, and
        // only if it is in the list.
        std::vector<std::string> tables = {kSourceTable, kMemoryTable, kLongTable};
        for (const auto& m : methodTables())
            tables.push_back(m.table);
        for (const auto& table : tables)
            if (o.table.empty() || o.table == table)
                dropTable(link, table);
    } else if (o.step == "compare") {
        // An empty method list compares every method's table; names not in methodTables are
        // ignored.
        std::vector<std::string> copies;
        for (const auto& m : methodTables())
            if (o.methods.empty() || std::find(o.methods.begin(), o.methods.end(), m.method) != o.methods.end())
                copies.push_back(m.table);
        // Names that match no method leave no copy, which is an error rather than an empty
        // comparison.
        if (copies.empty())
            throw std::invalid_argument("no method to compare");
        const Comparison c = compareTables(engine, kSourceTable, copies, std::cerr);
        report("rows", std::to_string(c.rows));
        report("yuscii_rows", std::to_string(c.yusciiRows));
        report("differences", std::to_string(c.differences));
        report("seconds", fixed(watch.wallSeconds()));
        // Differences give exit status 1 after the counts are reported, so the caller still sees
        // them.
        if (c.differences > 0) {
            std::cerr << "codeconvert-bench: " << engine.title << ": the methods left different contents ("
                      << c.differences << " differences)\n";
            return 1;
        }
    } else {
        throw std::invalid_argument("unknown step \"" + o.step + "\"");
    }
    return 0;
}

} // namespace cc::bench
