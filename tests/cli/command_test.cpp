// The built codeconvert-cli where no database is reached: --help, --version,
// every kind of usage error, and --list-sources over a configuration of its
// own.

#include "tests/cli/json_reader.h"
#include "tests/cli/run_cli.h"
#include "journal/writer.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <regex>

namespace cc::test {
namespace {

TEST(CliCommand, HelpListsEveryOptionAndTheExitCodes)
{
    const auto r = runCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option : {"--dsn",
                               "--user",
                               "--password-file",
                               "CODECONVERT_PASSWORD",
                               "--table ",
                               "--tables-file",
                               "--exclude TABLE ",
                               "--exclude TABLE.COLUMN",
                               "--include TABLE.COLUMN",
                               "--lock-timeout SECONDS",
                               "--batch ROWS",
                               "--from",
                               "--to",
                               "--dry-run",
                               "--report",
                               "--list-sources",
                               "--all-drivers",
                               "--list-tables",
                               "--help",
                               "--scan",
                               "--protect KINDS",
                               "email",
                               "url",
                               "path",
                               "markup",
                               "heuristic",
                               "0  done",
                               "1  the run failed",
                               "2  usage error",
                               "3  the run stopped at its deadline",
                               "--pause MS",
                               "--max-rows-per-second N",
                               "--stop-at TIME",
                               "--max-duration DURATION",
                               "--resume JOURNAL",
                               "--verify JOURNAL"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(CliCommand, VersionIsTheProjectsVersionAndWhereItWasBuiltFrom)
{
    const auto r = runCli({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // One line: "codeconvert-cli 1.1.0", or from a git checkout
    // "codeconvert-cli 1.1.0+<git describe>".
    const std::string version = std::regex_replace(CODECONVERT_PROJECT_VERSION, std::regex("\\."), "\\.");
    // regex_match must cover the whole output, so exactly one line with one trailing newline is
    // allowed. The optional part is a "+" followed by non-space characters.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("codeconvert-cli " + version + "(\\+\\S+)?\n"))) << r.out;

    // The two leading spaces and the trailing space require --version to appear as an option entry
    // in the help, not merely as a word inside another option's text.
    EXPECT_NE(runCli({"--help"}).out.find("  --version "), std::string::npos) << "--help does not name --version";
}

// Every case must exit with 2, print nothing on standard output, and name its reason somewhere on
// standard error. The password "p@ss" is checked against standard error in every case, not only in
// the case that passes it.
TEST(CliCommand, UsageErrorsExitWithTwoAndSayWhy)
{
    struct Case {
        std::vector<std::string> args;
        // A substring that standard error must contain, not the whole of it.
        std::string message; // on standard error
    };
    // Nine characters. The cases below pair it with the nine letters "ABCDEFGHI", and, with "|"
    // appended (ten characters), with the eleven letters "ABCDEFGHIJK". Both pairs must be refused
    // with the same conversion-setting message before any connection is tried.
    const std::string nine = "^@[]\\~`{}";
    // Some ranges can be read from the cases. "--lock-timeout 0" gives the bounds 1 to 86400.
    // "169h" is one hour past 7 days (7 × 24 = 168h). "email," splits into "email" and an empty
    // kind, which is reported as "". "--dry-run=no" is refused because the flag takes no value.
    const Case cases[] = {
        {{}, "--dsn is required"},
        {{"--dsn"}, "--dsn needs a value"},
        {{"--dsn", "x", "--dsn", "y"}, "--dsn is given twice"},
        {{"--dsn", "x", "--bogus"}, "not expected: --bogus"},
        {{"--dsn", "x", "--password", "p@ss"}, "never taken from the command line"},
        {{"--dsn", "x", "--from", "abc"}, "--from and --to go together"},
        {{"--dsn", "x", "--table", "a", "--tables-file", "f"}, "--table and --tables-file do not go together"},
        {{"--dsn", "x", "--exclude", ""}, "--exclude needs a table name"},
        {{"--dsn", "x", "--table", "\xC3"}, "--table: "},
        {{"--all-drivers"}, "--all-drivers goes only with --list-sources"},
        {{"--list-sources", "--dsn", "x"}, "--dsn does not go with --list-sources"},
        {{"--list-tables"}, "--list-tables needs --dsn"},
        {{"--dsn", "x", "--list-tables", "--dry-run"}, "--dry-run does not go with --list-tables"},
        {{"--dsn", "x", "--list-tables", "--scan"}, "--scan does not go with --list-tables"},
        {{"--dsn", "x", "--protect"}, "--protect needs a value"},
        {{"--dsn", "x", "--protect", "mail"}, "--protect: unknown kind \"mail\""},
        {{"--dsn", "x", "--protect", "email,"}, "--protect: unknown kind \"\""},
        {{"--dsn", "x", "--protect", "email", "--protect", "url"}, "--protect is given twice"},
        // Found before any connection is tried (the data source "x" does
        // not exist): the map, the tables file, the report file.
        {{"--dsn", "x", "--from", nine, "--to", "ABCDEFGHI"}, "Napaka v nastavitvi konverzije !"},
        {{"--dsn", "x", "--from", nine + "|", "--to", "ABCDEFGHIJK"}, "Napaka v nastavitvi konverzije !"},
        {{"--dsn", "x", "--tables-file", "/nonexistent/tables.txt"}, "cannot read the tables file"},
        {{"--dsn", "x", "--report", "/nonexistent/report.json"}, "cannot write the report file"},
        {{"--dsn", "x", "--include", ""}, "--include needs TABLE.COLUMN"},
        {{"--dsn", "x", "--lock-timeout", "soon"}, "--lock-timeout needs a whole number of seconds"},
        {{"--dsn", "x", "--lock-timeout", "-5"}, "--lock-timeout needs a whole number of seconds"},
        {{"--dsn", "x", "--lock-timeout", "0"}, "--lock-timeout needs a whole number of seconds from 1 to 86400"},
        {{"--dsn", "x", "--dry-run=no"}, "--dry-run"},
        // The journal's and the undo's options.
        {{"--dsn", "x", "--journal", "j", "--no-journal"}, "--journal and --no-journal do not go together"},
        {{"--dsn", "x", "--dry-run", "--journal", "j"}, "a dry run writes no journal"},
        {{"--undo", ""}, "--undo needs a journal file"},
        {{"--undo", "j", "--table", "t"}, "--table does not go with --undo"},
        {{"--undo", "j", "--list-tables"}, "--undo goes alone"},
        {{"--dsn", "x", "--undo-on-other-source"}, "--undo-on-other-source goes only with --undo"},
        {{"--undo", "j", "--undo-on-other-source=yes"}, "--undo-on-other-source"},
        {{"--undo", "/nonexistent/run.journal.jsonl"}, "/nonexistent/run.journal.jsonl"},
        // Long runs: the pace, the deadline, resume and verify.
        {{"--dsn", "x", "--pause", "0"}, "--pause needs a whole number of milliseconds from 1 to 600000"},
        {{"--dsn", "x", "--pause", "1s"}, "--pause needs a whole number of milliseconds"},
        {{"--dsn", "x", "--max-rows-per-second", "-1"}, "--max-rows-per-second needs a whole number of rows"},
        {{"--dsn", "x", "--stop-at", "6:00"}, "--stop-at needs a local time HH:MM"},
        {{"--dsn", "x", "--stop-at", "24:00"}, "--stop-at needs a local time HH:MM from 00:00 to 23:59"},
        {{"--dsn", "x", "--stop-at", "06:60"}, "--stop-at needs a local time HH:MM"},
        {{"--dsn", "x", "--max-duration", "90"}, "--max-duration needs a time such as 90m"},
        {{"--dsn", "x", "--max-duration", "30m2h"}, "--max-duration needs a time such as 90m"},
        {{"--dsn", "x", "--max-duration", "0s"}, "--max-duration needs a time such as 90m, 2h or 1h30m, from 1s"},
        {{"--dsn", "x", "--max-duration", "8d"}, "--max-duration needs a time"},
        {{"--dsn", "x", "--max-duration", "169h"}, "from 1s to 7 days"},
        {{"--resume", ""}, "--resume needs a journal file"},
        {{"--resume", "j", "--journal", "k"}, "--resume writes on in the journal it continues"},
        {{"--resume", "j", "--dry-run"}, "--resume writes on in the journal it continues"},
        {{"--resume", "j", "--undo", "j"}, "--undo and --resume do not go together"},
        {{"--resume", "/nonexistent/run.journal.jsonl"}, "/nonexistent/run.journal.jsonl"},
        {{"--verify", "j", "--table", "t"}, "--table does not go with --verify"},
        {{"--verify", "j", "--undo", "j"}, "--verify goes alone"},
        {{"--verify", "/nonexistent/run.journal.jsonl"}, "/nonexistent/run.journal.jsonl"},
    };
    for (const auto& c : cases) {
        // Prints the argument list with any failure, so the failing case can be told apart in this
        // single loop.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Usage errors are written only to standard error; standard output must stay empty.
        EXPECT_EQ(r.out, "");
        // The password must never be echoed, even in the message that refuses it.
        EXPECT_EQ(r.err.find("p@ss"), std::string::npos) << "the password showed";
    }
}

// A journal that is no regular file is refused before it is read: a pipe
// would hold the undo without a word until its writer ends (here a helper
// ends it after a while, should the program wait), /dev/zero would be read
// without end.
TEST(CliCommand, AnUndoOfWhatIsNoRegularFileIsRefusedBeforeReading)
{
    TempFolder dir;
    const std::string fifo = dir.file("fifo.jsonl");
    // A named pipe with owner-only rights. ASSERT ends the test at once if the pipe cannot be
    // made, since every later case would be meaningless without it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A symbolic link to /dev/zero; its case expects "a device", so the program must judge the
    // file the link points to, not the link itself.
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.jsonl"));
    // Set once the cases are done, so the helper stops waiting early instead of sleeping its full
    // time.
    std::atomic<bool> done{false};
    // The helper waits up to 50 × 100 ms = 5 s, then opens the pipe's write end without blocking
    // and closes it. If the program is stuck reading the pipe, that close ends its read. If no one
    // has the pipe open for reading, the open fails and nothing happens.
    std::thread writer([&] {
        for (int n = 0; n < 50 && !done; ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // With O_NONBLOCK, opening a pipe for writing fails rather than blocks when no reader has
        // it open; this keeps the helper from hanging after the test is over.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    // Each path with the word the error must use for its kind of file.
    const struct {
        std::string path;
        const char* what;
    } cases[] = {{fifo, "a pipe"}, {"/dev/zero", "a device"}, {dir.file("zero.jsonl"), "a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Taken just before the run, so the 4 s limit below measures only this one invocation.
        const auto started = std::chrono::steady_clock::now();
        const auto r = runCli({"--undo", c.path});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("the journal " + c.path + " is " + c.what + ", not a regular file: nothing was read"),
                  std::string::npos)
            << r.err;
        // 4 s is below the helper's 5 s wait, so a program that blocked on the pipe until the
        // helper released it would still fail here, as would one that kept reading /dev/zero.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "it waited or read";
    }
    // Releases the helper; it sees the flag within one 100 ms sleep, and its open then fails
    // because nothing reads the pipe, so join returns promptly.
    done = true;
    writer.join();
}

TEST(CliCommand, ATablesFileLineThatIsNotWindows1250IsRefusedBeforeConnecting)
{
    TempFolder dir;
    writeFile(dir.file("tables.txt"), "partners\n\xE4\xB8\xAD\n");
    const auto r = runCli({"--dsn", "x", "--tables-file", dir.file("tables.txt")});
    // Exit 2 with data source "x", which does not exist, shows the file is checked before any
    // connection.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

// The files the runner reads are never damaged by what it writes, and every
// file option refuses a folder.
TEST(CliCommand, FileOptionsRefuseFoldersAndAReportThatWouldOverwriteAnInput)
{
    TempFolder dir;
    // The password file's content is compared after each case to prove no output was written over
    // it.
    const std::string secret = "geslo-123";
    writeFile(dir.file("password"), secret + "\n");
    writeFile(dir.file("tables.txt"), "partnerji\n");
    std::filesystem::create_directory(dir.file("folder"));
    std::filesystem::create_symlink(dir.file("password"), dir.file("link-to-password"));
    // Links to files not made yet, one relative and one through the other.
    std::filesystem::create_symlink("run.jsonl", dir.file("link-to-run"));
    // A link to a link, so both hops must be followed to see that the report and the journal are
    // the same file.
    std::filesystem::create_symlink(dir.file("link-to-run"), dir.file("link-to-link-to-run"));
    // A hard link has a different path but is the same file, so it is only caught by comparing
    // file identity, not paths.
    std::filesystem::create_hard_link(dir.file("tables.txt"), dir.file("hard-link-to-tables"));
    // Used to form paths with "/../" that name an existing file by a different spelling.
    std::filesystem::create_directory(dir.file("sub"));
    // A real journal header, written by the journal's own writer, so that "--report
    // old.journal.jsonl" meets a genuine journal file.
    journal::Header header;
    header.dataSource = "TrelunDemo";
    header.from = "^@[]\\~`{}|";
    header.to = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0";
    {
        // The writer's lifetime ends within the braces, before the file is read back below.
        journal::JournalWriter(dir.file("old.journal.jsonl"), header);
    }
    std::string damaged = readFile(dir.file("old.journal.jsonl"));
    // The first character of the data-source name is replaced; the damaged copy must still be
    // recognized as a run's journal.
    damaged[damaged.find("TrelunDemo")] = 'X';
    writeFile(dir.file("damaged.journal.jsonl"), damaged);
    // The journal's bytes, kept for checking after every case that it was left unchanged.
    const std::string journal = readFile(dir.file("old.journal.jsonl"));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case is run with "--dsn x" added in front. Folders and non-regular files are refused,
    // as is any output path that names an input or the journal. Names are matched by their
    // resolved identity: "..", symbolic links, chains of links and hard links.
    const Case cases[] = {
        {{"--tables-file", dir.file("folder")}, "--tables-file " + dir.file("folder") + " is a folder"},
        {{"--password-file", dir.file("folder")}, "--password-file " + dir.file("folder") + " is a folder"},
        {{"--report", dir.file("folder")}, "--report " + dir.file("folder") + " is a folder"},
        {{"--report", "/dev/null"}, "is not a regular file"},
        {{"--password-file", dir.file("password"), "--report", dir.file("password")}, "the report would overwrite it"},
        {{"--password-file", dir.file("password"), "--report", dir.file("sub") + "/../password"},
         "is the file of --password-file"},
        {{"--password-file", dir.file("link-to-password"), "--report", dir.file("password")},
         "is the file of --password-file"},
        {{"--password-file", dir.file("password"), "--report", dir.file("link-to-password")},
         "is the file of --password-file"},
        {{"--tables-file", dir.file("tables.txt"), "--report", dir.file("hard-link-to-tables")},
         "is the file of --tables-file"},
        // The journal is an output too: the report never takes its place,
        // nor does it take an input's.
        {{"--journal", dir.file("run.jsonl"), "--report", dir.file("run.jsonl")}, "is the file of --journal"},
        {{"--journal", dir.file("sub") + "/../run.jsonl", "--report", dir.file("run.jsonl")},
         "is the file of --journal"},
        {{"--journal", dir.file("run.jsonl"), "--report", dir.file("link-to-run")}, "is the file of --journal"},
        {{"--journal", dir.file("run.jsonl"), "--report", dir.file("link-to-link-to-run")}, "is the file of --journal"},
        {{"--journal", dir.file("link-to-run"), "--report", dir.file("run.jsonl")}, "is the file of --journal"},
        {{"--password-file", dir.file("password"), "--journal", dir.file("link-to-password")},
         "--journal " + dir.file("link-to-password") + " is the file of --password-file"},
        {{"--report", dir.file("old.journal.jsonl")}, "is the journal of a run"},
        {{"--dry-run", "--report", dir.file("old.journal.jsonl")}, "is the journal of a run"},
        {{"--report", dir.file("damaged.journal.jsonl")}, "is the journal of a run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto args = c.args;
        // Placed first so every case has its required --dsn and reaches the file checks.
        args.insert(args.begin(), {"--dsn", "x"});
        const auto r = runCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // After each case, every input must still hold its original content.
        EXPECT_EQ(readFile(dir.file("password")), secret + "\n");
        EXPECT_EQ(readFile(dir.file("tables.txt")), "partnerji\n");
        EXPECT_EQ(readFile(dir.file("old.journal.jsonl")), journal);
        // run.jsonl must never be created, even in the cases that name it as the journal: the
        // refusal comes before any output is made.
        EXPECT_FALSE(std::filesystem::exists(dir.file("run.jsonl")));
        EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
        // The folder must still exist and still be empty, so no file was made inside it.
        EXPECT_EQ(std::filesystem::directory_iterator(dir.file("folder")), std::filesystem::directory_iterator());
    }
    // Nothing left behind beside the inputs either.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // The ten entries are: password, tables.txt, folder, sub, old and damaged journal, the hard
    // link, and three symbolic links (counted even when their target is missing). run.jsonl is
    // absent.
    EXPECT_EQ(files, 10u);
}

TEST(CliCommand, APasswordWindows1250CannotHoldIsRefusedWithoutShowingAnyOfIt)
{
    TempFolder dir;
    // "geslo" with a Chinese character in it, then the same through the environment.
    const std::string password = "ges\xE4\xB8\xADlo";
    writeFile(dir.file("password"), password + "\n");
    writeFile(dir.file("r.json"), "earlier report");
    const auto fromFile
        = runCli({"--dsn", "x", "--password-file", dir.file("password"), "--report", dir.file("r.json")});
    const auto fromEnvironment
        = runCli({"--dsn", "x", "--report", dir.file("r.json")}, {{"CODECONVERT_PASSWORD", password}});
    for (const auto& r : {fromFile, fromEnvironment}) {
        EXPECT_EQ(r.exitCode, 2);
        // The whole of standard error is compared exactly, so no byte of the password can appear
        // in it.
        EXPECT_EQ(r.err, "codeconvert-cli: the password holds a character that Windows-1250 cannot represent\n");
        EXPECT_EQ(r.out, "");
    }
    // Read before any output was made: the earlier report stays as it was.
    EXPECT_EQ(readFile(dir.file("r.json")), "earlier report");
}

TEST(CliCommand, TheReportReplacesAnEarlierOneWholeAndOnlyItsOwnerCanReadIt)
{
    TempFolder dir;
    const std::string path = dir.file("r.json");
    writeFile(path, "earlier report");
    // Set to 0644 first, so the 0600 checked below proves the run set the mode itself and did not
    // keep the earlier one.
    chmod(path.c_str(), 0644);
    // The data source does not exist: the run fails at once and reports it.
    const auto r = runCli({"--dsn", "codeconvert-no-such-source", "--report", path});
    // A connection failure is a failed run (1), not a usage error (2), and a report is still
    // written.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Parsing succeeds only if "earlier report" is gone entirely; a report appended after the old
    // text would not parse as JSON.
    EXPECT_EQ(parseJson(readFile(path)).at("result"), "failed");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Owner read and write only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Only r.json itself may remain in the folder; any extra entry would be a file the run created
    // and did not remove.
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

TEST(CliCommand, ListSourcesOffersTheSqlServerDataSourcesSorted)
{
    TempFolder dir;
    // unixODBC: user data sources first, then system ones, each in file
    // order; the description is the data source's Driver= value.
    writeFile(dir.file("odbcinst.ini"), "[SQL Server]\nDriver=/nonexistent/driver.so\n");
    writeFile(dir.file("odbc.ini"), "[Zeta]\nDriver=SQL Server\n\n"
                                    "[alpha]\nDriver=sql server\n\n"
                                    "[Postgres]\nDriver=PostgreSQL\n\n"
                                    "[Native]\nDriver=SQL Server Native Client 11.0\n\n");
    writeFile(dir.file("odbc-user.ini"), "[Mine]\nDriver=SQL Server\n\n[Other]\nDriver=FreeTDS\n\n");
    // ODBCSYSINI names the folder holding the system odbc.ini and odbcinst.ini; ODBCINI names the
    // user file.
    const EnvChanges env = {{"ODBCSYSINI", dir.path()}, {"ODBCINI", dir.file("odbc-user.ini")}};

    const auto offered = runCli({"--list-sources"}, env);
    EXPECT_EQ(offered.exitCode, 0) << offered.err;
    // Only sources whose Driver= is "SQL Server", compared ignoring case, are listed, so FreeTDS,
    // PostgreSQL and the Native Client entries are left out. The list is sorted ignoring case:
    // alpha, Mine, Zeta. A plain byte order would put "alpha" last.
    EXPECT_EQ(offered.out, "alpha\nMine\nZeta\n");

    const auto all = runCli({"--list-sources", "--all-drivers"}, env);
    EXPECT_EQ(all.exitCode, 0) << all.err;
    // With --all-drivers every source appears, in the driver manager's order with no sorting.
    // Names are padded to the longest name plus two spaces: "Postgres" has 8 characters, so each
    // description starts in column 11.
    EXPECT_EQ(all.out, "Mine      SQL Server\n"
                       "Other     FreeTDS\n"
                       "Zeta      SQL Server\n"
                       "alpha     sql server\n"
                       "Postgres  PostgreSQL\n"
                       "Native    SQL Server Native Client 11.0\n");

    // No data sources at all.
    TempFolder empty;
    // Empty configuration files: there is no source to offer, which is not an error.
    writeFile(empty.file("odbc.ini"), "");
    writeFile(empty.file("odbc-user.ini"), "");
    const auto none
        = runCli({"--list-sources"}, {{"ODBCSYSINI", empty.path()}, {"ODBCINI", empty.file("odbc-user.ini")}});
    EXPECT_EQ(none.exitCode, 0);
    // Nothing is printed and the exit code is 0, so an empty list is still a successful run.
    EXPECT_EQ(none.out, "");
}

} // namespace
} // namespace cc::test
