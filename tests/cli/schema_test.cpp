// The runner beside more than one schema and a table listed more than once:
// tables of another schema listed, converted and undone by their written
// names (SCHEMA.TABLE), never confused with a table of the same name in the
// default schema; a name listed twice and a partition listed beside its
// partitioned table read once, so that a dry run counts what the run writes.

#include "tests/cli/json_reader.h"
#include "tests/cli/run_cli.h"
#include "tests/support/quoting.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/sql_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_bench.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace cc::test {
namespace {

std::vector<std::string> outputLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SchemaTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};
    ScratchTables tables{sql, "schema"};
    TempFolder dir;
    std::vector<std::string> schemas; // dropped with all they hold at the end

    ~SchemaTest() override
    {
        for (const auto& s : schemas)
            sql.exec("DROP SCHEMA IF EXISTS " + quotedName(s) + " CASCADE");
    }

    std::string name(const std::string& shortName) const { return tables.name(shortName); }

    std::string makeSchema(const std::string& shortName)
    {
        const std::string schema = name(shortName);
        sql.exec("DROP SCHEMA IF EXISTS " + quotedName(schema) + " CASCADE");
        sql.exec("CREATE SCHEMA " + quotedName(schema));
        schemas.push_back(schema);
        return schema;
    }

    CliResult cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--dsn", bench.dsn});
        return runCli(args);
    }

    Json report(const std::string& path) { return parseJson(readFile(path)); }
};

TEST_F(SchemaTest, TablesOfAnotherSchemaAreListedConvertedAndUndoneByTheirWrittenNames)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has one schema";
    const std::string s2 = makeSchema("s2");
    const std::string t = name("t");
    // The same name in the default schema: the trap every statement must miss.
    tables.create("t", "id int primary key, a varchar(20)", {{"1", "Kova~"}});
    const std::string other = quotedName(s2) + "." + quotedName(t);
    const std::string dotted = quotedName(s2) + "." + quotedName(t + ".x");
    sql.exec("CREATE TABLE " + other + " (id int primary key, a varchar(20))");
    sql.exec("INSERT INTO " + other + " VALUES (1, '^ampa'), (2, 'Ko~evje')");
    sql.exec("CREATE TABLE " + dotted + " (id int primary key, a varchar(20))");
    sql.exec("INSERT INTO " + dotted + " VALUES (1, '@aba')");
    const auto defaultRows = sql.query("SELECT * FROM " + quotedName(t) + " ORDER BY id");
    const auto otherRows = sql.query("SELECT * FROM " + other + " ORDER BY id");
    const auto dottedRows = sql.query("SELECT * FROM " + dotted + " ORDER BY id");

    // Listed by their written names: the default schema's bare, the others'
    // with their schema, a part that holds a dot in double quotes.
    const auto listed = cli({"--list-tables"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const auto names = outputLines(listed.out);
    EXPECT_TRUE(holds(names, t)) << listed.out;
    EXPECT_TRUE(holds(names, s2 + "." + t)) << listed.out;
    EXPECT_TRUE(holds(names, s2 + ".\"" + t + ".x\"")) << listed.out;

    // Both ways of writing a name reach the same table.
    const std::string journal = dir.file("run.journal.jsonl");
    const auto r = cli({"--table", s2 + "." + t, "--table", "\"" + s2 + "\".\"" + t + ".x\"", "--journal", journal,
                        "--report", dir.file("run.json")});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(sql.query("SELECT a FROM " + other + " ORDER BY id"), (std::vector<Row>{{"\xC8"
                                                                                       "ampa"},
                                                                                      {"Ko\xE8"
                                                                                       "evje"}}));
    EXPECT_EQ(sql.query("SELECT a FROM " + dotted), (std::vector<Row>{{"\x8E"
                                                                       "aba"}}));
    EXPECT_EQ(sql.query("SELECT * FROM " + quotedName(t) + " ORDER BY id"), defaultRows);
    const auto run = report(dir.file("run.json"));
    EXPECT_EQ(run.at("tables").at(0).at("table").get<std::string>(), s2 + "." + t);
    EXPECT_EQ(run.at("tables").at(1).at("table").get<std::string>(), s2 + ".\"" + t + ".x\"");
    EXPECT_EQ(run.at("totals").at("rowsChanged").get<long long>(), 3);
    EXPECT_NE(readFile(journal).find(R"("table":{"schema":")" + s2 + R"(","name":")" + t + R"("})"), std::string::npos);

    // The undo puts back only what the run wrote, in its schema.
    const auto u = runCli({"--undo", journal, "--report", dir.file("undo.json")});
    ASSERT_EQ(u.exitCode, 0) << u.out << u.err;
    EXPECT_EQ(report(dir.file("undo.json")).at("totals").at("valuesReverted").get<long long>(), 3);
    EXPECT_EQ(sql.query("SELECT * FROM " + other + " ORDER BY id"), otherRows);
    EXPECT_EQ(sql.query("SELECT * FROM " + dotted + " ORDER BY id"), dottedRows);
    EXPECT_EQ(sql.query("SELECT * FROM " + quotedName(t) + " ORDER BY id"), defaultRows);

    // The scan reads it by the same name.
    const auto scan = cli({"--scan", "--no-dictionaries", "--table", s2 + "." + t});
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_NE(scan.out.find(s2 + "." + t + ": 2 rows read, 2 rows would change"), std::string::npos) << scan.out;
}

// A data source like the bench's whose sessions find unqualified tables in
// `schema` first (another user's default schema on SQL Server), in a user
// configuration of its own: ODBCINI for the runner.
std::string searchPathSource(const TestBench& bench, const std::string& schema, const std::string& iniFile)
{
    std::istringstream system(readFile(bench.configDir + "/odbc.ini"));
    std::string section = "[SearchPath]\n";
    bool inBench = false;
    for (std::string line; std::getline(system, line);) {
        if (!line.empty() && line.front() == '[') {
            inBench = line == "[" + bench.dsn + "]";
            continue;
        }
        if (!inBench || line.empty())
            continue;
        if (line.rfind("ConnSettings=", 0) == 0)
            line += "; SET search_path TO " + quotedName(schema) + ", public";
        section += line + "\n";
    }
    writeFile(iniFile, section);
    return "SearchPath";
}

// The journal keeps the run's default schema: an undo whose connection
// finds unqualified names elsewhere still reverts the run's tables, never
// a table of the same name that happens to hold what the run wrote.
TEST_F(SchemaTest, TablesNamedWithoutASchemaAreRevertedInTheRunsDefaultSchema)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has one schema";
    const std::string s3 = makeSchema("s3");
    const std::string t = name("u");
    tables.create("u", "id int primary key, a varchar(20)", {{"1", "Kova~"}});
    const std::string twin = quotedName(s3) + "." + quotedName(t);
    sql.exec("CREATE TABLE " + twin + " (id int primary key, a varchar(20))");
    sql.exec("INSERT INTO " + twin + " VALUES (1, 'Kova\xE8')"); // what the run writes in public

    const std::string journal = dir.file("run.journal.jsonl");
    ASSERT_EQ(cli({"--table", t, "--journal", journal}).exitCode, 0);
    EXPECT_NE(readFile(journal).find(R"("defaultSchema":"public")"), std::string::npos);
    const std::string ini = dir.file("odbc-user.ini");
    const std::string other = searchPathSource(bench, s3, ini);
    const auto u
        = runCli({"--undo", journal, "--dsn", other, "--undo-on-other-source", "--report", dir.file("undo.json")},
                 {{"ODBCINI", ini}});
    ASSERT_EQ(u.exitCode, 0) << u.out << u.err;
    EXPECT_NE(u.out.find("they are reverted in public."), std::string::npos) << u.out;
    EXPECT_EQ(sql.query("SELECT a FROM " + quotedName(t)), (std::vector<Row>{{"Kova~"}}));
    EXPECT_EQ(sql.query("SELECT a FROM " + twin), (std::vector<Row>{{"Kova\xE8"}}));
}

// A name that is none stops the runner before it connects, saying why.
TEST_F(SchemaTest, ANameThatIsNoTableNameIsAUsageError)
{
    for (const char* given : {"a.b.c", "\"open", "\"a\"b"}) {
        SCOPED_TRACE(given);
        const auto r = cli({"--dry-run", "--table", given});
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(std::string("--table: ") + given + " is no table name"), std::string::npos) << r.err;
    }
}

// A dry run counts what the run then writes: a table listed twice (also by
// another name of it) and partitions listed beside their partitioned table
// are read once, under the table the run writes them through.
TEST_F(SchemaTest, ATableListedTwiceOrWithItsPartitionsIsReadOnce)
{
    const std::string t = name("t");
    tables.create("t", "id int primary key, a varchar(20)", {{"1", "Kova~"}, {"2", "Clean"}});
    std::vector<std::string> twice{t, t};
    if (bench.pg())
        twice.push_back("public." + t);
    std::string file;
    for (const auto& n : twice)
        file += text::toUtf8(n) + "\n";
    writeFile(dir.file("twice.txt"), file);
    for (const char* mode : {"--dry-run", "--scan"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args{mode, "--tables-file", dir.file("twice.txt"), "--report", dir.file("dry.json")};
        if (std::string(mode) == "--scan")
            args.push_back("--no-dictionaries");
        const auto dry = cli(args);
        ASSERT_EQ(dry.exitCode, 0) << dry.out << dry.err;
        EXPECT_EQ(report(dir.file("dry.json")).at("totals").at("rowsChanged").get<long long>(), 1);
        EXPECT_NE(dry.out.find("Table " + t + " is listed twice: it is read once."), std::string::npos) << dry.out;
        if (bench.pg())
            EXPECT_NE(dry.out.find("Table public." + t + " is listed twice (also as " + t + "): it is read once."),
                      std::string::npos)
                << dry.out;
    }
    const auto run = cli({"--tables-file", dir.file("twice.txt"), "--no-journal", "--report", dir.file("run.json")});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(report(dir.file("run.json")).at("totals").at("rowsChanged").get<long long>(), 1);

    if (!bench.pg())
        return; // SQLite has no partitions
    const std::string pt = name("pt");
    tables.adopt(pt);
    sql.exec("CREATE TABLE " + quotedName(pt) + " (id int primary key, a varchar(20)) PARTITION BY RANGE (id)");
    sql.exec("CREATE TABLE " + quotedName(pt + "1") + " PARTITION OF " + quotedName(pt)
             + " FOR VALUES FROM (0) TO (10)");
    sql.exec("CREATE TABLE " + quotedName(pt + "2") + " PARTITION OF " + quotedName(pt)
             + " FOR VALUES FROM (10) TO (20)");
    sql.exec("INSERT INTO " + quotedName(pt) + " VALUES (1, '^ampa'), (11, 'Ko~evje'), (12, 'Clean')");

    // The default list holds the partitioned table, not its partitions.
    const auto listed = cli({"--list-tables"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const auto names = outputLines(listed.out);
    EXPECT_TRUE(holds(names, pt)) << listed.out;
    EXPECT_FALSE(holds(names, pt + "1")) << listed.out;
    EXPECT_FALSE(holds(names, pt + "2")) << listed.out;

    const std::vector<std::string> all{"--table", pt + "1", "--table", pt, "--table", pt + "2"};
    for (const char* mode : {"--dry-run", "--scan"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args{mode, "--report", dir.file("dry.json")};
        if (std::string(mode) == "--scan")
            args.push_back("--no-dictionaries");
        args.insert(args.end(), all.begin(), all.end());
        const auto dry = cli(args);
        ASSERT_EQ(dry.exitCode, 0) << dry.out << dry.err;
        const auto dryReport = report(dir.file("dry.json"));
        EXPECT_EQ(dryReport.at("totals").at("rowsChanged").get<long long>(), 2);
        EXPECT_EQ(dryReport.at("tables").size(), 1u);
        EXPECT_NE(dry.out.find("Table " + pt + "1 is a partition of " + pt
                               + ", which is listed too: its rows are read and counted there."),
                  std::string::npos)
            << dry.out;
    }
    std::vector<std::string> args{"--no-journal", "--report", dir.file("run.json")};
    args.insert(args.end(), all.begin(), all.end());
    const auto written = cli(args);
    ASSERT_EQ(written.exitCode, 0) << written.out << written.err;
    EXPECT_EQ(report(dir.file("run.json")).at("totals").at("rowsChanged").get<long long>(), 2);
    EXPECT_EQ(sql.query("SELECT a FROM " + quotedName(pt) + " ORDER BY id"), (std::vector<Row>{{"\xC8"
                                                                                                "ampa"},
                                                                                               {"Ko\xE8"
                                                                                                "evje"},
                                                                                               {"Clean"}}));
}

} // namespace
} // namespace cc::test
