// The built codeconvert-cli where no database is reached: --help, every kind
// of usage error, and --list-sources over a configuration of its own.

#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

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
                               "2  usage error"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(CliCommand, UsageErrorsExitWithTwoAndSayWhy)
{
    struct Case {
        std::vector<std::string> args;
        std::string message; // on standard error
    };
    const std::string nine = "^@[]\\~`{}";
    const Case cases[] = {
        {{}, "--dsn is required"},
        {{"--dsn"}, "--dsn needs a value"},
        {{"--dsn", "x", "--dsn", "y"}, "--dsn is given twice"},
        {{"--dsn", "x", "--bogus"}, "unknown argument: --bogus"},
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find("p@ss"), std::string::npos) << "the password showed";
    }
}

TEST(CliCommand, ATablesFileLineThatIsNotWindows1250IsRefusedBeforeConnecting)
{
    TempDir dir;
    writeFile(dir.file("tables.txt"), "partners\n\xE4\xB8\xAD\n");
    const auto r = runCli({"--dsn", "x", "--tables-file", dir.file("tables.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

TEST(CliCommand, ListSourcesOffersTheSqlServerDataSourcesSorted)
{
    TempDir dir;
    // unixODBC: user data sources first, then system ones, each in file
    // order; the description is the data source's Driver= value.
    writeFile(dir.file("odbcinst.ini"), "[SQL Server]\nDriver=/nonexistent/driver.so\n");
    writeFile(dir.file("odbc.ini"), "[Zeta]\nDriver=SQL Server\n\n"
                                    "[alpha]\nDriver=sql server\n\n"
                                    "[Postgres]\nDriver=PostgreSQL\n\n"
                                    "[Native]\nDriver=SQL Server Native Client 11.0\n\n");
    writeFile(dir.file("odbc-user.ini"), "[Mine]\nDriver=SQL Server\n\n[Other]\nDriver=FreeTDS\n\n");
    const EnvChanges env = {{"ODBCSYSINI", dir.path()}, {"ODBCINI", dir.file("odbc-user.ini")}};

    const auto offered = runCli({"--list-sources"}, env);
    EXPECT_EQ(offered.exitCode, 0) << offered.err;
    EXPECT_EQ(offered.out, "alpha\nMine\nZeta\n");

    const auto all = runCli({"--list-sources", "--all-drivers"}, env);
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "Mine      SQL Server\n"
                       "Other     FreeTDS\n"
                       "Zeta      SQL Server\n"
                       "alpha     sql server\n"
                       "Postgres  PostgreSQL\n"
                       "Native    SQL Server Native Client 11.0\n");

    // No data sources at all.
    TempDir empty;
    writeFile(empty.file("odbc.ini"), "");
    writeFile(empty.file("odbc-user.ini"), "");
    const auto none
        = runCli({"--list-sources"}, {{"ODBCSYSINI", empty.path()}, {"ODBCINI", empty.file("odbc-user.ini")}});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
}

} // namespace
} // namespace cc::test
