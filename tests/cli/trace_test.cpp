// The ODBC trace of a real run: every call is there, the password is not.

#include "tests/cli/run_cli.h"
#include "tests/support/test_bench.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace cc::test {
namespace {

TEST(OdbcTrace, ListsEveryCallAndNeverThePassword)
{
    const TestBench& bench = TestBench::get();
    TempFolder dir;
    const std::string secret = "Tr4ce{se;cret}";
    writeFile(dir.file("pw"), secret + "\n");
    const std::string trace = dir.file("odbc.trace");
    const CliResult r = runCli({"--dsn", bench.dsn, "--password-file", dir.file("pw"), "--list-tables"},
                               {{"CODECONVERT_ODBC_TRACE", trace}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string lines = readFile(trace);
    EXPECT_NE(lines.find("SQLDriverConnect("), std::string::npos) << lines.substr(0, 2000);
    EXPECT_NE(lines.find("PWD=*****"), std::string::npos);
    // PostgreSQL's tables of every schema come from its catalog by a statement.
    EXPECT_NE(lines.find(bench.pg() ? "SQLExecute(" : "SQLTables("), std::string::npos);
    EXPECT_NE(lines.find("SQLFetch("), std::string::npos);
    EXPECT_NE(lines.find("= SQL_NO_DATA"), std::string::npos); // the end of the listing
    EXPECT_EQ(lines.find("Tr4ce"), std::string::npos);
    EXPECT_EQ(lines.find("se;cret"), std::string::npos);
}

} // namespace
} // namespace cc::test
