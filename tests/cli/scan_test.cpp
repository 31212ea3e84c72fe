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

    std::vector<std::string> options;
    for (const auto& o : report["suggestedOptions"])
        options.push_back(o.get<std::string>());
    EXPECT_EQ(options, (std::vector<std::string>{"--exclude", partners + ".email", "--protect", "email"}));
    EXPECT_NE(r.out.find("\n  --exclude " + partners + ".email --protect email\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  email: exclude: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("heuristic"), std::string::npos) << r.out;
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

    auto withReport = [&](std::vector<std::string> a, const std::string& report) {
        a.insert(a.end(), {"--report", dir.file(report)});
        return a;
    };
    auto dryArgs = withReport(args, "dry.json");
    dryArgs.push_back("--dry-run");
    const auto dry = cli(dryArgs);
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

} // namespace
} // namespace cc::test
