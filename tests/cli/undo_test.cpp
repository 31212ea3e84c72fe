// A run and its undo with the built codeconvert-cli against the real
// drivers: the journal it writes, the tables put back byte for byte, values
// that another session changed or deleted since the run kept as conflicts,
// and a journal that cannot be made stopping the run before any write.
// Every check of the database goes through an independent connection.

#include "journal/writer.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/run_cli.h"
#include "tests/support/test_bench.h"
#include "tests/support/quoting.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/sql_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/yuscii.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <tuple>

#include <unistd.h>

namespace cc::test {
namespace {

struct TableShape {
    std::string name;
    std::string columns; // CREATE TABLE text
    std::string orderBy;
    std::vector<Row> rows;
};

class UndoTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};
    ScratchTables tables{sql, "undo"};
    TempFolder dir;

    std::string name(const std::string& shortName) const { return tables.name(shortName); }

    // Partners with every kind of value beside the text, a long text over
    // 32 KB, and articles whose key holds a source character.
    std::vector<TableShape> shop() const
    {
        const std::string longNote = std::string(40000, 'x') + "~end";
        return {
            {"partners",
             "id int primary key, name varchar(60), email varchar(60), note text, city char(20), "
             "price numeric(10,2), ratio double precision",
             "id",
             {
                 {"1", "Kova~ d.o.o.", "info@kovac.si", std::nullopt, "[kofja Loka", "12.50", "0.1"},
                 {"2", "Mesarija ^ampa", std::nullopt, "Pla~ilo v 30 dneh.\r\n", "Ko~evje", std::nullopt, std::nullopt},
                 {"3", "\\uro Kne`evi}", "djuro@amis.net", longNote, "Maribor", "0.00", "-1.5e300"},
                 {"4", "{tevilka [1] {x|y}", "", "", "Ptuj", "7", "3"},
                 {"5", "Clean", std::nullopt, std::nullopt, "Ljubljana", std::nullopt, "0"},
             }},
            {"articles",
             "code varchar(10) primary key, name varchar(60), price int",
             "price",
             {{"A-1", "~evlji delovni", "4590"}, {"A-[3", "@eblji 80 mm", "320"}, {"A-4", "Mleko", "119"}}},
        };
    }

    void create(const TableShape& shape) { tables.create(shape.name, shape.columns, shape.rows); }

    std::vector<std::vector<Row>> snapshot(const std::vector<TableShape>& shapes)
    {
        std::vector<std::vector<Row>> out;
        for (const auto& s : shapes)
            out.push_back(sql.query("SELECT * FROM " + quotedName(name(s.name)) + " ORDER BY " + s.orderBy));
        return out;
    }

    std::vector<TableShape> createShop()
    {
        auto shapes = shop();
        for (const auto& s : shapes)
            create(s);
        return shapes;
    }

    CliResult run(const std::vector<TableShape>& shapes, const std::string& journal)
    {
        std::vector<std::string> args{"--dsn", bench.dsn, "--journal", journal, "--report", dir.file("run.json")};
        for (const auto& s : shapes)
            args.insert(args.end(), {"--table", text::toUtf8(name(s.name))});
        return runCli(args);
    }

    CliResult undo(const std::string& journal, std::vector<std::string> more = {})
    {
        more.insert(more.begin(), {"--undo", journal});
        return runCli(more);
    }
};

TEST_F(UndoTest, RunThenUndoRestoresEveryTableByteForByte)
{
    const auto shapes = createShop();
    const auto before = snapshot(shapes);
    const std::string journal = dir.file("run.journal.jsonl");

    const auto r = run(shapes, journal);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Journal: " + journal + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(parseJson(readFile(dir.file("run.json"))).at("journal").get<std::string>(), journal);
    const auto converted = snapshot(shapes);
    ASSERT_NE(converted, before) << "the run changed nothing";

    // A dry undo shows what it would revert and writes nothing.
    const auto dry = undo(journal, {"--dry-run", "--report", dir.file("dry.json")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_NE(dry.out.find("Dry run: nothing was written."), std::string::npos) << dry.out;
    EXPECT_EQ(snapshot(shapes), converted);
    const auto dryReport = parseJson(readFile(dir.file("dry.json")));
    EXPECT_EQ(dryReport.at("mode").get<std::string>(), "undo-dry-run");
    const long long values = dryReport.at("totals").at("valuesReverted").get<long long>();
    EXPECT_GT(values, 0);

    const auto u = undo(journal, {"--report", dir.file("undo.json")});
    ASSERT_EQ(u.exitCode, 0) << u.out << u.err;
    EXPECT_EQ(snapshot(shapes), before);
    const auto report = parseJson(readFile(dir.file("undo.json")));
    EXPECT_EQ(report.at("result").get<std::string>(), "done");
    EXPECT_EQ(report.at("totals").at("valuesReverted").get<long long>(), values);
    EXPECT_TRUE(report.at("conflicts").empty());

    // The same undo again writes nothing and says so.
    const auto again = undo(journal, {"--report", dir.file("again.json")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("already reverted: nothing was written"), std::string::npos) << again.out;
    const auto againReport = parseJson(readFile(dir.file("again.json")));
    EXPECT_EQ(againReport.at("totals").at("valuesReverted").get<long long>(), 0);
    EXPECT_EQ(againReport.at("totals").at("valuesAlreadyReverted").get<long long>(), values);
    EXPECT_EQ(snapshot(shapes), before);
}

TEST_F(UndoTest, ValuesChangedOrRowsDeletedSinceTheRunAreConflictsAndKept)
{
    const auto shapes = createShop();
    const auto before = snapshot(shapes);
    const std::string journal = dir.file("run.journal.jsonl");
    ASSERT_EQ(run(shapes, journal).exitCode, 0);

    // The application goes on: a converted name is edited, a row deleted.
    const std::string partners = quotedName(name("partners"));
    sql.exec("UPDATE " + partners + " SET name = 'Kova\xE8 in sinovi' WHERE id = 1");
    sql.exec("DELETE FROM " + partners + " WHERE id = 4");

    const auto u = undo(journal, {"--report", dir.file("undo.json")});
    EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
    const auto report = parseJson(readFile(dir.file("undo.json")));
    EXPECT_EQ(report.at("result").get<std::string>(), "conflicts");
    std::set<std::tuple<std::string, std::string, bool, std::string>> conflicts;
    for (const auto& c : report.at("conflicts")) {
        EXPECT_EQ(c.at("table").get<std::string>(), text::toUtf8(name("partners")));
        conflicts.insert({c.at("key").get<std::string>(), c.at("column").get<std::string>(),
                          c.at("rowGone").get<bool>(), c.at("now").is_null() ? "" : c.at("now").get<std::string>()});
    }
    const std::set<std::tuple<std::string, std::string, bool, std::string>> expected{
        {"id=1", "name", false, "Kova\xC4\x8D in sinovi"},
        {"id=4", "name", true, ""},
    };
    EXPECT_EQ(conflicts, expected);
    EXPECT_NE(u.out.find("Conflict: table " + text::toUtf8(name("partners")) + ", row id=1, column name"),
              std::string::npos)
        << u.out;

    // Everything else is as before the run; the edit and the deletion stay.
    auto expectedRows = before;
    expectedRows[0][0][1] = "Kova\xE8 in sinovi";
    expectedRows[0].erase(expectedRows[0].begin() + 3);
    EXPECT_EQ(snapshot(shapes), expectedRows);
}

// Without --journal a run writes one in its current folder, named after the
// data source and its start, and the undo takes the data source from it.
TEST_F(UndoTest, ARunWritesItsJournalInTheCurrentFolderByDefault)
{
    const auto shapes = createShop();
    const auto before = snapshot(shapes);
    TempFolder work;
    std::vector<std::string> args{"--dsn", bench.dsn};
    for (const auto& s : shapes)
        args.insert(args.end(), {"--table", text::toUtf8(name(s.name))});
    const auto r = runCli(args, {}, work.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(work.path()))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    const std::string& journal = files.front();
    EXPECT_EQ(journal.rfind("codeconvert-" + bench.dsn + "-", 0), 0u) << journal;
    EXPECT_NE(journal.find(".journal.jsonl"), std::string::npos) << journal;
    EXPECT_NE(r.out.find("Journal: " + journal + "\n"), std::string::npos) << r.out;

    const auto u = runCli({"--undo", journal}, {}, work.path());
    EXPECT_EQ(u.exitCode, 0) << u.err;
    EXPECT_EQ(snapshot(shapes), before);

    // --no-journal writes none.
    TempFolder none;
    args.push_back("--no-journal");
    ASSERT_EQ(runCli(args, {}, none.path()).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_empty(none.path()));
}

// A row that the application changed between the run's read and its write:
// the run's first attempt found no row with the values read, so it read the
// row again and wrote it anew. Its journal holds both attempts; only the
// second reached the database, and undo puts back what that one found.
TEST_F(UndoTest, AnAttemptThatTheRunReadAgainAndRewroteIsNoConflict)
{
    const std::string table = name("retried");
    tables.adopt(table);
    sql.exec("CREATE TABLE " + quotedName(table) + " (id int primary key, name varchar(40))");
    sql.insert("INSERT INTO " + quotedName(table) + " VALUES (?, ?)", {"1", "Kova\xE8 in sin"});

    const std::string path = dir.file("retried.journal.jsonl");
    {
        journal::Header header;
        header.dataSource = bench.dsn;
        header.userName = "sa";
        header.from = yusciiChars;
        header.to = windows1250Letters;
        header.started = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        header.program = "codeconvert-cli";
        journal::JournalWriter writer(path, header);
        auto attempt = [&](const std::string& before, const std::string& after) {
            writer.append({table,
                           {{"id", journal::textValue("1")}},
                           {{"name", journal::textValue(before), journal::textValue(after)}}});
        };
        attempt("Kova~", "Kova\xE8");               // found the row changed: never written
        attempt("Kova~ in sin", "Kova\xE8 in sin"); // read again and written
        writer.sync();
    }

    const auto u = undo(path, {"--report", dir.file("undo.json")});
    EXPECT_EQ(u.exitCode, 0) << u.out << u.err;
    EXPECT_EQ(sql.scalar("SELECT name FROM " + quotedName(table) + " WHERE id = 1"), "Kova~ in sin");
    const auto report = parseJson(readFile(dir.file("undo.json")));
    EXPECT_TRUE(report.at("conflicts").empty());
    EXPECT_EQ(report.at("totals").at("valuesReverted").get<long long>(), 1);
    EXPECT_EQ(report.at("totals").at("attemptsNotWritten").get<long long>(), 1);
}

struct UnwritableJournal {
    const char* what;
    std::string (*path)(const TempFolder& dir);
    const char* message;
};

TEST_F(UndoTest, AJournalThatCannotBeCreatedStopsTheRunBeforeAnyWrite)
{
    const auto shapes = createShop();
    const auto before = snapshot(shapes);
    writeFile(dir.file("taken.jsonl"), "an earlier journal\n");
    const UnwritableJournal cases[] = {
        {"a missing folder", [](const TempFolder& d) { return d.file("no-such-folder/run.jsonl"); }, "does not exist"},
        {"an existing file", [](const TempFolder& d) { return d.file("taken.jsonl"); }, "cannot create the journal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run(shapes, c.path(dir));
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(shapes), before);
    }
    EXPECT_EQ(readFile(dir.file("taken.jsonl")), "an earlier journal\n");
}

} // namespace
} // namespace cc::test
