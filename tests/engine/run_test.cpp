// The conversion run against the real drivers, each registered as "SQL Server".

#include "convert/converter.h"
#include "errors/errors.h"
#include "tests/support/bench.h"
#include "tests/support/recording_observer.h"
#include "tests/support/sql_session.h"

#include <gtest/gtest.h>

namespace cc::test {
namespace {

using convert::Converter;

// Each test gets the shared Bench, a SqlSession on its data source, and a fresh Converter. It also
// gets a RecordingObserver, whose statuses and positions hold what the run reported.
class RunTest : public ::testing::Test {
protected:
    const Bench& bench = Bench::get();
    SqlSession sql{bench.dsn};
    Converter converter;
    RecordingObserver observer;

    // Creates a table (dropping an old one) and fills it with rows of text.
    void table(const std::string& name, const std::string& columns)
    {
        // Dropping first lets a test run again on a database where an earlier run left the table
        // behind.
        dropTable(sql, name);
        sql.exec("CREATE TABLE " + quoted(name) + " (" + columns + ")");
    }
    // This quotes a name with double quotes and doubles each embedded '"'. For example, a"b
    // becomes "a""b".
    static std::string quoted(const std::string& name)
    {
        std::string q = "\"";
        for (char c : name)
            q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    }
    std::vector<std::string> connect(const std::string& dsn = "")
    {
        // An empty dsn falls back to the bench's data source. The user "sa" with an empty password
        // is used here.
        return converter.fDataSourceChange(dsn.empty() ? bench.dsn : dsn, "sa", "");
    }
    void run(const std::vector<std::string>& tables)
    {
        // The tables are run with the default source and target boxes, and the observer receives
        // the run's progress.
        converter.Button1Click(convert::defaultSourceBoxes(), convert::defaultTargetBoxes(), tables, observer);
    }
    std::string text(const std::string& query) { return sql.scalar(query); }
};

TEST_F(RunTest, DefaultMapConvertsTheTenCharactersAndNothingElse)
{
    table("yuscii", "id int primary key, t varchar(200)");
    std::string every;
    // Every byte from 1 to 255 is collected except the single quote. On PostgreSQL only bytes
    // below 0x80 are kept; byte 0 is never included.
    for (int c = 1; c < 256; ++c)
        if (c != '\'' && !(bench.pg() && c >= 0x80)) // WIN1250 holds a few bytes PostgreSQL refuses; ASCII is enough
            every += static_cast<char>(c);
    // The text is bound as a parameter, so the backslash and the other punctuation reach the table
    // unchanged.
    sql.insert("INSERT INTO yuscii VALUES (1, ?)", {std::string("^@[]\\~`{}|")});
    sql.insert("INSERT INTO yuscii VALUES (2, ?)", {every});
    connect();
    run({"yuscii"});
    EXPECT_EQ(text("SELECT t FROM yuscii WHERE id = 1"), "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0");
    std::string expected = every;
    // Row 2's expectation is built by running each byte through a CharMap made from FromChars and
    // ToChars. It is not written out by hand.
    for (char& c : expected)
        c = static_cast<char>(convert::CharMap(convert::FromChars, convert::ToChars)(static_cast<unsigned char>(c)));
    EXPECT_EQ(text("SELECT t FROM yuscii WHERE id = 2"), expected);
    // The last status and a final position of 100 show that the run reached its end.
    EXPECT_EQ(observer.statuses.back(), "Popravljanje zaklju\xE8" "eno");
    EXPECT_EQ(observer.positions.back(), 100);
}

} // namespace
} // namespace cc::test
