// The built codeconvert-cli and what each column can hold: the dry run and
// the scan show each column's encoding, and a run refuses, before anything
// is written, a column whose encoding lacks a letter the map writes (a
// LATIN2 database has no euro sign; PostgreSQL would store it as the control
// character U+0080 without an error).

#include "tests/cli/json_reader.h"
#include "tests/cli/run_cli.h"
#include "tests/support/quoting.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/sql_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_bench.h"

#include <gtest/gtest.h>

#include <fstream>

namespace cc::test {
namespace {

const std::string kFrom = "^@[]\\~`{}|";
const std::string kEuroTo = "ČŽŠĆĐčžš€đ"; // UTF-8, as typed

class CharsetCliTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    TempFolder dir;
};

TEST_F(CharsetCliTest, DryRunReportsEachColumnsEncoding)
{
    SqlSession sql(bench.dsn);
    ScratchTables tables(sql, "charsetcli");
    const std::string t = tables.create("shown", "id int primary key, name varchar(20), n int", {{"1", "Ma}a", "3"}});
    const CliResult r = runCli({"--dsn", bench.dsn, "--table", t, "--dry-run", "--report", dir.file("r.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string encoding = bench.pg() ? "WIN1250" : "bytes as written";
    EXPECT_NE(r.out.find("  encoding " + encoding + ": name\n"), std::string::npos) << r.out;
    const Json column = parseJson(readFile(dir.file("r.json")))["tables"][0]["columns"][0];
    EXPECT_EQ(column["column"], "name");
    EXPECT_EQ(column["charset"], encoding);
    EXPECT_EQ(column["lostLetters"], "");
}

TEST_F(CharsetCliTest, DryRunListsTriggersAndComputedColumns)
{
    SqlSession sql(bench.dsn);
    ScratchTables tables(sql, "objectscli");
    const std::string log = tables.create("log", "id int");
    const std::string t = tables.create(
        "t", "id int primary key, name varchar(30), up varchar(40) GENERATED ALWAYS AS (upper(name)) STORED");
    sql.exec("INSERT INTO " + t + " (id, name) VALUES (1, 'Ma}a')");
    if (bench.pg()) {
        sql.exec("CREATE OR REPLACE FUNCTION " + t + "_log() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN INSERT INTO "
                 + log + " VALUES (NEW.id); RETURN NEW; END'");
        sql.exec("CREATE TRIGGER audit AFTER UPDATE ON " + t + " FOR EACH ROW EXECUTE FUNCTION " + t + "_log()");
    } else {
        sql.exec("CREATE TRIGGER audit AFTER UPDATE ON " + t + " BEGIN INSERT INTO " + log + " VALUES (NEW.id); END");
    }
    const CliResult r = runCli({"--dsn", bench.dsn, "--table", t, "--dry-run", "--report", dir.file("o.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("  triggers: audit (fires for each converted row)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  computed by the database, left out: up\n"), std::string::npos) << r.out;
    const Json table = parseJson(readFile(dir.file("o.json")))["tables"][0];
    EXPECT_EQ(table["triggers"][0]["name"], "audit");
    EXPECT_EQ(table["triggers"][0]["onUpdate"], true);
    EXPECT_EQ(table["generatedColumns"], Json::array({"up"}));
    // The run writes the name and leaves the computed column to the database.
    const CliResult run = runCli({"--dsn", bench.dsn, "--table", t, "--no-journal"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(sql.scalar("SELECT COUNT(*) FROM " + log), "1");
}

TEST_F(CharsetCliTest, Latin2ColumnLosingTheEuroSignIsRefusedBeforeAnythingIsWritten)
{
    if (!bench.pg())
        GTEST_SKIP() << "only PostgreSQL has a database encoding to lack a letter";
    const std::string dsn = "CodeconvertPgLatin2";
    SqlSession sql(dsn);
    ScratchTables tables(sql, "charsetcli");
    // The first table converts cleanly; the second would lose the euro sign.
    const std::string clean = tables.create("clean", "id int primary key, n int", {{"1", "3"}});
    const std::string t
        = tables.create("euro", "id int primary key, name varchar(20), n int", {{"1", "Ma}a", "3"}, {"2", "Ko~evje", "4"}});
    const std::vector<Row> before = sql.query("SELECT * FROM " + quotedName(t) + " ORDER BY id");
    const std::vector<std::string> map{"--from", kFrom, "--to", kEuroTo};
    auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> a{"--dsn", dsn, "--table", clean, "--table", t};
        a.insert(a.end(), map.begin(), map.end());
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };

    // The scan names the encoding and the letter, and says what a run does.
    const CliResult scan = runCli(args({"--scan"}));
    EXPECT_EQ(scan.exitCode, 1) << scan.err;
    EXPECT_NE(scan.out.find("  encoding LATIN2: name\n"), std::string::npos) << scan.out;
    EXPECT_NE(scan.out.find("name: LATIN2 cannot hold €, which the map writes: a run refuses this column (--exclude "
                            + t + ".name leaves it out)"),
              std::string::npos)
        << scan.out;

    // The run: refused, nothing written, no journal made.
    const std::string journal = dir.file("run.journal.jsonl");
    const CliResult run = runCli(args({"--journal", journal, "--report", dir.file("run.json")}));
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("Table \"" + t + "\", column \"name\" (LATIN2) cannot hold €"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Nothing was written."), std::string::npos) << run.err;
    EXPECT_EQ(sql.query("SELECT * FROM " + quotedName(t) + " ORDER BY id"), before);
    EXPECT_FALSE(std::ifstream(journal).good());
    const Json report = parseJson(readFile(dir.file("run.json")));
    EXPECT_EQ(report["result"], "refused");
    EXPECT_NE(report["failure"]["message"].get<std::string>().find("(LATIN2) cannot hold €"), std::string::npos);

    // Left out, the column keeps its text and the rest of the run goes on.
    const CliResult excluded = runCli(args({"--no-journal", "--exclude", t + ".name"}));
    EXPECT_EQ(excluded.exitCode, 0) << excluded.err;
    EXPECT_EQ(sql.query("SELECT * FROM " + quotedName(t) + " ORDER BY id"), before);

    // The default map's ten letters are all in LATIN2.
    const CliResult plain = runCli({"--dsn", dsn, "--table", t, "--no-journal"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(sql.scalar("SELECT name FROM " + quotedName(t) + " WHERE id = 1"), "Ma\xE6"
                                                                                  "a");
}

} // namespace
} // namespace cc::test
