// Rows written in groups carry every byte as a row written alone does:
// text that an array or a statement's syntax gives a meaning to (quotes,
// backslashes, braces, commas, the word NULL), blanks at the end of
// fixed-length text, and a key of several columns and types, one of them
// converted too.

#include "odbc/api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/spy_api.h"
#include "tests/support/table_text.h"

#include <algorithm>

namespace cc::test {
namespace {

class GroupStatementTest : public EngineTest {
protected:
    // Rows that change the same columns go as one statement: every row but
    // the last two changes all four text columns, those two all but txt (NULL).
    void fill(const std::string& name)
    {
        table(name, "code varchar(20), day date, amount numeric(10,2), txt varchar(60), fixed char(20), note text, "
                    "PRIMARY KEY (code, day, amount)");
        const std::vector<std::string> texts = {
            "'\"Ko~evje\"'", "'back\\\\slash ~'", "'{[kofja}, Loka'",
            "'NULL~'",       "'\"\"~'",           "'~'",
            "'a,b ~'",       "'~ '' ~'",          "'{}~'",
            "'\\\\~\"'",     "'  ~  '",           "NULL",
            "NULL",
        };
        int n = 0;
        for (const std::string& t : texts) {
            ++n;
            const std::string id = std::to_string(n);
            sql.exec("INSERT INTO " + name + " VALUES ('K[" + id + "', '2024-02-" + std::to_string(10 + n) + "', " + id
                     + ".5, " + t + ", " + (t == "NULL" ? "'~ '" : t) + ", " + (n % 4 ? "'note " + id + " ^'" : t)
                     + ")");
        }
    }
};

TEST_F(GroupStatementTest, TextThatMeansSomethingInAStatementKeepsEveryByte)
{
    fill("alone");
    fill("together");
    const TableText before = readTableText(sql, bench, "alone", "day");
    connect();
    const auto map = convert::joinBoxes(convert::defaultSourceBoxes(), convert::defaultTargetBoxes());
    const convert::CharMap charMap(map->from, map->to);
    converter.convertTable(charMap, "alone", observer);
    converter.Options.batchRows = 50;
    SpyApi spy;
    {
        odbc::ScopedApi scoped(spy);
        converter.convertTable(charMap, "together", observer);
        converter.closeTable();
    }
    // On PostgreSQL the rows of a set go as one statement, the group's sets
    // in one text, each row finding its row: none of them is written again
    // alone.
    if (bench.pg()) {
        ASSERT_EQ(spy.preparedStartingWith("UPDATE \"together\" AS w"), 1u);
        EXPECT_EQ(spy.preparedStartingWith("UPDATE \"together\" SET"), 0u);
        const auto joined = std::find_if(spy.prepared.begin(), spy.prepared.end(), [](const std::string& t) {
            return t.rfind("UPDATE \"together\" AS w", 0) == 0;
        });
        EXPECT_NE(joined->find(";\nUPDATE \"together\" AS w"), std::string::npos) << *joined;
    }

    const std::vector<std::string> text = {"code", "txt", "fixed", "note"};
    EXPECT_EQ(differences(mapped(before, text), readTableText(sql, bench, "alone", "day")), std::vector<std::string>{});
    EXPECT_EQ(differences(mapped(before, text), readTableText(sql, bench, "together", "day")),
              std::vector<std::string>{});
}

} // namespace
} // namespace cc::test
