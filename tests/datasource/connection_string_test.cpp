// The string handed to SQLDriverConnect.
#include "datasource/connection_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cc::datasource::connectionString;

// Each case switches single parts on or off. The expected strings show the order DSN, UID, PWD,
// DRIVER and then the extra attributes. Each part ends in ";" and an empty part is left out
// entirely, so with all four parts empty and no attributes the result is "".
TEST(ConnectionString, PartsInOrderEachOnlyWhenGiven)
{
    struct Case {
        const char* name;
        std::string dataSource, user, password, driver;
        std::vector<std::string> attributes;
        std::string expected;
    };
    // "blanks kept" shows that values are not trimmed. The brace cases show the rule: a value
    // holding a special character is wrapped in "{...}" and each "}" inside it is doubled. So "}}"
    // becomes "{}}}}}" and "{x}" becomes "{{x}}}".
    const Case cases[] = {
        {"data source and user", "Finance", "sa", "", "SQL Server", {}, "DSN=Finance;UID=sa;DRIVER=SQL Server;"},
        {"all four", "Finance", "sa", "secret", "SQL Server", {}, "DSN=Finance;UID=sa;PWD=secret;DRIVER=SQL Server;"},
        {"no user", "Finance", "", "secret", "SQL Server", {}, "DSN=Finance;PWD=secret;DRIVER=SQL Server;"},
        {"no data source", "", "sa", "secret", "SQL Server", {}, "UID=sa;PWD=secret;DRIVER=SQL Server;"},
        {"password and driver only", "", "", "secret", "SQL Server", {}, "PWD=secret;DRIVER=SQL Server;"},
        {"driver only", "", "", "", "SQL Server", {}, "DRIVER=SQL Server;"},
        {"no driver", "Finance", "sa", "", "", {}, "DSN=Finance;UID=sa;"},
        {"nothing", "", "", "", "", {}, ""},
        {"blanks kept",
         " Finance ",
         " sa",
         "pw ",
         "SQL Server",
         {},
         "DSN= Finance ;UID= sa;PWD=pw ;DRIVER=SQL Server;"},
        {"other plain characters",
         "Fin-2024_a.b",
         "dom\\user",
         "p\xE8#%$&",
         "SQL Server",
         {},
         "DSN=Fin-2024_a.b;UID=dom\\user;PWD=p\xE8#%$&;DRIVER=SQL Server;"},
        {"extra attributes",
         "Finance",
         "sa",
         "",
         "SQL Server",
         {"APP=codeconvert", "WSID=desk"},
         "DSN=Finance;UID=sa;DRIVER=SQL Server;APP=codeconvert;WSID=desk;"},
        {"attributes alone", "", "", "", "", {"Server=db1"}, "Server=db1;"},
        {"password with ;",
         "Finance",
         "sa",
         "a;b",
         "SQL Server",
         {},
         "DSN=Finance;UID=sa;PWD={a;b};DRIVER=SQL Server;"},
        {"password with }",
         "Finance",
         "sa",
         "a}b",
         "SQL Server",
         {},
         "DSN=Finance;UID=sa;PWD={a}}b};DRIVER=SQL Server;"},
        {"password in braces already", "", "", "{x}", "", {}, "PWD={{x}}};"},
        {"two }", "", "", "}}", "", {}, "PWD={}}}}};"},
        {"all three need braces",
         "Fin;ance",
         "s=a",
         "p@ss",
         "SQL Server",
         {},
         "DSN={Fin;ance};UID={s=a};PWD={p@ss};DRIVER=SQL Server;"},
    };
    // SCOPED_TRACE puts the case name on any failing EXPECT_EQ, since the cases share one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the five-argument form. The calls in the next test pass four arguments, so they
        // rely on the attributes parameter having a default.
        EXPECT_EQ(connectionString(c.dataSource, c.user, c.password, c.driver, c.attributes), c.expected);
    }
}

// Each of the 13 characters in special is placed between "a" and "b". It must cause braces in DSN,
// UID and PWD alike, so no field has its own set of special characters.
TEST(ConnectionString, EachSpecialCharacterPutsTheValueInBraces)
{
    const std::string special = "[]{}(),;?*=!@";
    for (char ch : special) {
        const std::string value = std::string("a") + ch + "b";
        std::string braced = "{a";
        braced += ch;
        // Only "}" is doubled inside the braces. For example, '}' gives "{a}}b}" while '{' gives
        // "{a{b}".
        if (ch == '}')
            braced += '}';
        braced += "b}";
        SCOPED_TRACE(value);
        EXPECT_EQ(connectionString(value, "", "", ""), "DSN=" + braced + ";");
        EXPECT_EQ(connectionString("", value, "", ""), "UID=" + braced + ";");
        EXPECT_EQ(connectionString("", "", value, ""), "PWD=" + braced + ";");
        // The character alone, at the start and at the end.
        const std::string lone(1, ch);
        // Here the character stands alone, and below it leads the value. This checks that braces
        // are triggered at the start and the end of a value, not only in its middle.
        EXPECT_EQ(connectionString("", "", lone, ""), std::string("PWD={") + lone + (ch == '}' ? "}" : "") + "};");
        EXPECT_EQ(connectionString("", "", lone + "x", ""),
                  std::string("PWD={") + lone + (ch == '}' ? "}" : "") + "x};");
    }
}

} // namespace
