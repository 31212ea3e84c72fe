// Which data sources --list-sources offers, and in which order.

#include "cli/data_sources.h"
#include "datasource/offered_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cc::cli {
namespace {

using Names = std::vector<std::string>;

TEST(OfferedDataSources, TheDriverSqlServerInAnyLetterCase)
{
    struct Case {
        std::string description;
        bool offered;
    };
    const Case cases[] = {
        {"SQL Server", true},     {"sql server", true},
        {"Sql Server", true},     {"SQL Server ", false},
        {" SQL Server", false},   {"SQL Server Native Client 11.0", false},
        {"PostgreSQL", false},    {"", false},
        {"SQL\xA0Server", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(datasource::offersDriver(c.description), c.offered) << c.description;
}

TEST(OfferedDataSources, SortedByBytesIgnoringAsciiCaseKeepingEqualNamesInOrder)
{
    Names names = {"Zeta", "alpha", "\xC8rka", "beta", "TWICE", "twice", "Alpha", "_x", "1"};
    sortNames(names);
    // Upper-cased bytes compared unsigned: digits, letters, "_", then
    // Windows-1250 letters above ASCII ("\xC8" is Č).
    EXPECT_EQ(names, (Names{"1", "alpha", "Alpha", "beta", "TWICE", "twice", "Zeta", "_x", "\xC8rka"}));
}

} // namespace
} // namespace cc::cli
