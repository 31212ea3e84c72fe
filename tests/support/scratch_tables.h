#pragma once
// The tables a test makes in the test bench's databases, which every test of
// that driver shares (and a second build testing against the same bench):
// each name begins with a prefix of the test process, and every table made
// or adopted here is dropped again when the object goes.

#include "tests/support/sql_session.h"

#include <string>
#include <vector>

namespace cc::test {

class ScratchTables {
public:
    // Names begin with `label`, the process id and "_".
    ScratchTables(SqlSession& sql, const std::string& label);
    ~ScratchTables();
    ScratchTables(const ScratchTables&) = delete;
    ScratchTables& operator=(const ScratchTables&) = delete;

    const std::string& prefix() const { return prefix_; }
    std::string name(const std::string& shortName) const { return prefix_ + shortName; }

    // The table name(shortName) made anew (an old one of that name dropped)
    // with these columns (CREATE TABLE text) and rows, each value bound as
    // text; returns its name.
    std::string create(const std::string& shortName, const std::string& columns, const std::vector<Row>& rows = {});
    // A table the test makes itself: an old one of that name is dropped now,
    // and the table at the end.
    void adopt(const std::string& table);

private:
    SqlSession& sql_;
    std::string prefix_;
    std::vector<std::string> made_;
};

} // namespace cc::test
