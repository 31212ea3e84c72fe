// The data source administrator: what reaches SQLDataSources, how the two
// lists are kept, and how a name's driver description is found. Against a
// scripted driver manager for the answers no real one gives on demand, and
// against unixODBC with user and system files the test writes itself.

#include "datasource/administrator.h"
#include "odbc/api.h"
#include "odbc/check.h"
#include "tests/support/odbc_files.h"
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace cc::test {
namespace {

using datasource::Administrator;
using datasource::DataSourceType;

// A data source's name and its driver description, as one row of the lists compared below.
struct Entry {
    std::string name;
    std::string description;
};

// Answers SQLDataSources from a script; every other call reaches the real
// driver manager (the ODBC environment is real).
class ScriptedSources : public odbc::Api {
public:
    // One scripted answer: the return code and, only where that is a success, the texts written to
    // the caller's buffers.
    struct Answer {
        SQLRETURN rc;
        Entry entry;
    };
    // What one call asked for: its direction and the sizes of both buffers.
    struct Call {
        SQLUSMALLINT direction;
        SQLSMALLINT nameMax;
        SQLSMALLINT descriptionMax;
    };

    explicit ScriptedSources(std::vector<Answer> script) : script_(std::move(script)) {}

    // Every DataSources call in order; the tests read directions and buffer sizes from it.
    std::vector<Call> calls;
    // Counts the calls that start a new enumeration, that is those whose direction is anything but
    // SQL_FETCH_NEXT.
    int enumerations() const
    {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.direction != SQL_FETCH_NEXT; }));
    }

    // Records the call first; any first-fetch direction restarts the script, and past its end the
    // answer is SQL_NO_DATA. An answer that is no success writes nothing, so an error's entry is
    // never seen.
    SQLRETURN DataSources(SQLHENV, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT nameMax, SQLSMALLINT* nameLen,
                          SQLCHAR* desc, SQLSMALLINT descMax, SQLSMALLINT* descLen) override
    {
        calls.push_back({direction, nameMax, descMax});
        if (direction != SQL_FETCH_NEXT)
            next_ = 0;
        if (next_ >= script_.size())
            return SQL_NO_DATA;
        const Answer& answer = script_[next_++];
        if (odbc::succeeded(answer.rc)) {
            fill(name, nameMax, nameLen, answer.entry.name);
            fill(desc, descMax, descLen, answer.entry.description);
        }
        return answer.rc;
    }

private:
    // Writes the text and a zero byte when there is room for one: a text
    // that fills the buffer has none.
    static void fill(SQLCHAR* buffer, SQLSMALLINT max, SQLSMALLINT* length, const std::string& text)
    {
        // A text longer than the buffer is cut to max bytes while *length still reports its full
        // size, as a driver does on truncation: k256 + "cut" writes 256 bytes and reports 259.
        const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(max));
        std::memcpy(buffer, text.data(), n);
        if (n < static_cast<std::size_t>(max))
            buffer[n] = 0;
        *length = static_cast<SQLSMALLINT>(text.size());
    }

    std::vector<Answer> script_;
    std::size_t next_ = 0;
};

// Reads the names first, then looks up each name's description, so every lookup runs against the
// list just read.
std::vector<Entry> entries(Administrator& administrator)
{
    std::vector<Entry> result;
    for (const std::string& name : administrator.dataSourceNames())
        result.push_back({name, administrator.driverDescription(name)});
    return result;
}

// Entries are equal only when both name and description match; PrintTo shows them in gtest's
// failure messages.
bool operator==(const Entry& a, const Entry& b) { return a.name == b.name && a.description == b.description; }
void PrintTo(const Entry& e, std::ostream* os) { *os << "{" << e.name << ", " << e.description << "}"; }

// The lookup below compares names through upper-casing, which changes only a to z.
TEST(UpperAscii, OnlyTheLettersAToZChange)
{
    EXPECT_EQ(cc::text::upperAscii("sql server"), "SQL SERVER");
    EXPECT_EQ(cc::text::upperAscii("Sql Server "), "SQL SERVER ");
    // ` and { stand just before a and just after z; č (0xE8) is no ASCII letter.
    EXPECT_EQ(cc::text::upperAscii("`az{\xE8"), "`AZ{\xE8");
}

// One case: the kind of sources asked for, the script, the entries expected, and the directions
// the administrator must send, in order.
struct EnumerationCase {
    const char* what;
    DataSourceType type;
    std::vector<ScriptedSources::Answer> script;
    std::vector<Entry> expected;
    std::vector<SQLUSMALLINT> directions;
};

class Enumeration : public testing::TestWithParam<EnumerationCase> {};

// Besides the entries and directions, every call must offer 256-byte buffers for both name and
// description.
TEST_P(Enumeration, FirstThenNextUntilTheFirstAnswerThatIsNoSuccess)
{
    const EnumerationCase& c = GetParam();
    ScriptedSources fake(c.script);
    odbc::ScopedApi scoped(fake);
    Administrator administrator;
    administrator.DataSourceType = c.type;

    EXPECT_EQ(entries(administrator), c.expected);
    std::vector<SQLUSMALLINT> directions;
    for (const auto& call : fake.calls) {
        directions.push_back(call.direction);
        EXPECT_EQ(call.nameMax, 256);
        EXPECT_EQ(call.descriptionMax, 256);
    }
    EXPECT_EQ(directions, c.directions);
}

// A name that exactly fills a 256-byte buffer, leaving no room for a zero byte.
const std::string k256(256, 'n');

// The directions show that an answer other than SQL_SUCCESS or SQL_SUCCESS_WITH_INFO ends the
// enumeration with no further call; a name that fills the buffer is kept at 256 bytes and
// enumeration goes on; dsUser and dsSystem begin with SQL_FETCH_FIRST_USER and
// SQL_FETCH_FIRST_SYSTEM.
INSTANTIATE_TEST_SUITE_P(
    Administrator, Enumeration,
    testing::Values(EnumerationCase{"to the end",
                                    DataSourceType::dsDefault,
                                    {{SQL_SUCCESS, {"A", "SQL Server"}}, {SQL_SUCCESS_WITH_INFO, {"B", "Other"}}},
                                    {{"A", "SQL Server"}, {"B", "Other"}},
                                    {SQL_FETCH_FIRST, SQL_FETCH_NEXT, SQL_FETCH_NEXT}},
                    EnumerationCase{"an error part-way keeps what was read",
                                    DataSourceType::dsDefault,
                                    {{SQL_SUCCESS, {"A", "x"}}, {SQL_ERROR, {}}, {SQL_SUCCESS, {"never", "read"}}},
                                    {{"A", "x"}},
                                    {SQL_FETCH_FIRST, SQL_FETCH_NEXT}},
                    EnumerationCase{"an error at once",
                                    DataSourceType::dsDefault,
                                    {{SQL_INVALID_HANDLE, {}}},
                                    {},
                                    {SQL_FETCH_FIRST}},
                    EnumerationCase{"a name that fills the buffer",
                                    DataSourceType::dsDefault,
                                    {{SQL_SUCCESS_WITH_INFO, {k256 + "cut", "d"}}},
                                    {{k256, "d"}},
                                    {SQL_FETCH_FIRST, SQL_FETCH_NEXT}},
                    EnumerationCase{"user data sources",
                                    DataSourceType::dsUser,
                                    {{SQL_SUCCESS, {"U", "d"}}},
                                    {{"U", "d"}},
                                    {SQL_FETCH_FIRST_USER, SQL_FETCH_NEXT}},
                    EnumerationCase{"system data sources", DataSourceType::dsSystem, {}, {}, {SQL_FETCH_FIRST_SYSTEM}}),
    [](const testing::TestParamInfo<EnumerationCase>& info) {
        // Names each instantiation by its description with every character that is no letter or
        // digit turned into '_', since gtest takes only such names.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// The first lookup enumerates and later reads reuse the kept list; refresh() makes no call itself,
// but the next read enumerates again.
TEST(AdministratorLists, AreKeptUntilRefreshed)
{
    ScriptedSources fake({{SQL_SUCCESS, {"A", "d"}}});
    odbc::ScopedApi scoped(fake);
    Administrator administrator;

    EXPECT_EQ(administrator.driverDescription("A"), "d"); // stale at first: enumerates
    EXPECT_EQ(administrator.dataSourceNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(fake.enumerations(), 1);
    administrator.refresh();
    EXPECT_EQ(fake.enumerations(), 1); // refreshing calls nothing
    EXPECT_EQ(administrator.dataSourceNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(fake.enumerations(), 2);
}

// The first name equal to the one asked for, with case ignored in a to z, decides: "ALPHA" gets
// "one", not "three"; a prefix such as "alph" finds nothing, and a byte such as 0xE8 must match
// exactly.
TEST(AdministratorLookup, FirstNameEqualInAsciiCaseDecides)
{
    ScriptedSources fake({{SQL_SUCCESS, {"alpha", "one"}},
                          {SQL_SUCCESS, {"Beta", "two"}},
                          {SQL_SUCCESS, {"ALPHA", "three"}},
                          {SQL_SUCCESS, {"\xE8rka", "four"}}});
    odbc::ScopedApi scoped(fake);
    Administrator administrator;

    EXPECT_EQ(administrator.driverDescription("ALPHA"), "one");
    EXPECT_EQ(administrator.driverDescription("Alpha"), "one");
    EXPECT_EQ(administrator.driverDescription("beta"), "two");
    EXPECT_EQ(administrator.driverDescription("alph"), "");
    EXPECT_EQ(administrator.driverDescription("gamma"), "");
    EXPECT_EQ(administrator.driverDescription("\xE8rka"), "four");
    EXPECT_EQ(administrator.driverDescription("\xC8rka"), ""); // Č is no ASCII letter
}

// unixODBC with files: user data sources first, then system ones, each in
// file order; a name defined in both files comes once, as the user defines
// it. The description is the data source's driver as written.
TEST(AdministratorWithUnixOdbc, UserThenSystemSourcesInFileOrder)
{
    // The first text is the system file and the second the user file, as the dsUser and dsSystem
    // lists below show; Both takes the user's SQL Server.
    OdbcFiles files("[beta]\nDriver=SQL Server\n\n[Both]\nDriver=Other\n\n[Alpha]\nDriver=sql server\n",
                    "[Zeta]\nDriver=PostgreSQL\n\n[Both]\nDriver=SQL Server\n");
    Administrator administrator;
    EXPECT_EQ(entries(administrator), (std::vector<Entry>{{"Zeta", "PostgreSQL"},
                                                          {"Both", "SQL Server"},
                                                          {"beta", "SQL Server"},
                                                          {"Alpha", "sql server"}}));

    // The type alone does not change the kept list; the refresh makes the next read enumerate with
    // it.
    administrator.DataSourceType = DataSourceType::dsUser;
    administrator.refresh();
    EXPECT_EQ(administrator.dataSourceNames(), (std::vector<std::string>{"Zeta", "Both"}));

    administrator.DataSourceType = DataSourceType::dsSystem;
    administrator.refresh();
    EXPECT_EQ(entries(administrator),
              (std::vector<Entry>{{"beta", "SQL Server"}, {"Both", "Other"}, {"Alpha", "sql server"}}));
}

// Empty files give an empty list.
TEST(AdministratorWithUnixOdbc, NoDataSources)
{
    OdbcFiles files("", "");
    Administrator administrator;
    EXPECT_TRUE(administrator.dataSourceNames().empty());
}

} // namespace
} // namespace cc::test
