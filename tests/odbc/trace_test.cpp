// The ODBC trace never shows a password, and an error never reaches a
// connection that is gone.
#include "odbc/connection.h"
#include "odbc/error.h"
#include "odbc/trace.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(WithoutPassword, MasksEveryPasswordPartAndKeepsTheRest)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"DSN=Trelun;UID=sa;PWD=secret;DRIVER=SQL Server;", "DSN=Trelun;UID=sa;PWD=*****;DRIVER=SQL Server;"},
        {"DSN=x;PWD={se;cr=et};UID=sa;", "DSN=x;PWD=*****;UID=sa;"},
        {"DSN=x;PWD={a}};b;c};UID=sa", "DSN=x;PWD=*****;UID=sa"}, // "}}" stands for "}" inside braces
        {"dsn=x;pwd=secret", "dsn=x;pwd=*****"},
        {"DSN=x;Password=secret;", "DSN=x;Password=*****;"},
        {"DSN=x; PWD =secret;", "DSN=x; PWD =*****;"},
        {"PWD=", "PWD=*****"},
        {"DSN=x;UID=pwd;", "DSN=x;UID=pwd;"}, // a value named like the key is not a password
        {"DSN=x", "DSN=x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string masked = cc::odbc::withoutPassword(c.in);
        EXPECT_EQ(masked, c.out);
    }
}

TEST(ConnectionRef, AnErrorThatOutlivesItsConnectionNoLongerReachesIt)
{
    std::unique_ptr<cc::EODBC> error;
    {
        cc::odbc::Connection connection; // never opened: no driver is asked
        error = std::make_unique<cc::EODBC>(cc::HandleKind::Connection, connection.ref(), SQL_ERROR,
                                            std::vector<cc::TErrorRec>{{"08S01", 0, "Communication link failure"}});
        EXPECT_EQ(error->connection(), &connection);
    }
    EXPECT_EQ(error->connection(), nullptr);
    cc::odbc::releaseError(*error); // nothing to shut down; must not touch freed memory
}

} // namespace
