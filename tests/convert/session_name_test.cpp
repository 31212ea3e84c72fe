// The tool's sessions are named: an administrator finds them among the
// server's sessions (PostgreSQL: pg_stat_activity.application_name; SQL
// Server: program_name, from APP in the connection string). Every session:
// the table's connection and a second one with its settings (a grouped
// run's writes).

#include "tests/support/engine_fixture.h"

#include "odbc/read_value.h"
#include "odbc/statement.h"

namespace cc::test {
namespace {

// The server's process of a connection.
std::string backendPid(odbc::Connection& connection)
{
    odbc::Statement st(connection);
    st.prepare("SELECT pg_backend_pid()");
    st.execute();
    EXPECT_TRUE(st.fetch());
    const std::string pid = odbc::readWhole(st, 1, SQL_C_CHAR).value_or("");
    st.closeCursor();
    return pid;
}

class SessionNameTest : public EngineTest {};

TEST_F(SessionNameTest, PostgresSessionsCarryTheApplicationName)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has no sessions to name";
    connect();
    datasource::Connection writer;
    writer.takeSettings(converter.Database);
    writer.connect();
    for (odbc::Connection* c : {static_cast<odbc::Connection*>(&converter.Database), static_cast<odbc::Connection*>(&writer)})
        EXPECT_EQ(text("SELECT application_name FROM pg_stat_activity WHERE pid = " + backendPid(*c)), "codeconvert");
    // The test's own session, made without the product, is not named so.
    EXPECT_EQ(text("SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()"), "");
}

} // namespace
} // namespace cc::test
