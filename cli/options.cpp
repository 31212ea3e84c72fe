/*
 * Turns the program's arguments into Options and holds the usage text. parseOptions refuses any
 * password argument first, then lets CLI11 collect every use of each known option, converts the
 * names given in UTF-8 into Windows-1250 and checks each value on its own. Only then does it
 * answer --help or --version, pick at most one of the undo, verify, list-sources and list-tables
 * commands, and refuse any option that command does not take. For a run, it last checks how the
 * remaining options combine. Every problem raises UsageError, and the first one met in this order
 * is the one reported.
 */
#include "cli/options.h"

#include "classify/dictionaries.h"
#include "cli/deadline.h"
#include "cli/pace.h"
#include "cli/table_list.h"
#include "text/cp1250.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

namespace cc::cli {

namespace {

// Used for the names a run sends to the data source (data source, user, tables, exclusions,
// inclusions and the --from and --to maps); file paths never pass through it. An argument that
// tryFromUtf8 cannot convert raises UsageError, with the option's name before the converter's
// reason.
std::string windows1250(const std::string& option, const std::string& utf8)
{
    auto converted = text::tryFromUtf8(utf8);
    if (!converted)
        throw UsageError(option + ": " + converted.error);
    return converted.bytes;
}

// Options that take a value, and flags. Each takes exactly one value per
// use (never a second word, never a list in brackets); whether it may be
// given more than once is checked after parsing.
constexpr const char* kValueOptions[] = {"--dsn",
                                         "--user",
                                         "--password-file",
                                         "--table",
                                         "--tables-file",
                                         "--exclude",
                                         "--include",
                                         "--from",
                                         "--to",
                                         "--report",
                                         "--lock-timeout",
                                         "--protect",
                                         "--journal",
                                         "--undo",
                                         "--batch",
                                         "--dictionary",
                                         "--export-sql",
                                         "--stop-at",
                                         "--max-duration",
                                         "--resume",
                                         "--verify",
                                         "--pause",
                                         "--max-rows-per-second"};
// The value options that may be given more than once; a second use of any other value option is
// refused with "is given twice".
constexpr const char* kRepeatable[] = {"--table", "--exclude", "--include", "--dictionary"};
// Flags take no value; parseOptions only asks whether each was given at all.
constexpr const char* kFlags[] = {"--dry-run",     "--scan",       "--list-sources",         "--all-drivers",
                                  "--list-tables", "--no-journal", "--undo-on-other-source", "--no-dictionaries",
                                  "--read-all"};

// From 1 s to a day: 0 means "wait without end" to the drivers (a query
// timeout of 0), and psqlODBC turns the seconds into milliseconds in an int,
// so that 2147484 and more wrap round to a negative or a short timeout.
int lockTimeout(const std::string& text)
{
    // from_chars reads an optional minus and digits only, so a leading blank fails; stop != end
    // refuses trailing text, and a number too big for int sets error. "30" gives 30, while "30s",
    // " 30", "0", "-5" and "86401" raise UsageError quoting the text as given.
    int seconds = -1;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (text.empty() || error != std::errc() || stop != end || seconds < 1 || seconds > 86400 || text.front() == '+')
        throw UsageError("--lock-timeout needs a whole number of seconds from 1 to 86400 (not \"" + text + "\")");
    return seconds;
}

// Checked as lockTimeout checks, but over 1 to 100000 rows: "500" passes, while "1e3" stops at "e"
// and "100001" is out of range, so both raise UsageError.
int batchRows(const std::string& text)
{
    int rows = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, rows);
    if (text.empty() || error != std::errc() || stop != end || rows < 1 || rows > 100000 || text.front() == '+')
        throw UsageError("--batch needs a whole number of rows from 1 to 100000 (not \"" + text + "\")");
    return rows;
}

} // namespace

namespace {

// withoutDictionaryOption finds its parts of this text by their exact wording (the synopsis
// alternative and the "  --dictionary PATH" line), and leaves the text as it is wherever that
// wording is not found.
const char* fullUsageText()
{
    return "Usage:\n"
           "  codeconvert-cli --dsn NAME [--user NAME] [--password-file FILE]\n"
           "                  [--table NAME... | --tables-file FILE] [--exclude TABLE[.COLUMN]]...\n"
           "                  [--include TABLE.COLUMN]... [--from CHARS --to CHARS]\n"
           "                  [--lock-timeout SECONDS] [--batch ROWS] [--read-all]\n"
           "                  [--dry-run | --scan | --export-sql FILE]\n"
           "                  [--protect KIND[,KIND...]] [--report FILE]\n"
           "                  [--dictionary PATH... | --no-dictionaries]\n"
           "                  [--journal FILE | --no-journal]\n"
           "                  [--pause MS] [--max-rows-per-second N]\n"
           "                  [--stop-at HH:MM] [--max-duration DURATION]\n"
           "  codeconvert-cli --resume JOURNAL [--password-file FILE] [--batch ROWS] [...]\n"
           "  codeconvert-cli --verify JOURNAL [--dsn NAME] [--user NAME] [--password-file FILE]\n"
           "                  [--report FILE]\n"
           "  codeconvert-cli --undo JOURNAL [--dsn NAME] [--user NAME] [--password-file FILE]\n"
           "                  [--lock-timeout SECONDS] [--dry-run] [--report FILE]\n"
           "                  [--undo-on-other-source]\n"
           "  codeconvert-cli --dsn NAME [--user NAME] [--password-file FILE] --list-tables\n"
           "  codeconvert-cli --list-sources [--all-drivers]\n"
           "  codeconvert-cli --help | --version\n"
           "\n"
           "Converts YUSCII text in every text column of every row of the listed tables\n"
           "of an ODBC data source, writing the changed rows back in groups, each group\n"
           "one transaction. Preview with --dry-run or --scan first. A run records every\n"
           "value it changes in a journal, and --undo reverts the run from it.\n"
           "\n"
           "Connection:\n"
           "  --dsn NAME              the ODBC data source\n"
           "  --user NAME             the user name (default: sa)\n"
           "  --password-file FILE    read the password from the first line of FILE;\n"
           "                          otherwise from CODECONVERT_PASSWORD, otherwise a\n"
           "                          prompt when standard input is a terminal, else empty;\n"
           "                          never from the command line, never shown\n"
           "\n"
           "Tables:\n"
           "  --table NAME            convert this table (repeatable, in this order):\n"
           "                          TABLE, or SCHEMA.TABLE outside the default schema;\n"
           "                          a part with a dot or a leading \" goes in double\n"
           "                          quotes (s2.\"a.b\"); default: every table the user\n"
           "                          may update, in every schema\n"
           "  --tables-file FILE      convert the tables named in FILE (UTF-8), one per\n"
           "                          line, in file order: a last empty line does not\n"
           "                          count, any other empty line is an empty name, lines\n"
           "                          are not trimmed, a CR before the line end is dropped\n"
           "  --exclude TABLE         skip this table entirely (repeatable)\n"
           "  --exclude TABLE.COLUMN  never convert this column of this table; it never\n"
           "                          makes a row change (repeatable)\n"
           "                          Names are matched exactly as the data source reports\n"
           "                          them. A value that is the name of a table of the run\n"
           "                          excludes that table; otherwise its longest part\n"
           "                          before a \".\" that names a table of the run is the\n"
           "                          table and the rest is the column. An exclusion that\n"
           "                          matches no table or column stops before anything is\n"
           "                          converted.\n"
           "  --include TABLE.COLUMN  convert this column although its type is structured\n"
           "                          (arrays, ranges, json, jsonb, xml, and the types\n"
           "                          PostgreSQL's driver calls \"unknown\"): such columns\n"
           "                          are left out and listed as skipped otherwise, since\n"
           "                          the characters the map changes are part of their\n"
           "                          syntax (repeatable; names as for --exclude)\n"
           "\n"
           "Conversion:\n"
           "  --from CHARS            the ten source characters (default: ^@[]\\~`{}|)\n"
           "  --to CHARS              the ten target characters (default: ČŽŠĆĐčžšćđ)\n"
           "  --lock-timeout SECONDS  how long any statement of the run waits for a row or\n"
           "                          table that another session holds locked, 1 to 86400\n"
           "                          (default: 30)\n"
           "  --batch ROWS            changed rows written per transaction (default: 500);\n"
           "                          1 writes and commits each row at once\n"
           "  --read-all              read every row of every table; by default the run\n"
           "                          asks the database for only the rows in which a text\n"
           "                          column it converts holds a source character, where\n"
           "                          the database has an exact test for each such column\n"
           "                          (PostgreSQL, SQLite, SQL Server's char and varchar),\n"
           "                          and says so per table; a scan reads every row\n"
           "  --dry-run               read every table as a run does and write nothing;\n"
           "                          show per table and text column the rows read, the\n"
           "                          rows and values that would change and up to three\n"
           "                          examples; a table that could not be written (no key)\n"
           "                          is reported and the preview goes on\n"
           "  --scan                  a dry run that also sorts every value holding a\n"
           "                          source character: YUSCII, e-mail address, URL, path,\n"
           "                          markup, mixed, already converted or other; per column\n"
           "                          the counts, examples and a verdict (convert, exclude,\n"
           "                          review), key values that would collide, and the\n"
           "                          --exclude and --protect options it suggests. A\n"
           "                          heuristic: check the examples before you follow it\n"
           "  --dictionary PATH       with --scan: look converted words up in this Hunspell\n"
           "                          dictionary (PATH.dic and PATH.aff) besides those of\n"
           "                          Slovenian, Croatian, Bosnian and Serbian the system\n"
           "                          holds; may be given more than once\n"
           "  --no-dictionaries       with --scan: judge by the shapes of the text alone\n"
           "  --export-sql FILE       read as a run does and write nothing to the database;\n"
           "                          write instead the run's guarded UPDATEs as a script in\n"
           "                          the database's own SQL (PostgreSQL, SQLite, SQL\n"
           "                          Server) to FILE, and the script that undoes it to\n"
           "                          FILE.undo.sql (both replaced whole at the end)\n"
           "  --protect KINDS         keep e-mail addresses (email), URLs (url), file and\n"
           "                          network paths (path) or markup (markup) as they are,\n"
           "                          converting the rest of each value; KINDS is a comma-\n"
           "                          separated list. For runs, dry runs and scans\n"
           "  --report FILE           write a JSON summary of the run, dry run or scan to\n"
           "                          FILE, also when the run fails; it replaces FILE\n"
           "                          whole at the end and is readable by its owner only.\n"
           "                          FILE must not be an input (the password or tables\n"
           "                          file)\n"
           "\n"
           "Journal and undo:\n"
           "  --journal FILE          record each row in FILE (created new; never replaced)\n"
           "                          before its UPDATE is sent, flushed to disk first;\n"
           "                          default for a run: codeconvert-DSN-TIME.journal.jsonl\n"
           "                          in the current folder (not for --dry-run)\n"
           "  --no-journal            write no journal (the run cannot be undone)\n"
           "  --undo JOURNAL          revert the run of JOURNAL, newest row first: each\n"
           "                          changed column gets its value before the run back\n"
           "                          where it still holds the run's value; a value changed\n"
           "                          since, or a row gone, is a conflict: listed and kept.\n"
           "                          The data source is the journal's unless --dsn names\n"
           "                          one; --dry-run shows what would be reverted\n"
           "  --undo-on-other-source  with --undo: revert also when the connection's data\n"
           "                          source or database is not the journal's run's (the\n"
           "                          undo refuses that otherwise, before any write)\n"
           "\n"
           "Long runs:\n"
           "  --pause MS              wait MS milliseconds after each group is committed\n"
           "                          (1 to 600000), so that the application and the\n"
           "                          replicas keep up; no write transaction or row lock\n"
           "                          of the run is open while it waits\n"
           "  --max-rows-per-second N write at most N rows a second on average (1 to\n"
           "                          10000000), waiting after a group as long as needed;\n"
           "                          the progress shows the pace\n"
           "  --stop-at TIME          stop at this local time HH:MM (the next such time:\n"
           "                          today's or, once passed, tomorrow's): the group on\n"
           "                          its way is written and committed, the journal\n"
           "                          closed; exit 3\n"
           "  --max-duration DURATION stop after this long, as --stop-at does: 90m, 2h,\n"
           "                          1h30m, 45s (1 s to 7 days); with --stop-at the\n"
           "                          earlier counts\n"
           "  --resume JOURNAL        go on with the run of JOURNAL where it stopped (the\n"
           "                          deadline, Ctrl-C, a lost connection, a killed\n"
           "                          process): its data source, user, tables, map and\n"
           "                          --exclude, --include and --protect are the journal's\n"
           "                          (given otherwise, refused); it starts at the table it\n"
           "                          stopped in and writes on in JOURNAL, so one --undo\n"
           "                          reverts both parts. A last line cut short is dropped\n"
           "  --verify JOURNAL        read every row JOURNAL names and count per table the\n"
           "                          rows still as the run wrote them, changed since,\n"
           "                          gone, never written; then read the run's tables as a\n"
           "                          dry run: the rows that still hold a source character\n"
           "                          in a column it converts, per column with examples.\n"
           "                          Writes nothing; exit 0 when all is as the run left\n"
           "                          it and nothing is left to convert, else 1\n"
           "\n"
           "Information:\n"
           "  --list-sources          the data sources of the \"SQL Server\" driver, sorted\n"
           "                          by name, ASCII letter case ignored\n"
           "  --all-drivers           with --list-sources: every data source and its driver\n"
           "  --list-tables           the tables of --dsn, one per line (a --tables-file)\n"
           "  --help                  show this text\n"
           "  --version               show the program's version\n"
           "\n"
           "Progress goes to standard output: on a terminal a bar per table with rows\n"
           "done, rows per second and time left, redrawn in place; otherwise plain lines.\n"
           "Each table ends with a summary line. Ctrl-C stops the run once the current\n"
           "group of rows is written (a second Ctrl-C at once).\n"
           "\n"
           "Exit codes:\n"
           "  0  done\n"
           "  1  the run failed or was interrupted, or the dry run found a table that would\n"
           "     fail; the message is on standard error. Rows written before stay written;\n"
           "     the same command run again converts what is left. With --undo: conflicts,\n"
           "     a partial undo of a damaged journal, or a failure; the reverted values\n"
           "     stay reverted.\n"
           "  2  usage error, unreadable input file (or a folder), a report that would\n"
           "     overwrite an input, unknown exclusion or inclusion, or rejected\n"
           "     character map; with --undo also a journal that is no regular file or\n"
           "     holds two journals joined, or another data source than the run's;\n"
           "     nothing was written.\n"
           "  3  the run stopped at its deadline (--stop-at, --max-duration); what it\n"
           "     wrote is committed and journaled: --resume JOURNAL goes on.\n";
}

// The usage without --dictionary, for a build that refuses it.
std::string withoutDictionaryOption(std::string text)
{
    // First the synopsis alternative becomes "[--no-dictionaries]". Then the paragraph is cut from
    // the start of the --dictionary line through the line end just before the next line that
    // starts with two blanks and "--", here the --no-dictionaries line. The paragraph's
    // continuation lines start with more blanks, so they never end the cut early.
    const std::string choice = "[--dictionary PATH... | --no-dictionaries]";
    if (const auto at = text.find(choice); at != std::string::npos)
        text.replace(at, choice.size(), "[--no-dictionaries]");
    // Its paragraph: from its line to the next option's.
    if (const auto begin = text.find("\n  --dictionary PATH"); begin != std::string::npos)
        text.erase(begin + 1, text.find("\n  --", begin + 1) - begin);
    return text;
}

} // namespace

// The bool picks the full text or the one without --dictionary; the overload below asks
// classify::dictionariesSupported() for the build at hand.
std::string usageText(bool dictionaries)
{
    return dictionaries ? fullUsageText() : withoutDictionaryOption(fullUsageText());
}

std::string usageText() { return usageText(classify::dictionariesSupported()); }

// Values are converted and checked one by one first. Then --help and --version answer, then one
// command is chosen and the options it takes are checked, and last come the combinations a run
// needs; the first problem met raises UsageError.
Options parseOptions(const std::vector<std::string>& args)
{
    // The password is refused before anything else reads the command line,
    // and its value is never repeated.
    for (const auto& a : args)
        if (a == "--password" || a.rfind("--password=", 0) == 0)
            throw UsageError("the password is never taken from the command line: use --password-file, "
                             "CODECONVERT_PASSWORD or the prompt");

    CLI::App app;
    app.set_help_flag();                    // the usage text is ours
    app.allow_windows_style_options(false); // "/x" is a value, also on Windows
    std::map<std::string, CLI::Option*> option;
    // Each value option takes exactly one word per use. TakeAll keeps every use, so results()
    // lists the values in command-line order and count() tells how often the option was given.
    for (const char* name : kValueOptions)
        option[name] = app.add_option(name)->expected(1)->allow_extra_args(false)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
    // disable_flag_override makes CLI11 refuse a flag written with a value, such as
    // --dry-run=false, instead of letting the value set it.
    for (const char* name : kFlags)
        option[name]
            = app.add_flag(name)->disable_flag_override()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // --help and --version stay outside the option map, so neither the repetition check nor
    // onlyThese below ever counts them.
    CLI::Option* help = app.add_flag("--help,-h")->disable_flag_override();
    CLI::Option* version = app.add_flag("--version")->disable_flag_override();

    // CLI11 takes the arguments in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // When CLI11's message starts with "--", it is cut at its first colon and ends with "needs
        // a value": a message "--dsn: ..." becomes "--dsn needs a value". Any other message is
        // passed on as it is.
        const std::string what = e.what();
        throw UsageError(what.rfind("--", 0) == 0 ? what.substr(0, what.find(':')) + " needs a value" : what);
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }

    // Both look names up with at(), so only names registered in the map above may be asked; an
    // unknown name throws std::out_of_range.
    auto given = [&](const std::string& name) { return option.at(name)->count() > 0; };
    auto values = [&](const std::string& name) { return option.at(name)->results(); };
    // The value options expect one word each, so --dsn a --dsn b raises "--dsn is given twice",
    // while --table a --table b passes, as kRepeatable allows.
    for (const auto& [name, o] : option)
        if (o->count() > 1 && o->get_expected_min() > 0
            && std::none_of(std::begin(kRepeatable), std::end(kRepeatable), [&](const char* r) { return name == r; }))
            throw UsageError(name + " is given twice");

    Options o;
    // Each option outside kRepeatable holds one value, the front() of its results. The data source
    // and user are converted and marked as given, so that an explicit choice can be told apart
    // from a default or a journal's.
    if (given("--dsn")) {
        o.dataSource = windows1250("--dsn", values("--dsn").front());
        o.dataSourceGiven = true;
    }
    if (given("--user")) {
        o.userName = windows1250("--user", values("--user").front());
        o.userGiven = true;
    }
    // File paths such as this one are kept as given in UTF-8, unlike the names around them.
    if (given("--password-file"))
        o.passwordFile = values("--password-file").front();
    // Every --table value is converted and then passed through writtenTable, in command-line
    // order, which is the order the tables are converted in.
    for (const auto& v : values("--table"))
        o.tables.push_back(writtenTable(windows1250("--table", v), "--table"));
    if (given("--tables-file"))
        o.tablesFile = values("--tables-file").front();
    // An empty --exclude or --include is refused here. Whether a non-empty one names a table of
    // the run, and which part is the column, is settled later by resolveExclusions and
    // resolveInclusions against the run's table list.
    for (const auto& v : values("--exclude")) {
        if (v.empty())
            throw UsageError("--exclude needs a table name or TABLE.COLUMN");
        o.exclusions.push_back(windows1250("--exclude", v));
    }
    for (const auto& v : values("--include")) {
        if (v.empty())
            throw UsageError("--include needs TABLE.COLUMN");
        o.inclusions.push_back(windows1250("--include", v));
    }
    // --from and --to are only converted here; one given without the other is refused among the
    // run checks below.
    if (given("--from"))
        o.from = windows1250("--from", values("--from").front());
    if (given("--to"))
        o.to = windows1250("--to", values("--to").front());
    // An empty path is refused as soon as it is read: for --report here, and likewise for
    // --journal, --undo, --resume, --verify and --export-sql below.
    if (given("--report")) {
        o.reportFile = values("--report").front();
        if (o.reportFile->empty())
            throw UsageError("--report needs a file name");
    }
    if (given("--lock-timeout"))
        o.lockTimeoutSeconds = lockTimeout(values("--lock-timeout").front());
    if (given("--batch"))
        o.batchRows = batchRows(values("--batch").front());
    if (given("--journal")) {
        o.journalFile = values("--journal").front();
        if (o.journalFile->empty())
            throw UsageError("--journal needs a file name");
    }
    o.noJournal = given("--no-journal");
    o.readAll = given("--read-all");
    o.undoOnOtherSource = given("--undo-on-other-source");
    if (given("--undo")) {
        o.undoJournal = values("--undo").front();
        if (o.undoJournal->empty())
            throw UsageError("--undo needs a journal file");
    }
    if (given("--pause"))
        o.pauseMs = parsePauseMs(values("--pause").front());
    if (given("--max-rows-per-second"))
        o.maxRowsPerSecond = parseRowsPerSecond(values("--max-rows-per-second").front());
    if (given("--stop-at"))
        o.stopAt = parseClockTime(values("--stop-at").front());
    if (given("--max-duration"))
        o.maxDuration = parseDuration(values("--max-duration").front());
    // An empty journal path for --resume or --verify is refused before either is stored.
    for (const char* name : {"--resume", "--verify"})
        if (given(name) && values(name).front().empty())
            throw UsageError(std::string(name) + " needs a journal file");
    if (given("--resume"))
        o.resumeJournal = values("--resume").front();
    if (given("--verify"))
        o.verifyJournal = values("--verify").front();
    // parseKinds signals a bad list with std::invalid_argument; its message is kept after
    // "--protect: " in the UsageError.
    if (given("--protect")) {
        try {
            o.protect = classify::parseKinds(values("--protect").front());
        } catch (const std::invalid_argument& e) {
            throw UsageError(std::string("--protect: ") + e.what());
        }
    }
    o.scan = given("--scan");
    // These refusals need o.scan, o.journalFile and o.noJournal, so they come after all three are
    // set. --export-sql f --scan raises the --scan message, and --export-sql f --journal j the
    // journal message, before the general dry-run checks further down could.
    if (given("--export-sql")) {
        o.exportSql = values("--export-sql").front();
        if (o.exportSql->empty())
            throw UsageError("--export-sql needs a file name");
        if (o.scan || given("--dry-run"))
            throw UsageError(std::string("--export-sql does not go with ") + (o.scan ? "--scan" : "--dry-run")
                             + ": it reads as a run does and writes nothing to the database itself");
        if (o.journalFile || o.noJournal)
            throw UsageError("--export-sql writes nothing to the database and so no journal: --journal and "
                             "--no-journal do not go with it");
    }
    // From here on dryRun also stands for --scan and --export-sql, so the dry-run and --resume
    // checks below cover both without naming them.
    o.dryRun = given("--dry-run") || o.scan || o.exportSql; // a scan and an export write nothing
    // --dictionary values are kept as given, and empty ones are refused; their pairing with --scan
    // is checked below, and only for a run.
    for (const auto& v : values("--dictionary")) {
        if (v.empty())
            throw UsageError("--dictionary needs a dictionary's file (.dic or .aff) or its path without extension");
        o.dictionaries.push_back(v);
    }
    o.noDictionaries = given("--no-dictionaries");
    o.allDrivers = given("--all-drivers");
    // Like --help, --version answers whatever else is given; --help wins.
    if (help->count() || version->count()) {
        // All values were checked above, so --help alongside a bad value such as --batch 0 still
        // raises UsageError; otherwise every other option is ignored.
        o.command = help->count() ? Command::Help : Command::Version;
        return o;
    }
    // Pairwise refusals among the commands. After them at most one of --undo, --verify,
    // --list-sources and --list-tables is given, so the assignments below never overwrite one
    // another. With none of them, o.command keeps the value Options starts with, and the switch
    // reaches its default.
    if (given("--list-sources") && given("--list-tables"))
        throw UsageError("--list-sources and --list-tables go alone");
    if ((given("--list-sources") || given("--list-tables")) && given("--undo"))
        throw UsageError("--undo goes alone");
    if (given("--verify")
        && (given("--undo") || given("--resume") || given("--list-sources") || given("--list-tables")))
        throw UsageError("--verify goes alone");
    // --resume with --verify was refused above; with --undo, it is refused here.
    if (given("--undo") && given("--resume"))
        throw UsageError("--undo and --resume do not go together");
    if (given("--undo"))
        o.command = Command::Undo;
    if (given("--verify"))
        o.command = Command::Verify;
    if (given("--list-sources"))
        o.command = Command::ListSources;
    if (given("--list-tables"))
        o.command = Command::ListTables;

    // The options each command accepts.
    auto onlyThese = [&](const std::string& command, std::initializer_list<const char*> allowed) {
        for (const auto& [name, opt] : option) {
            if (!opt->count() || name == command
                || std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return name == a; }))
                continue;
            throw UsageError(name + " does not go with " + command);
        }
    };
    // Checked before the switch, so --all-drivers is refused with every command but
    // --list-sources, a run included.
    if (given("--all-drivers") && !given("--list-sources"))
        throw UsageError("--all-drivers goes only with --list-sources");

    switch (o.command) {
    case Command::ListSources: onlyThese("--list-sources", {"--all-drivers"}); return o;
    case Command::ListTables:
        onlyThese("--list-tables", {"--dsn", "--user", "--password-file"});
        // Unlike an undo or a verify, a listing has no journal to take the data source from, so
        // --dsn is required.
        if (!given("--dsn"))
            throw UsageError("--list-tables needs --dsn");
        return o;
    case Command::Undo:
        // An undo takes --dry-run for its preview; --scan and --export-sql also set dryRun, but
        // they are not in this list, so they are refused.
        onlyThese("--undo", {"--dsn", "--user", "--password-file", "--lock-timeout", "--dry-run", "--report",
                             "--undo-on-other-source"});
        return o;
    case Command::Verify:
        onlyThese("--verify", {"--dsn", "--user", "--password-file", "--lock-timeout", "--report"});
        return o;
    default: break;
    }

    // What follows holds only for a run, fresh or resumed, and for its dry run, scan or export,
    // where --undo-on-other-source is refused.
    if (o.undoOnOtherSource)
        throw UsageError("--undo-on-other-source goes only with --undo");
    if (o.journalFile && o.noJournal)
        throw UsageError("--journal and --no-journal do not go together");
    // o.dryRun includes scans and exports here, though --export-sql already met its own journal
    // check above.
    if (o.dryRun && (o.journalFile || o.noJournal))
        throw UsageError("a dry run writes no journal: --journal and --no-journal do not go with --dry-run");
    // A resumed run writes on in the journal it continues, so every option that writes no journal,
    // or another one, is refused; --scan and --export-sql are caught through o.dryRun.
    if (o.resumeJournal && (o.dryRun || o.noJournal || o.journalFile))
        throw UsageError("--resume writes on in the journal it continues: --dry-run, --scan, --export-sql, "
                         "--journal and --no-journal do not go with it");
    // A resumed run takes its data source from the journal, so only a fresh run needs --dsn.
    if (!given("--dsn") && !o.resumeJournal)
        throw UsageError("--dsn is required");
    // Comparing has_value() refuses exactly one of the pair. With neither, o.from stays empty,
    // which exportedOptions reads as no --from to pass on.
    if (o.from.has_value() != o.to.has_value())
        throw UsageError("--from and --to go together");
    // The tables come from one source only: the --table values or the tables file.
    if (!o.tables.empty() && o.tablesFile)
        throw UsageError("--table and --tables-file do not go together");
    // Dictionaries matter only to a scan; when both are given without --scan, the message names
    // --no-dictionaries.
    if ((!o.dictionaries.empty() || o.noDictionaries) && !o.scan)
        throw UsageError(std::string(o.noDictionaries ? "--no-dictionaries" : "--dictionary")
                         + " goes only with --scan");
    if (!o.dictionaries.empty() && o.noDictionaries)
        throw UsageError("--dictionary and --no-dictionaries do not go together");
    return o;
}

} // namespace cc::cli
