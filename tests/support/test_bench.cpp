/*
 * Keeps the process's single test bench in a file-local object that configure fills and get reads.
 * configure checks the driver name and derives the data source names and folders from it. It also
 * points the driver manager's configuration variables at that driver's folder, which must happen
 * before any connection is made. configureFromArguments applies any --driver= argument; without
 * one the bench stays empty and get throws.
 */
#include "tests/support/test_bench.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace cc::test {

namespace {
TestBench configured;
}

void TestBench::configure(const std::string& driver, const std::string& benchDir)
{
    if (driver != "pg" && driver != "sqlite")
        throw std::invalid_argument("unknown test driver: " + driver);
    TestBench b;
    b.driver = driver;
    b.dsn = driver == "pg" ? "CodeconvertPg" : "CodeconvertSqlite";
    b.bufferedDsn = b.dsn + "Buffered";
    b.stateDir = benchDir + "/pg-state";
    // With driver sqlite and folder /b, configDir is /b/sqlite and the user ini is
    // /b/sqlite/odbc-user.ini; stateDir is /b/pg-state for either driver.
    b.configDir = benchDir + "/" + driver;
    b.benchDir = benchDir;
    // The driver manager reads these at every connect: this driver's
    // configuration only, never the account's own files.
    const std::string ini = b.configDir + "/odbc-user.ini";
#ifdef _WIN32
    _putenv_s("ODBCSYSINI", b.configDir.c_str());
    _putenv_s("ODBCINI", ini.c_str());
#else
    setenv("ODBCSYSINI", b.configDir.c_str(), 1);
    setenv("ODBCINI", ini.c_str(), 1);
#endif
    configured = b;
}

bool TestBench::configureFromArguments(int argc, char** argv, const std::string& builtBenchDir)
{
    const char* override = std::getenv("CODECONVERT_TESTBENCH_DIR");
    // An empty override counts as unset.
    const std::string benchDir = override && *override ? override : builtBenchDir;
    for (int i = 1; i < argc; ++i) {
        // Nine is the length of --driver=. Each such argument is applied in turn, so the last one
        // wins unless an earlier one was rejected.
        if (std::strncmp(argv[i], "--driver=", 9) != 0)
            continue;
        try {
            configure(argv[i] + 9, benchDir);
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return false;
        }
    }
    return true;
}

const TestBench& TestBench::get()
{
    if (configured.driver.empty())
        throw std::runtime_error("test bench not configured: run the test with --driver=pg or --driver=sqlite "
                                 "(ctest does; ./test starts the databases)");
    return configured;
}

} // namespace cc::test
