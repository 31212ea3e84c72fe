// The runner killed with SIGKILL in the middle of a run over 20,000 rows,
// at several moments: right after its journal's header, early, half-way and
// near the end, each right after a record reached the journal or right
// after a write reached the database. Afterwards the journal must read cleanly (at most a torn last
// line, which is ignored), every row that the database shows converted must
// have its record there, saying exactly what changed, and undo must put the
// table back byte for byte. Once, a second run first finishes the conversion
// and both journals are undone, newest first.
//
// Nothing here assumes one flush per row: the checks hold as well when rows
// are written in groups, each group's records flushed before it is sent.
// Every check of the database goes through an independent connection.

#include "journal/reader.h"
#include "tests/cli/growing_file.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/run_cli.h"
#include "tests/support/test_bench.h"
#include "tests/support/sql_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/yuscii.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include <unistd.h>

namespace cc::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 20000;
// The columns in the order every query reads them; the text columns are
// those a run converts.
const std::vector<std::string> kColumns = {"id", "name", "city", "note", "amount", "data"};
const std::set<std::string> kTextColumns = {"name", "city", "note"};

// The table as a finished run leaves it, and how many rows that run writes.
std::vector<Row> convertedTable(std::vector<Row> rows)
{
    for (auto& row : rows)
        for (std::size_t c = 0; c < kColumns.size(); ++c)
            if (kTextColumns.count(kColumns[c]) && row[c])
                row[c] = converted(*row[c]);
    return rows;
}

long long rowsToChange(const std::vector<Row>& rows)
{
    const auto done = convertedTable(rows);
    long long n = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
        n += rows[r] != done[r];
    return n;
}

// Follows the run's ODBC trace, line by line, for the moment a write has
// reached the database: a row's UPDATE answered (SQLExecute, or the last
// SQLParamData of one that sends a long value in pieces) while each row is
// committed on its own, or a commit (SQLEndTran) once the run has turned
// autocommit off (SQL_ATTR_AUTOCOMMIT, 102, set to 0) to write rows in groups.
// After the rows are read, the run executes nothing but its UPDATEs.
class WriteWatch {
public:
    void see(std::string_view line)
    {
        if (line.starts_with("SQLSetConnectAttr(") && line.find(", 102, 0)") != std::string_view::npos)
            groups_ = true;
        if (line.find(" = SQL_SUCCESS") == std::string_view::npos)
            return;
        if (line.starts_with("SQLEndTran(")
            || (!groups_ && (line.starts_with("SQLExecute(") || line.starts_with("SQLParamData("))))
            wrote_ = true;
    }
    bool wrote() const { return wrote_; }
    void forget() { wrote_ = false; }

private:
    bool groups_ = false;
    bool wrote_ = false;
};

// What a journal says about a table, checked against the table before and
// after the run.
struct Tally {
    long long rowsWritten = 0, rowsNotWritten = 0;
    long long valuesWritten = 0, valuesNotWritten = 0;
};

// Where in a row's write the kill lands: right after its record appeared in
// the journal (the UPDATE not yet sent, or on its way), or right after the
// database answered a write (the next record not yet made), where a run
// that recorded a row only after writing it would be caught.
enum class KillAt { ARecord, AWrite };

// A moment of the run: once its journal holds so many row records, the
// next record or the next write.
struct Moment {
    const char* name;
    int perMilleOfRows; // of the rows to change
    KillAt at;
    bool resume; // a second run finishes the conversion before the undo
    // The second run is --resume of the killed run's journal, and one undo
    // of that journal reverts both runs.
    bool resumeJournal = false;
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class CrashTest : public ::testing::TestWithParam<Moment> {
protected:
    const TestBench& bench = TestBench::get();
    // On SQLite the data source without disk syncs: a killed process leaves
    // SQLite's writes in the system's cache all the same (only a system
    // crash would need the syncs), and with them every UPDATE waited for the
    // disk, several milliseconds each on the test machine.
    const std::string dsn = bench.pg() ? bench.dsn : "CodeconvertBenchmarkSqlite";
    SqlSession sql{dsn};
    const std::string table = "crash" + std::to_string(getpid()) + "_items";
    // The runner's name on PostgreSQL's server, to see its session end.
    const std::string applicationName = "codeconvert-crash-" + std::to_string(getpid());
    TempFolder dir;

    void SetUp() override
    {
        dropTable(sql, table);
        sql.exec("CREATE TABLE " + table
                 + " (id int primary key, name varchar(60), city char(20), note text, amount numeric(12,2), data "
                 + bench.blobType() + ")");
        sql.exec("INSERT INTO " + table + rowsSql());
    }

    void TearDown() override { dropTable(sql, table); }

    // Every 40th row holds YUSCII, and no other: four in five in their
    // name and note (between them all ten source characters), the fifth in
    // its city alone; one in 25 of them has a note over 32 KB, and a row
    // beside it one without. 500 rows to change, and between two of them
    // 39 rows to read, more than the trace pipe lets the run go ahead of the
    // test (see runAndKill). Each written row waits for the journal's flush,
    // a few milliseconds on a busy disk: that bounds the test's time. NULLs,
    // empty notes, numbers, and bytes that hold the source characters too
    // and must never change.
    std::string rowsSql() const
    {
        const bool pg = bench.pg();
        const auto repeated = [pg](const std::string& text, int times) {
            return pg ? "repeat(" + text + ", " + std::to_string(times) + ")"
                      : "replace(hex(zeroblob(" + std::to_string(times) + ")), '00', " + text + ")";
        };
        const std::string name = "CASE WHEN i % 40 <> 0 THEN 'Novak d.o.o.' ELSE CASE (i / 40) % 5 "
                                 "WHEN 0 THEN 'Kova~ d.o.o.' WHEN 1 THEN 'Mesarija ^ampa' "
                                 "WHEN 2 THEN '@ELEZNINA [kofja Loka' WHEN 3 THEN '\\uro Kne`evi} {|]' "
                                 "ELSE 'Novak d.o.o.' END END || ' ' || i";
        const std::string city
            = "CASE WHEN i % 200 = 160 THEN 'Ko~evje' WHEN i % 20 = 8 THEN NULL ELSE 'Ljubljana' END";
        const std::string note
            = "CASE WHEN i % 1000 = 520 THEN "
              + repeated("'Dostava ~evljev in mle~nih izdelkov v Ko~evje, pla~ilo po povzetju. '", 600)
              + " WHEN i % 1000 = 521 THEN " + repeated("'Dostava blaga v skladisce, placilo v 30 dneh. '", 800)
              + " WHEN i % 11 = 0 THEN NULL WHEN i % 13 = 0 THEN ''"
                " WHEN i % 40 = 0 AND i % 200 <> 160 THEN 'Pla~ilo v 30 dneh, ra~un ' || i ELSE 'Placilo ' || i END";
        const std::string amount = "CASE WHEN i % 17 = 0 THEN NULL ELSE ((i * 7919) % 1000000) / 100.0 END";
        const std::string data = std::string("CASE WHEN i % 4 = 0 THEN NULL ELSE ")
                                 + (pg ? "decode('5e405b5d5c7e607b7d7c00ff', 'hex')" : "X'5E405B5D5C7E607B7D7C00FF'")
                                 + " END";
        const std::string values = "SELECT i, " + name + ", " + city + ", " + note + ", " + amount + ", " + data;
        const std::string n = std::to_string(kRows);
        if (pg)
            return " " + values + " FROM generate_series(1, " + n + ") AS s(i)";
        return " WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + n + ") " + values
               + " FROM s";
    }

    std::vector<Row> snapshot()
    {
        std::string list;
        for (const auto& c : kColumns)
            list += (list.empty() ? "" : ", ") + c;
        return sql.query("SELECT " + list + " FROM " + table + " ORDER BY id");
    }

    std::vector<std::string> runArguments(const std::string& journal) const
    {
        // Small groups: many commits, so that kills land between them.
        return {"--dsn", dsn, "--table", table, "--journal", journal, "--batch", "25"};
    }

    // Starts a run and kills it once its journal holds at least `records`
    // row records (a group may take it past that): at once, or at the next
    // write that its ODBC trace tells of. The trace goes into a pipe that
    // holds one page: the run cannot write more than that ahead of the test,
    // which reads it in small pieces once the records are there, so the kill
    // lands before the run has read the next 39 rows (several pages of
    // trace), let alone recorded the next row.
    CliResult runAndKill(const std::string& journal, std::size_t records, KillAt at)
    {
        const std::string tracePath = dir.file("odbc.trace");
        std::optional<GrowingFile> trace;
        EnvChanges env{{"PGAPPNAME", applicationName}};
        if (at == KillAt::AWrite) {
            trace.emplace(tracePath, 4096);
            env.push_back({"CODECONVERT_ODBC_TRACE", tracePath});
        }
        StartedCli cli(runArguments(journal), env, dir.path());
        GrowingFile journalFile(journal);
        WriteWatch watch;
        const auto follow = [&](std::size_t most) {
            if (trace)
                trace->read([&](std::string_view line) { watch.see(line); }, most);
        };
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        const auto going = [&] { return cli.running() && std::chrono::steady_clock::now() < deadline; };
        while (journalFile.read() < 1 + records && going()) {
            follow(SIZE_MAX);
            std::this_thread::sleep_for(100us);
        }
        if (trace) {
            follow(SIZE_MAX);
            watch.forget();
            while (!watch.wrote() && going()) {
                follow(256);
                std::this_thread::sleep_for(20us);
            }
        }
        cli.kill();
        CliResult r = cli.wait();
        waitUntilTheRunHasLeftTheServer();
        return r;
    }

    // PostgreSQL may still be finishing a statement that the killed run had
    // sent (a COMMIT among them): what the test reads is final only once the
    // run's session is gone. SQLite's locks went with the process.
    void waitUntilTheRunHasLeftTheServer()
    {
        if (!bench.pg())
            return;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (sql.scalar("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + applicationName + "'")
               != "0") {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the killed run's session does not end";
            std::this_thread::sleep_for(10ms);
        }
    }

    // The journal reads up to its last complete line: a torn last line is the
    // only damage a kill may leave, and it is recognised as such.
    journal::JournalContents readCleanly(const std::string& path)
    {
        const std::size_t lines = GrowingFile(path).read();
        journal::JournalContents contents = journal::readJournal(path);
        EXPECT_EQ(contents.header.dataSource, dsn);
        EXPECT_EQ(contents.header.userName, "sa");
        // The header, the rows, and the end record of a run that ended.
        EXPECT_EQ(contents.rows.size() + 1 + (contents.end ? 1 : 0), lines) << "every complete line is a sound record";
        if (contents.damage) {
            EXPECT_TRUE(contents.damage->incomplete) << journal::damageWarning(path, *contents.damage);
            EXPECT_EQ(contents.damage->line, lines + 1);
            EXPECT_EQ(contents.damage->linesAfter, 0u);
        }
        return contents;
    }

    // Every row that differs between `before` and `after` has its record,
    // which names each changed column with its exact value before and after
    // and nothing else. Records of rows that were not written describe the
    // row as it still is, and come after every record of a written row: the
    // run writes rows in the order it records them.
    Tally check(const journal::JournalContents& journal, const std::vector<Row>& before, const std::vector<Row>& after)
    {
        EXPECT_EQ(before.size(), after.size()) << "the run added or removed rows";
        if (before.size() != after.size())
            return {};
        std::map<std::string, std::size_t> rowOfKey;
        for (std::size_t r = 0; r < before.size(); ++r)
            rowOfKey[*before[r][0]] = r;
        std::vector<std::string> problems;
        std::set<std::size_t> recorded;
        Tally tally;
        for (std::size_t n = 0; n < journal.rows.size(); ++n) {
            const journal::RowRecord& record = journal.rows[n];
            const std::string where = "record " + std::to_string(n + 1);
            if (record.table != table || record.key.size() != 1 || record.key[0].column != "id"
                || record.key[0].value.kind != journal::Kind::Text || !rowOfKey.count(record.key[0].value.bytes)) {
                problems.push_back(where + " names no row of the table");
                continue;
            }
            const std::size_t r = rowOfKey[record.key[0].value.bytes];
            if (!recorded.insert(r).second)
                problems.push_back(where + ": a second record of id " + *before[r][0]);
            const bool written = before[r] != after[r];
            if (written && tally.rowsNotWritten)
                problems.push_back(where + " (id " + *before[r][0] + ") was written after an unwritten one");
            (written ? tally.rowsWritten : tally.rowsNotWritten) += 1;
            std::set<std::size_t> changedColumns;
            for (const journal::Change& change : record.changes) {
                const auto at = std::find(kColumns.begin(), kColumns.end(), change.column) - kColumns.begin();
                if (!kTextColumns.count(change.column) || change.before.kind != journal::Kind::Text
                    || change.after.kind != journal::Kind::Text || change.before.isNull || change.after.isNull) {
                    problems.push_back(where + ": an unexpected change of " + change.column);
                    continue;
                }
                changedColumns.insert(static_cast<std::size_t>(at));
                if (Value(change.before.bytes) != before[r][at])
                    problems.push_back(where + ": " + change.column + " before is not the value read");
                if (change.after.bytes != converted(change.before.bytes) || change.after.bytes == change.before.bytes)
                    problems.push_back(where + ": " + change.column + " after is not the converted value");
                if (written && Value(change.after.bytes) != after[r][at])
                    problems.push_back(where + ": " + change.column + " after is not what the table holds");
            }
            if (written)
                for (std::size_t c = 0; c < kColumns.size(); ++c)
                    if (before[r][c] != after[r][c] && !changedColumns.count(c))
                        problems.push_back(where + ": " + kColumns[c] + " changed without its record");
            (written ? tally.valuesWritten : tally.valuesNotWritten) += static_cast<long long>(record.changes.size());
        }
        for (std::size_t r = 0; r < before.size(); ++r)
            if (before[r] != after[r] && !recorded.count(r))
                problems.push_back("id " + *before[r][0] + " was written without a record");
        EXPECT_TRUE(problems.empty()) << problems.size()
                                      << " problems, the first: " << (problems.empty() ? "" : problems.front());
        return tally;
    }

    // Undo puts back exactly what the journal's written rows changed; the
    // rows that were never written count as already reverted. A killed
    // run's journal has no end record: the undo cannot tell it from a file
    // cut short, reverts every row it holds, and ends as partial.
    void undo(const std::string& journal, const Tally& tally, bool killed)
    {
        const std::string report = journal + ".undo.json";
        const CliResult u = runCli({"--undo", journal, "--report", report}, {}, dir.path());
        ASSERT_EQ(u.exitCode, killed ? 1 : 0) << u.out << u.err;
        const Json j = parseJson(readFile(report));
        EXPECT_EQ(j.at("result").get<std::string>(), killed ? "partial" : "done");
        if (killed) {
            // "after line N" only where no line was cut short: the kill may
            // land in the middle of writing one.
            EXPECT_NE(u.out.find("has no end record"), std::string::npos) << u.out;
        }
        EXPECT_EQ(j.at("totals").at("rows").get<long long>(), tally.rowsWritten + tally.rowsNotWritten);
        EXPECT_EQ(j.at("totals").at("valuesReverted").get<long long>(), tally.valuesWritten);
        EXPECT_EQ(j.at("totals").at("valuesAlreadyReverted").get<long long>(), tally.valuesNotWritten);
        EXPECT_TRUE(j.at("conflicts").empty()) << j.at("conflicts").dump();
    }
};

TEST_P(CrashTest, AKilledRunIsUndoneByteForByte)
{
    const Moment& moment = GetParam();
    const std::vector<Row> original = snapshot();
    ASSERT_EQ(original.size(), static_cast<std::size_t>(kRows));
    const long long toChange = rowsToChange(original);
    const auto records = static_cast<std::size_t>(toChange * moment.perMilleOfRows / 1000);
    const std::string journal = dir.file("killed.journal.jsonl");

    const CliResult killed = runAndKill(journal, records, moment.at);
    ASSERT_EQ(killed.signal, SIGKILL) << "the run ended before the kill (exit " << killed.exitCode << ")\n"
                                      << killed.out << killed.err;
    const journal::JournalContents contents = readCleanly(journal);
    ASSERT_GE(contents.rows.size(), records);
    EXPECT_FALSE(contents.end.has_value()) << "a killed run wrote its end record";
    const std::vector<Row> afterKill = snapshot();
    const Tally tally = check(contents, original, afterKill);
    ASSERT_FALSE(HasFailure());

    if (moment.resumeJournal) {
        // The killed run goes on in its own journal: a torn last line is cut
        // off, the rows written are not written again, and one undo of the
        // union puts the table back as it was before the first run.
        const CliResult r = runCli({"--resume", journal, "--batch", "25"}, {}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_TRUE(snapshot() == convertedTable(original)) << "the resumed run did not finish the conversion exactly";
        const journal::JournalContents both = journal::readJournal(journal);
        EXPECT_FALSE(both.damage) << "the torn line was not cut off";
        std::set<std::string> resumedKeys;
        for (std::size_t n = contents.rows.size(); n < both.rows.size(); ++n)
            resumedKeys.insert(both.rows[n].key.at(0).value.bytes);
        for (std::size_t r = 0; r < original.size(); ++r)
            if (original[r] != afterKill[r])
                EXPECT_EQ(resumedKeys.count(*original[r][0]), 0u) << "id " << *original[r][0] << " written again";
        EXPECT_EQ(static_cast<long long>(resumedKeys.size()), toChange - tally.rowsWritten);
        const CliResult u = runCli({"--undo", journal, "--report", journal + ".undo.json"}, {}, dir.path());
        ASSERT_EQ(u.exitCode, 0) << u.out << u.err;
        EXPECT_TRUE(parseJson(readFile(journal + ".undo.json")).at("conflicts").empty());
        EXPECT_TRUE(snapshot() == original) << "one undo of the resumed journal is not the table before the run";
        return;
    }

    if (moment.resume) {
        // A second run converts what is left, and only that; undone, it
        // leaves the table as the kill did.
        const std::string second = dir.file("resumed.journal.jsonl");
        const CliResult r = runCli(runArguments(second), {}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::vector<Row> done = snapshot();
        EXPECT_TRUE(done == convertedTable(original)) << "the resumed run did not finish the conversion exactly";
        const journal::JournalContents resumed = readCleanly(second);
        ASSERT_TRUE(resumed.end.has_value());
        EXPECT_EQ(resumed.end->result, "done");
        EXPECT_EQ(resumed.end->rows, resumed.rows.size());
        const Tally rest = check(resumed, afterKill, done);
        EXPECT_EQ(rest.rowsNotWritten, 0);
        EXPECT_EQ(tally.rowsWritten + rest.rowsWritten, toChange);
        undo(second, rest, false);
        EXPECT_TRUE(snapshot() == afterKill) << "undoing the resumed run did not give back the table as killed";
    }

    undo(journal, tally, true);
    EXPECT_TRUE(snapshot() == original) << "the table is not as before the run";
}

// The journal's folder removed while the run writes: the run notices at its
// next group's flush and stops there (exit 1), saying that the rows written
// so far cannot be undone from the journal's path. The trace in a one-page
// pipe holds the run back while the folder goes.
TEST_F(CrashTest, AJournalRemovedDuringTheRunStopsItBeforeTheNextGroup)
{
    const std::vector<Row> original = snapshot();
    std::filesystem::create_directory(dir.file("jd"));
    const std::string journal = dir.file("jd/run.journal.jsonl");
    const std::string tracePath = dir.file("odbc.trace");
    GrowingFile trace(tracePath, 4096);
    StartedCli cli(runArguments(journal), {{"CODECONVERT_ODBC_TRACE", tracePath}}, dir.path());
    GrowingFile journalFile(journal);
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    const auto going = [&] { return cli.running() && std::chrono::steady_clock::now() < deadline; };
    while (journalFile.read() < 1 + 30 && going()) {
        trace.read();
        std::this_thread::sleep_for(100us);
    }
    ASSERT_TRUE(cli.running()) << "the run ended before the folder was removed";
    std::filesystem::remove_all(dir.file("jd"));
    while (going()) {
        trace.read();
        std::this_thread::sleep_for(100us);
    }
    const CliResult r = cli.wait();
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("the journal " + journal
                         + " is no longer the file the run writes: no file is there any more; the file the run wrote "
                           "has no name any more"),
              std::string::npos)
        << r.err;
    std::smatch written;
    const std::regex said("The records of the ([0-9]+) rows? written so far went to that file, and those rows "
                          "cannot be undone from "
                          + journal);
    ASSERT_TRUE(std::regex_search(r.err, written, said)) << r.err;
    EXPECT_EQ(r.out.find("Popravljanje"), std::string::npos) << r.out;
    const std::vector<Row> after = snapshot();
    long long changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        changed += after[i] != original[i];
    EXPECT_EQ(changed, std::stoll(written[1])) << "rows written beside what the message says";
    EXPECT_LT(changed, rowsToChange(original)) << "the run went on after the journal was gone";
}

const Moment kMoments[] = {
    {"AfterTheHeader", 0, KillAt::ARecord, false},
    {"EarlyAfterAWrite", 20, KillAt::AWrite, false},
    {"HalfWayAfterARecordThenResumed", 500, KillAt::ARecord, true},
    {"NearTheEndAfterAWrite", 900, KillAt::AWrite, false},
    {"HalfWayAfterARecordThenResumedInItsJournal", 500, KillAt::ARecord, false, true},
    {"EarlyAfterAWriteThenResumedInItsJournal", 200, KillAt::AWrite, false, true},
};

INSTANTIATE_TEST_SUITE_P(Moments, CrashTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

} // namespace
} // namespace cc::test
