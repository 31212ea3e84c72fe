#include "bench/steps.h"

#include "bench/child.h"
#include "bench/compare.h"
#include "bench/method.h"
#include "bench/odbc_link.h"
#include "bench/peak_memory.h"
#include "bench/stopwatch.h"
#include "bench/workload.h"

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace cc::bench {

namespace {

std::string fixed(double value)
{
    std::ostringstream out;
    out.precision(3);
    out << std::fixed << value;
    return out.str();
}

void reportMethod(const MethodResult& result)
{
    report("seconds", fixed(result.seconds));
    report("cpu_seconds", fixed(result.cpuSeconds));
    report("rows_read", std::to_string(result.rowsRead));
    report("rows_changed", std::to_string(result.rowsChanged));
    report("peak_kb", std::to_string(peakResidentKb()));
}

} // namespace

int runStepHere(const Options& o)
{
    const Engine& engine = engineNamed(o.engine);
    useEngineConfiguration(engine, o.testbench);
    const Stopwatch watch;
    if (o.step == "product") {
        reportMethod(runProduct(engine, o.table));
    } else if (o.step == "baseline") {
        reportMethod(runBaseline(engine, o.table));
    } else if (o.step == "set-based") {
        reportMethod(runSetBased(engine, o.table));
    } else if (o.step == "workload") {
        Link link(engine.dsn);
        makeWorkload(link, engine, o.table, o.rows, o.sharePercent);
        report("seconds", fixed(watch.wallSeconds()));
        report("driver", link.info(SQL_DRIVER_NAME) + " " + link.info(SQL_DRIVER_VER));
        report("dbms", link.info(SQL_DBMS_NAME) + " " + link.info(SQL_DBMS_VER));
    } else if (o.step == "copy") {
        Link link(engine.dsn);
        copyTable(link, engine, o.from, o.table);
        report("seconds", fixed(watch.wallSeconds()));
    } else if (o.step == "drop") {
        Link link(engine.dsn);
        for (const auto& table : {kSourceTable, kProductTable, kBaselineTable, kSetBasedTable, kMemoryTable})
            if (o.table.empty() || o.table == table)
                dropTable(link, table);
    } else if (o.step == "compare") {
        const Comparison c
            = compareTables(engine, kSourceTable, {kProductTable, kBaselineTable, kSetBasedTable}, std::cerr);
        report("rows", std::to_string(c.rows));
        report("yuscii_rows", std::to_string(c.yusciiRows));
        report("differences", std::to_string(c.differences));
        report("seconds", fixed(watch.wallSeconds()));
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
