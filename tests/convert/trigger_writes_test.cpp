// Triggers that write on their own (an audit row per update, a counter in
// another table bumped for each) never change what the run reports: each
// UPDATE's own count is the one read, the rows reported changed are exactly
// those converted, every row is told to the journal once. Each statement's
// rows go in key order, as a trigger that logs the ids sees them.

#include "tests/support/engine_fixture.h"
#include "tests/support/scratch_tables.h"

#include <algorithm>

namespace cc::test {
namespace {

struct ChangedRows : RecordingObserver {
    long long changed = 0;
    void rowDone(long long, long long, bool rowChanged) override { changed += rowChanged ? 1 : 0; }
};

class TriggerWritesTest : public EngineTest {
protected:
    ScratchTables tables{sql, "trig"};
    ChangedRows rows;
    std::vector<std::string> told; // the ids told to the journal

    // Table t (rows inserted in the given id order, each holding YUSCII but
    // the ids in `plain`), an audit log and a counter table that an AFTER
    // UPDATE trigger of t writes for every row it changes.
    std::string withWritingTrigger(const std::vector<int>& ids, const std::vector<int>& plain = {})
    {
        std::vector<Row> values;
        for (int id : ids) {
            const bool isPlain = std::find(plain.begin(), plain.end(), id) != plain.end();
            values.push_back({std::to_string(id), isPlain ? "plain" : "Ko~evje " + std::to_string(id)});
        }
        const std::string t = tables.create("t", "id int primary key, txt varchar(30)", values);
        const std::string audit = tables.create("audit", "seq int, id int");
        const std::string counter
            = tables.create("counter", "k int primary key, n int", {{"1", "0"}, {"2", "0"}, {"3", "0"}});
        if (bench.pg()) {
            sql.exec("CREATE OR REPLACE FUNCTION " + t + "_log() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN "
                     + "INSERT INTO " + audit + " SELECT COUNT(*) + 1, NEW.id FROM " + audit + "; INSERT INTO " + audit
                     + " VALUES (-1, NEW.id); UPDATE " + counter + " SET n = n + 1; RETURN NEW; END'");
            sql.exec("CREATE TRIGGER " + t + "_log AFTER UPDATE ON " + t + " FOR EACH ROW EXECUTE FUNCTION " + t
                     + "_log()");
        } else {
            sql.exec("CREATE TRIGGER " + t + "_log AFTER UPDATE ON " + t + " BEGIN INSERT INTO " + audit
                     + " SELECT COUNT(*) + 1, NEW.id FROM " + audit + "; INSERT INTO " + audit
                     + " VALUES (-1, NEW.id); UPDATE " + counter + " SET n = n + 1; END");
        }
        return t;
    }
    std::string runOn(const std::string& t, int batch)
    {
        converter.Options.batchRows = batch;
        converter.Options.beforeWrite
            = [&](const dataset::RowChange& c) { told.push_back(c.fields[c.keys.front()].value); };
        connect();
        return failure([&] {
            const auto map = convert::joinBoxes(convert::defaultSourceBoxes(), convert::defaultTargetBoxes());
            converter.convertTable(convert::CharMap(map->from, map->to), t, rows);
        });
    }
};

TEST_F(TriggerWritesTest, RowsReportedAreTheRowsConvertedWhateverTheTriggersWrite)
{
    for (int batch : {1, 10}) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        told.clear();
        rows.changed = 0;
        const std::string t = withWritingTrigger({1, 2, 3, 4}, {3});
        EXPECT_EQ(runOn(t, batch), "");
        EXPECT_EQ(rows.changed, 3);
        EXPECT_EQ(told.size(), 3u);
        EXPECT_EQ(text("SELECT COUNT(*) FROM " + t + " WHERE txt LIKE 'Ko\xE8%'"), "3");
        // The triggers did their own writes: two audit rows and three counter rows per converted row.
        EXPECT_EQ(text("SELECT COUNT(*) FROM " + tables.name("audit")), "6");
        EXPECT_EQ(text("SELECT SUM(n) FROM " + tables.name("counter")), "9");
    }
}

// Where a group's rows go as statements row by row (SQLite here; SQL
// Server's parameter arrays). PostgreSQL's one statement for many rows
// locks them in the order its plan visits them, whatever the order of its
// arrays: there a lost deadlock is sent again instead (deadlock_test.cpp).
TEST_F(TriggerWritesTest, GroupWritesItsRowsInKeyOrder)
{
    if (bench.pg())
        GTEST_SKIP() << "PostgreSQL writes a group as one statement; its plan picks the order";
    const std::string t = withWritingTrigger({5, 2, 9, 1, 7});
    EXPECT_EQ(runOn(t, 10), "");
    EXPECT_EQ(rows.changed, 5);
    const std::vector<Row> order = sql.query("SELECT id FROM " + tables.name("audit") + " WHERE seq > 0 ORDER BY seq");
    EXPECT_EQ(order, (std::vector<Row>{{"1"}, {"2"}, {"5"}, {"7"}, {"9"}}));
}

} // namespace
} // namespace cc::test
