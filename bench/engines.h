#pragma once
// The databases the benchmark runs on: the test bench's PostgreSQL server
// and an SQLite file, each reached through its ODBC driver registered as
// "SQL Server" in a project-local configuration (testbench/odbc-config.sh).

#include <string>

namespace cc::bench {

struct Engine {
    std::string name;    // "pg" or "sqlite", as on the command line
    std::string title;   // for the report
    std::string dsn;     // a streaming data source
    std::string setting; // what the report says of the data source
    bool pg = false;
};

// Throws std::invalid_argument for a name that is neither "pg" nor "sqlite".
const Engine& engineNamed(const std::string& name);

// Points this process's driver manager at the engine's configuration in the
// test bench folder. unixODBC reads it once per process, so it must come
// before the first ODBC call, and a process reaches one engine only.
void useEngineConfiguration(const Engine& engine, const std::string& testbenchDir);

} // namespace cc::bench
