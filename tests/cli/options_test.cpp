// The command-line runner's own rules, without a database: the command line,
// the tables file, exclusions, the report's JSON, examples and the progress
// bar.

#include "cli/data_sources.h"
#include "cli/exclusions.h"
#include "cli/message_text.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/run_stats.h"
#include "cli/table_list.h"
#include "cli/terminal.h"
#include "convert/structured_types.h"
#include "datasource/offered_sources.h"
#include "tests/cli/json_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cc::cli {
namespace {

using Args = std::vector<std::string>;
using Names = std::vector<std::string>;

TEST(ParseOptions, ValidCommandLines)
{
    struct Case {
        Args args;
        Command command;
        std::string dsn;
        std::string user;
        Names tables;
        Names exclusions;
        bool dryRun;
        std::optional<std::string> report, tablesFile, from;
        bool allDrivers;
    };
    const Case cases[] = {
        {{"--dsn", "D"}, Command::Run, "D", "sa", {}, {}, false, {}, {}, {}, false},
        {{"--dsn", "D", "--user", "u", "--table", "b", "--table", "a"},
         Command::Run,
         "D",
         "u",
         {"b", "a"},
         {},
         false,
         {},
         {},
         {},
         false},
        // Names arrive as UTF-8 and are kept as Windows-1250 bytes.
        {{"--dsn", "Ra\xC4\x8Dun", "--table", "\xC5\xA1ifre", "--exclude", "\xC5\xA1ifre.\xC5\xBE"},
         Command::Run,
         "Ra\xE8un",
         "sa",
         {"\x9A"
          "ifre"},
         {"\x9A"
          "ifre.\x9E"},
         false,
         {},
         {},
         {},
         false},
        {{"--dsn", "D", "--dry-run", "--exclude", "t", "--exclude", "t.c", "--report", "r.json"},
         Command::Run,
         "D",
         "sa",
         {},
         {"t", "t.c"},
         true,
         "r.json",
         {},
         {},
         false},
        {{"--dsn", "D", "--tables-file", "list.txt"},
         Command::Run,
         "D",
         "sa",
         {},
         {},
         false,
         {},
         "list.txt",
         {},
         false},
        {{"--dsn", "D", "--from", "abc", "--to", "xyz"}, Command::Run, "D", "sa", {}, {}, false, {}, {}, "abc", false},
        {{"--dsn", "", "--user", ""}, Command::Run, "", "", {}, {}, false, {}, {}, {}, false},
        {{"--list-sources"}, Command::ListSources, "", "sa", {}, {}, false, {}, {}, {}, false},
        {{"--all-drivers", "--list-sources"}, Command::ListSources, "", "sa", {}, {}, false, {}, {}, {}, true},
        {{"--list-tables", "--dsn", "D", "--user", "u"},
         Command::ListTables,
         "D",
         "u",
         {},
         {},
         false,
         {},
         {},
         {},
         false},
        {{"--help"}, Command::Help, "", "sa", {}, {}, false, {}, {}, {}, false},
        {{"--dsn", "D", "-h"}, Command::Help, "D", "sa", {}, {}, false, {}, {}, {}, false},
        {{"--version"}, Command::Version, "", "sa", {}, {}, false, {}, {}, {}, false},
        {{"--dsn", "D", "--dry-run", "--version"}, Command::Version, "D", "sa", {}, {}, true, {}, {}, {}, false},
        {{"--version", "--help"}, Command::Help, "", "sa", {}, {}, false, {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Options o = parseOptions(c.args);
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.dataSource, c.dsn);
        EXPECT_EQ(o.userName, c.user);
        EXPECT_EQ(o.tables, c.tables);
        EXPECT_EQ(o.exclusions, c.exclusions);
        EXPECT_EQ(o.dryRun, c.dryRun);
        EXPECT_EQ(o.reportFile, c.report);
        EXPECT_EQ(o.tablesFile, c.tablesFile);
        EXPECT_EQ(o.from, c.from);
        EXPECT_EQ(o.allDrivers, c.allDrivers);
    }
}

TEST(ParseOptions, UnusableCommandLinesAreRefused)
{
    // (The built program's exit code and messages for these are checked by
    // the command tests.)
    const Args cases[] = {
        {},
        {"--dsn"},
        {"--dsn", "D", "--dsn", "E"},
        {"--dsn", "D", "--report", "a", "--report", "b"},
        {"--dsn", "D", "--table", "t", "--tables-file", "f"},
        {"--dsn", "D", "--from", "abc"},
        {"--dsn", "D", "--exclude", ""},
        {"--dsn", "D", "--password", "x"},
        {"--dsn", "D", "--password=x"},
        {"--dsn", "D", "--table", "\xFF"},
        {"--dsn", "D", "--list-tables", "--dry-run"},
        {"--list-tables"},
        {"--list-sources", "--dsn", "D"},
        {"--list-sources", "--list-tables", "--dsn", "D"},
        {"--dsn", "D", "--all-drivers"},
        {"--dsn", "D", "extra"},
        {"--dsn", "D", "--include", ""},
        {"--dsn", "D", "--dry-run=yes"},
        {"--dsn", "D", "--lock-timeout", "5", "--lock-timeout", "6"},
        {"--dsn", "D", "--table"},
    };
    for (const auto& args : cases)
        EXPECT_THROW(parseOptions(args), UsageError) << testing::PrintToString(args);
}

TEST(ParseOptions, LockTimeoutIsAWholeNumberOfSecondsFromZeroOn)
{
    EXPECT_EQ(parseOptions({"--dsn", "D"}).lockTimeoutSeconds, 30);
    EXPECT_EQ(parseOptions({"--dsn", "D", "--lock-timeout", "0"}).lockTimeoutSeconds, 0);
    EXPECT_EQ(parseOptions({"--dsn", "D", "--lock-timeout=120"}).lockTimeoutSeconds, 120);
    EXPECT_EQ(parseOptions({"--dsn", "D", "--lock-timeout", "007"}).lockTimeoutSeconds, 7);
    for (const char* bad : {"-1", "1.5", "", "+3", "3s", " 3", "x", "99999999999999999999", "1e3"})
        EXPECT_THROW(parseOptions({"--dsn", "D", "--lock-timeout", bad}), UsageError) << bad;
}

TEST(ParseOptions, BatchIsAWholeNumberOfRowsFromOne)
{
    EXPECT_EQ(parseOptions({"--dsn", "D"}).batchRows, kDefaultBatchRows);
    EXPECT_EQ(parseOptions({"--dsn", "D", "--batch", "1"}).batchRows, 1);
    EXPECT_EQ(parseOptions({"--dsn", "D", "--batch=2000"}).batchRows, 2000);
    for (const char* bad : {"0", "-1", "1.5", "", "+3", "x", "100001", "99999999999999999999"})
        EXPECT_THROW(parseOptions({"--dsn", "D", "--batch", bad}), UsageError) << bad;
}

TEST(ParseOptions, ValuesAreTakenWholeAndOneAtATime)
{
    // Brackets, commas, a leading dash and "/" stay part of the value.
    const Options o = parseOptions({"--dsn", "D", "--table", "[a,b]", "--table", "-x", "--table=/t", "--include", "t.c",
                                    "--include", "u.d", "--report", "r,s.json"});
    EXPECT_EQ(o.tables, (Names{"[a,b]", "-x", "/t"}));
    EXPECT_EQ(o.inclusions, (Names{"t.c", "u.d"}));
    EXPECT_EQ(o.reportFile, "r,s.json");
}

TEST(ParseOptions, MessagesSayWhatIsWrong)
{
    struct Case {
        Args args;
        std::string message;
    };
    const Case cases[] = {
        {{"--dsn"}, "--dsn needs a value"},
        {{"--dsn", "D", "--report", "a", "--report", "b"}, "--report is given twice"},
        {{"--dsn", "D", "--bogus"}, "--bogus"},
        {{"--dsn", "D", "--password=secret"}, "never taken from the command line"},
        {{"--dsn", "D", "--lock-timeout", "-1"}, "--lock-timeout needs a whole number of seconds"},
    };
    for (const auto& c : cases) {
        try {
            parseOptions(c.args);
            ADD_FAILURE() << "no error: " << testing::PrintToString(c.args);
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
}

TEST(TableLines, CountedLikeTheWindowsList)
{
    struct Case {
        std::string file;
        Names names;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\n", {"a", ""}},         // two line ends: an empty entry at the end
        {"a\n\nb\n", {"a", "", "b"}}, // an empty line inside counts
        {"\n", {""}},
        {"a\r\nb\r\n", {"a", "b"}}, // CR LF
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\n", {"a\rb"}}, // a CR elsewhere stays
        {"a\r", {"a\r"}},
        {" a \n\tb\t\n", {" a ", "\tb\t"}}, // not trimmed
        {"\xEF\xBB\xBF"
         "a\n",
         {"a"}}, // byte order mark
        {"\xC5\xA1ifre ra\xC4\x8Dunov\n",
         {"\x9A"
          "ifre ra\xE8unov"}},
        {"\"x\";y\n", {"\"x\";y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tableLines(c.file), c.names) << testing::PrintToString(c.file);
}

TEST(TableLines, ANameWindows1250CannotHoldNamesItsLine)
{
    try {
        tableLines("a\nb\n\xE4\xB8\xAD\n");
        FAIL() << "no error";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    EXPECT_THROW(tableLines("ok\n\xC3\n"), UsageError); // cut UTF-8
}

TEST(ResolveExclusions, TablesColumnsAndDots)
{
    using Columns = std::set<std::pair<std::string, std::string>>;
    struct Case {
        Names tables;
        Names values;
        std::set<std::string> excludedTables;
        Columns excludedColumns;
    };
    const Case cases[] = {
        {{"a", "b"}, {"a"}, {"a"}, {}},
        {{"a", "b"}, {"a.x", "b.y", "b.z"}, {}, {{"a", "x"}, {"b", "y"}, {"b", "z"}}},
        {{"a", "a.b"}, {"a.b"}, {"a.b"}, {}},          // the whole value names a table
        {{"a", "a.b"}, {"a.b.c"}, {}, {{"a.b", "c"}}}, // the longest table before a "."
        {{"a"}, {"a.b.c"}, {}, {{"a", "b.c"}}},        // a column name may hold "."
        {{"a.b.c"}, {"a.b.c.d"}, {}, {{"a.b.c", "d"}}},
        {{"a"}, {"a."}, {}, {{"a", ""}}},     // checked against the columns later
        {{"", "x"}, {".c"}, {}, {{"", "c"}}}, // an empty line of the list
        {{"t"}, {"t", "t.c"}, {"t"}, {{"t", "c"}}},
        {{"\x9A"
          "ifre"},
         {"\x9A"
          "ifre.\x9E"},
         {},
         {{"\x9A"
           "ifre",
           "\x9E"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        const Exclusions e = resolveExclusions(c.values, c.tables);
        EXPECT_EQ(e.tables, c.excludedTables);
        EXPECT_EQ(e.columns, c.excludedColumns);
    }
}

TEST(ResolveExclusions, NamesOutsideTheRunAreRefused)
{
    struct Case {
        Names tables;
        std::string value;
    };
    const Case cases[] = {
        {{"a"}, "b"},   {{"a"}, "A"},                                               // letter case counts
        {{"a"}, "b.a"}, {{"a.b"}, "a"}, {{"a.b"}, "a.c"}, {{}, "a"}, {{"a "}, "a"}, // no trimming
    };
    for (const auto& c : cases)
        EXPECT_THROW(resolveExclusions({c.value}, c.tables), UsageError) << c.value;
}

TEST(CheckColumns, EveryExcludedColumnMustExist)
{
    const Exclusions e = resolveExclusions({"t.mail", "t.Note"}, {"t", "u"});
    EXPECT_NO_THROW(checkColumns(e, "t", {"id", "mail", "Note"}));
    EXPECT_NO_THROW(checkColumns(e, "u", {}));
    EXPECT_THROW(checkColumns(e, "t", {"id", "mail", "note"}), UsageError);
    EXPECT_THROW(checkColumns(e, "t", {"id", "Note"}), UsageError);
}

TEST(Inclusions, StructuredColumnsOfTheRunOnly)
{
    const Names tables = {"t", "t.u", "x"};
    const Exclusions excluded = resolveExclusions({"x", "t.gone"}, tables);
    const Inclusions i = resolveInclusions({"t.j", "t.u.a"}, tables, excluded);
    EXPECT_EQ(i.columns, (std::set<std::pair<std::string, std::string>>{{"t", "j"}, {"t.u", "a"}}));
    for (const char* bad : {"t", "nosuch.j", "x.j", "t.gone", "T.j"})
        EXPECT_THROW(resolveInclusions({bad}, tables, excluded), UsageError) << bad;

    auto field = [](const char* name, convert::FieldType type, const char* typeName) {
        convert::Field f;
        f.name = name;
        f.type = type;
        f.typeName = typeName;
        return f;
    };
    const std::vector<convert::Field> columns
        = {field("j", convert::FieldType::ftString, "unknown"), field("n", convert::FieldType::ftInteger, "int4"),
           field("v", convert::FieldType::ftString, "varchar")};
    EXPECT_NO_THROW(checkInclusions(resolveInclusions({"t.j"}, tables, {}), "t", columns));
    for (const char* bad : {"t.n", "t.v", "t.J", "t.missing"})
        EXPECT_THROW(checkInclusions(resolveInclusions({bad}, tables, {}), "t", columns), UsageError) << bad;
}

TEST(StructuredTypes, NamesAsTheDriversReportThem)
{
    struct Case {
        const char* typeName;
        bool structured;
    };
    const Case cases[] = {
        // psqlODBC's result metadata
        {"unknown", true},
        {"xml", true},
        {"text", false},
        {"varchar", false},
        {"char", false},
        {"name", false},
        {"", false},
        // SQLColumns' names on PostgreSQL
        {"_int4", true},
        {"_text", true},
        {"int4range", true},
        {"tstzmultirange", true},
        {"json", true},
        {"jsonb", true},
        {"jsonpath", true},
        {"tsvector", true},
        {"hstore", true},
        {"bpchar", false},
        // SQLite: the declared type as written
        {"JSON", true},
        {"Xml", true},
        {"int[]", true},
        {"varchar(20)[]", true},
        {"TEXT", false},
        {"jsonish", false},
        {"range", false},
        {"_", false},
        // SQL Server
        {"ntext", false},
        {"nvarchar", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert::isStructuredType(c.typeName), c.structured) << c.typeName;
}

TEST(ShownMessage, CleanLinesAndAFullStopAfterALetterOrDigit)
{
    struct Case {
        std::string message, shown;
    };
    const Case cases[] = {
        {"timeout expired\n", "timeout expired."},
        {"connection to server failed: Connection refused\n\tIs the server running?\n",
         "connection to server failed: Connection refused\n\tIs the server running?"},
        {"could not connect\n;\nCould not connect to the server\n",
         "could not connect\nCould not connect to the server."},
        {"ERROR: relation \"x\" does not exist;\nError while executing the query",
         "ERROR: relation \"x\" does not exist;\nError while executing the query."},
        {"Interrupted by the user", "Interrupted by the user."},
        {"Done.", "Done."},
        {"Napaka v nastavitvi konverzije !", "Napaka v nastavitvi konverzije !"},
        {"ra\xE8un  \r\n", "ra\xC4\x8Dun."},
        {"(42)", "(42)"},
        {";\n", ";"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownMessage(c.message), c.shown) << testing::PrintToString(c.message);
}

TEST(Report, AStrictReaderTakesItBackWithTheFiguresOfTheRun)
{
    RunStats s;
    s.dataSource = "Trelun\xE8";
    s.userName = "sa";
    s.from = "^@[]\\~`{}|";
    s.to = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0";
    s.started = "2026-12-14T10:00:00Z";
    s.seconds = 1.23449;
    TableStats t;
    t.name = "partnerji";
    t.status = TableStatus::Failed;
    t.rowsRead = 9;
    t.rowsChanged = 2;
    t.valuesChanged = 3;
    ColumnStats name;
    name.name = "naziv";
    name.type = "varchar";
    name.valuesChanged = 3;
    name.examples = {excerpt("Kova~", "Kova\xE8")};
    ColumnStats tags;
    tags.name = "oznake";
    tags.type = "unknown";
    tags.skipped = true;
    t.columns = {name, tags};
    t.failure = Failure{"ERROR: refused;\nError while executing the query", {{"P0001", 7, "ERROR: refused"}}, false};
    s.tables = {t};
    s.totals = totalsOf(s.tables);
    s.result = RunResult::Failed;
    s.failure = t.failure;
    s.failedTable = 0;

    const auto doc = test::parseJson(reportJson(s));
    EXPECT_EQ(doc.at("dataSource"), "Trelun\xC4\x8D");
    EXPECT_EQ(doc.at("map").at("from"), "^@[]\\~`{}|");
    EXPECT_EQ(doc.at("elapsedSeconds").get<double>(), 1.234);
    EXPECT_EQ(doc.at("result"), "failed");
    EXPECT_EQ(doc.at("totals").at("rowsRead"), 9);
    EXPECT_EQ(doc.at("totals").at("valuesChanged"), 3);
    const auto& table = doc.at("tables").at(0);
    EXPECT_EQ(table.at("status"), "failed");
    EXPECT_EQ(table.at("columns").at(0).at("type"), "varchar");
    EXPECT_EQ(table.at("columns").at(0).at("examples").at(0).at("after"), "Kova\xC4\x8D");
    EXPECT_FALSE(table.at("columns").at(0).at("skipped").get<bool>());
    EXPECT_TRUE(table.at("columns").at(1).at("skipped").get<bool>());
    EXPECT_EQ(table.at("columns").at(1).at("type"), "unknown");
    EXPECT_EQ(doc.at("failure").at("table"), "partnerji");
    EXPECT_EQ(doc.at("failure").at("message"), "ERROR: refused;\nError while executing the query.");
    EXPECT_EQ(doc.at("failure").at("sqlStates"), (test::Json{"P0001"}));
    EXPECT_EQ(doc.at("failure").at("records").at(0).at("nativeError"), 7);
}

TEST(RunCollector, KeepsOnlyExcerptsOfHugeValues)
{
    RunStats stats;
    stats.dryRun = true;
    stats.tables.resize(1);
    std::ostringstream out;
    Display display(out, false);
    RunCollector collector(stats, display, {});
    collector.beginTable(0);
    const std::string before = std::string(5'000'000, 'a') + "~" + std::string(5'000'000, 'b');
    std::string after = before;
    after[5'000'000] = '\xE8';
    for (long long row = 1; row <= 5; ++row) {
        collector.valueChanged("t", before, after);
        collector.rowDone(row, 5, true);
    }
    collector.endTable({}, std::nullopt);
    const auto& column = stats.tables[0].columns.at(0);
    EXPECT_EQ(column.valuesChanged, 5);
    ASSERT_EQ(column.examples.size(), kExamplesPerColumn);
    for (const auto& e : column.examples) {
        EXPECT_LT(e.before.size(), 100u);
        EXPECT_NE(e.after.find("a\xC4\x8D"
                               "b"),
                  std::string::npos)
            << e.after;
    }
    EXPECT_LT(out.str().size(), 1000u);
}

TEST(Excerpt, ShortValuesWholeLongOnesAroundTheFirstChange)
{
    struct Case {
        std::string before, after;
        std::size_t width;
        std::string shownBefore, shownAfter;
    };
    const std::string dots = "\xE2\x80\xA6";
    const Case cases[] = {
        {"Kova~", "Kova\xE8", 60, "Kova~", "Kova\xC4\x8D"},
        {"", "", 60, "", ""},
        {"0123456789~", "0123456789\xE8", 11, "0123456789~", "0123456789\xC4\x8D"},
        // Changed near the start: cut at the end only.
        {"~123456789abcdef",
         "\xE8"
         "123456789abcdef",
         8, "~1234567" + dots,
         "\xC4\x8D"
         "1234567"
             + dots},
        // Changed far inside: a quarter of the width before the change.
        {"0123456789abcdef~ghijklmnopqrstuvwxyz", "0123456789abcdef\xE8ghijklmnopqrstuvwxyz", 8,
         dots + "ef~ghijk" + dots, dots + "ef\xC4\x8Dghijk" + dots},
        // Changed at the very end: the last `width` characters.
        {"0123456789~", "0123456789\xE8", 4, dots + "789~", dots + "789\xC4\x8D"},
        // Line ends stay in the example (the terminal shows them as symbols).
        {"a\r\n~", "a\r\n\xE8", 60, "a\r\n~", "a\r\n\xC4\x8D"},
    };
    for (const auto& c : cases) {
        const Example e = excerpt(c.before, c.after, c.width);
        EXPECT_EQ(e.before, c.shownBefore) << c.before;
        EXPECT_EQ(e.after, c.shownAfter) << c.after;
    }
}

TEST(Showable, ControlCharactersBecomeVisibleSymbols)
{
    EXPECT_EQ(showable("a\r\nb\tc"), "a\xE2\x90\x8D\xE2\x90\x8A"
                                     "b\xE2\x90\x89"
                                     "c");
    EXPECT_EQ(showable(std::string("\x00\x1F\x7F", 3)), "\xE2\x90\x80\xE2\x90\x9F\xE2\x90\xA1");
    EXPECT_EQ(showable("\xC4\x8D ~"), "\xC4\x8D ~");
}

TEST(ClockText, MinutesAndHours)
{
    EXPECT_EQ(clockText(0), "0:00");
    EXPECT_EQ(clockText(59.4), "0:59");
    EXPECT_EQ(clockText(61), "1:01");
    EXPECT_EQ(clockText(3599), "59:59");
    EXPECT_EQ(clockText(3600), "1:00:00");
    EXPECT_EQ(clockText(-5), "0:00");
}

TEST(BarLine, RowsRateAndTimeLeftWithinTheWidth)
{
    struct Case {
        std::string name;
        long long done, count;
        double seconds;
        std::size_t width;
        std::string line;
    };
    const Case cases[] = {
        {"t", 0, 0, 0, 80, "t  0 rows"},
        {"t", 0, 100, 0, 80, "t [--------------------]   0%  0/100 rows"},
        {"t", 50, 100, 2, 80, "t [##########----------]  50%  50/100 rows  25 rows/s  0:02 left"},
        {"t", 100, 100, 4, 80, "t [####################] 100%  100/100 rows  25 rows/s"},
        // More rows than counted (a driver that counted only the rows
        // fetched so far, or rows added meanwhile): no share, no time left.
        {"t", 120, 100, 4, 80, "t  120 rows  30 rows/s"},
        // No row count: rows and rate only.
        {"t", 7, 0, 2, 80, "t  7 rows  3.5 rows/s"},
        {"t", 1, 0, 0.01, 80, "t  1 row"},
        {"t", 1, 3, 1, 80, "t [######--------------]  33%  1/3 rows  1.0 rows/s  0:02 left"},
        // A long name is cut so that the line never reaches the last
        // column; on a narrow terminal the rate goes first, then the time left.
        {"partnerji_z_zelo_dolgim_imenom", 50, 100, 2, 80,
         "partnerji_z_zel\xE2\x80\xA6 [##########----------]  50%  50/100 rows  25 rows/s  0:02 left"},
        {"partnerji_z_zelo_dolgim_imenom", 50, 100, 2, 65,
         "partnerji_z\xE2\x80\xA6 [##########----------]  50%  50/100 rows  0:02 left"},
        {"partnerji_z_zelo_dolgim_imenom", 50, 100, 2, 60,
         "partnerji_z_zelo_\xE2\x80\xA6 [##########----------]  50%  50/100 rows"},
        {"t", 50, 100, 2, 30, "t [##########----------]  50%"},
        {"\xC5\xA1ifre", 0, 0, 0, 80, "\xC5\xA1ifre  0 rows"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barLine(c.name, c.done, c.count, c.seconds, c.width), c.line) << c.line;
}

TEST(ProgressLine, ThePlainLineOfALongTable)
{
    EXPECT_EQ(progressLine("t", 500, 2000, 10), "t: 500/2000 rows (25%), 50 rows/s, 0:30 left");
    EXPECT_EQ(progressLine("t", 2500, 2000, 10), "t: 2500 rows, 250 rows/s");
    EXPECT_EQ(progressLine("t", 1, 0, 0), "t: 1 row");
}

TEST(OfferedDataSources, TheDriverSqlServerInAnyLetterCase)
{
    struct Case {
        std::string description;
        bool offered;
    };
    const Case cases[] = {
        {"SQL Server", true},     {"sql server", true},
        {"Sql Server", true},     {"SQL Server ", false},
        {" SQL Server", false},   {"SQL Server Native Client 11.0", false},
        {"PostgreSQL", false},    {"", false},
        {"SQL\xA0Server", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(datasource::offersDriver(c.description), c.offered) << c.description;
}

TEST(OfferedDataSources, SortedByBytesIgnoringAsciiCaseKeepingEqualNamesInOrder)
{
    Names names = {"Zeta", "alpha", "\xC8rka", "beta", "TWICE", "twice", "Alpha", "_x", "1"};
    sortNames(names);
    // Upper-cased bytes compared unsigned: digits, letters, "_", then
    // Windows-1250 letters above ASCII ("\xC8" is Č).
    EXPECT_EQ(names, (Names{"1", "alpha", "Alpha", "beta", "TWICE", "twice", "Zeta", "_x", "\xC8rka"}));
}

TEST(SummaryLine, DoneDryRunStoppedExcluded)
{
    TableStats t;
    t.name = "ra\xE8uni";
    t.status = TableStatus::Done;
    t.rowsRead = 9;
    t.rowsChanged = 1;
    t.valuesChanged = 2;
    t.seconds = 0.25;
    EXPECT_EQ(summaryLine(t, false), "ra\xC4\x8Duni: 9 rows read, 1 row changed, 2 values changed (0.25 s)");
    EXPECT_EQ(summaryLine(t, true), "ra\xC4\x8Duni: 9 rows read, 1 row would change, 2 values would change (0.25 s)");
    t.status = TableStatus::Failed;
    t.rowsRead = 1;
    EXPECT_EQ(summaryLine(t, false),
              "ra\xC4\x8Duni: stopped after 1 row read, 1 row changed, 2 values changed (0.25 s)");
    t.status = TableStatus::Excluded;
    EXPECT_EQ(summaryLine(t, false), "ra\xC4\x8Duni: excluded");
}

} // namespace
} // namespace cc::cli
