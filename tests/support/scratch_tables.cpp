/*
 * Creates and drops a test's tables through the shared SqlSession. Names get the prefix of label,
 * process id and "_". Every table created or adopted is recorded, and the destructor drops each in
 * the order it was recorded.
 */
#include "tests/support/scratch_tables.h"

#include "tests/support/quoting.h"

#include <unistd.h>

namespace cc::test {

ScratchTables::ScratchTables(SqlSession& sql, const std::string& label)
    : sql_(sql)
    , prefix_(label + std::to_string(getpid()) + "_")
{
}

ScratchTables::~ScratchTables()
{
    for (const auto& table : made_)
        dropTable(sql_, table);
}

std::string ScratchTables::create(const std::string& shortName, const std::string& columns,
                                  const std::vector<Row>& rows)
{
    const std::string table = name(shortName);
    // Adopting before CREATE drops any leftover of that name and records the table, so it is still
    // dropped at the end if the CREATE or an insert throws.
    adopt(table);
    sql_.exec("CREATE TABLE " + quotedName(table) + " (" + columns + ")");
    for (const auto& row : rows) {
        std::string marks;
        for (std::size_t i = 0; i < row.size(); ++i)
            marks += i ? ", ?" : "?";
        sql_.insert("INSERT INTO " + quotedName(table) + " VALUES (" + marks + ")", row);
    }
    return table;
}

void ScratchTables::adopt(const std::string& table)
{
    dropTable(sql_, table);
    made_.push_back(table);
}

} // namespace cc::test
