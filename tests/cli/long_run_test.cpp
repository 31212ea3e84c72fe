// Long runs through the built codeconvert-cli, once per driver: a run
// stopped at its deadline between two groups and resumed in the same
// journal, which one undo reverts whole; --verify on a run's work as it
// stands, and after the application changed some of it. Every check of the
// database goes through an independent connection.

#include "journal/reader.h"
#include "journal/writer.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/run_cli.h"
#include "tests/support/quoting.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/sql_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_bench.h"
#include "tests/support/yuscii.h"

#include <gtest/gtest.h>

#include <set>

namespace cc::test {
namespace {

class LongRunTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};
    ScratchTables tables{sql, "long"};
    TempFolder dir;
    const std::string big = tables.name("big"), small = tables.name("small");

    void SetUp() override
    {
        std::vector<Row> rows;
        for (int i = 1; i <= 40; ++i)
            rows.push_back({std::to_string(i), "Kova~ " + std::to_string(i), i % 5 ? "Plain" : "Ko~evje"});
        tables.create("big", "id int primary key, name varchar(40), city varchar(40)", rows);
        tables.create("small", "id int primary key, note varchar(40)",
                      {{"1", "Pla~ilo"}, {"2", "@ito"}, {"3", "clean"}});
    }

    std::vector<Row> snapshot(const std::string& table)
    {
        return sql.query("SELECT * FROM " + quotedName(table) + " ORDER BY id");
    }
    long long converted(const std::string& table, const std::string& column)
    {
        return std::stoll(sql.scalar("SELECT count(*) FROM " + quotedName(table) + " WHERE " + column
                                     + " NOT LIKE '%~%' AND " + column + " NOT LIKE '%@%'"));
    }
    std::set<std::string> keysOf(const std::vector<journal::RowRecord>& rows, std::size_t from, std::size_t to)
    {
        std::set<std::string> keys;
        for (std::size_t n = from; n < to; ++n)
            keys.insert(rows[n].table + "/" + rows[n].key.at(0).value.bytes);
        return keys;
    }
    static const Json& tableIn(const Json& report, const std::string& table)
    {
        for (const auto& t : report.at("tables"))
            if (t.at("table").get<std::string>() == table)
                return t;
        throw std::runtime_error("no table " + table + " in the report");
    }
};

TEST_F(LongRunTest, ADeadlineStopsBetweenGroupsAndAResumeFinishesInTheSameJournalWhichOneUndoReverts)
{
    const auto bigBefore = snapshot(big), smallBefore = snapshot(small);
    const std::string journal = dir.file("run.journal.jsonl");
    // Ten groups of four with 300 ms after each: the second's deadline
    // comes while the table is half-way, whatever the machine's speed.
    const auto stopped = runCli({"--dsn", bench.dsn, "--table", big, "--table", small, "--journal", journal, "--batch",
                                 "4", "--pause", "300", "--max-duration", "1s", "--report", dir.file("stop.json")});
    ASSERT_EQ(stopped.exitCode, 3) << stopped.out << stopped.err;
    EXPECT_NE(stopped.out.find("Stopped at the deadline ("), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("  tables done: none\n"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("  stopped in: " + big + " ("), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("  left: " + big + ", " + small + "\n"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("(pause 300 ms)"), std::string::npos) << "the progress shows the pace";
    const Json rep = parseJson(readFile(dir.file("stop.json")));
    EXPECT_EQ(rep.at("result"), "deadline");
    EXPECT_TRUE(rep.at("failure").at("deadline").get<bool>());
    EXPECT_FALSE(rep.at("failure").at("interrupted").get<bool>());
    EXPECT_EQ(tableIn(rep, big).at("status"), "stopped");
    EXPECT_EQ(tableIn(rep, small).at("status"), "not-reached");
    const long long written = converted(big, "name");
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 40);
    EXPECT_EQ(written % 4, 0) << "every row changes: the run stops between two groups";
    EXPECT_EQ(tableIn(rep, big).at("rowsChanged").get<long long>(), written);
    EXPECT_TRUE(snapshot(small) == smallBefore);
    const auto writtenFirst = sql.query("SELECT id FROM " + quotedName(big) + " WHERE name NOT LIKE '%~%'");
    const std::size_t firstPart = journal::readJournal(journal).rows.size();

    // Options that disagree with the journal are refused before anything.
    const auto other = runCli({"--resume", journal, "--table", small});
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_NE(other.err.find("--table " + small + " is not what the journal"), std::string::npos) << other.err;

    const auto resumed = runCli({"--resume", journal, "--report", dir.file("resume.json")});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    EXPECT_NE(resumed.out.find("(resumed after row " + std::to_string(firstPart) + ", at table " + big + ")"),
              std::string::npos)
        << resumed.out;
    EXPECT_EQ(converted(big, "name"), 40);
    EXPECT_EQ(converted(small, "note"), 3);
    const Json again = parseJson(readFile(dir.file("resume.json")));
    EXPECT_EQ(again.at("result"), "done");
    EXPECT_EQ(tableIn(again, big).at("rowsChanged").get<long long>(), 40 - written)
        << "rows converted before are not written again";

    // One journal, numbered on; the resumed part names no row the first
    // part wrote.
    const journal::JournalContents contents = journal::readJournal(journal);
    EXPECT_FALSE(contents.damage);
    ASSERT_GE(contents.rows.size(), firstPart);
    const auto resumedKeys = keysOf(contents.rows, firstPart, contents.rows.size());
    EXPECT_EQ(contents.rows.size() - firstPart, resumedKeys.size()) << "each row once in the resumed part";
    EXPECT_EQ(resumedKeys.size(), static_cast<std::size_t>(40 - written + 2));
    for (const Row& id : writtenFirst)
        EXPECT_EQ(resumedKeys.count(big + "/" + *id[0]), 0u) << "row " << *id[0] << " written again";

    // Both parts verified as one: a record of the group that was on its way
    // at the deadline, never written and recorded again, is no difference.
    const auto verified = runCli({"--verify", journal});
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;

    const auto undo = runCli({"--undo", journal, "--report", dir.file("undo.json")});
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_TRUE(parseJson(readFile(dir.file("undo.json"))).at("conflicts").empty());
    EXPECT_TRUE(snapshot(big) == bigBefore) << "one undo reverts both parts";
    EXPECT_TRUE(snapshot(small) == smallBefore);
}

TEST_F(LongRunTest, VerifyCountsTheRowsAsTheyStandAndWhatIsLeftToConvert)
{
    const std::string journal = dir.file("run.journal.jsonl");
    const auto run = runCli({"--dsn", bench.dsn, "--table", big, "--table", small, "--journal", journal});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const auto clean = runCli({"--verify", journal, "--report", dir.file("clean.json")});
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find(big + ": 40 rows as the run wrote them, 0 changed since, 0 gone, 0 never written"),
              std::string::npos)
        << clean.out;
    EXPECT_NE(clean.out.find("Still to convert: 0 rows."), std::string::npos) << clean.out;
    EXPECT_EQ(parseJson(readFile(dir.file("clean.json"))).at("result"), "verified");

    // The application changes one row, deletes another and adds one in YUSCII.
    sql.exec("UPDATE " + quotedName(big) + " SET name = 'Novak' WHERE id = 7");
    sql.exec("DELETE FROM " + quotedName(big) + " WHERE id = 8");
    sql.exec("INSERT INTO " + quotedName(big) + " VALUES (41, 'Mesarija ^ampa', 'Plain')");
    const auto changed = runCli({"--verify", journal, "--report", dir.file("changed.json")});
    EXPECT_EQ(changed.exitCode, 1) << changed.out << changed.err;
    EXPECT_NE(changed.out.find(big + ": 38 rows as the run wrote them, 1 changed since, 1 gone, 0 never written"),
              std::string::npos)
        << changed.out;
    EXPECT_NE(changed.out.find("id=7, name: changed since the run"), std::string::npos) << changed.out;
    EXPECT_NE(changed.out.find("Mesarija ^ampa  \xE2\x86\x92  Mesarija \xC4\x8C"
                               "ampa"),
              std::string::npos)
        << "the row left to convert shows as an example" << changed.out;
    const Json rep = parseJson(readFile(dir.file("changed.json")));
    EXPECT_EQ(rep.at("result"), "differences");
    const Json& rows = rep.at("journalRows");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("table"), big);
    EXPECT_EQ(rows[0].at("asWritten"), 38);
    EXPECT_EQ(rows[0].at("changedSince"), 1);
    EXPECT_EQ(rows[0].at("gone"), 1);
    EXPECT_EQ(rows[1].at("asWritten"), 2);
    const Json& left = rep.at("stillToConvert");
    EXPECT_EQ(left.at("mode"), "dry-run");
    EXPECT_EQ(left.at("totals").at("rowsChanged"), 1);
    EXPECT_EQ(tableIn(left, big).at("columns").at(0).at("column"), "name");
    EXPECT_EQ(tableIn(left, big).at("columns").at(0).at("valuesChanged"), 1);

    // Undone, every row holds its value before the run again.
    ASSERT_EQ(runCli({"--undo", journal}).exitCode, 1) << "the changed row is a conflict";
    const auto undone = runCli({"--verify", journal, "--report", dir.file("undone.json")});
    EXPECT_EQ(undone.exitCode, 1);
    const Json after = parseJson(readFile(dir.file("undone.json")));
    EXPECT_EQ(after.at("journalRows")[0].at("notWritten"), 38);
    EXPECT_EQ(after.at("journalRows")[1].at("notWritten"), 2);
}

// A killed run may leave its journal's last line cut short: the resume cuts
// it off (its row was never written) and writes on after the last sound
// record. Anything else that disagrees is refused before a write.
TEST_F(LongRunTest, AResumeCutsATornLastLineAndRefusesWhatDisagrees)
{
    const std::string journal = dir.file("run.journal.jsonl");
    const auto bigBefore = snapshot(big);
    // small first, with nothing to write: the resume starts at big.
    ASSERT_EQ(runCli({"--dsn", bench.dsn, "--table", small, "--table", big, "--journal", journal, "--batch", "4",
                      "--exclude", small + ".note"})
                  .exitCode,
              0);
    const std::string sound = readFile(journal);
    const std::size_t rows = journal::readJournal(journal).rows.size();

    const std::string torn = sound + "{\"record\":\"row\",\"row\":" + std::to_string(rows + 1) + ",\"table\":\"";
    writeFile(journal, torn);
    const auto resumed = runCli({"--resume", journal});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    EXPECT_NE(resumed.err.find("is incomplete"), std::string::npos) << resumed.err;
    // The resumed run closes the journal with an end record of its own (its
    // time may differ); every line before it is the first run's.
    const auto withoutEnd = [](const std::string& text) { return text.substr(0, text.rfind("{\"record\":\"end\"")); };
    EXPECT_EQ(withoutEnd(readFile(journal)), withoutEnd(sound)) << "the torn line is cut off and nothing is left to write";
    EXPECT_EQ(journal::readJournal(journal).rows.size(), rows);
    const std::string resumedJournal = readFile(journal);
    EXPECT_NE(resumed.out.find(small + ": done by the run resumed"), std::string::npos)
        << "the tables before the one it stopped in are done" << resumed.out;

    // A journal of a run that did not record its tables and options.
    journal::Header old = journal::readJournal(journal).header;
    old.run.reset();
    const std::string older = dir.file("older.journal.jsonl");
    {
        journal::JournalWriter writer(older, old);
    }
    // A line damaged in the middle: its row may have been written.
    std::string damaged = sound;
    damaged[damaged.find("\"row\":1,") + 7] = '7';
    const std::string middle = dir.file("damaged.journal.jsonl");
    writeFile(middle, damaged);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--resume", journal, "--dsn", "Other"}, "--dsn Other is not what the journal"},
        {{"--resume", journal, "--user", "someone"}, "--user someone is not what the journal"},
        {{"--resume", journal, "--from", "abcdefghij", "--to", "ABCDEFGHIJ"}, "--from/--to"},
        {{"--resume", journal, "--exclude", big + ".city"}, "--exclude " + big + ".city is not what the journal"},
        {{"--resume", journal, "--protect", "email"}, "--protect email is not what the journal"},
        {{"--resume", older}, "does not record its run's tables"},
        {{"--resume", middle}, "a journal is resumed only when at most its last line was cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile(journal), resumedJournal) << "a refused resume writes nothing";
    ASSERT_EQ(runCli({"--undo", journal}).exitCode, 0);
    EXPECT_TRUE(snapshot(big) == bigBefore);
}

} // namespace
} // namespace cc::test
