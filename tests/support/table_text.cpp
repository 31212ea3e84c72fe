/*
 * Reads a table's column names from the server's catalog in table order. It then selects every
 * column in a text form that keeps the exact stored value, ordered as the caller asks. mapped
 * applies the test's YUSCII conversion to the named columns of such a snapshot. differences
 * compares two snapshots cell by cell and produces readable failure lines.
 */
#include "tests/support/table_text.h"

#include "tests/support/quoting.h"
#include "tests/support/yuscii.h"

#include <algorithm>
#include <stdexcept>

namespace cc::test {

namespace {

std::string literal(const std::string& text)
{
    // Each single quote is doubled to make an SQL string literal, so it's becomes 'it''s'.
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

std::string shown(const Value& v) { return v ? "'" + *v + "'" : "NULL"; }

} // namespace

TableText readTableText(SqlSession& sql, const TestBench& bench, const std::string& table, const std::string& orderBy)
{
    TableText out;
    // On PostgreSQL the quoted name cast to regclass finds the table with its exact case. attnum >
    // 0 skips system columns, and dropped columns are left out.
    const std::string names = bench.pg()
                                  ? "SELECT attname FROM pg_attribute WHERE attrelid = " + literal(quotedName(table))
                                        + "::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum"
                                  : "SELECT name FROM pragma_table_info(" + literal(table) + ") ORDER BY cid";
    for (const Row& r : sql.query(names))
        out.columns.push_back(r.at(0).value_or(""));
    if (out.columns.empty())
        throw std::runtime_error("readTableText: no table " + table);

    std::string select = "SELECT ";
    for (std::size_t i = 0; i < out.columns.size(); ++i) {
        const std::string c = quotedName(out.columns[i]);
        // On SQLite an integer 42 reads as integer:42, so a value stored with another storage
        // class differs even when its text agrees.
        select += (i ? ", " : "") + (bench.pg() ? c + "::text" : "typeof(" + c + ") || ':' || quote(" + c + ")")
                  + " AS v" + std::to_string(i + 1); // so that ORDER BY names the table's columns
    }
    out.rows = sql.query(select + " FROM " + quotedName(table) + " ORDER BY " + orderBy);
    return out;
}

TableText mapped(TableText table, const std::vector<std::string>& columns)
{
    for (const std::string& name : columns) {
        const auto at = std::find(table.columns.begin(), table.columns.end(), name);
        if (at == table.columns.end())
            throw std::runtime_error("mapped: no column " + name);
        const auto c = static_cast<std::size_t>(at - table.columns.begin());
        // NULL values stay NULL; only present values are converted.
        for (Row& r : table.rows)
            if (r.at(c))
                r[c] = converted(*r[c]);
    }
    return table;
}

std::vector<std::string> differences(const TableText& expected, const TableText& actual, std::size_t limit)
{
    std::vector<std::string> lines;
    // Differing columns end the comparison at once, with that single line.
    if (expected.columns != actual.columns)
        return {"the columns differ"};
    if (expected.rows.size() != actual.rows.size())
        lines.push_back(std::to_string(expected.rows.size()) + " rows expected, " + std::to_string(actual.rows.size())
                        + " found");
    const std::size_t rows = std::min(expected.rows.size(), actual.rows.size());
    // The row-count line counts towards limit, and only the rows present in both tables are
    // compared cell by cell.
    for (std::size_t r = 0; r < rows && lines.size() < limit; ++r)
        for (std::size_t c = 0; c < expected.columns.size() && lines.size() < limit; ++c)
            if (expected.rows[r].at(c) != actual.rows[r].at(c))
                lines.push_back("row " + std::to_string(r + 1) + ", " + expected.columns[c] + ": "
                                + shown(expected.rows[r][c]) + " expected, " + shown(actual.rows[r][c]) + " found");
    return lines;
}

} // namespace cc::test
