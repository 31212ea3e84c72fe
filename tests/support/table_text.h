#pragma once
// A table's every value in an exact text form of the server's own, read on
// the second connection: what a run must leave as it was, byte for byte,
// except the mapped characters of the text it converts.

#include "tests/support/test_bench.h"
#include "tests/support/sql_session.h"

#include <string>
#include <vector>

namespace cc::test {

struct TableText {
    std::vector<std::string> columns; // in table order
    std::vector<Row> rows;            // in the order asked for
};

// Every column of every row: on PostgreSQL each value cast to text (the
// server's own output form, exact for every type; time stamps with a time
// zone in the reading session's zone, offset included); on SQLite its
// storage class and quote() (a REAL with all 17 digits).
TableText readTableText(SqlSession& sql, const TestBench& bench, const std::string& table, const std::string& orderBy);

// The default YUSCII map over bytes, written apart from the product's.
std::string yuscii(std::string text);

// The table as a run should leave it: the named columns mapped.
TableText mapped(TableText table, const std::vector<std::string>& columns);

// Where actual differs from expected, one line per value ("row 3, note:
// 'a' -> 'b'"), at most limit lines; empty when they agree.
std::vector<std::string> differences(const TableText& expected, const TableText& actual, std::size_t limit = 12);

} // namespace cc::test
