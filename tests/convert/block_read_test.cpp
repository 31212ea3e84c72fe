// Rows fetched in blocks (where the driver reads long values of a block's
// rows) are the rows fetched one at a time: every value of a table that
// spans blocks of changing sizes, long values, NULLs and bound columns
// comes out of a grouped run as it comes out of the window's run.

#include "odbc/api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/table_text.h"

#include <atomic>
#include <cstring>

namespace cc::test {
namespace {

// Counts the fetches of the table's cursor (the statement that reads the
// table whole). Rows may be read ahead on a thread of their own, while the
// run's thread prepares and fetches its writes' results.
class FetchCounter : public odbc::Api {
public:
    std::atomic<std::size_t> fetches = 0;
    SQLRETURN Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) override
    {
        const auto* chars = reinterpret_cast<const char*>(text);
        const std::string statement(chars, length == SQL_NTS ? std::strlen(chars) : static_cast<std::size_t>(length));
        if (statement.rfind("SELECT * FROM", 0) == 0 && statement.find(" WHERE ") == std::string::npos)
            cursor_ = stmt;
        return odbc::Api::Prepare(stmt, text, length);
    }
    SQLRETURN Fetch(SQLHSTMT stmt) override
    {
        fetches += stmt == cursor_ ? 1 : 0;
        return odbc::Api::Fetch(stmt);
    }

private:
    std::atomic<SQLHSTMT> cursor_ = SQL_NULL_HSTMT;
};

class BlockReadTest : public EngineTest {
protected:
    static constexpr int kRows = 1300;

    // Row ids 1..kRows; long values in the first block, and three of some
    // MB in the second, so that the third asks for fewer rows.
    void fill(const std::string& name)
    {
        table(name, "id int primary key, txt varchar(40), num numeric(12,2), dbl double precision, ts timestamp, bin "
                        + bench.blobType() + ", longtxt text");
        const std::string bytes = bench.pg() ? "'\\x5b7b00'::bytea" : "x'5b7b00'";
        std::string values;
        auto flush = [&] {
            if (!values.empty())
                sql.exec("INSERT INTO " + name + " VALUES " + values);
            values.clear();
        };
        for (int id = 1; id <= kRows; ++id) {
            const std::string n = std::to_string(id);
            std::string longtxt = "'dolgo ~" + n + "'";
            if (id % 13 == 0)
                longtxt = "NULL";
            else if (id == 50 || id == 51)
                longtxt = "'" + std::string(40000, 'a') + "Ko~evje " + n + "'";
            else if (id >= 400 && id <= 402)
                longtxt = "'" + std::string(std::size_t{4} << 20, '{') + "'";
            values += std::string(values.empty() ? "" : ", ") + "(" + n + ", "
                      + (id % 11 == 0 ? "NULL" : "'Ko~evje " + n + "'") + ", " + n + ".25, " + n
                      + ".5, '2024-02-29 12:00:00', " + (id % 17 == 0 ? "NULL" : bytes) + ", " + longtxt + ")";
            if (values.size() > (std::size_t{1} << 20))
                flush();
        }
        flush();
    }
    void convert(const std::string& name, int batch, std::size_t rowsPerFetch)
    {
        converter.Options.batchRows = batch;
        converter.Options.rowsPerFetch = rowsPerFetch;
        const auto map = convert::joinBoxes(convert::defaultSourceBoxes(), convert::defaultTargetBoxes());
        converter.convertTable(convert::CharMap(map->from, map->to), name, observer);
        converter.closeTable();
    }
};

TEST_F(BlockReadTest, AGroupedRunReadingInBlocksLeavesWhatTheWindowsRunLeaves)
{
    fill("by_row");
    fill("by_block");
    connect();
    convert("by_row", 1, 1);
    FetchCounter counter;
    {
        odbc::ScopedApi spy(counter);
        convert("by_block", 50, 1000);
    }
    const TableText byRow = readTableText(sql, bench, "by_row", "id");
    const TableText byBlock = readTableText(sql, bench, "by_block", "id");
    ASSERT_EQ(byBlock.rows.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(differences(byRow, byBlock), std::vector<std::string>{});
    EXPECT_EQ(text("SELECT COUNT(*) FROM by_block WHERE txt LIKE 'Ko\xE8"
                   "evje%'"),
              std::to_string(kRows - kRows / 11));

    // The table's cursor fetches blocks where the driver allows it: the
    // first of 100 rows, then up to 1,000 while the rows are short.
    if (converter.Database.getDataBlock())
        EXPECT_LT(counter.fetches, std::size_t{8});
    else
        EXPECT_GT(counter.fetches, static_cast<std::size_t>(kRows));
}

} // namespace
} // namespace cc::test
