// What the catalog says of a table before a run: its triggers (which fire
// on UPDATE, which are disabled), the columns the database computes (never
// written by the runner: tests/cli/charset_test.cpp), and the kind of table. SQL Server's statements are checked as
// text in tests/dataset/table_objects_text_test.cpp.

#include "dataset/table_objects.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scratch_tables.h"

namespace cc::test {
namespace {

// Each test makes its tables through ScratchTables on the fixture's own connection, and opens the
// converter's connection with connect() only after all the DDL, so the catalog it reads already
// holds every trigger, column and partition.
class TableObjectsTest : public EngineTest {
protected:
    ScratchTables tables{sql, "objects"};
};

TEST_F(TableObjectsTest, TriggersAndComputedColumnsAreNamed)
{
    // The log table is only where the triggers insert. Its rows are never checked.
    const std::string log = tables.create("log", "id int");
    // The column up is computed and stored by the database, so tableObjects must list it, and only
    // it, in generatedColumns.
    const std::string t = tables.create(
        "t", "id int primary key, name varchar(30), up varchar(40) GENERATED ALWAYS AS (upper(name)) STORED");
    // The rows go in before any trigger exists, so these inserts fire nothing.
    sql.exec("INSERT INTO " + t + " (id, name) VALUES (1, 'Ma}a'), (2, 'Ko~evje')");
    if (bench.pg()) {
        // PostgreSQL triggers need a function. One function backs all three triggers because only
        // their event and enabled state are under test.
        sql.exec("CREATE OR REPLACE FUNCTION " + t + "_log() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN INSERT INTO "
                 + log + " VALUES (NEW.id); RETURN NEW; END'");
        sql.exec("CREATE TRIGGER a_upd AFTER UPDATE ON " + t + " FOR EACH ROW EXECUTE FUNCTION " + t + "_log()");
        sql.exec("CREATE TRIGGER b_ins AFTER INSERT ON " + t + " FOR EACH ROW EXECUTE FUNCTION " + t + "_log()");
        sql.exec("CREATE TRIGGER c_off AFTER UPDATE ON " + t + " FOR EACH ROW EXECUTE FUNCTION " + t + "_log()");
        // c_off stays defined but disabled, so it must be shown as "(disabled)" rather than as
        // firing for each converted row.
        sql.exec("ALTER TABLE " + t + " DISABLE TRIGGER c_off");
    } else {
        // SQLite triggers carry their body inline and cannot be disabled, so only two exist there.
        sql.exec("CREATE TRIGGER a_upd AFTER UPDATE ON " + t + " BEGIN INSERT INTO " + log + " VALUES (NEW.id); END");
        sql.exec("CREATE TRIGGER b_ins AFTER INSERT ON " + t + " BEGIN INSERT INTO " + log + " VALUES (NEW.id); END");
    }
    connect();
    const dataset::TableObjects o = dataset::tableObjects(converter.connection(), t);
    // The indexed checks below rely on the triggers coming back in name order, which the a_, b_
    // and c_ prefixes make match the creation order. ASSERT_GE stops the test before any index
    // runs past the end.
    ASSERT_GE(o.triggers.size(), 2u);
    EXPECT_EQ(dataset::shownTrigger(o.triggers[0]), "a_upd (fires for each converted row)");
    EXPECT_EQ(dataset::shownTrigger(o.triggers[1]), "b_ins (not on UPDATE)");
    if (bench.pg()) {
        ASSERT_EQ(o.triggers.size(), 3u);
        EXPECT_EQ(dataset::shownTrigger(o.triggers[2]), "c_off (disabled)");
    }
    EXPECT_EQ(o.generatedColumns, std::vector<std::string>{"up"});
    // A plain table gets no kind note and nothing that makes the run refuse it.
    EXPECT_TRUE(o.kinds.empty());
    EXPECT_FALSE(o.refusal);

}

TEST_F(TableObjectsTest, PostgresPartitionsAndInheritanceAreNamed)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has neither partitions nor inheritance";
    const std::string parent = tables.name("parent");
    const std::string part = tables.name("part");
    const std::string child = tables.name("child");
    const std::string base = tables.create("base", "id int primary key, name varchar(30)");
    // These three tables are made by the raw CREATE statements below rather than by create, so
    // they are handed to ScratchTables with adopt.
    tables.adopt(child);
    tables.adopt(part);
    tables.adopt(parent);
    sql.exec("CREATE TABLE " + parent + " (id int, name varchar(30)) PARTITION BY RANGE (id)");
    sql.exec("CREATE TABLE " + part + " PARTITION OF " + parent + " FOR VALUES FROM (0) TO (100)");
    sql.exec("CREATE TABLE " + child + " (extra int) INHERITS (" + base + ")");
    connect();
    // kinds reads the catalog again on every call. Each table is expected to get exactly one kind
    // line.
    auto kinds = [&](const std::string& t) { return dataset::tableObjects(converter.connection(), t).kinds; };
    ASSERT_EQ(kinds(parent).size(), 1u);
    // rfind(prefix, 0) == 0 is a starts-with test: only the opening words are fixed, and whatever
    // detail follows is left free.
    EXPECT_EQ(kinds(parent)[0].rfind("partitioned table", 0), 0u);
    ASSERT_EQ(kinds(part).size(), 1u);
    EXPECT_EQ(kinds(part)[0].rfind("partition of " + parent, 0), 0u) << kinds(part)[0];
    ASSERT_EQ(kinds(child).size(), 1u);
    EXPECT_EQ(kinds(child)[0].rfind("inherits from " + base, 0), 0u) << kinds(child)[0];
    ASSERT_EQ(kinds(base).size(), 1u);
    // base was made as a plain table. It is still reported, because of the child that inherits
    // from it.
    EXPECT_EQ(kinds(base)[0], "has child tables: reading it reads their rows too");
}

} // namespace
} // namespace cc::test
