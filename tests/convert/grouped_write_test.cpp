// Changed rows written in groups, each group one transaction: every row's
// record is told before its group is sent, a row the application changed
// in between is written alone as it is now, and a group that fails is
// rolled back whole, with the rows reported written exactly those in the
// database.

#include "odbc/api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/connection_spy.h"

#include <algorithm>

namespace cc::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What the run reported, row by row.
struct RowsObserver : RecordingObserver {
    std::vector<long long> done;    // rows in the order reported
    std::vector<long long> changed; // rows reported changed
    long long values = 0;

    void valueChanged(const std::string&, std::string_view, std::string_view) override { ++values; }
    void rowDone(long long w, long long, bool rowChanged) override
    {
        done.push_back(w);
        if (rowChanged)
            changed.push_back(w);
    }
};

class GroupedWriteTest : public EngineTest {
protected:
    SqlSession app{bench.dsn};
    RowsObserver rows;

    // Rows 1..n; every row but each seventh holds YUSCII.
    void numbered(const std::string& name, int n)
    {
        table(name, "id int primary key, txt varchar(30), qty int");
        for (int id = 1; id <= n; ++id)
            sql.exec("INSERT INTO " + name + " VALUES (" + std::to_string(id) + ", '"
                     + (id % 7 == 0 ? "plain " : "Ko~evje ") + std::to_string(id) + "', " + std::to_string(id) + ")");
    }
    long long convertedRows(const std::string& name)
    {
        return std::stoll(text("SELECT COUNT(*) FROM " + name
                               + " WHERE txt LIKE 'Ko\xE8"
                                 "evje%'"));
    }
    std::string runGrouped(const std::string& name, int batch, const std::string& dsn = "")
    {
        converter.Options.batchRows = batch;
        connect(dsn);
        return failure([&] {
            const auto map = convert::joinBoxes(convert::defaultSourceBoxes(), convert::defaultTargetBoxes());
            converter.convertTable(convert::CharMap(map->from, map->to), name, rows);
        });
    }
};

TEST_F(GroupedWriteTest, EachGroupIsSentAfterItsRecordsAndReportedOnceCommitted)
{
    numbered("grouped", 45);             // 39 changed rows: groups of 10, 10, 10, 9
    std::vector<long long> told;         // rows told before their group, by id
    std::vector<std::size_t> toldBySend; // rows told when each group was about to be sent
    std::vector<long long> inDatabase;   // converted rows at that moment
    std::vector<std::size_t> reported;   // rows reported changed at that moment
    converter.Options.beforeWrite
        = [&](const dataset::RowChange& c) { told.push_back(std::stoll(c.fields[c.keys.front()].value)); };
    converter.Options.beforeGroupSent = [&] {
        toldBySend.push_back(told.size());
        inDatabase.push_back(convertedRows("grouped"));
        reported.push_back(rows.changed.size());
    };
    EXPECT_EQ(runGrouped("grouped", 10), "");

    EXPECT_EQ(convertedRows("grouped"), 39);
    EXPECT_EQ(told.size(), 39u);
    EXPECT_EQ(toldBySend, (std::vector<std::size_t>{10, 20, 30, 39}));
    ASSERT_EQ(inDatabase.size(), 4u);
    ASSERT_EQ(reported.size(), 4u);
    // When group k is told, the groups before it are written and reported.
    // On PostgreSQL, where the rows are read ahead, group k - 1 may still
    // be on its way: the one group a run sends while it reads on.
    const long long ahead = bench.pg() ? 10 : 0;
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE("group " + std::to_string(k + 1));
        const auto before = static_cast<long long>(10 * k);
        EXPECT_LE(inDatabase[k], before) << "a group was sent before its records";
        EXPECT_GE(inDatabase[k], before - ahead) << "more than one group was on its way";
        EXPECT_LE(static_cast<long long>(reported[k]), inDatabase[k]) << "rows were reported before their commit";
        EXPECT_GE(static_cast<long long>(reported[k]), before - ahead);
    }
    std::vector<long long> all(45);
    for (long long w = 1; w <= 45; ++w)
        all[w - 1] = w;
    EXPECT_EQ(rows.done, all) << "every row is reported once, in order";
    EXPECT_EQ(rows.changed.size(), 39u);
    EXPECT_EQ(rows.values, 39);
    // Back to autocommit: a later write by this connection is not left open.
    EXPECT_EQ(text("SELECT qty FROM grouped WHERE id = 45"), "45");
}

// The application commits a new text to a row of the second group after
// it was read and deletes another, before the group is sent: the changed
// row is read again and written alone with what it holds now, the deleted
// one ends the run as the window's write would, after the rest of its
// group is written.
TEST_F(GroupedWriteTest, ARowChangedBeforeItsGroupIsSentIsWrittenAloneAsItIsNow)
{
    numbered("moving", 20);
    int sends = 0;
    converter.Options.beforeGroupSent = [&] {
        if (++sends != 2)
            return;
        app.exec("UPDATE moving SET txt = 'nova `', qty = 33 WHERE id = 6");
        app.exec("DELETE FROM moving WHERE id = 8");
    };
    // SQLite: the application cannot commit beside a streaming cursor.
    const std::string message = runGrouped("moving", 4, bench.bufferedDsn);
    EXPECT_GE(sends, 2);
    EXPECT_EQ(message, "No Data Found");
    EXPECT_EQ(text("SELECT txt FROM moving WHERE id = 6"), "nova \x9E");
    EXPECT_EQ(text("SELECT qty FROM moving WHERE id = 6"), "33");
    for (int id : {1, 2, 3, 4, 5, 9})
        EXPECT_EQ(text("SELECT txt FROM moving WHERE id = " + std::to_string(id)), "Ko\xE8"
                                                                                   "evje "
                                                                                       + std::to_string(id));
    EXPECT_EQ(rows.changed, (std::vector<long long>{1, 2, 3, 4, 5, 6, 9}));
    EXPECT_EQ(rows.done, (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 9}));
}

// The same in the table's last group, sent once the cursor is at its end:
// the row is read again and written alone all the same, and the run ends
// the table without an error.
TEST_F(GroupedWriteTest, ARowChangedBeforeTheLastGroupIsSentIsWrittenAloneAsItIsNow)
{
    numbered("moving_last", 10);
    int sends = 0;
    converter.Options.beforeGroupSent = [&] {
        if (++sends == 3)
            app.exec("UPDATE moving_last SET txt = 'zadnja `', qty = 44 WHERE id = 10");
    };
    EXPECT_EQ(runGrouped("moving_last", 4, bench.bufferedDsn), "");
    EXPECT_GE(sends, 3); // 9 changed rows: groups of 4, 4 and 1 (row 10, sent after the end)
    EXPECT_EQ(text("SELECT txt FROM moving_last WHERE id = 10"), "zadnja \x9E");
    EXPECT_EQ(text("SELECT qty FROM moving_last WHERE id = 10"), "44");
    EXPECT_EQ(convertedRows("moving_last"), 8);
    EXPECT_EQ(rows.changed, (std::vector<long long>{1, 2, 3, 4, 5, 6, 8, 9, 10}));
}

// A trigger refuses row 2 (first group) on one run and a row of the second
// group on the next: the failing group leaves nothing written, the rows
// before it stay written and are exactly the ones reported, and a run after
// the cause is gone converts the rest.
TEST_F(GroupedWriteTest, AGroupThatFailsIsRolledBackWholeAndTheCountsSayWhatIsWritten)
{
    numbered("refused", 30);
    sql.exec("UPDATE refused SET id = 100 + id WHERE id > 1"); // row 2 becomes 102
    sql.exec("UPDATE refused SET id = 2 WHERE id = 112");      // and the 11th changed row (12) becomes 2
    refuseUpdateOfRowTwo("refused", "refused by the application");
    const std::string message = runGrouped("refused", 5);
    EXPECT_TRUE(contains(message, "refused by the application")) << message;

    const long long written = convertedRows("refused");
    EXPECT_EQ(written % 5, 0) << "a group was written in part";
    EXPECT_EQ(static_cast<long long>(rows.changed.size()), written);
    EXPECT_EQ(text("SELECT txt FROM refused WHERE id = 2"), "Ko~evje 12");
    ASSERT_FALSE(rows.done.empty());
    for (std::size_t i = 0; i < rows.done.size(); ++i)
        EXPECT_EQ(rows.done[i], static_cast<long long>(i + 1));

    sql.exec(bench.pg() ? "DROP TRIGGER refused_refuse ON refused" : "DROP TRIGGER refused_refuse");
    rows = RowsObserver();
    EXPECT_EQ(runGrouped("refused", 5), "");
    EXPECT_EQ(convertedRows("refused"), 26);
    EXPECT_EQ(static_cast<long long>(rows.changed.size()), 26 - written);
}

// Rows that change different sets of columns go as one statement per set.
// Row 2 is refused by a trigger; the group's sets run {a}, {a, b}, {b} in
// that order, and row 2 changes the first set's column or the last's: the
// rows of the statements sent before a refused one are not written either.
TEST_F(GroupedWriteTest, ARefusedStatementOfTheGroupLeavesNoneOfItsStatementsWritten)
{
    const struct {
        const char* where;
        const char* rowTwoA;
        const char* rowTwoB;
    } cases[] = {
        {"first set", "'a~2'", "'b2'"},
        {"last set", "'a2'", "'b~2'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        table("sets", "id int primary key, a varchar(20), b varchar(20)");
        sql.exec(std::string("INSERT INTO sets VALUES (1, 'a~1', 'b1'), (2, ") + c.rowTwoA + ", " + c.rowTwoB
                 + "), (3, 'a~3', 'b~3'), (4, 'a4', 'b~4'), (5, 'a~5', 'b5')");
        refuseUpdateOfRowTwo("sets", "refused by the application");
        rows = RowsObserver();
        const std::string message = runGrouped("sets", 10);
        EXPECT_TRUE(contains(message, "refused by the application")) << message;
        EXPECT_EQ(text("SELECT COUNT(*) FROM sets WHERE a LIKE '%~%' OR b LIKE '%~%'"), "5")
            << "a statement of the refused group stayed written";
        EXPECT_TRUE(rows.changed.empty());
    }
}

// On PostgreSQL each group's statements (one per set of changed columns)
// reach the server as one query, with the driver's BEGIN or SAVEPOINT in
// front: a statement trigger sees that query, which holds every statement
// it fired for. Groups of three sets, and of one set.
TEST_F(GroupedWriteTest, EachGroupsStatementsReachTheServerAsOneQuery)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite's driver runs a statement at a time, in the program's own process";
    const struct {
        const char* rows;
        int batch;
        int groups;
    } cases[] = {
        {"(1, 'a~1', 'b1'), (2, 'a2', 'b~2'), (3, 'a~3', 'b~3'), (4, 'a~4', 'b4')", 10, 1},
        {"(1, 'a~1', 'b1'), (2, 'a~2', 'b2'), (3, 'a~3', 'b3'), (4, 'a~4', 'b4'), (5, 'a~5', 'b5'), (6, 'a~6', 'b6')",
         3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        dropTable(sql, "sent_as");
        table("sent_as_one", "id int primary key, a varchar(20), b varchar(20)");
        sql.exec("CREATE TABLE sent_as (query text)");
        sql.exec(std::string("INSERT INTO sent_as_one VALUES ") + c.rows);
        sql.exec("CREATE OR REPLACE FUNCTION sent_as_one_seen() RETURNS trigger LANGUAGE plpgsql AS "
                 "'BEGIN INSERT INTO sent_as VALUES (current_query()); RETURN NULL; END'");
        sql.exec("CREATE TRIGGER sent_as_one_seen AFTER UPDATE ON sent_as_one FOR EACH STATEMENT EXECUTE FUNCTION "
                 "sent_as_one_seen()");
        EXPECT_EQ(runGrouped("sent_as_one", c.batch), "");
        EXPECT_EQ(text("SELECT COUNT(*) FROM sent_as_one WHERE a LIKE '%~%' OR b LIKE '%~%'"), "0");
        EXPECT_EQ(text("SELECT COUNT(DISTINCT query) FROM sent_as"), std::to_string(c.groups))
            << "a group's statements were sent apart";
        const std::string seen = text("SELECT string_agg(query, ' | ') FROM sent_as");
        EXPECT_EQ(text("SELECT COUNT(*) FROM (SELECT query, COUNT(*) AS fired FROM sent_as GROUP BY query) q "
                       "WHERE fired <> (length(query) - length(replace(query, 'UPDATE', ''))) / 6"),
                  "0")
            << "a query did not hold every statement it fired for: " << seen;
        EXPECT_EQ(text("SELECT COUNT(*) FROM sent_as WHERE query LIKE 'UPDATE%'"), "0")
            << "the transaction's start went apart: " << seen;
    }
    dropTable(sql, "sent_as");
}

// An UPDATE of the group that changes two rows: the group is rolled back
// and the run stops naming the row; neither row changes.
TEST_F(GroupedWriteTest, AKeyThatNamesTwoRowsRollsTheGroupBack)
{
    if (bench.sqlite())
        GTEST_SKIP() << "SQLite: a key is located by its bytes, so keys that differ in case alone each find their own "
                        "row (CollationTest.KeysThatDifferInCaseAloneEachLocateTheirOwnRow)";
    dropTable(sql, "kin_child");
    table("kin", "id int primary key, txt varchar(20)");
    sql.exec("CREATE TABLE kin_child () INHERITS (kin)");
    for (int id = 4700; id < 4706; ++id)
        sql.exec("INSERT INTO kin VALUES (" + std::to_string(id) + ", '[" + std::to_string(id) + "')");
    sql.exec("INSERT INTO kin_child VALUES (4703, '[4703')");
    const std::string key = "4703";
    const std::string message = runGrouped("kin", 10);
    EXPECT_TRUE(contains(message, "more than one row") && contains(message, key)) << message;
    EXPECT_EQ(text("SELECT COUNT(*) FROM ONLY kin WHERE txt LIKE '[%'"), "6");
    EXPECT_TRUE(rows.changed.empty());
}

// PostgreSQL locks the row (SQLite's writer holds the whole database): a
// row of the second group held by the application stops the run after the
// lock timeout, naming the rows sent with it (the driver cannot say which
// of them waited); the first group stays written, the second is rolled
// back whole.
TEST_F(GroupedWriteTest, ALockedRowRollsItsGroupBackAndIsNamed)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite locks the whole database, not a row";
    numbered("held", 12);
    app.beginTransaction();
    app.exec("SELECT * FROM held WHERE id = 8 FOR UPDATE");
    converter.Options.lockTimeoutSeconds = 1;
    const std::string message = runGrouped("held", 5);
    app.endTransaction(false);
    // The window's writes are bounded by a query timeout, which PostgreSQL
    // reports as a cancelled statement (57014), not as a lock: the message
    // does not claim one.
    EXPECT_TRUE(contains(message, "cancelled by its time limit") && contains(message, "held")
                && contains(message, "id=6 to id=11"))
        << message;
    EXPECT_EQ(convertedRows("held"), 5);
    EXPECT_EQ(rows.changed, (std::vector<long long>{1, 2, 3, 4, 5}));
}

// A row with a long value is written alone, between the rows kept before
// it and those after it, without a copy for a group.
TEST_F(GroupedWriteTest, ARowWithALongValueIsWrittenAloneInItsPlace)
{
    table("long_alone", "id int primary key, txt text");
    // Row 5: 1.6 MB, 200,000 times "Ko~evje ", in table order.
    for (int id = 1; id <= 9; ++id)
        sql.exec(id != 5 ? "INSERT INTO long_alone VALUES (" + std::to_string(id) + ", '[" + std::to_string(id) + "')"
                 : bench.pg() ? "INSERT INTO long_alone SELECT 5, repeat('Ko~evje ', 200000)"
                              : "INSERT INTO long_alone SELECT 5, replace(hex(zeroblob(200000)), '00', 'Ko~evje ')");
    std::vector<long long> toldBySend;
    int told = 0;
    converter.Options.beforeWrite = [&](const dataset::RowChange&) { ++told; };
    // The group sent just before the long row meets a row the application
    // changed: written alone, it must not take the long row's place.
    converter.Options.beforeGroupSent = [&] {
        toldBySend.push_back(told);
        if (toldBySend.size() == 2)
            app.exec("UPDATE long_alone SET txt = '{4 `' WHERE id = 4");
    };
    EXPECT_EQ(runGrouped("long_alone", 3, bench.bufferedDsn), "");
    EXPECT_EQ(text("SELECT txt FROM long_alone WHERE id = 4"), "\x9A"
                                                               "4 \x9E");
    EXPECT_EQ(text("SELECT COUNT(*) FROM long_alone WHERE txt LIKE '%~%' OR txt LIKE '[%'"), "0");
    EXPECT_EQ(text("SELECT length(txt) FROM long_alone WHERE id = 5"), "1600000");
    // Rows 1-3, 4 (sent early), 4 alone twice (the guard misses, it is read
    // again and written), 5 alone, 6-8, 9.
    EXPECT_EQ(toldBySend, (std::vector<long long>{3, 4, 5, 6, 7, 10, 11}));
    EXPECT_EQ(rows.done, (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(rows.changed.size(), 9u);
}

// SQL Server's drivers close a cursor when its connection commits. Told so
// by the driver, the run sends its groups through a second connection and
// reads the table to its end on the first.
struct ClosesCursorsAtCommit : ConnectionSpy {
    SQLRETURN GetInfo(SQLHDBC dbc, SQLUSMALLINT info, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length) override
    {
        if (info != SQL_CURSOR_COMMIT_BEHAVIOR)
            return ConnectionSpy::GetInfo(dbc, info, value, max, length);
        *static_cast<SQLUSMALLINT*>(value) = SQL_CB_CLOSE;
        return SQL_SUCCESS;
    }
};

TEST_F(GroupedWriteTest, ADriverThatClosesCursorsAtCommitGetsASecondConnectionForTheWrites)
{
    numbered("closing", 45);
    ClosesCursorsAtCommit spy;
    odbc::ScopedApi seam(spy);
    // SQLite: the writer cannot commit beside a streaming cursor's lock.
    EXPECT_EQ(runGrouped("closing", 10, bench.pg() ? bench.dsn : bench.bufferedDsn), "");
    EXPECT_EQ(spy.connects, 2);
    EXPECT_EQ(convertedRows("closing"), 39);
    EXPECT_EQ(rows.changed.size(), 39u);
    EXPECT_EQ(rows.done.size(), 45u);
}

} // namespace
} // namespace cc::test
