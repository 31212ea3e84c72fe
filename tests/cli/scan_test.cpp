// The built codeconvert-cli's --scan and --protect against the real drivers,
// each registered as "SQL Server": a scan writes nothing and its report
// tells each column's class, verdict and colliding keys; a protected run
// keeps every protected span byte for byte and converts the rest exactly.
// Every check of the database goes through an independent connection.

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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace cc::test {
namespace {

class ScanTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};
    // Tables of this process only: the test bench's databases are shared.
    ScratchTables tables{sql, "scan"};
    TempFolder dir;

    std::string create(const std::string& shortName, const std::string& columns, const std::vector<Row>& rows)
    {
        return tables.create(shortName, columns, rows);
    }

    std::vector<Row> rows(const std::string& table, const std::string& orderBy)
    {
        return sql.query("SELECT * FROM " + quotedName(table) + " ORDER BY " + orderBy);
    }

    // The arguments with a report into the test's folder, and more.
    std::vector<std::string> withReport(std::vector<std::string> args, const std::string& report,
                                        const std::vector<std::string>& more = {})
    {
        args.insert(args.end(), {"--report", dir.file(report)});
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    CliResult cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--dsn", bench.dsn});
        return runCli(args);
    }

    static const Json& tableIn(const Json& report, const std::string& table)
    {
        for (const auto& t : report["tables"])
            if (t["table"].get<std::string>() == table)
                return t;
        throw std::runtime_error("no table " + table + " in the report");
    }
    static const Json& columnIn(const Json& table, const std::string& column)
    {
        for (const auto& c : table["columns"])
            if (c["column"].get<std::string>() == column)
                return c;
        throw std::runtime_error("no column " + column + " in the report");
    }
};

TEST_F(ScanTest, AScanWritesNothingAndTellsEachColumnsClassVerdictAndCollidingKeys)
{
    const std::string partners
        = create("partners", "id int primary key, name varchar(60), email varchar(60), note varchar(200)",
                 {
                     {"1", "Kova~ d.o.o.", "info@kovac.si", "Pla~ilo po ra~unu, glej info@kovac.si"},
                     {"2", "Mesarija ^ampa", "prodaja@zeleznina-novak.si", "Inventura skladi{~a"},
                     {"3", "Novak", std::nullopt, std::nullopt},
                 });
    // "A[1" becomes the key another row has: a run would stop there.
    const std::string codes = create("codes", "code varchar(10) primary key, name varchar(40)",
                                     {{"A[1", "x"},
                                      {"A\x8A"
                                       "1",
                                       "y"},
                                      {"B-2", "~evlji"}});
    const auto partnersBefore = rows(partners, "id");
    const auto codesBefore = rows(codes, "name");

    const auto r = cli({"--table", partners, "--table", codes, "--scan", "--report", dir.file("scan.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(rows(partners, "id"), partnersBefore);
    EXPECT_EQ(rows(codes, "name"), codesBefore);

    const auto report = parseJson(readFile(dir.file("scan.json")));
    EXPECT_EQ(report["mode"].get<std::string>(), "scan");
    EXPECT_NE(report["heuristic"].get<std::string>().find("heuristic"), std::string::npos);
    const auto& p = tableIn(report, partners);
    struct Expected {
        std::string column, verdict;
        std::map<std::string, long long> classes; // the others are 0
        std::vector<std::string> protect;
    };
    const Expected expected[] = {
        {"name", "convert", {{"yuscii", 2}}, {}},
        {"email", "exclude", {{"email", 2}}, {}},
        {"note", "review", {{"yuscii", 1}, {"mixed", 1}}, {"email"}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.column);
        const auto& scan = columnIn(p, e.column)["scan"];
        EXPECT_EQ(scan["verdict"].get<std::string>(), e.verdict);
        long long values = 0;
        for (const auto& [name, count] : scan["classes"].items()) {
            const auto it = e.classes.find(name);
            EXPECT_EQ(count.get<long long>(), it == e.classes.end() ? 0 : it->second) << name;
            values += count.get<long long>();
        }
        EXPECT_EQ(scan["valuesWithSourceCharacters"].get<long long>(), values);
        std::vector<std::string> protect;
        for (const auto& k : scan["protect"])
            protect.push_back(k.get<std::string>());
        EXPECT_EQ(protect, e.protect);
    }
    EXPECT_EQ(columnIn(p, "email")["scan"]["examples"]["email"][0].get<std::string>(), "info@kovac.si");
    EXPECT_EQ(p["keys"]["count"].get<long long>(), 0);

    const auto& c = tableIn(report, codes);
    EXPECT_EQ(columnIn(c, "code")["scan"]["verdict"].get<std::string>(), "review"); // "A[1" is a code, not a word
    EXPECT_EQ(c["keys"]["keyColumns"][0].get<std::string>(), "code");
    ASSERT_EQ(c["keys"]["count"].get<long long>(), 1);
    const auto& k = c["keys"]["shown"][0];
    std::vector<std::string> pair = {k["first"][0].get<std::string>(), k["second"][0].get<std::string>()};
    std::sort(pair.begin(), pair.end()); // in the order the driver returned the rows
    EXPECT_EQ(pair, (std::vector<std::string>{"A[1", "A\xC5\xA0"
                                                     "1"}));
    EXPECT_EQ(k["after"][0].get<std::string>(), "A\xC5\xA0"
                                                "1");
    // "A\xC5\xA0" "1" holds no source character: a scan reads every row to find it.
    EXPECT_FALSE(c["readFiltered"].get<bool>());
    EXPECT_EQ(c["readWholeBecause"].get<std::string>(), "a scan looks at every row's key");

    std::vector<std::string> options;
    for (const auto& o : report["suggestedOptions"])
        options.push_back(o.get<std::string>());
    // The code column is no YUSCII: it stays out of the run.
    EXPECT_EQ(options, (std::vector<std::string>{"--exclude", partners + ".email", "--exclude", codes + ".code",
                                                 "--protect", "email"}));
    EXPECT_NE(r.out.find("\n  --exclude " + partners + ".email --exclude " + codes + ".code --protect email\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    left out (--exclude " + codes + ".code): "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  email: exclude: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("heuristic"), std::string::npos) << r.out;
}

TEST_F(ScanTest, RealWordsFromTheSystemsDictionariesOrShapesAlone)
{
    // A code list whose codes have the shape of YUSCII words but are none,
    // beside names.
    std::vector<Row> values;
    for (int i = 0; i < 25; ++i)
        values.push_back({std::to_string(i), "Qx~" + std::string(i % 5, 'q') + "z", "Pla~ilo po ra~unu"});
    const std::string t = create("words", "id int primary key, code varchar(20), name varchar(40)", values);

    const auto words = cli({"--table", t, "--scan", "--report", dir.file("words.json")});
    ASSERT_EQ(words.exitCode, 0) << words.err;
    EXPECT_NE(words.out.find("Dictionaries the scan looked converted words up in: "), std::string::npos) << words.out;
    const auto report = parseJson(readFile(dir.file("words.json")));
    ASSERT_GE(report["dictionaries"].size(), 4u);
    const auto& code = columnIn(tableIn(report, t), "code")["scan"];
    EXPECT_EQ(code["verdict"].get<std::string>(), "review");
    EXPECT_FALSE(code["inRun"].get<bool>());
    EXPECT_EQ(code["realWords"]["valuesWithRealWords"].get<long long>(), 0);
    const auto& name = columnIn(tableIn(report, t), "name")["scan"];
    EXPECT_EQ(name["realWords"]["valuesWithRealWords"].get<long long>(), 25);
    std::vector<std::string> options;
    for (const auto& o : report["suggestedOptions"])
        options.push_back(o.get<std::string>());
    EXPECT_EQ(options, (std::vector<std::string>{"--exclude", t + ".code"}));

    const auto shapes = cli({"--table", t, "--scan", "--no-dictionaries", "--report", dir.file("shapes.json")});
    ASSERT_EQ(shapes.exitCode, 0) << shapes.err;
    EXPECT_NE(shapes.out.find("No dictionaries (--no-dictionaries): the scan judged by the shapes of the text alone."),
              std::string::npos)
        << shapes.out;
    const auto byShapes = parseJson(readFile(dir.file("shapes.json")));
    EXPECT_EQ(byShapes["dictionaries"].size(), 0u);
    EXPECT_EQ(byShapes["shapesAloneBecause"].get<std::string>(), "--no-dictionaries");
    EXPECT_TRUE(columnIn(tableIn(byShapes, t), "code")["scan"]["inRun"].get<bool>());
    EXPECT_TRUE(columnIn(tableIn(byShapes, t), "code")["scan"]["realWords"].is_null());

    // A dictionary that is not there: a usage error before anything is read.
    const auto missing = cli({"--table", t, "--scan", "--dictionary", dir.file("xx_XX")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("--dictionary: no dictionary file " + dir.file("xx_XX") + ".aff"), std::string::npos)
        << missing.err;
    // One that is there as something else than a file is named for what it is.
    std::filesystem::create_directory(dir.file("yy_YY.aff"));
    writeFile(dir.file("yy_YY.dic"), "1\nbeseda\n");
    ASSERT_EQ(mkfifo(dir.file("zz_ZZ.dic").c_str(), 0600), 0);
    writeFile(dir.file("zz_ZZ.aff"), "SET UTF-8\n");
    const struct {
        std::string dictionary, said;
    } others[] = {
        {dir.file("yy_YY"),
         "--dictionary: the dictionary file " + dir.file("yy_YY.aff") + " is a folder, not a regular file"},
        {dir.file("zz_ZZ"),
         "--dictionary: the dictionary file " + dir.file("zz_ZZ.dic") + " is a pipe (FIFO), not a regular file"},
    };
    for (const auto& o : others) {
        const auto r = cli({"--table", t, "--scan", "--dictionary", o.dictionary});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(o.said), std::string::npos) << r.err;
    }
}

// The real text of the classifier's evaluation (tests/classify/real) as a
// table of its columns: a scan, then a run with exactly the options the
// scan suggests, through the driver. YUSCII is restored, addresses, paths,
// code and markup are left as they are, notes are converted around their
// addresses.
TEST_F(ScanTest, RealTextARunWithExactlyTheSuggestedOptions)
{
    struct Labelled {
        std::string label, value, expected; // Windows-1250
    };
    std::map<std::string, std::vector<Labelled>> columns;
    std::ifstream in(CODECONVERT_REAL_TEXT, std::ios::binary);
    ASSERT_TRUE(in) << CODECONVERT_REAL_TEXT;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        for (std::size_t from = 0, tab = 0; tab != std::string::npos; from = tab + 1) {
            tab = line.find('\t', from);
            f.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
        }
        ASSERT_EQ(f.size(), 5u) << line;
        columns[f[0]].push_back({f[1], text::fromUtf8(f[2]), text::fromUtf8(f[3])});
    }
    std::size_t height = 0;
    std::string definition = "id int primary key";
    for (const auto& [name, values] : columns) {
        height = std::max(height, values.size());
        definition += ", " + name + " varchar(400)";
    }
    std::vector<Row> inserted, expected;
    for (std::size_t r = 0; r < height; ++r) {
        Row before{std::to_string(r)}, after{std::to_string(r)};
        for (const auto& [name, values] : columns) {
            before.push_back(r < values.size() ? Value(values[r].value) : std::nullopt);
            after.push_back(r < values.size() ? Value(values[r].expected) : std::nullopt);
        }
        inserted.push_back(before);
        expected.push_back(after);
    }
    const std::string t = create("real", definition, inserted);

    const auto scan = cli({"--table", t, "--scan", "--report", dir.file("real.json")});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    std::vector<std::string> args = {"--table", t, "--no-journal"};
    const auto report = parseJson(readFile(dir.file("real.json")));
    for (const auto& o : report["suggestedOptions"])
        args.push_back(o.get<std::string>());
    const auto run = cli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::cout << "suggested:";
    for (std::size_t i = 3; i < args.size(); ++i)
        std::cout << " " << args[i];
    std::cout << "\n";

    // Per label, the values the run left as a correct run leaves them.
    std::map<std::string, int> right, total;
    const auto after = rows(t, "id");
    ASSERT_EQ(after.size(), expected.size());
    std::size_t c = 1;
    for (const auto& [name, values] : columns) {
        for (std::size_t r = 0; r < values.size(); ++r) {
            ++total[values[r].label];
            if (after[r][c] == expected[r][c])
                ++right[values[r].label];
            else
                ADD_FAILURE() << name << ": " << text::toUtf8(values[r].value) << " became "
                              << text::toUtf8(after[r][c].value_or("NULL"));
        }
        ++c;
    }
    for (const auto& [label, n] : total)
        std::cout << label << ": " << right[label] << " of " << n << " as they should be\n";
    EXPECT_GE(100.0 * right["yuscii"] / total["yuscii"], 99.0);
    for (const char* kept : {"email", "url", "path", "other", "markup", "mixed"})
        EXPECT_EQ(right[kept], total[kept]) << kept;
}

// A value in pieces: those marked kept are protected spans.
struct Piece {
    std::string text;
    bool kept;
};
using Pieces = std::vector<Piece>;

std::string joined(const Pieces& pieces, bool convert)
{
    std::string out;
    for (const auto& p : pieces)
        out += convert && !p.kept ? converted(p.text) : p.text;
    return out;
}

TEST_F(ScanTest, AProtectedRunKeepsEverySpanByteForByteAndConvertsTheRestExactly)
{
    struct Line {
        std::string id;
        Pieces note, link;
    };
    const std::vector<Line> lines = {
        {"1",
         {{"Pla~ilo po ra~unu, glej ", false}, {"info@kovac.si", true}, {", Kova~ d.o.o.", false}},
         {{"http://www.kovac.si/~ana", true}}},
        {"2",
         {{"Datoteka ", false}, {"C:\\Trelun\\Ra~uni\\1003.pdf", true}, {" za \\uro", false}},
         {{"[kofja Loka", false}}},
        // Only protected text: the row is not written.
        {"3", {{"\\\\streznik\\skupno\\cenik.xls", true}}, {}},
        {"4", {{"Kne`evi} ", false}, {"ftp://ana@ftp.kovac.si/~izvoz", true}}, {}},
        // Markup is not protected here: converted whole.
        {"5", {{"{\"naziv\":\"Kova~\"}", false}}, {}},
    };
    std::vector<Row> inserted, expected;
    for (const auto& l : lines) {
        auto value = [](const Pieces& p, bool convert) -> Value {
            return p.empty() ? std::nullopt : Value(joined(p, convert));
        };
        inserted.push_back({l.id, value(l.note, false), value(l.link, false)});
        expected.push_back({l.id, value(l.note, true), value(l.link, true)});
    }
    const std::string notes = create("notes", "id int primary key, note varchar(300), link varchar(100)", inserted);
    const std::vector<std::string> args = {"--table", notes, "--protect", "email,url,path"};

    const auto dry = cli(withReport(args, "dry.json", {"--dry-run"}));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(rows(notes, "id"), inserted);
    EXPECT_NE(dry.out.find("  note: 4 values would change, 4 protected spans kept\n"), std::string::npos) << dry.out;

    const auto run = cli(withReport(args, "run.json"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(rows(notes, "id"), expected);

    for (const char* name : {"dry.json", "run.json"}) {
        SCOPED_TRACE(name);
        const auto report = parseJson(readFile(dir.file(name)));
        EXPECT_EQ(report["protect"].size(), 3u);
        const auto& t = tableIn(report, notes);
        EXPECT_EQ(t["rowsChanged"].get<long long>(), 4); // all but row 3
        EXPECT_EQ(columnIn(t, "note")["protectedSpans"].get<long long>(), 4);
        EXPECT_EQ(columnIn(t, "note")["valuesChanged"].get<long long>(), 4);
        EXPECT_EQ(columnIn(t, "link")["protectedSpans"].get<long long>(), 1);
        EXPECT_EQ(columnIn(t, "link")["valuesChanged"].get<long long>(), 1);
    }

    // Run again: what was converted holds no source character outside its
    // spans, so nothing is written twice.
    const auto again = cli(withReport(args, "again.json"));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(rows(notes, "id"), expected);
    EXPECT_EQ(tableIn(parseJson(readFile(dir.file("again.json"))), notes)["rowsChanged"].get<long long>(), 0);
}

// A dry run maps a long value where it was read and keeps only the part it
// shows: what it shows and counts must be what the run then writes.
TEST_F(ScanTest, ALongValueInADryRunShowsAndCountsWhatTheRunWrites)
{
    const std::size_t n = 1200 * 1024; // over the size the engine maps in place
    const std::vector<std::pair<std::string, Pieces>> lines = {
        {"1", {{std::string(n, 'x') + "Kova~" + std::string(3000, 'y'), false}}},
        // The first source character is protected: the change shown is the
        // first one made, near the value's end.
        {"2", {{"info@kovac.si", true}, {std::string(n, 'a') + " Kova~ d.o.o.", false}}},
        // Only protected text: not changed.
        {"3", {{std::string(n, 'z') + " ", false}, {"http://www.kovac.si/~ana", true}}},
        {"4", {{"~" + std::string(n, 'c') + "{", false}}},
    };
    std::vector<Row> inserted, expected;
    for (const auto& [id, pieces] : lines) {
        inserted.push_back({id, joined(pieces, false)});
        expected.push_back({id, joined(pieces, true)});
    }
    const std::string notes = create("long", "id int primary key, note text", inserted);
    const std::vector<std::string> args = {"--table", notes, "--protect", "email,url"};
    const auto dry = cli(withReport(args, "dry.json", {"--dry-run"}));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(rows(notes, "id"), inserted);
    const auto run = cli(withReport(args, "run.json"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(rows(notes, "id"), expected);

    const auto dryNote = columnIn(tableIn(parseJson(readFile(dir.file("dry.json"))), notes), "note");
    const auto runNote = columnIn(tableIn(parseJson(readFile(dir.file("run.json"))), notes), "note");
    EXPECT_EQ(dryNote["valuesChanged"].get<long long>(), 3);
    EXPECT_EQ(dryNote["protectedSpans"], runNote["protectedSpans"]);
    ASSERT_EQ(dryNote["examples"].size(), 3u);
    EXPECT_EQ(dryNote["examples"], runNote["examples"]);
    // Row 2's change, not its protected address.
    EXPECT_EQ(dryNote["examples"][1]["after"].get<std::string>(),
              "\xE2\x80\xA6" + std::string(47, 'a') + " Kova\xC4\x8D d.o.o.");
}

} // namespace
} // namespace cc::test

namespace cc::test {
namespace {

// A key the run would make equal to another row's key under the key's own
// collation (what its unique index refuses): accents ignored (PostgreSQL
// ICU level 1); trailing blanks (SQLite RTRIM) and case (SQLite NOCASE),
// which the comparison of the keys as read finds too, are counted once.
// A table without a key is named with what a run does.
TEST_F(ScanTest, KeyCollisionsAreJudgedByTheKeysCollationAndATableWithoutAKeyIsNamed)
{
    struct Case {
        const char* collation;
        std::string other; // the row that keeps its key
        bool byCollation;
    };
    std::vector<Case> cases;
    if (bench.pg()) {
        sql.exec("CREATE COLLATION IF NOT EXISTS cc_ai (provider = icu, locale = 'und-u-ks-level1', "
                 "deterministic = false)");
        cases = {{"cc_ai", "Koca", true}};
    } else {
        cases = {{"RTRIM", "Ko\xE8"
                           "a  ",
                  false},
                 {"NOCASE", "KO\xE8"
                            "A",
                  false}};
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collation);
        const std::string t = create("keys" + std::to_string(++n),
                                     "k varchar(20) COLLATE " + std::string(c.collation) + " PRIMARY KEY, v int",
                                     {{c.other, "1"}, {"Ko~a", "2"}, {"Ljubljana", "3"}});
        const std::string bare = create("bare" + std::to_string(n), "name varchar(20), v int", {{"Ko~a", "1"}});
        const auto r = cli({"--table", t, "--table", bare, "--scan", "--report", dir.file("keys.json")});
        const auto report = parseJson(readFile(dir.file("keys.json")));
        const auto& keys = tableIn(report, t)["keys"];
        EXPECT_EQ(keys["count"].get<long long>(), 1) << r.out;
        ASSERT_EQ(keys["shown"].size(), 1u) << r.out;
        EXPECT_EQ(keys["shown"][0]["byCollation"].get<bool>(), c.byCollation) << r.out;
        if (c.byCollation) {
            EXPECT_NE(r.out.find("are equal under the key's collation"), std::string::npos) << r.out;
        }
        EXPECT_TRUE(tableIn(report, bare)["keys"]["noKey"].get<bool>()) << r.out;
        EXPECT_FALSE(keys["noKey"].get<bool>());
        EXPECT_NE(r.out.find("no key: a run cannot locate a row of this table"), std::string::npos) << r.out;
    }
}

} // namespace
} // namespace cc::test
