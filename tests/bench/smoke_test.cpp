// The benchmark at a tiny size against the real drivers: the product, the
// plain ODBC baseline and the hand-written UPDATE must leave identical
// contents, and the benchmark's comparison must catch a copy that differs.
// Times are printed by the benchmark, never checked here.

#include "tests/support/bench.h"
#include "tests/support/sql_session.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace cc::test {
namespace {

struct Output {
    int exitCode = -1; // -1: ended by a signal
    std::string text;  // standard output and standard error together
};

Output runBenchmark(std::vector<std::string> args)
{
    const Bench& bench = Bench::get();
    args.insert(args.begin(), {CODECONVERT_BENCH_PROGRAM, "--testbench", bench.benchDir});
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], 1);
        dup2(ends[1], 2);
        close(ends[0]);
        close(ends[1]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    Output out;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got > 0)
            out.text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class BenchmarkTest : public ::testing::Test {
protected:
    const Bench& bench = Bench::get();
    // The benchmark's own data source on SQLite (no disk sync); PostgreSQL's is the usual one.
    const std::string dsn = bench.pg() ? "CodeconvertPg" : "CodeconvertSqliteBench";

    // The benchmark at 400 rows (the memory run at 4,000), its tables kept.
    Output runSmall() { return runBenchmark({"--engine", bench.driver, "--rows", "400", "--rounds", "1", "--keep"}); }
    Output compare() { return runBenchmark({"--step", "compare", "--for", bench.driver}); }
    void TearDown() override { runBenchmark({"--step", "drop", "--for", bench.driver}); }

    static bool has(const Output& out, const std::string& text) { return out.text.find(text) != std::string::npos; }
};

TEST_F(BenchmarkTest, TheThreeMethodsLeaveIdenticalContents)
{
    const Output run = runSmall();
    ASSERT_EQ(run.exitCode, 0) << run.text;
    // 30% of 400 rows hold YUSCII: each hundred rows has exactly thirty.
    EXPECT_TRUE(has(run, "contents: identical, 400 rows (120 with YUSCII)")) << run.text;
    EXPECT_TRUE(has(run, "All methods left identical contents.")) << run.text;
    EXPECT_FALSE(has(run, "PROBLEM")) << run.text;
}

TEST_F(BenchmarkTest, ACopyThatDiffersIsNamedByTableKeyAndColumn)
{
    ASSERT_EQ(runSmall().exitCode, 0);
    ASSERT_EQ(compare().exitCode, 0);
    {
        SqlSession sql(dsn);
        sql.exec("UPDATE bench_set_based SET kraj = 'Celje' WHERE id = 3");
    }
    const Output out = compare();
    EXPECT_EQ(out.exitCode, 1) << out.text;
    EXPECT_TRUE(
        has(out, "bench_set_based and bench_product differ at id 3, column kraj: \"Celje\" and \"\\x8Akofja Loka\""))
        << out.text;
}

TEST_F(BenchmarkTest, ARowLeftUnconvertedByAllThreeIsFound)
{
    ASSERT_EQ(runSmall().exitCode, 0);
    {
        SqlSession sql(dsn);
        for (const char* table : {"bench_product", "bench_baseline", "bench_set_based"})
            sql.exec(std::string("UPDATE ") + table
                     + " SET naziv = (SELECT naziv FROM bench_source WHERE id = 3)"
                       " WHERE id = 3");
    }
    const Output out = compare();
    EXPECT_EQ(out.exitCode, 1) << out.text;
    EXPECT_TRUE(has(out, "bench_product at id 3, column naziv: \"Novak Ga{per s.p. 3\", expected "
                         "\"Novak Ga\\x9Aper s.p. 3\" (the source, mapped)"))
        << out.text;
    EXPECT_FALSE(has(out, "differ at")) << out.text;
}

} // namespace
} // namespace cc::test
