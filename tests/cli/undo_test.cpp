// A run and its undo with the built codeconvert-cli against the real
// drivers: the journal it writes, the tables put back byte for byte, values
// that another session changed or deleted since the run kept as conflicts,
// and a journal that cannot be made stopping the run before any write.
// Every check of the database goes through an independent connection. Also
// what an undo meets: a damaged or joined journal, another data source, rows
// that cannot be reverted, a lock, a key that cannot locate its row.

#include "journal/crc32.h"
#include "journal/reader.h"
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

#include <regex>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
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

    // The shop created and converted by a run; its journal and the
    // tables before the run.
    struct RunDone {
        std::vector<TableShape> shapes;
        std::vector<std::vector<Row>> before;
        std::string journal;
    };
    RunDone runShop(const std::string& journal = "run.journal.jsonl")
    {
        RunDone done{createShop(), {}, dir.file(journal)};
        done.before = snapshot(done.shapes);
        const auto r = run(done.shapes, done.journal);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return done;
    }
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at + 1));
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines)
        text += l;
    return text;
}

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
        writer.finish("done", header.started);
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

// A journal damaged in the middle is undone up to the damage only: the
// rows recorded after it may have been written and are not reverted, so
// the undo is partial (exit 1), in its output and its report.
TEST_F(UndoTest, AJournalDamagedInTheMiddleIsUndonePartiallyAndSaysSo)
{
    const RunDone done = runShop();
    const auto converted = snapshot(done.shapes);
    auto lines = linesOf(readFile(done.journal));
    ASSERT_GT(lines.size(), 5u);
    lines[3][lines[3].size() / 2] ^= 0x01; // line 4: a row's record
    writeFile(done.journal, joined(lines));

    const auto u = undo(done.journal, {"--report", dir.file("undo.json")});
    EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
    EXPECT_NE(u.out.find("Warning: journal " + done.journal + ": line 4 is damaged"), std::string::npos) << u.out;
    EXPECT_NE(u.out.find("Partial: the journal could be read only up to line 4"), std::string::npos) << u.out;
    const auto report = parseJson(readFile(dir.file("undo.json")));
    EXPECT_EQ(report.at("result").get<std::string>(), "partial");
    EXPECT_EQ(report.at("partialAtLine").get<int>(), 4);
    EXPECT_NE(report.at("journalDamage").get<std::string>().find("line 4 is damaged"), std::string::npos);
    EXPECT_EQ(report.at("totals").at("rows").get<int>(), 2);
    EXPECT_NE(snapshot(done.shapes), converted) << "the rows before the damage were not reverted";
    EXPECT_NE(snapshot(done.shapes), done.before) << "rows after the damage were reverted";
}

// Two journals joined into one file may be of different runs and data
// sources, in either order: refused before anything is written.
TEST_F(UndoTest, TwoJournalsJoinedAreRefusedBeforeAnyWrite)
{
    const RunDone done = runShop();
    const auto converted = snapshot(done.shapes);
    const std::string journal = readFile(done.journal);
    writeFile(dir.file("joined.jsonl"), journal + journal);

    const auto u = undo(dir.file("joined.jsonl"), {"--report", dir.file("undo.json")});
    EXPECT_EQ(u.exitCode, 2) << u.out << u.err;
    const std::size_t second = linesOf(journal).size() + 1;
    const std::string said = "holds a second journal from line " + std::to_string(second)
                             + " on (two journals joined into one file): nothing is undone from it";
    EXPECT_NE(u.err.find(said), std::string::npos) << u.err;
    EXPECT_EQ(snapshot(done.shapes), converted);
    // The report asked for tells the refusal.
    const auto report = parseJson(readFile(dir.file("undo.json")));
    EXPECT_EQ(report.at("result").get<std::string>(), "refused");
    EXPECT_NE(report.at("failure").get<std::string>().find(said), std::string::npos) << report.dump();
}

// A line sealed again after its content was changed into a record no run
// writes: the checksum holds, the record does not. It is damage at its
// line, as a checksum that does not match is: the undo is partial, and
// nothing of the bad record is used.
TEST_F(UndoTest, ARecordNoRunWritesIsDamageAtItsLine)
{
    const struct {
        const char* what;
        std::string from, to;
        const char* reason;
    } cases[] = {
        {"no changes", R"("changes":[{)", R"("changes":[],"x":[{)", "the row has no changed column"},
        {"no key", R"("key":[{)", R"("key":[],"x":[{)", "the row has no key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunDone done = runShop(std::string(c.what) + ".journal.jsonl");
        auto lines = linesOf(readFile(done.journal));
        ASSERT_GT(lines.size(), 5u);
        std::string& line = lines[3]; // line 4: a row's record
        line.replace(line.find(c.from), c.from.size(), c.to);
        const std::string body = line.substr(0, line.rfind(R"(,"crc32":")")) + "}";
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(journal::crc32(body)));
        line = body.substr(0, body.size() - 1) + R"(,"crc32":")" + digits + "\"}\n";
        writeFile(done.journal, joined(lines));

        const auto u = undo(done.journal, {"--report", dir.file("undo.json")});
        EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
        EXPECT_NE(u.out.find("line 4 is damaged (" + std::string(c.reason) + ")"), std::string::npos) << u.out;
        const auto report = parseJson(readFile(dir.file("undo.json")));
        EXPECT_EQ(report.at("result").get<std::string>(), "partial");
        EXPECT_EQ(report.at("partialAtLine").get<int>(), 4);
        EXPECT_EQ(report.at("totals").at("rows").get<int>(), 2);
        EXPECT_TRUE(report.at("failure").is_null()) << report.dump();
        EXPECT_TRUE(report.at("conflicts").empty()) << report.dump();
        EXPECT_NE(snapshot(done.shapes), done.before) << "rows after the bad record were reverted";
    }
}

void rewriteHeader(const std::string& path, const std::function<void(journal::Header&)>& change);

// A journal cut at a line boundary (a copy taken while the run wrote it)
// has no end record: the undo reverts the rows it holds, says that the run
// did not finish or the file is cut, and ends as partial. A journal written
// before the end record was brought in is read as before, and said to be.
TEST_F(UndoTest, AJournalWithoutItsEndRecordIsUndonePartially)
{
    const RunDone done = runShop();
    const auto lines = linesOf(readFile(done.journal));
    ASSERT_GT(lines.size(), 5u);
    EXPECT_NE(lines.back().find(R"({"record":"end","rows":)" + std::to_string(lines.size() - 2) + R"(,"ended":")"),
              std::string::npos)
        << lines.back();
    EXPECT_NE(lines.back().find(R"(,"result":"done",)"), std::string::npos) << lines.back();
    // The header and the first three rows, as a copy taken then would hold.
    writeFile(dir.file("copy.jsonl"), joined({lines.begin(), lines.begin() + 4}));

    const auto u = undo(dir.file("copy.jsonl"), {"--report", dir.file("undo.json")});
    EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
    EXPECT_NE(u.out.find("Warning: journal " + dir.file("copy.jsonl")
                         + " has no end record after line 4: its run did not finish (it was killed, or its machine "
                           "stopped), or the file was cut or copied while the run wrote it"),
              std::string::npos)
        << u.out;
    EXPECT_NE(u.out.find("Partial: the journal could be read only up to line 5"), std::string::npos) << u.out;
    auto report = parseJson(readFile(dir.file("undo.json")));
    EXPECT_EQ(report.at("result").get<std::string>(), "partial");
    EXPECT_EQ(report.at("partialAtLine").get<int>(), 5);
    EXPECT_EQ(report.at("totals").at("rows").get<int>(), 3);
    EXPECT_NE(snapshot(done.shapes), done.before) << "the rows cut off were reverted";

    // The whole journal then reverts the rest, and is done.
    const auto whole = undo(done.journal);
    EXPECT_EQ(whole.exitCode, 0) << whole.out << whole.err;
    EXPECT_EQ(snapshot(done.shapes), done.before);

    // An older journal: no end record, and none promised by its header.
    rewriteHeader(done.journal, [](journal::Header& h) { h.endRecord = false; });
    const auto older = undo(done.journal, {"--report", dir.file("undo.json")});
    EXPECT_EQ(older.exitCode, 0) << older.out << older.err;
    EXPECT_NE(older.out.find("The journal is of an older version, which closes with no end record: whether the file "
                             "is whole cannot be told from it."),
              std::string::npos)
        << older.out;
    report = parseJson(readFile(dir.file("undo.json")));
    EXPECT_EQ(report.at("result").get<std::string>(), "done");
}

// The journal rewritten with another header, its rows as they were.
void rewriteHeader(const std::string& path, const std::function<void(journal::Header&)>& change)
{
    auto contents = journal::readJournal(path);
    change(contents.header);
    std::filesystem::remove(path);
    journal::JournalWriter writer(path, contents.header);
    for (const auto& row : contents.rows)
        writer.append(row);
    if (contents.header.endRecord)
        writer.finish(contents.end->result, contents.end->ended);
    else
        writer.sync();
}

// An undo connected to another data source, or to another database than
// the run's, is refused before any write, naming both, unless
// --undo-on-other-source says that is meant.
TEST_F(UndoTest, AnUndoOnAnotherDataSourceIsRefusedUnlessAskedFor)
{
    const RunDone done = runShop();
    const auto converted = snapshot(done.shapes);
    const std::string database = parseJson(readFile(dir.file("run.json"))).at("dataSource").get<std::string>();
    const std::string header = linesOf(readFile(done.journal)).front();
    ASSERT_NE(header.find(R"("database":")"), std::string::npos) << header;

    const auto other = undo(done.journal, {"--dsn", bench.bufferedDsn, "--report", dir.file("other.json")});
    EXPECT_EQ(other.exitCode, 2) << other.out << other.err;
    EXPECT_NE(other.err.find("the journal's run was on data source \"" + bench.dsn + "\" (database"), std::string::npos)
        << other.err;
    EXPECT_NE(other.err.find("this connection is to data source \"" + bench.bufferedDsn + "\""), std::string::npos)
        << other.err;
    EXPECT_NE(other.err.find("nothing was written"), std::string::npos) << other.err;
    EXPECT_EQ(parseJson(readFile(dir.file("other.json"))).at("result").get<std::string>(), "refused");
    EXPECT_EQ(snapshot(done.shapes), converted);

    // The same data source's name, but the run's database was another.
    const std::string moved = dir.file("moved.jsonl");
    std::filesystem::copy_file(done.journal, moved);
    rewriteHeader(moved, [](journal::Header& h) { h.database = "elsewhere"; });
    const auto elsewhere = undo(moved);
    EXPECT_EQ(elsewhere.exitCode, 2) << elsewhere.out << elsewhere.err;
    EXPECT_NE(elsewhere.err.find("(database \"elsewhere\"), this connection is to data source \"" + bench.dsn),
              std::string::npos)
        << elsewhere.err;
    EXPECT_EQ(snapshot(done.shapes), converted);

    // Asked for, it reverts there.
    const auto asked = undo(done.journal, {"--dsn", bench.bufferedDsn, "--undo-on-other-source"});
    EXPECT_EQ(asked.exitCode, 0) << asked.out << asked.err;
    EXPECT_NE(asked.out.find("as --undo-on-other-source asks"), std::string::npos) << asked.out;
    EXPECT_EQ(snapshot(done.shapes), done.before);
}

// A journal written before the header kept the database: the data
// source's name alone is compared, and it says so.
TEST_F(UndoTest, AnOlderJournalWithoutTheDatabaseComparesTheDataSourceOnly)
{
    const RunDone done = runShop();
    rewriteHeader(done.journal, [](journal::Header& h) { h.database.clear(); });
    const auto u = undo(done.journal);
    EXPECT_EQ(u.exitCode, 0) << u.out << u.err;
    EXPECT_NE(u.out.find("only the data source's name is compared"), std::string::npos) << u.out;
    EXPECT_EQ(snapshot(done.shapes), done.before);
    const auto refused = undo(done.journal, {"--dsn", bench.bufferedDsn});
    EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
}

// A row that cannot be reverted is a conflict that names its reason, and the
// undo goes on with every other row and table.
TEST_F(UndoTest, ARowThatCannotBeRevertedIsAConflictAndTheUndoGoesOn)
{
    const struct {
        const char* what;
        const char* table;    // whose rows are conflicts; the other table is reverted whole
        std::string afterRun; // the application's change after the run
        const char* column;   // a column of a conflict
        const char* reason;   // in its text
    } cases[] = {
        {"table dropped", "partners", "DROP TABLE " + quotedName(name("partners")), "name",
         "the table is not there any more (dropped or renamed since the run)"},
        {"table renamed", "partners",
         "ALTER TABLE " + quotedName(name("partners")) + " RENAME TO " + quotedName(name("partners_old")), "city",
         "the table is not there any more (dropped or renamed since the run)"},
        // The run changed the key A-[3 to A-Š3; the application then
        // inserted a new A-[3, which the revert would collide with.
        {"old key taken again", "articles",
         "INSERT INTO " + quotedName(name("articles")) + " VALUES ('A-[3', 'Nov', 1)", "code",
         "the database refused the value before: it breaks a constraint now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tables.adopt(name("partners_old"));
        const RunDone done = runShop(std::string(c.what) + ".journal.jsonl");
        sql.exec(c.afterRun);

        const auto u = undo(done.journal, {"--report", dir.file("undo.json")});
        EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
        EXPECT_EQ(u.err.find("undo stopped"), std::string::npos) << u.err;
        const auto report = parseJson(readFile(dir.file("undo.json")));
        EXPECT_EQ(report.at("result").get<std::string>(), "conflicts");
        bool found = false;
        for (const auto& conflict : report.at("conflicts")) {
            EXPECT_EQ(conflict.at("table").get<std::string>(), text::toUtf8(name(c.table)));
            EXPECT_EQ(conflict.at("reason").get<std::string>(), "notReverted");
            const std::string text = conflict.at("text").get<std::string>();
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            found = found || conflict.at("column").get<std::string>() == c.column;
        }
        EXPECT_TRUE(found) << u.out;
        EXPECT_NE(u.out.find("Conflict: table " + text::toUtf8(name(c.table))), std::string::npos) << u.out;
        // The other table is as before the run.
        const std::size_t other = std::string(c.table) == "partners" ? 1 : 0;
        EXPECT_EQ(snapshot({done.shapes[other]}).front(), done.before[other]);
        dropTable(sql, name("partners_old"));
    }
}

// A column dropped or renamed since the run: its values are conflicts that
// say so, and every other value is reverted where it still holds what the
// run wrote; a changed value and a deleted row keep their own reasons.
TEST_F(UndoTest, AColumnGoneKeepsItsValuesAndTheRestOfTheTableIsReverted)
{
    const TableShape shape{"c1",
                           "id int primary key, a varchar(40), b varchar(40)",
                           "id",
                           {
                               {"1", "Kova~", "Ko~evje"},
                               {"2", "^ampa", "[kofja"},
                               {"3", "Pla~ilo", "@alec"},
                               {"4", "Clean", "~"},    // only the column that goes changed
                               {"5", "Clean", "{ola"}, // that, and the row goes too
                           }};
    const std::string table = quotedName(name("c1"));
    const struct {
        const char* what;
        std::string afterRun;
    } cases[] = {
        {"renamed", "ALTER TABLE " + table + " RENAME COLUMN b TO bb"},
        {"dropped", "ALTER TABLE " + table + " DROP COLUMN b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        create(shape);
        const auto before = snapshot({shape}).front();
        const std::string journal = dir.file(std::string(c.what) + ".journal.jsonl");
        ASSERT_EQ(run({shape}, journal).exitCode, 0);
        const auto converted = snapshot({shape}).front();
        ASSERT_NE(converted, before);

        sql.exec("UPDATE " + table + " SET a = 'Kova\xE8 in sinovi' WHERE id = 1");
        sql.exec("DELETE FROM " + table + " WHERE id IN (2, 5)");
        sql.exec(c.afterRun);

        const auto u = undo(journal, {"--report", dir.file("undo.json")});
        EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
        const auto report = parseJson(readFile(dir.file("undo.json")));
        EXPECT_EQ(report.at("result").get<std::string>(), "conflicts");
        std::set<std::tuple<std::string, std::string, std::string, bool>> conflicts;
        for (const auto& conflict : report.at("conflicts"))
            conflicts.insert({conflict.at("key").get<std::string>(), conflict.at("column").get<std::string>(),
                              conflict.at("reason").get<std::string>(), conflict.at("rowGone").get<bool>()});
        const std::set<std::tuple<std::string, std::string, std::string, bool>> expected{
            {"id=1", "a", "changed", false}, {"id=1", "b", "columnGone", false}, {"id=2", "a", "rowGone", true},
            {"id=2", "b", "rowGone", true},  {"id=3", "b", "columnGone", false}, {"id=4", "b", "columnGone", false},
            {"id=5", "b", "rowGone", true},
        };
        EXPECT_EQ(conflicts, expected) << u.out;
        EXPECT_NE(u.out.find("column b: the column is not there any more (dropped or renamed since the run)"),
                  std::string::npos)
            << u.out;
        // Row 3's a, which still held what the run wrote, is back.
        EXPECT_EQ(sql.query("SELECT id, a FROM " + table + " ORDER BY id"),
                  (std::vector<Row>{{"1", "Kova\xE8 in sinovi"}, {"3", "Pla~ilo"}, {"4", "Clean"}}));
        dropTable(sql, name("c1"));
    }
}

// A row another session holds locked: the undo gives up after
// --lock-timeout with the message a run gives (table, key, seconds).
TEST_F(UndoTest, ALockWaitIsToldAsARunTellsIt)
{
    const RunDone done = runShop();
    SqlSession application(bench.dsn);
    application.beginTransaction();
    application.exec("UPDATE " + quotedName(name("articles")) + " SET price = price + 1 WHERE price = 4590");

    const auto u = undo(done.journal, {"--lock-timeout", "1"});
    application.endTransaction(false);
    EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
    EXPECT_NE(u.err.find("Table \"" + text::toUtf8(name("articles")) + "\", row code="), std::string::npos) << u.err;
    // The wait as measured: 1 s, on SQLite too, whose data source on the
    // test bench would wait 5 s by its own "Timeout".
    EXPECT_TRUE(
        std::regex_search(u.err, std::regex("another session holds the row locked; gave up after 1\\.[0-9] s, ")))
        << u.err;
    EXPECT_NE(u.err.find("Once the cause is mended, the same undo run again reverts"), std::string::npos) << u.err;
    const auto again = undo(done.journal);
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(snapshot(done.shapes), done.before);
}

// The application changes a long value while the undo is about to put it
// back: the undo never writes over the change. PostgreSQL's undo reads the
// committed value at once, then waits for the row and finds it changed
// (what it holds then is not known); SQLite's waits for the database's
// write lock before it reads, and reads the change.
TEST_F(UndoTest, ALongValueChangedWhileTheUndoWaitsToPutItBackIsKept)
{
    const TableShape notes{"notes", "id int primary key, note text", "id", {{"1", std::string(40000, 'x') + "~end"}}};
    create(notes);
    const std::string journal = dir.file("run.journal.jsonl");
    ASSERT_EQ(run({notes}, journal).exitCode, 0);
    SqlSession application(bench.dsn);
    application.beginTransaction();
    application.exec("UPDATE " + quotedName(name("notes")) + " SET note = 'edited' WHERE id = 1");
    std::thread commit([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        application.endTransaction(true);
    });
    const auto u = undo(journal, {"--report", dir.file("undo.json")});
    commit.join();
    EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
    const auto report = parseJson(readFile(dir.file("undo.json")));
    ASSERT_EQ(report.at("conflicts").size(), 1u) << u.out;
    EXPECT_EQ(report.at("conflicts").at(0).at("now").get<std::string>(),
              bench.pg() ? "(changed during the undo)" : "edited");
    EXPECT_EQ(sql.scalar("SELECT note FROM " + quotedName(name("notes"))), "edited");
}

// A long value that the database refuses to take back is a conflict, and
// the rows after it are reverted and stay reverted: whatever the undo held
// open for the refused row (SQLite's write lock) ends with it.
TEST_F(UndoTest, ARefusedLongValueIsAConflictAndTheRowsAfterItAreReverted)
{
    const RunDone done = runShop();
    const std::string partners = quotedName(name("partners"));
    if (bench.pg())
        sql.exec("ALTER TABLE " + partners + " ADD CONSTRAINT no_old_note CHECK (right(note, 4) <> '~end')");
    else
        // SQLite cannot add a CHECK to a table: a trigger refuses as one would.
        sql.exec("CREATE TRIGGER " + quotedName(name("no_old_note")) + " BEFORE UPDATE OF note ON " + partners
                 + " WHEN NEW.note LIKE '%~end' BEGIN SELECT RAISE(ABORT, 'CHECK constraint failed: no_old_note'); "
                   "END");

    const auto u = undo(done.journal, {"--report", dir.file("undo.json")});
    EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
    const auto report = parseJson(readFile(dir.file("undo.json")));
    EXPECT_EQ(report.at("result").get<std::string>(), "conflicts") << u.out << u.err;
    for (const auto& c : report.at("conflicts")) {
        EXPECT_EQ(c.at("key").get<std::string>(), "id=3");
        EXPECT_EQ(c.at("reason").get<std::string>(), "notReverted");
    }
    // Row 3 keeps what the run wrote; every other row is as before the run,
    // read on a connection of its own after the undo ended.
    auto expected = done.before;
    expected[0][2] = snapshot(done.shapes)[0][2];
    EXPECT_NE(expected[0][2], done.before[0][2]);
    EXPECT_EQ(snapshot(done.shapes), expected);
}

// The connection lost in the middle of an undo (its server session ended
// while it waited for a row): it stops there and is no conflict; the values
// reverted stay reverted, and the same undo run again reverts the rest.
TEST_F(UndoTest, ALostConnectionStopsTheUndoAndTheSameUndoAgainRevertsTheRest)
{
    if (!bench.pg())
        GTEST_SKIP() << "a server session to end: PostgreSQL";
    const RunDone done = runShop();
    SqlSession application(bench.dsn);
    application.beginTransaction();
    application.exec("UPDATE " + quotedName(name("articles")) + " SET price = price + 1 WHERE price = 4590");
    // Its sessions are named "codeconvert"; the tests of one driver run one at a time.
    const std::string app = "codeconvert";
    StartedCli cli({"--undo", done.journal, "--lock-timeout", "60"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sql.scalar("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + app
                      + "' AND wait_event_type = 'Lock'")
           != "1") {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the undo never waited for the row";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sql.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + app + "'");
    const CliResult u = cli.wait();
    application.endTransaction(false);

    EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
    EXPECT_EQ(u.out.find("Conflict"), std::string::npos) << u.out;
    EXPECT_NE(u.err.find("the same undo run again reverts"), std::string::npos) << u.err;
    EXPECT_NE(snapshot(done.shapes), done.before);
    const auto again = undo(done.journal);
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(snapshot(done.shapes), done.before);
}

// A key of approximate numbers (SQLite's REAL 0.30000000000000004) that a
// driver cannot find its row by: the row cannot be located by its key; it
// is not "gone".
TEST_F(UndoTest, ARowItsApproximateKeyCannotLocateIsNotCalledGone)
{
    const std::string table = name("real_key");
    tables.adopt(table);
    sql.exec("CREATE TABLE " + quotedName(table) + " (k " + (bench.pg() ? "double precision" : "real")
             + " primary key, name varchar(40))");
    sql.exec("INSERT INTO " + quotedName(table) + " VALUES (0.1 + 0.2, 'Kova~')");
    const std::string journal = dir.file("real.journal.jsonl");
    runCli({"--dsn", bench.dsn, "--journal", journal, "--table", text::toUtf8(table)});

    const auto u = undo(journal, {"--report", dir.file("undo.json")});
    const auto report = parseJson(readFile(dir.file("undo.json")));
    for (const auto& conflict : report.at("conflicts")) {
        EXPECT_FALSE(conflict.at("rowGone").get<bool>()) << u.out;
        EXPECT_EQ(conflict.at("reason").get<std::string>(), "notLocated");
        EXPECT_NE(u.out.find("the row cannot be located by its key"), std::string::npos) << u.out;
    }
    EXPECT_EQ(sql.scalar("SELECT count(*) FROM " + quotedName(table)), "1");
    EXPECT_EQ(sql.scalar("SELECT name FROM " + quotedName(table)), "Kova~");
}

// --lock-timeout bounds every wait of a run for another session's lock, on
// SQLite too: there the driver waits by its connection's "Timeout" (5 s in
// the test bench's data source), which the run sets to the lock timeout.
TEST_F(UndoTest, TheLockTimeoutBoundsTheRunsWaitForALockedRow)
{
    const auto shapes = createShop();
    const auto before = snapshot(shapes);
    SqlSession application(bench.dsn);
    application.beginTransaction();
    application.exec("UPDATE " + quotedName(name("articles")) + " SET price = price + 1 WHERE price = 4590");

    const auto start = std::chrono::steady_clock::now();
    const auto r = runCli({"--dsn", bench.dsn, "--table", text::toUtf8(name("articles")), "--journal",
                           dir.file("locked.jsonl"), "--lock-timeout", "1"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    application.endTransaction(false);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_TRUE(
        std::regex_search(r.err, std::regex("another session holds the row locked; gave up after 1\\.[0-9] s, ")))
        << r.err;
    EXPECT_LT(seconds, 4.0) << r.err;
    EXPECT_EQ(snapshot(shapes), before);
}

// A write that is slow (here a trigger that sleeps) but waits for no lock is
// neither cancelled nor told as a lock: only lock waits are bounded by
// --lock-timeout, in the run and in the undo.
TEST_F(UndoTest, ASlowWriteIsNeitherCancelledNorCalledALock)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has no sleep for a trigger, and its driver cancels no statement by a time limit";
    const std::string table = name("slow");
    const std::string function = name("slow_trigger");
    tables.adopt(table);
    sql.exec("CREATE TABLE " + quotedName(table) + " (id int primary key, name varchar(40))");
    sql.exec("INSERT INTO " + quotedName(table) + " VALUES (1, 'Kova~ d.o.o.')");
    sql.exec("CREATE OR REPLACE FUNCTION " + quotedName(function)
             + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(1.5); RETURN NULL; END $$");
    sql.exec("CREATE TRIGGER slow AFTER UPDATE ON " + quotedName(table) + " FOR EACH STATEMENT EXECUTE FUNCTION "
             + quotedName(function) + "()");
    const std::string journal = dir.file("slow.jsonl");
    const auto r
        = runCli({"--dsn", bench.dsn, "--table", text::toUtf8(table), "--journal", journal, "--lock-timeout", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("locked"), std::string::npos) << r.err;
    EXPECT_EQ(sql.scalar("SELECT name FROM " + quotedName(table) + " WHERE id = 1"), "Kova\xE8 d.o.o.");
    const auto u = undo(journal, {"--lock-timeout", "1"});
    EXPECT_EQ(u.exitCode, 0) << u.out << u.err;
    EXPECT_EQ(sql.scalar("SELECT name FROM " + quotedName(table) + " WHERE id = 1"), "Kova~ d.o.o.");
    sql.exec("DROP TABLE " + quotedName(table));
    sql.exec("DROP FUNCTION " + quotedName(function) + "()");
}

} // namespace
} // namespace cc::test

namespace cc::test {
namespace {

// A key the run converted locates, in the undo, only the row the run
// wrote: a record whose write never committed (the converted key was
// another row's already) touches nothing, and a row under the converted
// key that nothing shows to be the run's (the application deleted the
// run's row and inserted its own under that key) is a conflict, not
// reverted.
TEST_F(UndoTest, AConvertedKeyRevertsOnlyTheRowTheRunWrote)
{
    struct Case {
        const char* what;
        const char* columns;
        std::vector<Row> rows;
        std::vector<std::string> batch;
        std::vector<std::string> afterRun; // the application, after the run
        std::string afterUndo; // the administrator, after the first undo; then the undo again
        const char* orderBy;
    };
    const std::string city = name("city"), c5 = name("c5");
    const Case cases[] = {
        {"the run stopped on a key another row held", "name varchar(40) primary key, pop int",
         {{"Ko~evje", "1"}, {"Ljubljana", "2"}, {"[kofja Loka", "3"}, {"Ko~a", "4"}, {"Ko\xE8"
                                                                                      "a",
                                                                                      "5"}},
         {"--batch", "1"}, {}, "DELETE FROM " + quotedName(city) + " WHERE name = 'Ko~a'", "pop"},
        {"the application's own row under the converted key", "k varchar(20) primary key, a varchar(40), n int",
         {{"Ko~a", "x~", "1"}},
         {},
         {"DELETE FROM " + quotedName(c5), "INSERT INTO " + quotedName(c5) + " VALUES ('Ko\xE8" "a', 'app row', 99)"},
         "", "n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string table = n++ == 0 ? city : c5;
        tables.create(n == 1 ? "city" : "c5", c.columns, c.rows);
        const std::string journal = dir.file("key" + std::to_string(n) + ".journal.jsonl");
        std::vector<std::string> args{"--dsn", bench.dsn, "--journal", journal, "--table", text::toUtf8(table)};
        args.insert(args.end(), c.batch.begin(), c.batch.end());
        const auto r = runCli(args);
        if (!c.batch.empty()) {
            // The run's failure names the row that holds the converted key.
            EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
            EXPECT_NE(r.err.find("row name='Ko~a': its key once converted (name='Ko\xC4\x8D"
                                 "a') is already the key of another row (name='Ko\xC4\x8D"
                                 "a')"),
                      std::string::npos)
                << r.err;
        }
        for (const std::string& statement : c.afterRun)
            sql.exec(statement);
        const std::string select = "SELECT * FROM " + quotedName(table) + " ORDER BY " + c.orderBy;
        auto expected = sql.query(select);

        const auto u = undo(journal, {"--report", dir.file("undo.json")});
        EXPECT_EQ(u.exitCode, 1) << u.out << u.err;
        EXPECT_EQ(sql.query(select), expected) << u.out;
        EXPECT_NE(u.out.find("cannot be shown to be the row the run wrote"), std::string::npos) << u.out;
        if (c.afterUndo.empty())
            continue;
        sql.exec(c.afterUndo);
        expected = sql.query(select);
        const auto again = undo(journal);
        EXPECT_EQ(again.exitCode, 1) << again.out << again.err;
        EXPECT_EQ(sql.query(select), expected) << again.out;
    }
}

} // namespace
} // namespace cc::test
