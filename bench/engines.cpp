#include "bench/engines.h"

#include <cstdlib>
#include <stdexcept>

namespace cc::bench {

const Engine& engineNamed(const std::string& name)
{
    // Both sources stream (the realistic setting: SQL Server's driver reads
    // through a server cursor). The SQLite one skips the disk sync of every
    // committed row; the product and the baseline both use it.
    static const Engine pg{"pg", "PostgreSQL", "CodeconvertPg", "psqlODBC, UseDeclareFetch=1, Fetch=100", true};
    static const Engine sqlite{"sqlite", "SQLite", "CodeconvertSqliteBench", "SQLite ODBC, StepAPI=1, SyncPragma=OFF",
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

} // namespace cc::bench
