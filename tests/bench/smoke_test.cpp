// The benchmark at a tiny size against the real drivers: the product's
// methods (runner, runner+journal, window), the plain ODBC baseline and the
// hand-written UPDATE must leave identical contents, PostgreSQL once through
// the relay; its JSON file holds the named ratios and the command-line
// runner's memory over one long value of each shape; and its comparison must
// catch a copy that differs. Times are printed by the benchmark, never
// checked here.

#include "tests/support/test_bench.h"
#include "tests/support/sql_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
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
    const TestBench& bench = TestBench::get();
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
    const TestBench& bench = TestBench::get();
    // The benchmark's own data source on SQLite (no disk sync); PostgreSQL's is the usual one.
    const std::string dsn = bench.pg() ? "CodeconvertPg" : "CodeconvertBenchmarkSqlite";
    const std::vector<std::string> copies
        = {"bench_set_based",      "bench_set_based_all", "bench_runner",  "bench_runner_all",
           "bench_runner_journal", "bench_window",        "bench_baseline"};

    // The benchmark at 400 rows (the memory run at 4,000), its tables kept.
    Output runSmall(std::vector<std::string> more)
    {
        std::vector<std::string> args = {"--engine", bench.driver, "--rows", "400", "--rounds", "1", "--keep"};
        args.insert(args.end(), more.begin(), more.end());
        return runBenchmark(args);
    }
    // Every method once, directly and without SQLite's disk sync: the tables to compare.
    Output runQuick() { return runSmall({"--sqlite-sync", "off", "--long-mb", "0"}); }
    Output compare() { return runBenchmark({"--step", "compare", "--for", bench.driver}); }
    void TearDown() override { runBenchmark({"--step", "drop", "--for", bench.driver}); }

    static bool has(const Output& out, const std::string& text) { return out.text.find(text) != std::string::npos; }
};

using Json = nlohmann::json;

Json readJson(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return Json::parse(in);
}

TEST_F(BenchmarkTest, AllMethodsAgreeAndTheJsonHoldsTheNamedRatios)
{
    const auto json = std::filesystem::temp_directory_path()
                      / ("codeconvert-bench-smoke-" + bench.driver + "-" + std::to_string(getpid()) + ".json");
    // PostgreSQL through the relay (2 ms); SQLite has no network.
    const Output run = runSmall({"--rtt-ms", "2", "--long-mb", "1", "--json", json.string()});
    ASSERT_EQ(run.exitCode, 0) << run.text;
    // 30% of 400 rows hold YUSCII: each hundred rows has exactly thirty.
    EXPECT_TRUE(has(run, "contents: identical, 400 rows (120 with YUSCII)")) << run.text;
    EXPECT_TRUE(has(run, "All methods left identical contents.")) << run.text;
    EXPECT_FALSE(has(run, "PROBLEM")) << run.text;
    for (const char* heading : {"runner/set-based", "window/baseline", "runner+journal/runner"})
        EXPECT_TRUE(has(run, heading)) << run.text;

    const Json figures = readJson(json);
    std::filesystem::remove(json);
    EXPECT_TRUE(figures.at("all_agree").get<bool>());
    ASSERT_EQ(figures.at("engines").size(), 1u);
    const Json& engine = figures.at("engines")[0];
    EXPECT_EQ(engine.at("engine"), bench.driver);
    EXPECT_TRUE(engine.at("problems").empty()) << engine.at("problems");

    // PostgreSQL at the one round trip asked for; SQLite with and without its disk sync.
    const Json& conditions = engine.at("conditions");
    ASSERT_EQ(conditions.size(), bench.pg() ? 1u : 2u);
    for (const Json& c : conditions) {
        SCOPED_TRACE(c.at("condition").get<std::string>());
        EXPECT_TRUE(c.at("identical").get<bool>());
        EXPECT_EQ(c.at("rows_changed"), 120);
        EXPECT_EQ(c.at("relay").get<bool>(), bench.pg());
        const Json& methods = c.at("methods");
        const bool rowByRow = methods.contains("window");
        for (const char* ratio : {"runner/set-based", "window/baseline", "runner+journal/runner"})
            ASSERT_TRUE(c.at("ratios").contains(ratio)) << ratio;
        EXPECT_GT(c.at("ratios").at("runner/set-based").get<double>(), 0);
        EXPECT_GT(c.at("ratios").at("runner+journal/runner").get<double>(), 0);
        EXPECT_EQ(c.at("ratios").at("window/baseline").is_number(), rowByRow);
        for (const auto& [name, method] : methods.items()) {
            EXPECT_GT(method.at("wall_seconds").get<double>(), 0) << name;
            EXPECT_EQ(method.at("round_trips").is_number(), bench.pg()) << name;
        }
        if (bench.pg()) {
            // Each changed row's UPDATE is a round trip of its own; the set-based UPDATE is one statement.
            EXPECT_GE(methods.at("window").at("round_trips").get<long long>(), 120);
            EXPECT_GE(methods.at("set-based").at("round_trips").get<long long>(), 1);
            EXPECT_LT(methods.at("set-based").at("round_trips").get<long long>(), 10);
        } else {
            EXPECT_EQ(rowByRow, c.at("disk_sync") == "off");
        }
    }
    const Json& memory = engine.at("memory");
    EXPECT_GT(memory.at("runner_peak_kb").get<long>(), 0);
    EXPECT_GT(memory.at("runner_peak_kb_10n").get<long>(), 0);
    EXPECT_EQ(memory.at("long_value").at("bytes"), 1024 * 1024);
    // The driver's own floor for writing the value back, beside the runner.
    for (const char* method :
         {"runner", "runner+journal", "write-back floor, cursor open", "write-back floor, cursor closed"})
        EXPECT_GT(memory.at("long_value").at("methods").at(method).at("peak_kb").get<long>(), 0) << method;
    // The command-line runner over the value of each shape, and its undo (which must have reverted the value:
    // a problem otherwise), each with its multiple of the value; the dry run is the reference, with no goal.
    EXPECT_TRUE(has(run, "--scan --no-dictionaries")) << run.text;
    EXPECT_TRUE(has(run, "--undo of a run over it")) << run.text;
    const Json& value = memory.at("long_value");
    for (const char* shape : {"yuscii", "json", "markup", "nested"})
        for (const char* mode : {"dry-run", "scan", "protect"}) {
            const Json& peak = value.at("cli_by_shape").at(shape).at(mode);
            EXPECT_GT(peak.at("peak_kb").get<long>(), 0) << shape << " " << mode;
            EXPECT_GT(peak.at("multiple_of_value").get<double>(), 0) << shape << " " << mode;
            EXPECT_EQ(peak.at("goal").is_null(), std::string(mode) == "dry-run") << shape << " " << mode;
        }
    EXPECT_GT(value.at("cli_undo").at("peak_kb").get<long>(), 0);
    EXPECT_EQ(value.at("cli_undo").at("goal").at("at_most"), 4.0);
}

TEST_F(BenchmarkTest, ACopyThatDiffersIsNamedByTableKeyAndColumn)
{
    ASSERT_EQ(runQuick().exitCode, 0);
    ASSERT_EQ(compare().exitCode, 0);
    {
        SqlSession sql(dsn);
        sql.exec("UPDATE bench_window SET kraj = 'Celje' WHERE id = 3");
    }
    const Output out = compare();
    EXPECT_EQ(out.exitCode, 1) << out.text;
    EXPECT_TRUE(
        has(out, "bench_window and bench_set_based differ at id 3, column kraj: \"Celje\" and \"\\x8Akofja Loka\""))
        << out.text;
}

TEST_F(BenchmarkTest, ARowLeftUnconvertedByAllMethodsIsFound)
{
    ASSERT_EQ(runQuick().exitCode, 0);
    {
        SqlSession sql(dsn);
        for (const auto& table : copies)
            sql.exec("UPDATE " + table
                     + " SET naziv = (SELECT naziv FROM bench_source WHERE id = 3)"
                       " WHERE id = 3");
    }
    const Output out = compare();
    EXPECT_EQ(out.exitCode, 1) << out.text;
    for (const auto& table : copies)
        EXPECT_TRUE(has(out, table
                                 + " at id 3, column naziv: \"Novak Ga{per s.p. 3\", expected "
                                   "\"Novak Ga\\x9Aper s.p. 3\" (the source, mapped)"))
            << out.text;
    EXPECT_FALSE(has(out, "differ at")) << out.text;
}

} // namespace
} // namespace cc::test
