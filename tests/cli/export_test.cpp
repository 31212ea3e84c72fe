// --export-sql against the real drivers, its scripts applied by the
// database's own client (psql, sqlite3): the script gives the same tables,
// byte for byte, as a run with the same options; its undo script gives the
// tables as they were; an edit the application makes between the export and
// the script is kept and reported; literals of every byte read back as they
// were written. Every check of the database goes through an independent
// connection.

#include "tests/cli/run_cli.h"
#include "tests/support/quoting.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/sql_session.h"
#include "tests/support/table_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_bench.h"
#include "tests/support/yuscii.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace cc::test {
namespace {

struct Shape {
    std::string name;
    std::string columns;
    std::string orderBy;
    std::vector<Row> rows;
};

struct ClientResult {
    int exitCode = -1;
    std::string output; // standard output and error together
};

std::string shellQuoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string undoOf(const std::string& script) { return script + ".undo.sql"; }

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ExportTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};
    ScratchTables tables{sql, "export"};
    TempFolder dir;

    std::string name(const std::string& shortName) const { return tables.name(shortName); }

    // The script run by the database's own client, as an administrator would.
    ClientResult apply(const std::string& script)
    {
        const std::string output = dir.file("client.out");
        std::string command;
        if (bench.pg()) {
            std::ifstream portFile(bench.stateDir + "/port");
            std::string port;
            portFile >> port;
            command = "psql -X -h 127.0.0.1 -p " + port + " -U sa -d w1250 -f " + shellQuoted(script);
        } else {
            command = "sqlite3 " + shellQuoted(bench.configDir + "/test.sqlite") + " < " + shellQuoted(script);
        }
        const int status = std::system((command + " > " + shellQuoted(output) + " 2>&1").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(output)};
    }

    std::vector<TableText> snapshot(const std::vector<Shape>& shapes)
    {
        std::vector<TableText> out;
        for (const auto& s : shapes)
            out.push_back(readTableText(sql, bench, name(s.name), s.orderBy));
        return out;
    }

    std::vector<std::string> tableArgs(const std::vector<Shape>& shapes) const
    {
        std::vector<std::string> args{"--dsn", bench.dsn};
        for (const auto& s : shapes)
            args.insert(args.end(), {"--table", text::toUtf8(name(s.name))});
        return args;
    }

    std::vector<Shape> create(const std::vector<Shape>& shapes)
    {
        for (const auto& s : shapes)
            tables.create(s.name, s.columns, s.rows);
        return shapes;
    }

    void expectSame(const std::vector<TableText>& expected, const std::vector<TableText>& actual,
                    const std::string& what)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto d = differences(expected[i], actual[i]);
            std::string shown;
            for (const auto& line : d)
                shown += line + "\n";
            EXPECT_TRUE(d.empty()) << what << ", table " << i << ":\n" << shown;
        }
    }
};

// Values that a client or a script's text could take apart: quotes,
// backslashes, dollar quotes, comment marks, line ends, control characters,
// Windows-1250 letters, trailing blanks; keys of every kind the run
// supports: a number, text with a source character and a trailing blank
// (a key the run changes), two columns.
std::vector<Shape> hostileShapes()
{
    return {
        {"mixed",
         "id int primary key, name varchar(80), email varchar(60), note text, city char(12), price numeric(10,2)",
         "id",
         {
             {"1", "Kova~ 'd.o.o.' \\ $$ $x$ */ /* -- ;", "info@kovac.si", "Pla~ilo\r\nv 30 dneh.\t~\x01", "[kofja",
              "12.50"},
             {"2", "Mesarija ^ampa ''", std::nullopt, "E'\\x41' \\\\ ~ \\n", "Ko~evje", std::nullopt},
             {"3",
              "\x8A"
              "elezni~ar \xE8 \\",
              "a@b.si", "$$; DROP TABLE x; --~", "Ptuj", "7"},
             {"4", "Clean", std::nullopt, std::nullopt, "Maribor", "0.00"},
             {"5", "{tevilka [1] {x|y} ", "", "", "", "1"},
         }},
        {"coded",
         "code varchar(12) primary key, name varchar(40)",
         "name",
         {{"A-[3 ", "@eblji 80 mm"}, {"A-1", "~evlji"}, {"B ", "Mleko ~"}}},
        {"pair",
         "a int, b varchar(10), val text, primary key (a, b)",
         "a, b",
         {{"1", "x ", "~a"}, {"1", "y", "}b"}, {"2", "x ", "no"}}},
    };
}

TEST_F(ExportTest, TheScriptGivesWhatARunGivesAndItsUndoTheTablesAsTheyWere)
{
    const auto shapes = create(hostileShapes());
    const auto before = snapshot(shapes);
    const std::string script = dir.file("changes.sql");
    // The run's options that choose values: a column left out, e-mail
    // addresses kept, groups of two rows.
    const std::vector<std::string> options{"--exclude", text::toUtf8(name("mixed")) + ".city",
                                           "--protect", "email",
                                           "--batch",   "2"};

    auto args = tableArgs(shapes);
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--export-sql", script});
    const auto exported = runCli(args);
    ASSERT_EQ(exported.exitCode, 0) << exported.out << exported.err;
    EXPECT_NE(exported.out.find("Nothing was written to the database."), std::string::npos) << exported.out;
    expectSame(before, snapshot(shapes), "after the export");

    const std::string text = readFile(script);
    EXPECT_NE(text.find("-- Data source:  " + bench.dsn + "\n"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("-- Changes:      9 rows, "), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("--exclude " + name("mixed") + ".city --protect email --batch 2"), std::string::npos);
    EXPECT_NE(text.find("-- Table \"" + name("pair") + "\"\n"), std::string::npos);
    EXPECT_EQ(count(text, "COMMIT;"), 5u); // 4, 3 and 2 changed rows in groups of two

    const auto applied = apply(script);
    ASSERT_EQ(applied.exitCode, 0) << applied.output;
    EXPECT_NE(applied.output.find("codeconvert script: 9 rows changed, 0 rows skipped"), std::string::npos)
        << applied.output;
    const auto scripted = snapshot(shapes);

    const auto undone = apply(undoOf(script));
    ASSERT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_NE(undone.output.find("codeconvert script: 9 rows changed, 0 rows skipped"), std::string::npos)
        << undone.output;
    expectSame(before, snapshot(shapes), "after the undo script");

    args = tableArgs(shapes);
    args.insert(args.end(), options.begin(), options.end());
    args.emplace_back("--no-journal");
    const auto run = runCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    expectSame(snapshot(shapes), scripted, "the script against the run");
    EXPECT_FALSE(differences(before.front(), scripted.front()).empty()) << "the script changed nothing";
}

TEST_F(ExportTest, AnEditOfTheApplicationBetweenExportAndScriptIsKeptAndReported)
{
    const std::vector<Shape> shapes{
        {"edited", "id int primary key, name varchar(40)", "id", {{"1", "Kova~"}, {"2", "^ampa"}, {"3", "[ola"}}}};
    create(shapes);
    const std::string script = dir.file("changes.sql");
    auto args = tableArgs(shapes);
    args.insert(args.end(), {"--export-sql", script});
    ASSERT_EQ(runCli(args).exitCode, 0);

    const std::string table = quotedName(name("edited"));
    sql.exec("UPDATE " + table + " SET name = 'Edited ~ by the application' WHERE id = 2");
    const auto applied = apply(script);
    ASSERT_EQ(applied.exitCode, 0) << applied.output;
    EXPECT_NE(applied.output.find("skipped (changed since it was read, or gone): \"" + name("edited") + "\", id=2"),
              std::string::npos)
        << applied.output;
    EXPECT_NE(applied.output.find("2 rows changed, 1 rows skipped"), std::string::npos) << applied.output;
    const auto rows = sql.query("SELECT name FROM " + table + " ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], Value("Kova\xE8"));
    EXPECT_EQ(rows[1][0], Value("Edited ~ by the application"));
    EXPECT_EQ(rows[2][0], Value("\x8Aola"));

    // The undo puts back what the script wrote, and leaves the edit.
    sql.exec("UPDATE " + table + " SET name = 'Again' WHERE id = 3");
    const auto undone = apply(undoOf(script));
    ASSERT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_NE(undone.output.find("1 rows changed, 2 rows skipped"), std::string::npos) << undone.output;
    const auto after = sql.query("SELECT name FROM " + table + " ORDER BY id");
    EXPECT_EQ(after[0][0], Value("Kova~"));
    EXPECT_EQ(after[1][0], Value("Edited ~ by the application"));
    EXPECT_EQ(after[2][0], Value("Again"));
}

// A value far beyond every buffer of the clients, with line ends and a
// source character near its end. Made and compared by the client itself
// (the test's own connection would take minutes to move it).
TEST_F(ExportTest, AFiftyMegabyteValueSurvivesTheScript)
{
    const std::string unit = "Vrstica z besedilom, ki se ponavlja; 'x' \\ $$ */ --";
    const std::string repeats = std::to_string((50u << 20) / (unit.size() + 2) + 1);
    const auto longValue = [&](const std::string& u, const std::string& end) {
        std::string quoted;
        for (char c : u)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return bench.pg() ? "repeat('" + quoted + "' || chr(13) || chr(10), " + repeats + ") || '" + end + "'"
                          : "replace(hex(zeroblob(" + repeats + ")), '00', '" + quoted
                                + "' || char(13) || char(10)) || '" + end + "'";
    };
    const std::string big = quotedName(tables.create("big", "id int primary key, body text"));
    const std::string expected = quotedName(tables.create("expected", "id int primary key, body text"));
    const std::string setup = dir.file("setup.sql");
    writeFile(setup, std::string(bench.pg() ? "SET client_encoding = 'WIN1250';\n" : "") + "INSERT INTO " + big
                         + " VALUES (1, " + longValue(unit, "konec ~") + "), (2, '^');\nINSERT INTO " + expected
                         + " VALUES (1, " + longValue(converted(unit), "konec \xE8") + ");\n");
    ASSERT_EQ(apply(setup).exitCode, 0);

    const std::string script = dir.file("big.sql");
    auto args = tableArgs({{"big", "", "", {}}});
    args.insert(args.end(), {"--export-sql", script});
    const auto exported = runCli(args);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const auto applied = apply(script);
    ASSERT_EQ(applied.exitCode, 0) << applied.output.substr(0, 2000);
    EXPECT_NE(applied.output.find("2 rows changed, 0 rows skipped"), std::string::npos) << applied.output;

    const std::string check = dir.file("check.sql");
    const std::string bytes = bench.pg() ? "convert_to(%.body, 'WIN1250')" : "CAST(%.body AS BLOB)";
    auto of = [&](const std::string& alias) {
        std::string b = bytes;
        b.replace(b.find('%'), 1, alias);
        return b;
    };
    writeFile(check, "SELECT 'same=' || CASE WHEN " + of("a") + " = " + of("b")
                         + " THEN 'yes' ELSE 'no' END || ', ' || " + (bench.pg() ? "octet_length" : "length")
                         + "(a.body) FROM " + big + " a, " + expected + " b WHERE a.id = 1 AND b.id = 1;\n");
    const auto compared = apply(check);
    EXPECT_NE(compared.output.find("same=yes"), std::string::npos) << compared.output;
    EXPECT_EQ(sql.query("SELECT body FROM " + big + " WHERE id = 2").at(0).at(0), Value("\xC8"));
}

// Every byte the database's text can hold, and runs of what a client reads
// specially, as the script writes them, read back by the client itself.
TEST_F(ExportTest, EveryByteOfALiteralReadsBackAsWritten)
{
    std::string all;
    // No NUL: PostgreSQL's text holds none, and the SQLite driver reads text
    // only up to one (the T-SQL literal of a NUL is tested with its text).
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string lineEnds;
    for (int i = 0; i < 3000; ++i)
        lineEnds += "a\r\n";
    const std::vector<std::string> values{all,  "",  "''", "\\", "\\'", "$$",      "$a$",       "*/",    "/*",
                                          "--", ";", "\r", "\n", "\\.", "\n\\q\n", "\n.quit\n", lineEnds};
    // The statements of a script: its settings, then a SELECT per value.
    std::vector<Shape> shapes{{"probe", "id int primary key, v text", "id", {}}};
    for (std::size_t i = 0; i < values.size(); ++i)
        shapes[0].rows.push_back({std::to_string(i + 1), std::string(values[i]) + "~"});
    create(shapes);
    const auto before = snapshot(shapes);
    const std::string script = dir.file("probe.sql");
    auto args = tableArgs(shapes);
    args.insert(args.end(), {"--export-sql", script});
    ASSERT_EQ(runCli(args).exitCode, 0);
    const auto applied = apply(script);
    ASSERT_EQ(applied.exitCode, 0) << applied.output.substr(0, 2000);
    EXPECT_NE(applied.output.find(" rows changed, 0 rows skipped"), std::string::npos) << applied.output;
    expectSame({mapped(before.front(), {"v"})}, snapshot(shapes), "after the script");
    const auto undone = apply(undoOf(script));
    ASSERT_EQ(undone.exitCode, 0) << undone.output.substr(0, 2000);
    expectSame(before, snapshot(shapes), "after the undo script");
}

// SQLite lets a primary key that is not an INTEGER one hold NULL more than
// once: such a key names two rows, and the script stops with its group
// rolled back, the row before them in the group too.
TEST_F(ExportTest, AKeyThatNamesMoreThanOneRowStopsTheScriptWithItsGroupRolledBack)
{
    if (!bench.sqlite())
        GTEST_SKIP() << "only SQLite lets a primary key hold NULL twice";
    const std::vector<Shape> shapes{{"twice",
                                     "id int primary key, name varchar(20)",
                                     "name",
                                     {{"1", "a~"}, {std::nullopt, "~b"}, {std::nullopt, "~b"}}}};
    create(shapes);
    const auto before = snapshot(shapes);
    const std::string script = dir.file("changes.sql");
    auto args = tableArgs(shapes);
    args.insert(args.end(), {"--export-sql", script});
    ASSERT_EQ(runCli(args).exitCode, 0);
    const auto applied = apply(script);
    EXPECT_NE(applied.exitCode, 0) << applied.output;
    EXPECT_NE(applied.output.find("codeconvert_key_names_one_row"), std::string::npos) << applied.output;
    EXPECT_EQ(applied.output.find("codeconvert script:"), std::string::npos) << applied.output;
    expectSame(before, snapshot(shapes), "after the stopped script");
}

TEST_F(ExportTest, ATableThatARunCouldNotWriteStopsTheExportAndLeavesNoScript)
{
    tables.create("nokey", "name varchar(20)", {{"~a"}});
    const std::string script = dir.file("changes.sql");
    const auto r
        = runCli({"--dsn", bench.dsn, "--table", text::toUtf8(name("nokey")), "--export-sql", script, "--read-all"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Unable to determine primary columns"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the export stopped at table"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a script or a part of one was left behind";
}

} // namespace
} // namespace cc::test
