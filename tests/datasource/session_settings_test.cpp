// What each session says of itself once connected: its name in the
// connection string (SQL Server's APP) and the statements per database
// (SQL Server's from its documentation, checked here as text; PostgreSQL's
// is seen in pg_stat_activity by the engine's tests).

#include "datasource/session_settings.h"

#include <gtest/gtest.h>

namespace cc::datasource {
namespace {

TEST(SessionSettings, ConnectionStringNamesTheApplicationOnce)
{
    using Attributes = std::vector<std::string>;
    EXPECT_EQ(withApplicationName({}), Attributes{"APP=codeconvert"});
    EXPECT_EQ(withApplicationName({"Port=1"}), (Attributes{"Port=1", "APP=codeconvert"}));
    EXPECT_EQ(withApplicationName({"APP=mine"}), Attributes{"APP=mine"});
    EXPECT_EQ(withApplicationName({"app=mine"}), Attributes{"app=mine"});
    EXPECT_EQ(withApplicationName({"APPLICATION=x"}), (Attributes{"APPLICATION=x", "APP=codeconvert"}));
}

TEST(SessionSettings, StatementsPerDatabase)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(sessionStatements("Microsoft SQL Server"), Texts{"SET DEADLOCK_PRIORITY LOW"});
    EXPECT_EQ(sessionStatements("PostgreSQL"), Texts{"SET application_name = 'codeconvert'"});
    EXPECT_EQ(sessionStatements("SQLite"), Texts{});
}

} // namespace
} // namespace cc::datasource
