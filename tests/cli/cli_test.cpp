// The built codeconvert-cli against the real drivers, each registered as
// "SQL Server": a dry run, exclusions, the report, a failed run run again,
// the table listing and the progress display. Every check of the database
// goes through an independent connection (tests/support/sql_session.h).

#include "convert/converter.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/run_cli.h"
#include "tests/support/test_bench.h"
#include "tests/support/quoting.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/sql_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/yuscii.h"
#include "text/cp1250.h"
#include "text/table_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>

#include <unistd.h>

namespace cc::test {
namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

struct TableShape {
    std::string name;              // without the test's prefix
    std::string columns;           // CREATE TABLE text
    std::string orderBy;           // a column the run does not change
    std::vector<std::string> text; // the text columns, in result order
    std::vector<Row> rows;         // inserted in this order
};

class CliTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};
    // Tables of this process only: the test bench's databases are shared.
    ScratchTables tables{sql, "cli"};
    const std::string& prefix = tables.prefix();
    TempFolder dir;
    int journals = 0;

    std::string name(const std::string& shortName) const { return tables.name(shortName); }

    void create(const TableShape& shape) { tables.create(shape.name, shape.columns, shape.rows); }

    std::vector<Row> rows(const TableShape& shape)
    {
        return sql.query("SELECT * FROM " + quotedName(name(shape.name)) + " ORDER BY " + shape.orderBy);
    }

    // A shop: partners with e-mail addresses, articles whose key holds a
    // source character, and a log with nothing to convert.
    std::vector<TableShape> shop() const
    {
        const std::string longNote = std::string(40000, 'x') + "~end";
        return {
            {"partners",
             "id int primary key, name varchar(60), email varchar(60), note text, city char(20)",
             "id",
             {"name", "email", "note", "city"},
             {
                 {"1", "Kova~ d.o.o.", "info@kovac.si", std::nullopt, "[kofja Loka"},
                 {"2", "Mesarija ^ampa", std::nullopt, "Pla~ilo v 30 dneh.\r\n", "Ko~evje"},
                 {"3", "Novak", "novak@siol.net", std::nullopt, "Ptuj"}, // only the e-mail holds one
                 {"4", "\\uro Kne`evi}", "djuro@amis.net", "{tevilka [1] {x|y}", "Maribor"},
                 {"5", "Plain", std::nullopt, longNote, std::nullopt},
                 {"6", "Clean", std::nullopt, std::nullopt, "Ljubljana"},
             }},
            {"articles",
             "code varchar(10) primary key, name varchar(60), price int",
             "price",
             {"code", "name"},
             {
                 {"A-1", "~evlji delovni", "4590"},
                 {"A-[3", "@eblji 80 mm", "320"},
                 {"A-4", "Mleko", "119"},
             }},
            {"log", "id int primary key, msg varchar(80)", "id", {"msg"}, {{"1", "Prijava"}, {"2", "Odjava"}}},
        };
    }

    std::vector<std::string> tableArgs(const std::vector<TableShape>& shapes) const
    {
        std::vector<std::string> args;
        for (const auto& s : shapes)
            args.insert(args.end(), {"--table", text::toUtf8(text::writtenTableName(name(s.name)))});
        return args;
    }

    CliResult cli(std::vector<std::string> args, const EnvChanges& env = {})
    {
        // A run's journal goes to the test's folder, not to the working one.
        const bool run = std::none_of(args.begin(), args.end(), [](const std::string& a) {
            return a == "--dry-run" || a == "--journal" || a == "--no-journal" || a == "--list-tables";
        });
        if (run)
            args.insert(args.end(), {"--journal", dir.file("run" + std::to_string(++journals) + ".journal.jsonl")});
        args.insert(args.begin(), {"--dsn", bench.dsn});
        return runCli(args, env);
    }

    Json report(const std::string& path) { return parseJson(readFile(path)); }

    // The report's entry for a table.
    static const Json& tableIn(const Json& report, const std::string& table)
    {
        for (const auto& t : report.at("tables"))
            if (t.at("table").get<std::string>() == text::toUtf8(table))
                return t;
        throw std::runtime_error("no table " + table + " in the report");
    }
    static const Json& columnIn(const Json& table, const std::string& column)
    {
        for (const auto& c : table.at("columns"))
            if (c.at("column").get<std::string>() == column)
                return c;
        throw std::runtime_error("no column " + column + " in the report");
    }
};

// What a run did to one table, found by comparing its rows before and after.
struct Difference {
    long long rows = 0;
    std::map<std::string, long long> values; // per text column
};

Difference difference(const TableShape& shape, const std::vector<Row>& before, const std::vector<Row>& after,
                      const std::vector<std::size_t>& textIndexes)
{
    Difference d;
    EXPECT_EQ(before.size(), after.size());
    for (std::size_t r = 0; r < std::min(before.size(), after.size()); ++r) {
        d.rows += before[r] != after[r];
        for (std::size_t k = 0; k < textIndexes.size(); ++k)
            d.values[shape.text[k]] += before[r][textIndexes[k]] != after[r][textIndexes[k]];
    }
    return d;
}

// Where the text columns stand in each shop table's rows.
const std::map<std::string, std::vector<std::size_t>> kTextIndexes
    = {{"partners", {1, 2, 3, 4}}, {"articles", {0, 1}}, {"log", {1}}};

TEST_F(CliTest, DryRunWritesNothingAndCountsWhatTheRunThenWrites)
{
    const auto tables = shop();
    for (const auto& t : tables)
        create(t);
    std::vector<std::vector<Row>> before;
    for (const auto& t : tables)
        before.push_back(rows(t));

    // A password given the ways an administrator would must never show.
    const std::string secret = "Zelo;tajno}geslo";
    writeFile(dir.file("password"), secret + "\n");
    auto args = tableArgs(tables);
    // The dry run reads every row, the run only those with a source character.
    args.insert(args.end(),
                {"--dry-run", "--read-all", "--report", dir.file("dry.json"), "--password-file", dir.file("password")});
    const auto dry = cli(args);
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.err, "");
    for (std::size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(rows(tables[i]), before[i]) << "the dry run changed " << tables[i].name;
    EXPECT_NE(dry.out.find("Kova~ d.o.o.  \xE2\x86\x92  Kova\xC4\x8D d.o.o.\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("Dry run: nothing was written.\n"), std::string::npos) << dry.out;
    EXPECT_EQ(dry.out.find("Popravljanje"), std::string::npos) << dry.out;

    args = tableArgs(tables);
    args.insert(args.end(), {"--report", dir.file("run.json")});
    const auto run = cli(args, {{"CODECONVERT_PASSWORD", secret}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lines(run.out).back(), "Popravljanje zaklju\xC4\x8D"
                                     "eno");
    // SQLite, in the program's own process, is read whole.
    const std::string sqliteWhole = "SQLite runs in the program's own process: no row crosses a network";
    EXPECT_NE(run.out.find(bench.pg() ? "\n  read: only the rows in which a converted column holds a source character\n"
                                      : "\n  read: every row (" + sqliteWhole + ")\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(dry.out.find("  read: "), std::string::npos) << dry.out;

    const auto dryReport = report(dir.file("dry.json"));
    const auto runReport = report(dir.file("run.json"));
    EXPECT_EQ(dryReport.at("mode").get<std::string>(), "dry-run");
    EXPECT_EQ(runReport.at("mode").get<std::string>(), "run");
    long long totalRows = 0, totalChanged = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto& shape = tables[i];
        SCOPED_TRACE(shape.name);
        const auto after = rows(shape);
        const Difference d = difference(shape, before[i], after, kTextIndexes.at(shape.name));
        for (const Json* r : {&dryReport, &runReport}) {
            const auto& t = tableIn(*r, name(shape.name));
            EXPECT_EQ(t.at("status").get<std::string>(), "done");
            // Here every row holding a source character changes.
            const bool filtered = r == &runReport && bench.pg();
            EXPECT_EQ(t.at("rowsRead").get<long long>(), filtered ? d.rows : static_cast<long long>(shape.rows.size()));
            EXPECT_EQ(t.at("readFiltered").get<bool>(), filtered);
            EXPECT_EQ(t.at("readWholeBecause"),
                      filtered ? Json() : Json(r == &runReport ? sqliteWhole : std::string("--read-all")));
            EXPECT_EQ(t.at("rowsChanged").get<long long>(), d.rows);
            long long values = 0;
            std::vector<std::string> reported;
            for (const auto& c : t.at("columns")) {
                reported.push_back(c.at("column").get<std::string>());
                EXPECT_EQ(c.at("valuesChanged").get<long long>(), d.values.at(c.at("column").get<std::string>()))
                    << c.at("column").get<std::string>();
                values += c.at("valuesChanged").get<long long>();
            }
            EXPECT_EQ(reported, shape.text); // every text column, unchanged ones too
            EXPECT_EQ(t.at("valuesChanged").get<long long>(), values);
        }
        // Every changed value is the default map's conversion of the old one.
        for (std::size_t r = 0; r < after.size(); ++r) {
            for (std::size_t k : kTextIndexes.at(shape.name)) {
                if (before[i][r][k]) {
                    EXPECT_EQ(after[r][k], converted(*before[i][r][k])) << "row " << r << " column " << k;
                }
            }
        }
        totalRows += static_cast<long long>(shape.rows.size());
        totalChanged += d.rows;
    }
    EXPECT_EQ(dryReport.at("totals").at("rowsRead").get<long long>(), totalRows);
    EXPECT_EQ(runReport.at("totals").at("rowsRead").get<long long>(), bench.pg() ? totalChanged : totalRows);
    EXPECT_EQ(runReport.at("totals").at("rowsChanged").get<long long>(), totalChanged);
    EXPECT_EQ(dryReport.at("totals").at("rowsChanged").get<long long>(), totalChanged);
    EXPECT_EQ(runReport.at("result").get<std::string>(), "done");
    EXPECT_TRUE(runReport.at("failure").is_null());

    // The first examples, before and after, as UTF-8.
    const auto& name = columnIn(tableIn(dryReport, this->name("partners")), "name");
    ASSERT_EQ(name.at("examples").size(), 3u);
    EXPECT_EQ(name.at("examples").at(0).at("before").get<std::string>(), "Kova~ d.o.o.");
    EXPECT_EQ(name.at("examples").at(0).at("after").get<std::string>(), "Kova\xC4\x8D d.o.o.");
    EXPECT_EQ(name.at("examples").at(2).at("after").get<std::string>(), "\xC4\x90uro Kne\xC5\xBE"
                                                                        "evi\xC4\x87");

    // The 40 KB note shows as an excerpt around its change, never whole.
    const auto& notes = columnIn(tableIn(dryReport, this->name("partners")), "note").at("examples");
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes.at(2).at("after"), "\xE2\x80\xA6" + std::string(56, 'x')
                                           + "\xC4\x8D"
                                             "end");
    EXPECT_LT(readFile(dir.file("dry.json")).size(), 10000u);
    EXPECT_LT(dry.out.size(), 10000u);

    for (const auto& text :
         {dry.out, dry.err, run.out, run.err, readFile(dir.file("dry.json")), readFile(dir.file("run.json"))})
        EXPECT_EQ(text.find("tajno"), std::string::npos) << "the password showed";
}

TEST_F(CliTest, ExcludedTableAndColumnKeepTheirText)
{
    const auto tables = shop();
    for (const auto& t : tables)
        create(t);
    // Tables whose names hold "." (written in double quotes): the longest
    // table name before a "." takes the exclusion.
    const TableShape dot{"dot", "id int primary key, a varchar(20)", "id", {"a"}, {{"1", "a@b"}}};
    const TableShape dotted{"dot.ted",
                            "id int primary key, a varchar(20), b varchar(20)",
                            "id",
                            {"a", "b"},
                            {{"1", "x@y", "x@y"}}};
    create(dot);
    create(dotted);
    const auto partnersBefore = rows(tables[0]);
    const auto articlesBefore = rows(tables[1]);

    auto args = tableArgs({tables[0], tables[1], dot, dotted});
    args.insert(args.end(), {"--exclude", name("articles"), "--exclude", name("partners") + ".email", "--exclude",
                             "\"" + name("dot.ted") + "\".b", "--report", dir.file("r.json")});
    const auto r = cli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    EXPECT_EQ(rows(tables[1]), articlesBefore);
    const auto partners = rows(tables[0]);
    ASSERT_EQ(partners.size(), partnersBefore.size());
    for (std::size_t i = 0; i < partners.size(); ++i) {
        EXPECT_EQ(partners[i][2], partnersBefore[i][2]) << "e-mail of row " << i; // keeps its "@"
        EXPECT_EQ(partners[i][1], converted(*partnersBefore[i][1]));
    }
    EXPECT_EQ(partners[2], partnersBefore[2]); // only its e-mail held a source character
    EXPECT_EQ(rows(dot), (std::vector<Row>{{std::string("1"), std::string("a\x8E"
                                                                          "b")}}));
    EXPECT_EQ(rows(dotted), (std::vector<Row>{{std::string("1"), std::string("x\x8Ey"), std::string("x@y")}}));

    const auto rep = report(dir.file("r.json"));
    const auto& articles = tableIn(rep, name("articles"));
    EXPECT_EQ(articles.at("status").get<std::string>(), "excluded");
    EXPECT_EQ(articles.at("rowsRead").get<long long>(), 0);
    const auto& p = tableIn(rep, name("partners"));
    EXPECT_EQ(p.at("rowsChanged").get<long long>(), 4); // all but row 3, whose e-mail alone held one, and row 6
    EXPECT_TRUE(columnIn(p, "email").at("excluded").get<bool>());
    EXPECT_EQ(columnIn(p, "email").at("valuesChanged").get<long long>(), 0);
    EXPECT_FALSE(columnIn(p, "name").at("excluded").get<bool>());
    EXPECT_EQ(rep.at("totals").at("excludedTables").get<long long>(), 1);
    EXPECT_NE(r.out.find(text::toUtf8(name("articles")) + ": excluded\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, AnExclusionThatMatchesNothingStopsBeforeAnyWrite)
{
    const auto tables = shop();
    create(tables[0]);
    const auto before = rows(tables[0]);
    const std::vector<std::string> cases = {
        name("nosuch"),
        name("partners") + ".nosuch",
        name("PARTNERS"), // letter case counts
        name("partners") + ".EMAIL",
        name("partners") + ".",
    };
    for (const auto& exclusion : cases) {
        SCOPED_TRACE(exclusion);
        auto args = tableArgs({tables[0]});
        args.insert(args.end(), {"--exclude", exclusion, "--report", dir.file("r.json")});
        const auto r = cli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("--exclude " + exclusion), std::string::npos) << r.err;
        EXPECT_EQ(rows(tables[0]), before);
        const auto rep = report(dir.file("r.json"));
        EXPECT_EQ(rep.at("result").get<std::string>(), "refused");
        EXPECT_EQ(tableIn(rep, name("partners")).at("status").get<std::string>(), "not-reached");
    }
}

TEST_F(CliTest, AFailedRunRunAgainAfterTheFixFinishesTheConversion)
{
    const TableShape first{"first",
                           "id int primary key, t varchar(20)",
                           "id",
                           {"t"},
                           {{"1", "Ko~evje"}, {"2", "plain"}}};
    const TableShape nokey{"nokey",
                           "id int, t varchar(20)",
                           "id",
                           {"t"},
                           {{"1", "clean"}, {"2", "[kofja Loka"}, {"3", "Ptuj"}, {"4", "Pre{ernova"}}};
    const TableShape last{"last", "id int primary key, t varchar(20)", "id", {"t"}, {{"1", "\\uro"}}};
    for (const auto& t : {first, nokey, last})
        create(t);
    const auto args = [&](const std::string& report) {
        auto a = tableArgs({first, nokey, last});
        a.insert(a.end(), {"--report", dir.file(report)});
        return a;
    };
    const std::string noKey = "Unable to determine primary columns:  set PrimaryCols property.";

    // The dry run tells which table would fail, and goes on.
    auto dryArgs = args("dry.json");
    dryArgs.push_back("--dry-run");
    const auto dry = cli(dryArgs);
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_EQ(firstLine(dry.err), noKey);
    auto rep = report(dir.file("dry.json"));
    EXPECT_EQ(rep.at("result").get<std::string>(), "failed");
    EXPECT_EQ(tableIn(rep, name("nokey")).at("status").get<std::string>(), "failed");
    EXPECT_EQ(tableIn(rep, name("nokey")).at("failure").at("message").get<std::string>(), noKey);
    EXPECT_EQ(tableIn(rep, name("last")).at("status").get<std::string>(), "done");
    EXPECT_EQ(tableIn(rep, name("last")).at("rowsChanged").get<long long>(), 1);
    EXPECT_EQ(rows(first)[0][1], std::string("Ko~evje"));

    // The run stops at the table without a key; the table before stays
    // converted, the one after is not reached.
    const auto failed = cli(args("failed.json"));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(firstLine(failed.err), noKey);
    EXPECT_EQ(rows(first)[0][1], std::string("Ko\xE8"
                                             "evje"));
    EXPECT_EQ(rows(nokey)[1][1], std::string("[kofja Loka"));
    EXPECT_EQ(rows(last)[0][1], std::string("\\uro"));
    rep = report(dir.file("failed.json"));
    EXPECT_EQ(rep.at("result").get<std::string>(), "failed");
    EXPECT_EQ(rep.at("failure").at("table").get<std::string>(), text::toUtf8(name("nokey")));
    EXPECT_EQ(rep.at("failure").at("message").get<std::string>(), noKey);
    EXPECT_EQ(tableIn(rep, name("first")).at("rowsChanged").get<long long>(), 1);
    EXPECT_EQ(tableIn(rep, name("nokey")).at("status").get<std::string>(), "failed");
    // The row that failed counts; on PostgreSQL only the row with a source
    // character is read, SQLite is read whole.
    EXPECT_EQ(tableIn(rep, name("nokey")).at("rowsRead").get<long long>(), bench.pg() ? 1 : 2);
    EXPECT_EQ(tableIn(rep, name("nokey")).at("valuesChanged").get<long long>(), 0);
    EXPECT_EQ(tableIn(rep, name("last")).at("status").get<std::string>(), "not-reached");
    EXPECT_EQ(failed.out.find("Popravljanje"), std::string::npos);

    // The cause fixed (the table gets a key), the same command finishes the
    // job and writes nothing twice.
    const std::string fixed = name("fixed");
    dropTable(sql, fixed);
    sql.exec("CREATE TABLE " + quotedName(fixed) + " (id int primary key, t varchar(20))");
    sql.exec("INSERT INTO " + quotedName(fixed) + " SELECT id, t FROM " + quotedName(name("nokey")));
    sql.exec("DROP TABLE " + quotedName(name("nokey")));
    sql.exec("ALTER TABLE " + quotedName(fixed) + " RENAME TO " + quotedName(name("nokey")));
    const auto again = cli(args("again.json"));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(rows(first), (std::vector<Row>{{std::string("1"), std::string("Ko\xE8"
                                                                            "evje")},
                                             {std::string("2"), std::string("plain")}}));
    std::vector<Row> expected;
    for (const auto& row : nokey.rows)
        expected.push_back({row[0], converted(*row[1])});
    EXPECT_EQ(rows(nokey), expected);
    EXPECT_EQ(rows(last)[0][1], std::string("\xD0uro"));
    rep = report(dir.file("again.json"));
    EXPECT_EQ(tableIn(rep, name("first")).at("rowsChanged").get<long long>(), 0);
    EXPECT_EQ(tableIn(rep, name("nokey")).at("rowsChanged").get<long long>(), 2);
    EXPECT_EQ(tableIn(rep, name("last")).at("rowsChanged").get<long long>(), 1);
}

TEST_F(CliTest, ADriverErrorEndsTheRunWithItsMessageAndSqlStates)
{
    const TableShape good{"good", "id int primary key, t varchar(20)", "id", {"t"}, {{"1", "~"}}};
    create(good);
    auto args = tableArgs({good});
    args.insert(args.end(), {"--table", text::toUtf8(name("missing")), "--report", dir.file("r.json")});
    const auto r = cli(args);
    EXPECT_EQ(r.exitCode, 1);
    const auto rep = report(dir.file("r.json"));
    const auto& failure = rep.at("failure");
    EXPECT_EQ(failure.at("table").get<std::string>(), text::toUtf8(name("missing")));
    EXPECT_EQ(r.err.rfind(failure.at("message").get<std::string>() + "\n", 0), 0u) << r.err; // the message comes first
    ASSERT_FALSE(failure.at("sqlStates").empty());
    EXPECT_EQ(failure.at("sqlStates").at(0).get<std::string>().size(), 5u);
    EXPECT_EQ(failure.at("records").at(0).at("sqlState").get<std::string>(),
              failure.at("sqlStates").at(0).get<std::string>());
    EXPECT_EQ(rows(good)[0][1], std::string("\xE8")); // written before the failure
}

// A group the database refuses is rolled back whole: nothing of it counts
// as changed, yet the rows the run read before it stopped are counted as
// read, in the output and in the report.
TEST_F(CliTest, AGroupRolledBackCountsTheRowsReadAndNoneChanged)
{
    TableShape shape{"refused_group", "id int primary key, t varchar(20)", "id", {"t"}, {}};
    for (int id = 1; id <= 30; ++id)
        shape.rows.push_back({std::to_string(id), "Ko~evje"});
    create(shape);
    const std::string table = quotedName(name(shape.name));
    if (bench.pg()) {
        sql.exec("CREATE OR REPLACE FUNCTION cli_refuse_update() RETURNS trigger LANGUAGE plpgsql AS "
                 "'BEGIN IF NEW.id = 7 THEN RAISE EXCEPTION ''refused''; END IF; RETURN NEW; END'");
        sql.exec("CREATE TRIGGER refuse BEFORE UPDATE ON " + table
                 + " FOR EACH ROW EXECUTE FUNCTION cli_refuse_update()");
    } else {
        sql.exec("CREATE TRIGGER " + quotedName(name("refuse")) + " BEFORE UPDATE ON " + table
                 + " WHEN NEW.id = 7 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    auto args = tableArgs({shape});
    args.insert(args.end(), {"--batch", "10", "--report", dir.file("r.json")});
    const auto r = cli(args);
    EXPECT_EQ(r.exitCode, 1);
    // On PostgreSQL the rows are read ahead, and the next group is read
    // while the first is sent.
    const std::string read = bench.pg() ? "20" : "10";
    EXPECT_NE(r.out.find(name(shape.name) + ": stopped after " + read + " rows read, 0 rows changed"),
              std::string::npos)
        << r.out;
    const auto rep = report(dir.file("r.json"));
    EXPECT_EQ(tableIn(rep, name(shape.name)).at("rowsRead").get<long long>(), std::stoll(read));
    EXPECT_EQ(tableIn(rep, name(shape.name)).at("rowsChanged").get<long long>(), 0);
    for (const auto& row : rows(shape)) // the group read after it was not sent either
        EXPECT_EQ(row[1], std::string("Ko~evje")) << "row " << row[0].value_or("NULL");
}

// "No Data Found" in the runner also says which table and row: a trigger
// cancels the write of the row with key 2.
TEST_F(CliTest, NoDataFoundNamesTheTableAndTheKey)
{
    const TableShape shape{"cancelled", "id int primary key, t varchar(20)", "id", {"t"}, {{"1", "a"}, {"2", "~"}}};
    create(shape);
    const std::string table = quotedName(name(shape.name));
    if (bench.pg()) {
        sql.exec("CREATE OR REPLACE FUNCTION cli_skip_update() RETURNS trigger LANGUAGE plpgsql AS "
                 "'BEGIN RETURN NULL; END'");
        sql.exec("CREATE TRIGGER skip BEFORE UPDATE ON " + table + " FOR EACH ROW EXECUTE FUNCTION cli_skip_update()");
    } else {
        sql.exec("CREATE TRIGGER " + quotedName(name("skip")) + " BEFORE UPDATE ON " + table
                 + " BEGIN SELECT RAISE(IGNORE); END");
    }
    const auto r = cli(tableArgs({shape}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("No Data Found.\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\"" + name(shape.name) + "\", row id=2"), std::string::npos) << r.err;
    EXPECT_EQ(rows(shape)[1][1], std::string("~"));
}

// Columns whose values have a syntax of their own are left out unless asked
// for: the map's characters are part of that syntax.
TEST_F(CliTest, StructuredColumnsAreSkippedUnlessIncluded)
{
    // The types each driver reports as text (PostgreSQL: arrays, ranges,
    // json, jsonb and xml; SQLite: declared json and xml), a json value that
    // stays valid when converted, and a plain text column.
    const TableShape shape
        = bench.pg()
              ? TableShape{"structured",
                           "id int primary key, t varchar(40), tags text[], span int4range, doc json, "
                           "docb jsonb, page xml",
                           "id",
                           {},
                           {{"1", "Ko~evje", "{a,b}", "[1,5)", "\"Ko~evje\"", "{\"a\": [1, \"\\\\x\"]}", "<p>[1]</p>"}}}
              : TableShape{"structured",
                           "id int primary key, t varchar(40), tags varchar(40), span varchar(40), doc json, "
                           "docb JSON, page xml",
                           "id",
                           {},
                           {{"1", "Ko~evje", "{a,b}", "[1,5)", "\"Ko~evje\"", "{\"a\": [1, \"\\\\x\"]}",
                             "<p>[1]</p>"}}};
    create(shape);
    const auto before = rows(shape);
    const std::string table = text::toUtf8(name(shape.name));
    // On SQLite tags and span are plain varchar: converted like t.
    const std::vector<std::string> skipped = bench.pg()
                                                 ? std::vector<std::string>{"tags", "span", "doc", "docb", "page"}
                                                 : std::vector<std::string>{"doc", "docb", "page"};

    const auto dry = cli({"--table", table, "--dry-run", "--report", dir.file("dry.json")});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(rows(shape), before);
    for (const auto& column : skipped)
        EXPECT_NE(dry.out.find("  " + column + ": skipped, type "), std::string::npos) << column << "\n" << dry.out;

    const auto run = cli({"--table", table, "--report", dir.file("run.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto after = rows(shape);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][1], std::string("Ko\xE8"
                                       "evje"));
    for (std::size_t k = 2; k < after[0].size(); ++k) {
        const bool converts = !bench.pg() && (k == 2 || k == 3);
        EXPECT_EQ(after[0][k], converts ? converted(*before[0][k]) : before[0][k]) << "column " << k;
    }
    const auto rep = report(dir.file("run.json"));
    const auto& t = tableIn(rep, name(shape.name));
    for (const auto& column : skipped) {
        const auto& c = columnIn(t, column);
        EXPECT_TRUE(c.at("skipped").get<bool>()) << column;
        EXPECT_FALSE(c.at("type").get<std::string>().empty()) << column;
        EXPECT_NE(run.out.find("  " + column + ": skipped, type " + c.at("type").get<std::string>()), std::string::npos)
            << run.out;
    }
    EXPECT_FALSE(columnIn(t, "t").at("skipped").get<bool>());
    // Skipped columns do not count for the filter: the run reads only the
    // rows with a source character, though PostgreSQL's have no exact test
    // (SQLite is read whole).
    EXPECT_EQ(t.at("readFiltered").get<bool>(), bench.pg());
    const std::string filtered = "\n  read: only the rows in which a converted column holds a source character\n";
    EXPECT_EQ(run.out.find(filtered) != std::string::npos, bench.pg()) << run.out;
    EXPECT_EQ(columnIn(t, "page").at("type"), "xml");
    EXPECT_EQ(columnIn(t, "doc").at("type"), bench.pg() ? "unknown" : "json");

    // Asked for, a structured column is converted; the others stay out.
    const auto included = cli({"--table", table, "--include", table + ".doc"});
    ASSERT_EQ(included.exitCode, 0) << included.err;
    // PostgreSQL's json, which its driver names "unknown", has no exact test: every row is read.
    EXPECT_NE(included.out.find(bench.pg() ? "\n  read: every row (no exact test of a character is known for column "
                                             "\"doc\" (unknown))\n"
                                           : "\n  read: every row (SQLite runs in the program's own process"),
              std::string::npos)
        << included.out;
    after = rows(shape);
    EXPECT_EQ(after[0][4], std::string("\"Ko\xE8"
                                       "evje\""));
    EXPECT_EQ(after[0][5], before[0][5]);
    EXPECT_EQ(after[0][6], before[0][6]);

    // An inclusion that names no structured column stops before any write.
    for (const std::string& bad : {table + ".t", table + ".nosuch", table + ".id", table})
        EXPECT_EQ(cli({"--table", table, "--include", bad}).exitCode, 2) << bad;
    EXPECT_EQ(rows(shape), after);
}

// A name that holds a line end cannot stand on a line of a tables file: the
// listing leaves it out, says so, and does not call the list whole.
TEST_F(CliTest, AListedNameWithALineEndIsLeftOutAndSaid)
{
    const TableShape split{"two\nlines", "id int primary key, t varchar(20)", "id", {"t"}, {{"1", "x"}}};
    const TableShape plain{"plain", "id int primary key, t varchar(20)", "id", {"t"}, {{"1", "x"}}};
    create(split);
    create(plain);
    const auto listed = cli({"--list-tables"});
    EXPECT_EQ(listed.exitCode, 1) << listed.err;
    for (const auto& line : lines(listed.out)) {
        EXPECT_NE(line, name("two")) << listed.out;
        EXPECT_NE(line, "lines") << listed.out;
    }
    EXPECT_NE(listed.out.find(name("plain") + "\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.err.find("the table \"" + name("two")
                              + "\\nlines\" holds a line end, which a line of a "
                                "tables file cannot hold: it is left out of the list"),
              std::string::npos)
        << listed.err;
}

TEST_F(CliTest, ListedTablesMakeATablesFile)
{
    // A name with a blank and letters outside ASCII, as the data source
    // reports it in Windows-1250.
    const TableShape invoices{"\x9A"
                              "ifre ra\xE8unov",
                              "id int primary key, t varchar(20)",
                              "id",
                              {"t"},
                              {{"1", "[ifra"}}};
    const TableShape log{"log", "id int primary key, t varchar(20)", "id", {"t"}, {{"1", "Ko~evje"}}};
    create(invoices);
    create(log);

    const auto listed = cli({"--list-tables"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::string file;
    std::vector<std::string> mine;
    for (const auto& line : lines(listed.out))
        if (line.rfind(prefix, 0) == 0) {
            mine.push_back(line);
            file += line + "\r\n";
        }
    std::vector<std::string> expected = {text::toUtf8(name(invoices.name)), text::toUtf8(name(log.name))};
    std::sort(mine.begin(), mine.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(mine, expected);

    // The same listing the window shows (only this test's tables: other
    // tests may add and drop theirs meanwhile).
    convert::Converter converter;
    std::vector<std::string> window;
    for (const auto& t : converter.fDataSourceChange(bench.dsn, "sa", ""))
        if (t.rfind(prefix, 0) == 0)
            window.push_back(text::toUtf8(t));
    std::vector<std::string> listedMine;
    for (const auto& line : lines(listed.out))
        if (line.rfind(prefix, 0) == 0)
            listedMine.push_back(line);
    EXPECT_EQ(listedMine, window);

    writeFile(dir.file("tables.txt"), file);
    const auto r = cli({"--tables-file", dir.file("tables.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(rows(invoices)[0][1], std::string("\x8A"
                                                "ifra"));
    EXPECT_EQ(rows(log)[0][1], std::string("Ko\xE8"
                                           "evje"));

    // An empty line inside the file is a table with an empty name: the
    // driver refuses it, and the run stops there.
    writeFile(dir.file("gap.txt"), text::toUtf8(name(log.name)) + "\n\n" + text::toUtf8(name(invoices.name)) + "\n");
    const auto gap = cli({"--tables-file", dir.file("gap.txt"), "--report", dir.file("gap.json")});
    EXPECT_EQ(gap.exitCode, 1);
    EXPECT_EQ(report(dir.file("gap.json")).at("failure").at("table").get<std::string>(), "");
}

TEST_F(CliTest, ProgressIsABarOnATerminalAndPlainLinesOtherwise)
{
    const std::string many = name("many");
    tables.adopt(many);
    sql.exec("CREATE TABLE " + quotedName(many) + " (id int primary key, t varchar(20))");
    const std::string digits = name("digits");
    create({"digits",
            "d int primary key",
            "d",
            {},
            {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}, {"9"}}});
    sql.exec("INSERT INTO " + quotedName(many) + " SELECT a.d * 1000 + b.d * 100 + c.d * 10 + e.d + 1, 'x~y' FROM "
             + quotedName(digits) + " a, " + quotedName(digits) + " b, " + quotedName(digits) + " c, "
             + quotedName(digits) + " e WHERE a.d < 3");
    const std::vector<std::string> args = {"--dsn", bench.dsn, "--table", many, "--dry-run"};
    const std::string summary = many + ": 3000 rows read, 3000 rows would change, 3000 values would change";

    const auto started = std::chrono::steady_clock::now();
    const auto onTerminal = runCliOnTerminal(args, 100);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.out << onTerminal.err;
    // Redrawn in place: a carriage return that is not part of a line end
    // (the terminal turns each "\n" into "\r\n").
    std::size_t redraws = 0;
    for (std::size_t i = onTerminal.out.find('\r'); i != std::string::npos; i = onTerminal.out.find('\r', i + 1))
        redraws += i + 1 < onTerminal.out.size() && onTerminal.out[i + 1] != '\n';
    EXPECT_GE(redraws, 2u) << onTerminal.out; // the bar, then its closing line in its place
    EXPECT_LE(redraws, 3 + static_cast<std::size_t>(seconds * 10)) << "redrawn more than ten times a second";
    EXPECT_NE(onTerminal.out.find("\r" + many + "  0 rows"), std::string::npos) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("\r" + summary), std::string::npos) << onTerminal.out;
    std::istringstream shown(onTerminal.out);
    for (std::string piece; std::getline(shown, piece, '\r');)
        for (const auto& line : lines(piece))
            EXPECT_LT(line.size(), 100u) << "a line as wide as the terminal wraps: " << line;

    const auto plain = runCli(args);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out.find('\r'), std::string::npos);
    EXPECT_EQ(plain.out.find("[---"), std::string::npos);
    const auto out = lines(plain.out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], many);
    EXPECT_EQ(out[1].rfind(summary, 0), 0u) << out[1];
}

TEST_F(CliTest, AnInterruptedRunStopsAtAGroupBoundaryAndTheNextRunConvertsTheRest)
{
    const std::string table = name("interrupted");
    // Enough rows, in small groups, that the run is still writing when the
    // bar first shows a rate (after a tenth of a second); SQLite commits
    // each group to disk.
    const long long rowsInTable = bench.pg() ? 10000 : 2000;
    const int batch = bench.pg() ? 2 : 5;
    tables.adopt(table);
    sql.exec("CREATE TABLE " + quotedName(table) + " (id int primary key, t varchar(20))");
    const std::string digits = name("digits");
    create({"digits",
            "d int primary key",
            "d",
            {},
            {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}, {"9"}}});
    sql.exec("INSERT INTO " + quotedName(table) + " SELECT a.d * 1000 + b.d * 100 + c.d * 10 + e.d + 1, 'x~y' FROM "
             + quotedName(digits) + " a, " + quotedName(digits) + " b, " + quotedName(digits) + " c, "
             + quotedName(digits) + " e WHERE a.d * 1000 + b.d * 100 + c.d * 10 + e.d < "
             + std::to_string(rowsInTable));
    auto converted
        = [&] { return std::stoll(sql.scalar("SELECT count(*) FROM " + quotedName(table) + " WHERE t <> 'x~y'")); };

    // Ctrl-C once rows are being written (the bar shows a rate).
    const auto stopped
        = runCliOnTerminal({"--dsn", bench.dsn, "--table", table, "--report", dir.file("stop.json"), "--journal",
                            dir.file("stop.journal.jsonl"), "--batch", std::to_string(batch)},
                           100, [](const std::string& out) { return out.find("rows/s") != std::string::npos; });
    EXPECT_EQ(stopped.exitCode, 1) << stopped.out << stopped.err;
    EXPECT_EQ(firstLine(stopped.err), "Interrupted by the user.");
    const auto rep = report(dir.file("stop.json"));
    EXPECT_EQ(rep.at("result").get<std::string>(), "interrupted");
    EXPECT_TRUE(rep.at("failure").at("interrupted").get<bool>());
    const long long written = converted();
    EXPECT_GT(written, 0);
    EXPECT_LT(written, rowsInTable);
    EXPECT_EQ(written % batch, 0) << "every row changes: the run stops between two groups";
    EXPECT_EQ(tableIn(rep, table).at("rowsChanged").get<long long>(),
              written); // the report tells what the database holds

    const auto again = cli({"--table", table, "--report", dir.file("again.json")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(converted(), rowsInTable);
    EXPECT_EQ(tableIn(report(dir.file("again.json")), table).at("rowsChanged").get<long long>(), rowsInTable - written);
}

} // namespace
} // namespace cc::test
