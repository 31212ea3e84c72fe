#include "bench/engines.h"

#include <cstdlib>
#include <stdexcept>

namespace cc::bench {

const Engine& engineNamed(const std::string& name)
{
    // Both sources stream (the realistic setting: SQL Server's driver reads
    // through a server cursor). SQLite is timed with the driver's default
    // disk sync, as a real installation has it: a run's cost includes its
    // commits. Its tables are made and compared through a source on the same
    // file without the sync, which changes neither contents nor the
    // client's memory.
    static const Engine pg{"pg",
                           "PostgreSQL",
                           "CodeconvertPg",
                           "CodeconvertPg",
                           "psqlODBC, UseDeclareFetch=1, Fetch=100",
                           true};
    static const Engine sqlite{"sqlite",
                               "SQLite",
                               "CodeconvertBenchmarkSqliteSync",
                               "CodeconvertBenchmarkSqlite",
                               "SQLite ODBC, StepAPI=1, the driver's default disk sync",
                               false};
    if (name == "pg")
        return pg;
    if (name == "sqlite")
        return sqlite;
    throw std::invalid_argument("unknown engine: " + name + " (pg or sqlite)");
}

void useEngineConfiguration(const Engine& engine, const std::string& testbenchDir)
{
    const std::string folder = testbenchDir + "/" + engine.name;
    const std::string userFile = folder + "/odbc-user.ini";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", userFile.c_str(), 1);
}

std::string dataSourceFile(const Engine& engine, const std::string& testbenchDir)
{
    return testbenchDir + "/" + engine.name + "/odbc.ini";
}

} // namespace cc::bench
