// The JSON report: a strict reader takes it back with the run's figures.

#include "cli/report.h"
#include "cli/run_stats.h"
#include "tests/cli/json_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace cc::cli {
namespace {

TEST(Report, AStrictReaderTakesItBackWithTheFiguresOfTheRun)
{
    RunStats s;
    // Single-byte text goes in, and the reader gets back the UTF-8 form given in the checks, so
    // the report re-encodes every text field.
    s.dataSource = "Trelun\xE8";
    s.userName = "sa";
    // JSON-sensitive characters such as the backslash; the check on from expects them back
    // unchanged, which tests the escaping.
    s.from = "^@[]\\~`{}|";
    s.to = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0";
    s.started = "2026-12-14T10:00:00Z";
    // 1.23449 comes back as 1.234, so the report keeps seconds to three decimals.
    s.seconds = 1.23449;
    TableStats t;
    t.name = "partnerji";
    t.status = TableStatus::Failed;
    t.rowsRead = 9;
    t.rowsChanged = 2;
    t.valuesChanged = 3;
    ColumnStats name;
    name.name = "naziv";
    name.type = "varchar";
    name.valuesChanged = 3;
    name.examples = {excerpt("Kova~", "Kova\xE8")};
    ColumnStats tags;
    tags.name = "oznake";
    tags.type = "unknown";
    tags.skipped = true;
    t.columns = {name, tags};
    // The message has no closing period, and the check on message expects one added.
    t.failure = Failure{"ERROR: refused;\nError while executing the query", {{"P0001", 7, "ERROR: refused"}}, false};
    s.tables = {t};
    // Totals are derived from the tables, so the check on rowsRead expects the single table's 9.
    s.totals = totalsOf(s.tables);
    s.result = RunResult::Failed;
    s.failure = t.failure;
    // An index into tables, which the report gives as the table's name.
    s.failedTable = 0;

    const auto doc = test::parseJson(reportJson(s));
    EXPECT_EQ(doc.at("dataSource"), "Trelun\xC4\x8D");
    EXPECT_EQ(doc.at("map").at("from"), "^@[]\\~`{}|");
    EXPECT_EQ(doc.at("elapsedSeconds").get<double>(), 1.234);
    EXPECT_EQ(doc.at("result"), "failed");
    EXPECT_EQ(doc.at("totals").at("rowsRead"), 9);
    EXPECT_EQ(doc.at("totals").at("valuesChanged"), 3);
    const auto& table = doc.at("tables").at(0);
    EXPECT_EQ(table.at("status"), "failed");
    EXPECT_EQ(table.at("columns").at(0).at("type"), "varchar");
    EXPECT_EQ(table.at("columns").at(0).at("examples").at(0).at("after"), "Kova\xC4\x8D");
    // The flag is written for columns that were not skipped as well.
    EXPECT_FALSE(table.at("columns").at(0).at("skipped").get<bool>());
    EXPECT_TRUE(table.at("columns").at(1).at("skipped").get<bool>());
    EXPECT_EQ(table.at("columns").at(1).at("type"), "unknown");
    EXPECT_EQ(doc.at("failure").at("table"), "partnerji");
    EXPECT_EQ(doc.at("failure").at("message"), "ERROR: refused;\nError while executing the query.");
    // The states are gathered from the failure's records.
    EXPECT_EQ(doc.at("failure").at("sqlStates"), (test::Json{"P0001"}));
    EXPECT_EQ(doc.at("failure").at("records").at(0).at("nativeError"), 7);
}

} // namespace
} // namespace cc::cli
