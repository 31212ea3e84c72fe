// The runner's command line: valid and unusable ones, values and messages.

#include "cli/options.h"
#include "classify/dictionaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cc::cli {
namespace {

using Args = std::vector<std::string>;
using Names = std::vector<std::string>;

// Each case gives the arguments after the program name and every field parseOptions should fill.
// Where --user is absent the user comes back as "sa" and the source as empty, and the command is
// Run unless a command option names another.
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
        // Absent options are written {} and compared as std::nullopt, so an option given with an
        // empty value would not match them.
        std::optional<std::string> report, tablesFile, from;
        bool allDrivers;
    };
    // An empty --dsn and --user are kept as given rather than refused. --help and -h override Run,
    // and in the last case --version too, while --version still records the other options it saw,
    // as dryRun true shows.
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
    // SCOPED_TRACE prints the arguments with any failure inside the loop, so a wrong field can be
    // traced to its case.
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

// Refused here are: an option without its value; a single-value option given twice; --table with
// --tables-file; --from without --to; an empty --exclude or --include; --password in either form;
// a name byte that is not valid UTF-8; --list-tables without --dsn or with --dry-run;
// --list-sources with --dsn; --all-drivers without --list-sources; a bare word; a value glued to a
// flag; and an empty list.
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

TEST(ParseOptions, LockTimeoutIsAWholeNumberOfSecondsFromOneToADay)
{
    EXPECT_EQ(parseOptions({"--dsn", "D"}).lockTimeoutSeconds, 30);
    EXPECT_EQ(parseOptions({"--dsn", "D", "--lock-timeout", "1"}).lockTimeoutSeconds, 1);
    EXPECT_EQ(parseOptions({"--dsn", "D", "--lock-timeout=120"}).lockTimeoutSeconds, 120);
    // Leading zeros are allowed: "007" gives 7.
    EXPECT_EQ(parseOptions({"--dsn", "D", "--lock-timeout", "007"}).lockTimeoutSeconds, 7);
    // 86400 s, one day, is the largest accepted. The refused 2147484 would be 2147484000 ms, just
    // past 2147483647, the largest 32-bit signed int, and 4294968 gives 4294968000 ms, past 2^32 =
    // 4294967296.
    EXPECT_EQ(parseOptions({"--dsn", "D", "--lock-timeout", "86400"}).lockTimeoutSeconds, 86400);
    // 0 would wait without end; from 2147484 a driver's milliseconds overflow.
    for (const char* bad : {"0", "86401", "2147484", "4294968", "99999999", "-1", "1.5", "", "+3", "3s", " 3", "x",
                            "99999999999999999999", "1e3"})
        EXPECT_THROW(parseOptions({"--dsn", "D", "--lock-timeout", bad}), UsageError) << bad;
}

TEST(ParseOptions, BatchIsAWholeNumberOfRowsFromOne)
{
    // Without --batch the size is kDefaultBatchRows. 1 is the smallest accepted and 100001 is
    // refused, as are a sign, a fraction, empty text and a value beyond 64 bits.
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
    // "-x" shows that a value after --table is taken as the value even though it starts with a
    // dash. Like --table, --include collects repeats in order instead of refusing them.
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
        // ADD_FAILURE marks a case that parses without throwing. Catching only UsageError lets any
        // other exception fail the test.
        try {
            parseOptions(c.args);
            ADD_FAILURE() << "no error: " << testing::PrintToString(c.args);
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Every message is checked for the text "secret", though only the --password=secret
            // case supplies it, so a refused password is not echoed back.
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
}

// A build that reads no dictionaries (Windows) offers no --dictionary; the
// rest of the help is the same.
TEST(Usage, OffersDictionariesOnlyWhereTheBuildReadsThem)
{
    // usageText takes whether the build reads dictionaries. With true the synopsis offers
    // --dictionary PATH... or --no-dictionaries; with false it offers only --no-dictionaries, and
    // that option's own help line still says it goes with --scan.
    const std::string with = usageText(true), without = usageText(false);
    EXPECT_NE(with.find("[--dictionary PATH... | --no-dictionaries]"), std::string::npos);
    EXPECT_NE(with.find("\n  --dictionary PATH "), std::string::npos);
    EXPECT_EQ(without.find("--dictionary"), std::string::npos) << without;
    EXPECT_NE(without.find("[--no-dictionaries]"), std::string::npos);
    EXPECT_NE(without.find("\n  --no-dictionaries       with --scan"), std::string::npos);
    // Only its paragraph goes, four lines.
    EXPECT_EQ(std::count(with.begin(), with.end(), '\n') - std::count(without.begin(), without.end(), '\n'), 4);
    // Called without an argument, usageText matches the build's own dictionariesSupported()
    // answer.
    EXPECT_EQ(usageText(), usageText(classify::dictionariesSupported()));
}

TEST(ParseOptions, ExportSqlReadsAsARunAndWritesNothingToTheDatabase)
{
    // --export-sql turns on dryRun and leaves scan off, while other options such as --batch are
    // still taken.
    const Options o = parseOptions({"--dsn", "D", "--export-sql", "changes.sql", "--batch", "50"});
    EXPECT_EQ(o.exportSql, "changes.sql");
    EXPECT_TRUE(o.dryRun);
    EXPECT_FALSE(o.scan);
    EXPECT_FALSE(parseOptions({"--dsn", "D"}).exportSql.has_value());
    // Refused are an empty file name, a second --export-sql, a mix with --scan, --dry-run,
    // --journal, --no-journal or --undo, and a missing --dsn. Each case checks its own message.
    const std::pair<Args, std::string> refused[] = {
        {{"--dsn", "D", "--export-sql", ""}, "--export-sql needs a file name"},
        {{"--dsn", "D", "--export-sql", "a", "--export-sql", "b"}, "--export-sql is given twice"},
        {{"--dsn", "D", "--export-sql", "a", "--scan"}, "--export-sql does not go with --scan"},
        {{"--dsn", "D", "--export-sql", "a", "--dry-run"}, "--export-sql does not go with --dry-run"},
        {{"--dsn", "D", "--export-sql", "a", "--journal", "j"}, "--export-sql writes nothing to the database"},
        {{"--dsn", "D", "--export-sql", "a", "--no-journal"}, "--export-sql writes nothing to the database"},
        {{"--undo", "j", "--export-sql", "a"}, "--export-sql does not go with --undo"},
        {{"--export-sql", "a"}, "--dsn is required"},
    };
    for (const auto& [args, message] : refused) {
        try {
            parseOptions(args);
            ADD_FAILURE() << "no error: " << testing::PrintToString(args);
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace cc::cli
