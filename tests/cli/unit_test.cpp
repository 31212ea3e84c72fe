// The command-line runner's own rules, without a database: the command line,
// the tables file, exclusions, the report's JSON, examples and the progress
// bar.

#include "cli/data_sources.h"
#include "cli/exclusions.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/run_stats.h"
#include "cli/table_list.h"
#include "cli/terminal.h"
#include "tests/cli/json_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace cc::cli {
namespace {

using Args = std::vector<std::string>;
using Names = std::vector<std::string>;

// Each case gives a command line and the value every checked Options field must take. The user
// name is "sa" in each case without --user. -h works like --help, and --help beats --version in
// either order. --version still parses the other options, as the D and dry-run case shows.
TEST(ParseOptions, ValidCommandLines)
{
    // The fields match the Options members compared in the loop one for one; the three optionals
    // stand for the report file, the tables file and the --from value.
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
    // The --from/--to case only checks from, while --from alone is refused in the next test. An
    // empty --dsn and --user are accepted here, but an empty --exclude is refused there.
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
    // SCOPED_TRACE tags each failure with the printed argument list, and since every field gets
    // its own EXPECT, one bad case reports all its mismatches at once.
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

// Each line must throw UsageError. The cases cover: no arguments, an option without its value, a
// repeated single-valued option, --table together with --tables-file, --from without --to, an
// empty exclusion, --password in both forms, an unconvertible table name, commands that clash,
// --all-drivers without --list-sources, and a stray positional word.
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
    };
    // The printed arguments go into the failure message, since this loop has no SCOPED_TRACE.
    for (const auto& args : cases)
        EXPECT_THROW(parseOptions(args), UsageError) << testing::PrintToString(args);
}

// tableLines splits on LF and drops only the final line end, so "a\n\n" still yields an empty
// second name. A CR is removed only right before an LF, and a leading byte order mark is skipped.
// Spaces, tabs and quotes are kept as written. An empty file gives no names, while a lone "\n"
// gives one empty name.
TEST(TableLines, CountedLikeTheWindowsList)
{
    // file is the raw file content, and names lists the entries expected in order.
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
    // PrintToString shows the bytes escaped, so a failing case's line ends are visible.
    for (const auto& c : cases)
        EXPECT_EQ(tableLines(c.file), c.names) << testing::PrintToString(c.file);
}

TEST(TableLines, ANameWindows1250CannotHoldNamesItsLine)
{
    // A try/catch is used instead of EXPECT_THROW because the message text is inspected. FAIL()
    // records a failure if tableLines returns normally.
    try {
        tableLines("a\nb\n\xE4\xB8\xAD\n");
        FAIL() << "no error";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    EXPECT_THROW(tableLines("ok\n\xC3\n"), UsageError); // cut UTF-8
}

// resolveExclusions turns each value into a table exclusion when it equals a run table exactly.
// Otherwise the longest run table followed by "." gives the table, and the rest is the column. For
// example, with tables a and a.b, the value "a.b.c" becomes table "a.b", column "c", not table
// "a", column "b.c". Sets make order and duplicates irrelevant.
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
    // Both outputs are compared per case; the trace names the failing values.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        const Exclusions e = resolveExclusions(c.values, c.tables);
        EXPECT_EQ(e.tables, c.excludedTables);
        EXPECT_EQ(e.columns, c.excludedColumns);
    }
}

// A value must match a run table exactly, with letter case and spaces counted. A value with a dot
// needs a run table that is its prefix up to a dot. With no tables in the run, any value is
// refused.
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

// checkColumns tests only the excluded columns of the named table against that table's real
// columns, case-sensitively. So "Note" is not found among "note", a missing "mail" throws, and
// table u, with nothing excluded, passes even with no columns.
TEST(CheckColumns, EveryExcludedColumnMustExist)
{
    const Exclusions e = resolveExclusions({"t.mail", "t.Note"}, {"t", "u"});
    EXPECT_NO_THROW(checkColumns(e, "t", {"id", "mail", "Note"}));
    EXPECT_NO_THROW(checkColumns(e, "u", {}));
    EXPECT_THROW(checkColumns(e, "t", {"id", "mail", "note"}), UsageError);
    EXPECT_THROW(checkColumns(e, "t", {"id", "Note"}), UsageError);
}

TEST(JsonString, EscapesWhatJsonRequires)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir", "\"C:\\\\dir\""},
        {"/", "\"/\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x00\x01\x1F", 3), "\"\\u0000\\u0001\\u001f\""},
        {"\x7F", "\"\x7F\""},
        {"\xC4\x8D\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC4\x8D\xE2\x82\xAC\xF0\x9F\x98\x80\""}, // UTF-8 kept
        {"a\xE8z", "\"a\\ufffdz\""},                                                          // not UTF-8
        {"\xC0\x80", "\"\\ufffd\\ufffd\""},                                                   // overlong
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},                                        // surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonString(c.in), c.out) << testing::PrintToString(c.in);
}

// Everything written must be read back intact by the strict test reader. This covers every ASCII
// byte except NUL plus two multibyte characters, a negative integer, null, a boolean, empty and
// nested containers, and a key that itself needs escaping.
TEST(JsonWriter, WritesADocumentAStrictReaderTakesBack)
{
    std::string every;
    // Starting at 1 leaves NUL out of the text, so the string holds bytes 1 to 127.
    for (int c = 1; c < 128; ++c)
        every += static_cast<char>(c);
    every += "\xC4\x8D\xC5\xBD";
    JsonWriter j;
    // Each key() call returns something that takes the value next, which allows chaining. Every
    // begin must be closed for j.text() to parse.
    j.beginObject();
    j.key("text").value(every);
    j.key("n").value(-42LL);
    j.key("s").seconds(1.23449);
    // seconds() writes three decimals: 1.23449 comes back as the text 1.234.
    j.key("flag").value(true);
    j.key("none").null();
    j.key("empty").beginArray().endArray();
    j.key("list").beginArray().value(1LL).beginObject().key("k\"").value("v").endObject().endArray();
    j.key("obj").beginObject().endObject();
    j.endObject();

    const auto doc = test::parseJson(j.text());
    EXPECT_EQ(doc["text"].text(), every);
    EXPECT_EQ(doc["n"].integer(), -42);
    // number is the raw text of the number, so the written digits themselves are checked, not a
    // parsed double.
    EXPECT_EQ(doc["s"].number, "1.234");
    EXPECT_TRUE(doc["flag"].boolean);
    EXPECT_TRUE(doc["none"].isNull());
    EXPECT_TRUE(doc["empty"].items.empty());
    EXPECT_EQ(doc["list"][1]["k\""].text(), "v");
    EXPECT_TRUE(doc["obj"].members.empty());
}

// excerpt keeps both values whole when they fit width. Otherwise it starts a quarter of width
// before the first differing character, takes width characters, and marks each cut end with dots.
// For example, with width 8 and the change at index 16, the window starts at 14 and shows
// "ef~ghijk". Width counts characters, not bytes: the after side's two-byte character gets the
// same window. The after bytes are converted to UTF-8.
TEST(Excerpt, ShortValuesWholeLongOnesAroundTheFirstChange)
{
    struct Case {
        std::string before, after;
        std::size_t width;
        std::string shownBefore, shownAfter;
    };
    // dots is the mark put at each end where an example is cut.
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

// showable replaces CR, LF, tab, NUL, 0x1F and DEL each with a three-byte visible symbol, and
// leaves printable and multibyte text alone.
TEST(Showable, ControlCharactersBecomeVisibleSymbols)
{
    EXPECT_EQ(showable("a\r\nb\tc"), "a\xE2\x90\x8D\xE2\x90\x8A"
                                     "b\xE2\x90\x89"
                                     "c");
    EXPECT_EQ(showable(std::string("\x00\x1F\x7F", 3)), "\xE2\x90\x80\xE2\x90\x9F\xE2\x90\xA1");
    EXPECT_EQ(showable("\xC4\x8D ~"), "\xC4\x8D ~");
}

// clockText shows m:ss below an hour and h:mm:ss from 3600 on. 59.4 shows as 0:59, and negative
// times show 0:00.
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
    // As width shrinks, the name is cut first. At 65 the rate is dropped, at 60 the time left too,
    // which frees room for a longer name. At 30 the row counts also go.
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

// progressLine gives the same figures as a sentence without a bar. For 500 of 2000 in 10 s that is
// 50 rows/s and 1500/50 = 30 s left. Past the count, only rows and rate remain, and with no time
// and no count only the rows are shown.
TEST(ProgressLine, ThePlainLineOfALongTable)
{
    EXPECT_EQ(progressLine("t", 500, 2000, 10), "t: 500/2000 rows (25%), 50 rows/s, 0:30 left");
    EXPECT_EQ(progressLine("t", 2500, 2000, 10), "t: 2500 rows, 250 rows/s");
    EXPECT_EQ(progressLine("t", 1, 0, 0), "t: 1 row");
}

// offeredDataSources keeps a name whose first entry, matched without regard to letter case, has
// the description "SQL Server" in any letter case and nothing more; a trailing space or a longer
// driver name fails. Other spellings of a qualifying name are kept too, and the result is sorted
// without regard to letter case.
TEST(OfferedDataSources, DescriptionSqlServerInAnyLetterCaseSorted)
{
    const std::vector<DataSourceEntry> entries = {
        {"Zeta", "SQL Server"},
        {"alpha", "sql server"},
        {"Other", "PostgreSQL"},
        {"Blank", "SQL Server "},
        {"Near", "SQL Server Native Client 11.0"},
        {"Beta", "Sql Server"},
        {"Twice", "SQL Server"},
        {"TWICE", "PostgreSQL"}, // judged by the first entry of that name
        {"Later", "PostgreSQL"},
        {"later", "SQL Server"}, // ... which here does not qualify
    };
    EXPECT_EQ(offeredDataSources(entries), (Names{"alpha", "Beta", "Twice", "TWICE", "Zeta"}));
    // An empty entry list yields no names.
    EXPECT_TRUE(offeredDataSources({}).empty());
}

// summaryLine converts the name to UTF-8 and uses "row" for a count of one. A dry run says "would
// change". A failed table says "stopped after" but keeps its change counts, and an excluded table
// shows only "excluded".
TEST(SummaryLine, DoneDryRunStoppedExcluded)
{
    // The same TableStats is reused between checks, so each later check inherits the counts set
    // earlier.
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
