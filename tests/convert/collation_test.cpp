// Columns whose collation calls different texts equal: PostgreSQL's
// nondeterministic ICU collations (case-insensitive und-u-ks-level2, case-
// and accent-insensitive und-u-ks-level1), SQLite's NOCASE and RTRIM. An
// edit the application commits between the run's read and its write that
// the collation calls equal (case, accents, trailing blanks) is kept and
// converted as it is now, row at a time and in groups; a key whose case
// changed is not taken for the row read; the rows to read are found on
// such columns too.

#include "tests/support/engine_fixture.h"

#include <utility>

namespace cc::test {
namespace {

class CollationTest : public EngineTest {
protected:
    SqlSession app{bench.dsn};

    void SetUp() override
    {
        if (!bench.pg())
            return;
        sql.exec("CREATE COLLATION IF NOT EXISTS cc_ci (provider = icu, locale = 'und-u-ks-level2', "
                 "deterministic = false)");
        sql.exec("CREATE COLLATION IF NOT EXISTS cc_ai (provider = icu, locale = 'und-u-ks-level1', "
                 "deterministic = false)");
    }

    struct Rule {
        const char* what;
        const char* collation; // as the column's COLLATE names it
    };
    std::vector<Rule> rules() const
    {
        if (bench.pg())
            return {{"case-insensitive", "cc_ci"}, {"case- and accent-insensitive", "cc_ai"}};
        return {{"NOCASE", "NOCASE"}, {"RTRIM", "RTRIM"}};
    }

    // Runs over the table with the application's statement committed right
    // before the first write (row at a time) or the first group's send.
    std::string runWithEdit(const std::string& table, int batch, const std::string& edit)
    {
        converter.Options.batchRows = batch;
        bool done = false;
        auto once = [&] {
            if (!std::exchange(done, true))
                app.exec(edit);
        };
        if (batch == 1)
            converter.Options.beforeWrite = [&](const dataset::RowChange&) { once(); };
        else
            converter.Options.beforeGroupSent = once;
        // SQLite: the application cannot commit beside a streaming cursor.
        connect(bench.bufferedDsn);
        const std::string message = failure([&] { run({table}); });
        EXPECT_TRUE(done);
        return message;
    }
};

// The application's edit that the column's collation calls equal to what
// the run read: the run reads the row again and converts what it holds.
TEST_F(CollationTest, AnEditTheCollationCallsEqualIsKeptAndConverted)
{
    struct Edit {
        const char* what;
        const char* rule; // the collations it is equal under
        std::string now;  // the application's value
        std::string converted;
    };
    const Edit edits[] = {
        {"case", "cc_ci cc_ai NOCASE", "KO~EVJE", "KO\xE8"
                                                  "EVJE"},
        {"accent", "cc_ai", "ko~\xE9vje", "ko\xE8\xE9vje"},
        {"trailing blanks", "RTRIM", "ko~evje  ", "ko\xE8"
                                                  "evje  "},
    };
    int n = 0;
    for (const Rule& rule : rules())
        for (const Edit& e : edits) {
            if (std::string(e.rule).find(rule.collation) == std::string::npos)
                continue;
            for (int batch : {1, 4}) {
                SCOPED_TRACE(std::string(rule.what) + ", " + e.what + ", batch " + std::to_string(batch));
                const std::string t = "coll_edit" + std::to_string(++n);
                table(t, "id int primary key, s varchar(40) COLLATE " + std::string(rule.collation) + ", q int");
                sql.exec("INSERT INTO " + t + " VALUES (1, 'ko~evje', 1), (2, '[kofja', 2)");
                // The collation does call the two equal.
                ASSERT_EQ(text("SELECT COUNT(*) FROM " + t + " WHERE s = '" + e.now + "'"), "1");
                EXPECT_EQ(runWithEdit(t, batch, "UPDATE " + t + " SET s = '" + e.now + "', q = 10 WHERE id = 1"), "");
                EXPECT_EQ(sql.query("SELECT s, q FROM " + t + " ORDER BY id"),
                          (std::vector<Row>{{e.converted, std::string("10")},
                                            {std::string("\x8A"
                                                         "kofja"),
                                             std::string("2")}}));
            }
        }
    EXPECT_GT(n, 0);
}

// A key the application changed in a way its collation calls equal (the
// same key to the database's "=") is not the key the run read: the run
// does not write over the row as if it were, and says the row it read is
// gone.
TEST_F(CollationTest, AKeyChangedInCaseIsNotTakenForTheKeyRead)
{
    int n = 0;
    for (const Rule& rule : rules()) {
        if (std::string(rule.collation) == "RTRIM")
            continue; // trailing blanks below
        for (int batch : {1, 4}) {
            SCOPED_TRACE(std::string(rule.what) + ", batch " + std::to_string(batch));
            const std::string t = "coll_key" + std::to_string(++n);
            table(t, "k varchar(40) COLLATE " + std::string(rule.collation) + " PRIMARY KEY, s varchar(40)");
            sql.exec("INSERT INTO " + t + " VALUES ('Ko~a', 'x~')");
            const std::string message = runWithEdit(t, batch, "UPDATE " + t + " SET k = 'KO~A' WHERE k = 'Ko~a'");
            EXPECT_EQ(message, "No Data Found");
            EXPECT_EQ(sql.query("SELECT k, s FROM " + t),
                      (std::vector<Row>{{std::string("KO~A"), std::string("x~")}}));
        }
    }
    if (bench.sqlite())
        for (int batch : {1, 4}) {
            SCOPED_TRACE("RTRIM key, batch " + std::to_string(batch));
            const std::string t = "coll_key" + std::to_string(++n);
            table(t, "k varchar(40) COLLATE RTRIM PRIMARY KEY, s varchar(40)");
            sql.exec("INSERT INTO " + t + " VALUES ('Ko~a', 'x~')");
            EXPECT_EQ(runWithEdit(t, batch, "UPDATE " + t + " SET k = 'Ko~a  ' WHERE k = 'Ko~a'"), "No Data Found");
            EXPECT_EQ(sql.query("SELECT k, s FROM " + t),
                      (std::vector<Row>{{std::string("Ko~a  "), std::string("x~")}}));
        }
}

// The key its driver reports is a unique index by bytes over a column whose
// own comparison ignores letter case: keys that differ in case alone each
// locate their own row, row at a time and in groups, and both are converted.
TEST_F(CollationTest, KeysThatDifferInCaseAloneEachLocateTheirOwnRow)
{
    if (bench.pg())
        GTEST_SKIP() << "psqlODBC reports no unique index as a table's key";
    int n = 0;
    for (int batch : {1, 10}) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        const std::string t = "coll_twins" + std::to_string(++n);
        table(t, "code varchar(10) COLLATE NOCASE, txt varchar(20)");
        sql.exec("CREATE UNIQUE INDEX " + t + "_code ON " + t + " (code COLLATE BINARY)");
        // The same text in both: only the key tells them apart.
        sql.exec("INSERT INTO " + t + " VALUES ('KeyX', '[same'), ('keyx', '[same'), ('a1', '~a')");
        converter.Options.batchRows = batch;
        connect();
        EXPECT_EQ(failure([&] { run({t}); }), "");
        EXPECT_EQ(sql.query("SELECT code, txt FROM " + t + " ORDER BY code COLLATE BINARY"),
                  (std::vector<Row>{{std::string("KeyX"), std::string("\x8A"
                                                                      "same")},
                                    {std::string("a1"), std::string("\xE8"
                                                                    "a")},
                                    {std::string("keyx"), std::string("\x8A"
                                                                      "same")}}));
    }
}

// The rows a run may change are found on a column of a nondeterministic
// collation (its substring search is refused) and exactly: a row whose
// source byte the collation would call equal to another letter is read,
// and a row without one is not written.
TEST_F(CollationTest, TheRowsToReadAreFoundUnderANondeterministicCollation)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite is read whole";
    for (const Rule& rule : rules()) {
        SCOPED_TRACE(rule.what);
        const std::string t = std::string("coll_filter_") + rule.collation;
        table(t, "id int primary key, s text COLLATE " + std::string(rule.collation));
        sql.exec("INSERT INTO " + t + " VALUES (1, 'ko~evje'), (2, 'KOCEVJE'), (3, 'X[Y'), (4, NULL)");
        converter.Options.batchRows = 50;
        converter.Options.readCandidatesOnly = true;
        connect();
        EXPECT_EQ(failure([&] { run({t}); }), "");
        EXPECT_EQ(sql.query("SELECT s FROM " + t + " ORDER BY id"),
                  (std::vector<Row>{{std::string("ko\xE8"
                                                 "evje")},
                                    {std::string("KOCEVJE")},
                                    {std::string("X\x8AY")},
                                    {std::nullopt}}));
    }
}

} // namespace
} // namespace cc::test
