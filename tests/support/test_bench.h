#pragma once
// The real databases the tests run against: one test body, several drivers.
// ctest starts each engine test binary once per driver (--driver=pg or
// --driver=sqlite); the binary then points ODBCSYSINI and ODBCINI at that
// driver's project-local configuration, in which it is registered as
// "SQL Server".

#include <string>

namespace cc::test {

struct TestBench {
    std::string driver;      // "pg" or "sqlite"
    std::string dsn;         // a data source that streams its rows
    std::string bufferedDsn; // one whose driver counts the rows itself
    std::string stateDir;    // server state (pg): credentials of the second role
    std::string configDir;   // the driver's ODBC configuration
    std::string benchDir;    // the folder of every driver's configuration

    bool pg() const { return driver == "pg"; }
    bool sqlite() const { return driver == "sqlite"; }
    // Column types that differ between the drivers.
    std::string blobType() const { return pg() ? "bytea" : "blob"; }

    // The test bench of this process; throws when none was configured.
    static const TestBench& get();
    static void configure(const std::string& driver, const std::string& benchDir);
    // Configures from a --driver=pg|sqlite argument, if there is one. The
    // test bench folder is CODECONVERT_TESTBENCH_DIR from the environment when set
    // (a second build testing against the same databases), else the
    // build's own. Returns false, having said why, for a bad driver.
    static bool configureFromArguments(int argc, char** argv, const std::string& builtBenchDir);
};

} // namespace cc::test
