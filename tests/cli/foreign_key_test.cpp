// A key that another table's column refers to, and that column: a run
// leaves both as they are and says so, whatever the foreign key's ON UPDATE
// rule, so that no reference is half-converted (refused by the database
// mid-run) or lost (SET NULL, SET DEFAULT); every other column is converted.

#include "tests/cli/run_cli.h"
#include "tests/support/quoting.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/sql_session.h"
#include "tests/support/test_bench.h"
#include "tests/support/temp_folder.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

namespace cc::test {
namespace {

class ForeignKeyTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};
    ScratchTables tables{sql, "fk"};
    TempFolder dir;
};

TEST_F(ForeignKeyTest, AReferencedKeyAndTheColumnsReferringToItAreLeftAndNamed)
{
    const char* rules[] = {"NO ACTION", "CASCADE", "SET NULL", "RESTRICT"};
    int n = 0;
    for (const char* rule : rules) {
        SCOPED_TRACE(rule);
        ++n;
        const std::string parent = tables.name("city" + std::to_string(n)),
                          child = tables.name("partner" + std::to_string(n));
        tables.create("city" + std::to_string(n), "code varchar(20) primary key, name varchar(40)",
                      {{"Ko~a", "Ko~evje"}, {"LJ", "Ljubljana"}});
        tables.create("partner" + std::to_string(n),
                      "id int primary key, city varchar(20) CONSTRAINT " + quotedName("fk_city" + std::to_string(n))
                          + " REFERENCES " + quotedName(parent) + " (code) ON UPDATE " + rule
                          + ", note varchar(40)",
                      {{"1", "Ko~a", "Pla~ano"}, {"2", "LJ", "~aka"}});
        // The child first: a run that converted its reference alone would be
        // refused, or its parent's key would take the reference with it.
        const auto r = runCli({"--dsn", bench.dsn, "--journal", dir.file("fk" + std::to_string(n) + ".jsonl"),
                               "--table", text::toUtf8(child), "--table", text::toUtf8(parent)});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(sql.query("SELECT code, name FROM " + quotedName(parent) + " ORDER BY code"),
                  (std::vector<Row>{{std::string("Ko~a"), std::string("Ko\xE8"
                                                                      "evje")},
                                    {std::string("LJ"), std::string("Ljubljana")}}));
        EXPECT_EQ(sql.query("SELECT city, note FROM " + quotedName(child) + " ORDER BY id"),
                  (std::vector<Row>{{std::string("Ko~a"), std::string("Pla\xE8"
                                                                      "ano")},
                                    {std::string("LJ"), std::string("\xE8"
                                                                    "aka")}}));
        // SQLite's driver names no foreign key.
        const std::string left = "Left as it is: table " + text::toUtf8(parent) + ", column code: column \"city\" of table \""
                                 + text::toUtf8(child) + "\" refers to it through ";
        const std::size_t at = r.out.find(left);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        EXPECT_NE(line.find("(ON UPDATE " + std::string(rule) + ")"), std::string::npos) << line;
        if (bench.pg()) {
            EXPECT_NE(line.find("the foreign key \"fk_city" + std::to_string(n) + "\""), std::string::npos) << line;
        }
        EXPECT_NE(r.out.find("Left as it is: table " + text::toUtf8(child) + ", column city: it refers to column "
                             "\"code\" of table \""
                             + text::toUtf8(parent) + "\""),
                  std::string::npos)
            << r.out;
        dropTable(sql, child); // before its parent
    }
}

} // namespace
} // namespace cc::test
