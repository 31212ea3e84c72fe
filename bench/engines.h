#pragma once
// The databases the benchmark runs on: the test bench's PostgreSQL server
// and an SQLite file, each reached through its ODBC driver registered as
// "SQL Server" in a project-local configuration (testbench/odbc-config.sh).

#include <string>
#include <vector>

namespace cc::bench {

struct Engine {
    std::string name;     // "pg" or "sqlite", as on the command line
    std::string title;    // for the report
    std::string dsn;      // the streaming data source every method is timed on
    std::string quickDsn; // the same database, for making and reading tables and the memory runs
    std::string setting;  // what the report says of the timed data source
    bool pg = false;      // a server reached over TCP (the relay can stand between)
};

// Where a step connects: a data source, and settings of the connection
// string that override the data source's own (the relay's address).
struct Route {
    std::string dsn;
    std::vector<std::string> attributes;
};

// Throws std::invalid_argument for a name that is neither "pg" nor "sqlite".
const Engine& engineNamed(const std::string& name);

// Points this process's driver manager at the engine's configuration in the
// test bench folder. unixODBC reads it once per process, so it must come
// before the first ODBC call, and a process reaches one engine only.
void useEngineConfiguration(const Engine& engine, const std::string& testbenchDir);

// The file holding the engine's data sources in the test bench folder.
std::string dataSourceFile(const Engine& engine, const std::string& testbenchDir);

} // namespace cc::bench
