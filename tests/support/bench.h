#pragma once
// The real databases the tests run against: one test body, several drivers.
// ctest starts each engine test binary once per driver, with ODBCSYSINI and
// ODBCINI pointing at that driver's project-local configuration, in which the
// driver is registered as "SQL Server".

#include <string>

namespace cc::test {

struct Bench {
    std::string driver;      // "pg" or "sqlite"
    std::string dsn;         // a data source that streams its rows
    std::string bufferedDsn; // one whose driver counts the rows itself
    std::string stateDir;    // server state (pg): credentials of the second role

    bool pg() const { return driver == "pg"; }
    bool sqlite() const { return driver == "sqlite"; }
    // Column types that differ between the drivers.
    std::string blobType() const { return pg() ? "bytea" : "blob"; }

    // The bench of this test process; fails the test run when the
    // configuration is missing (./test writes it).
    static const Bench& get();
};

} // namespace cc::test
