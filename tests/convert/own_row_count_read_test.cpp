// The count a batch returns as its result set, read past the counts that
// come before it (as a trigger's would on SQL Server): on PostgreSQL a
// batch whose UPDATE sends its count first; on SQLite a plain result.

#include "dataset/own_row_count.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scratch_tables.h"

namespace cc::test {
namespace {

class OwnRowCountReadTest : public EngineTest {
protected:
    ScratchTables tables{sql, "owncount"};
};

TEST_F(OwnRowCountReadTest, CountIsTheBatchsResultAfterAnyCountBeforeIt)
{
    const std::string t = tables.create("t", "id int primary key, n int", {{"1", "1"}, {"2", "2"}, {"3", "3"}});
    connect();
    odbc::Statement st(converter.connection());
    // PostgreSQL's driver sends both statements and answers the UPDATE's
    // count (3) first; SQLite's runs one statement per execute.
    st.prepare(bench.pg() ? "UPDATE " + t + " SET n = n + 1; SELECT 1 + 1" : std::string("SELECT 1 + 1"));
    st.execute();
    EXPECT_EQ(dataset::readOwnCount(st), 2);
    st.closeCursor();
    if (bench.pg())
        EXPECT_EQ(text("SELECT SUM(n) FROM " + t), "9");
}

TEST_F(OwnRowCountReadTest, BatchWithoutAResultIsAnError)
{
    const std::string t = tables.create("none", "id int primary key, n int", {{"1", "1"}});
    connect();
    odbc::Statement st(converter.connection());
    st.prepare("UPDATE " + t + " SET n = n + 1");
    st.execute();
    const std::string message = failure([&] { dataset::readOwnCount(st); });
    // SQLite's driver refuses to describe or fetch the UPDATE itself.
    if (bench.pg())
        EXPECT_NE(message.find("no count"), std::string::npos) << message;
    else
        EXPECT_NE(message, "");
}

} // namespace
} // namespace cc::test
