// SQL Server's batch that returns an UPDATE's own count (written from its
// documentation; no server here): checked as text. Reading the count past
// results without columns is tested on the real drivers
// (tests/convert/own_row_count_read_test.cpp).

#include "dataset/own_row_count.h"

#include <gtest/gtest.h>

namespace cc::dataset {
namespace {

TEST(OwnRowCount, SqlServerUpdateCountsItsOwnRowsThroughOutputInto)
{
    const std::optional<OwnCountBatch> batch = ownCountBatch("Microsoft SQL Server");
    ASSERT_TRUE(batch);
    // Put together as UpdateStatement does.
    const std::string text = batch->before + "UPDATE \"t\" SET \"a\" = ?" + batch->output
                             + " WHERE \"id\" = ? AND \"a\" = ?" + batch->after;
    EXPECT_EQ(text, "SET NOCOUNT ON; DECLARE @codeconvert_changed TABLE (n int); UPDATE \"t\" SET \"a\" = ? OUTPUT 1 "
                    "INTO @codeconvert_changed (n) WHERE \"id\" = ? AND \"a\" = ?; SELECT COUNT(*) FROM "
                    "@codeconvert_changed");
    for (const char* dbms : {"PostgreSQL", "SQLite", ""})
        EXPECT_FALSE(ownCountBatch(dbms)) << dbms;
}

} // namespace
} // namespace cc::dataset
