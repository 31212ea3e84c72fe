// The conversion run against the real drivers, each registered as "SQL Server".

#include "convert/progress.h"
#include "errors/errors.h"
#include "odbc/api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/spy_api.h"

#include <algorithm>
#include <fstream>

namespace cc::test {
namespace {

// The status the observer receives last when a run ends, compared at the end of several tests
// below.
const std::string kDone = "Popravljanje zaklju\xE8"
                          "eno";

using RunTest = EngineTest;

// Row 1 holds the ten source characters in map order, so it must come back as the ten target bytes
// in that same order. Row 2 holds every other byte the engine accepts, and every byte outside the
// map must come back unchanged. Progress must also end at 100.
TEST_F(RunTest, DefaultMapConvertsTheTenCharactersAndNothingElse)
{
    table("yuscii", "id int primary key, t varchar(300)");
    std::string every;
    // The loop starts at 1, so no zero byte goes into the text. On PostgreSQL only bytes 1 to 0x7F
    // are used.
    for (int c = 1; c < 256; ++c)
        if (!(bench.pg() && c >= 0x80)) // a few bytes are not valid WIN1250 for PostgreSQL; the rest is enough
            every += static_cast<char>(c);
    sql.insert("INSERT INTO yuscii VALUES (1, ?)", {std::string("^@[]\\~`{}|")});
    sql.insert("INSERT INTO yuscii VALUES (2, ?)", {every});
    connect();
    run({"yuscii"});
    EXPECT_EQ(text("SELECT t FROM yuscii WHERE id = 1"), "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0");
    std::string expected;
    const std::string from = "^@[]\\~`{}|", to = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0";
    // Each byte found in `from` is replaced by the byte at the same index of `to`. For example,
    // '~' sits at index 5, so it becomes to[5]. Any other byte is copied unchanged.
    for (char c : every)
        expected += from.find(c) == std::string::npos ? c : to[from.find(c)];
    EXPECT_EQ(text("SELECT t FROM yuscii WHERE id = 2"), expected);
    // The run reports the table's name when it starts the table, then the final status.
    EXPECT_EQ(observer.statuses, (std::vector<std::string>{"yuscii", kDone}));
    EXPECT_EQ(observer.positions.back(), 100);
}

// Row 2's only mappable character is '@', which the hook keeps. The value therefore stays whole
// and must never be written, and a write of that row is made to fail. Row 3 has nothing to map, so
// the hook is never called for it.
TEST_F(RunTest, TheTextHookDecidesWhatChangesAndAValueItKeepsWholeIsNotWritten)
{
    table("hooked", "id int primary key, a varchar(40), b varchar(40)");
    sql.insert("INSERT INTO hooked VALUES (?, ?, ?)",
               {std::string("1"), std::string("info@kovac.si"), std::string("Kova~")});
    sql.insert("INSERT INTO hooked VALUES (?, ?, ?)",
               {std::string("2"), std::string("info@kovac.si"), std::string("plain")});
    sql.insert("INSERT INTO hooked VALUES (?, ?, ?)", {std::string("3"), std::string("x"), std::nullopt});
    // A write of row 2, whose only source character the hook keeps, fails.
    refuseUpdateOfRowTwo("hooked", "row two written");
    connect();
    // Keeps "@" and maps the rest, as --protect keeps e-mail addresses.
    const convert::CharMap map("^@[]\\~`{}|", "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0");
    std::vector<std::string> seen;
    // The hook receives the column name, the value as read and a keep callback. Each keep(at, at +
    // 1) spares the one '@' byte found at `at`. The search restarts just after each '@' found, so
    // every '@' in the value is kept.
    converter.Options.keepText = [&](const std::string& column, std::string_view value, const convert::KeepPart& keep) {
        seen.push_back(column + "=" + std::string(value));
        for (std::size_t at = value.find('@'); at != std::string_view::npos; at = value.find('@', at + 1))
            keep(at, at + 1);
    };
    run({"hooked"});
    // Row 1 keeps its '@' in a but has its '~' mapped in b. Row 2 is left as it was.
    EXPECT_EQ(sql.query("SELECT a, b FROM hooked ORDER BY id"),
              (std::vector<Row>{{std::string("info@kovac.si"), std::string("Kova\xE8")},
                                {std::string("info@kovac.si"), std::string("plain")},
                                {std::string("x"), std::nullopt}}));
    // Only values the map changes reach it.
    EXPECT_EQ(seen, (std::vector<std::string>{"a=info@kovac.si", "b=Kova~", "a=info@kovac.si"}));
}

// The joined source and joined target must each be ten characters long. Only the lengths are
// checked, not how the characters are spread over the boxes. A rejected map throws EAbort before
// anything is opened, so the row keeps "^@ab".
TEST_F(RunTest, MapIsJoinedFromTheBoxesAndCheckedByLengthOnly)
{
    table("boxes", "id int primary key, t varchar(40)");
    sql.insert("INSERT INTO boxes VALUES (1, ?)", {std::string("^@ab")});
    connect();
    auto source = convert::defaultSourceBoxes();
    auto target = convert::defaultTargetBoxes();

    // Each case overwrites only source boxes 1 and 2 and target box 2. Every other box keeps its
    // default value.
    struct Case {
        const char* what;
        std::string box0, box1; // source boxes 1 and 2
        std::string target1;    // target box 2
        bool accepted;
        std::string after;
    };
    const Case cases[] = {
        {"one box emptied: 9 characters", "^", "", "\x8E", false, "^@ab"},
        {"one box holding two: 11 characters", "^a", "@", "\x8E", false, "^@ab"},
        {"target side of 11", "^", "@", "\x8E\x8E", false, "^@ab"},
        {"two characters and an empty box: 10, pairs by joined position", "^@", "", "\x8E", true,
         "\xC8\x8E"
         "ab"},
        {"chained pairs map once", "^", "@", "\x8E", true,
         "\xC8\x8E"
         "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is restored before each case, so an accepted case cannot leave converted text
        // for the next one.
        sql.exec("UPDATE boxes SET t = '^@ab'");
        // A fresh observer, so the messages, statuses and positions checked below belong to this
        // case alone.
        observer = RecordingObserver{};
        source[0] = c.box0;
        source[1] = c.box1;
        target[1] = c.target1;
        bool aborted = false;
        try {
            run({"boxes"}, source, target);
        } catch (const EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, !c.accepted);
        EXPECT_EQ(text("SELECT t FROM boxes"), c.after);
        if (c.accepted) {
            EXPECT_TRUE(observer.messages.empty());
        } else {
            // Only the message: no status, no progress, nothing opened.
            EXPECT_EQ(observer.messages, std::vector<std::string>{"Napaka v nastavitvi konverzije !"});
            EXPECT_TRUE(observer.statuses.empty());
            EXPECT_TRUE(observer.positions.empty());
        }
    }

    // ^ -> @ and @ -> Ž: the text "^@" becomes "@Ž", each byte mapped once from the text as read.
    sql.exec("UPDATE boxes SET t = '^@'");
    source = convert::defaultSourceBoxes();
    target = convert::defaultTargetBoxes();
    // This makes '^' map to '@' while '@' still maps to its default target.
    target[0] = "@";
    run({"boxes"}, source, target);
    EXPECT_EQ(text("SELECT t FROM boxes"), "@\x8E");
}

// These names hold a blank, a semicolon, an embedded double quote, a reserved word and mixed case.
// quoted() delimits them for the test's own statements, while run receives the bare names.
TEST_F(RunTest, AnyTableNameIsSelectedAndUpdatedAsADelimitedIdentifier)
{
    const std::vector<std::string> names = {"two words", "semi;colon", "quote\"inside", "select", "Sales ORDER lines"};
    for (const auto& name : names) {
        table(name, "id int primary key, \"the text\" varchar(20)");
        sql.exec("INSERT INTO " + quoted(name) + " VALUES (1, 'a{b')");
    }
    connect(bench.dsn); // streaming: the row count comes from the count statement
    run(names);
    for (const auto& name : names)
        EXPECT_EQ(text("SELECT \"the text\" FROM " + quoted(name)), "a\x9A"
                                                                    "b")
            << name;
}

TEST_F(RunTest, TextValuesKeepTheirNullsTailsAndOtherColumns)
{
    table("texts", "id int primary key, a varchar(40), b varchar(40), c char(8), n text, bin " + bench.blobType());
    // The trailing flags line up with the five values and are set only for the one bound to bin.
    sql.insert("INSERT INTO texts VALUES (1, ?, ?, ?, ?, ?)",
               {std::string("A B[  "), std::nullopt, std::string("x~\t"), std::string("end{ \r\n"),
                std::string("@[{\0|", 5)},
               {false, false, false, false, true});
    sql.insert("INSERT INTO texts VALUES (2, ?, ?, ?, ?, ?)",
               {std::string("plain"), std::string(""), std::nullopt, std::string(""), std::string("^^")},
               {false, false, false, false, true});
    connect();
    // A blank as a source character: never converts the trailing blanks that
    // reading leaves out of fixed- and variable-length text, all blanks of long text.
    auto source = convert::defaultSourceBoxes();
    auto target = convert::defaultTargetBoxes();
    source[9] = " ";
    target[9] = "_";
    run({"texts"}, source, target);

    const auto rows = sql.query("SELECT a, b, c, n, bin FROM texts ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    // Only the blank inside "A B[" is mapped; the two trailing blanks stay as they were.
    EXPECT_EQ(rows[0][0], std::string("A_B\x8A  "));               // inner blank mapped, tail kept as it was
    EXPECT_EQ(rows[0][1], std::nullopt);                           // NULL stays NULL in a written row
    // "x", the mapped '~' and the tab make three characters. PostgreSQL pads char(8) with five
    // blanks, which must stay blanks and not become '_'. SQLite stores no padding.
    const std::string c = bench.pg() ? "x\xE8\t     " : "x\xE8\t"; // char(8) pads on PostgreSQL
    EXPECT_EQ(rows[0][2], c);
    // The blank before "\r\n" is not trailing, and long text is converted whole in any case, so it
    // becomes '_'.
    EXPECT_EQ(rows[0][3], std::string("end\x9A_\r\n")); // long text: every blank
    EXPECT_EQ(rows[0][4], std::string("@[{\0|", 5));    // bytes are never converted
    EXPECT_EQ(rows[1][1], std::string(""));             // empty stays empty, not NULL
    EXPECT_EQ(rows[1][2], std::nullopt);
    EXPECT_EQ(rows[1][4], std::string("^^"));
}

// The text is built from numbered lines until it reaches at least 100000 bytes. Only '~', '[', '@'
// and ']' from the map appear in it, so the expected value replaces just those four bytes.
TEST_F(RunTest, LongTextIsReadAndConvertedWhole)
{
    table("notes", "id int primary key, note text");
    std::string note;
    for (int i = 0; note.size() < 100000; ++i)
        note += "vrstica " + std::to_string(i) + " ~[@]\r\n";
    sql.insert("INSERT INTO notes VALUES (1, ?)", {note});
    connect();
    run({"notes"});
    std::string expected = note;
    for (char& ch : expected)
        ch = ch == '~' ? '\xE8' : ch == '[' ? '\x8A' : ch == '@' ? '\x8E' : ch == ']' ? '\xC6' : ch;
    const std::string after = text("SELECT note FROM notes");
    // The sizes are equal after this check, so std::mismatch cannot read past the end of expected.
    ASSERT_EQ(after.size(), note.size());
    const auto differ = std::mismatch(after.begin(), after.end(), expected.begin()).first - after.begin();
    EXPECT_EQ(differ, static_cast<long>(after.size())) << "first difference at byte " << differ;
}

// An empty list reports only the final status and 100. A table with no rows reports its name and
// position 0, then the final status and 100.
TEST_F(RunTest, EmptyTablesAndAnEmptyListFinishAtOnce)
{
    table("empty", "id int primary key, t varchar(10)");
    connect();
    run({});
    EXPECT_EQ(observer.statuses, std::vector<std::string>{kDone});
    EXPECT_EQ(observer.positions, std::vector<long long>{100});

    observer = RecordingObserver{};
    run({"empty"});
    EXPECT_EQ(observer.statuses, (std::vector<std::string>{"empty", kDone}));
    EXPECT_EQ(observer.positions, (std::vector<long long>{0, 100})); // 0 for the empty table, then the end
}

TEST_F(RunTest, AnEmptyLineStopsTheRunWithTheDriversMessage)
{
    table("first", "id int primary key, t varchar(10)");
    table("third", "id int primary key, t varchar(10)");
    sql.exec("INSERT INTO first VALUES (1, '{')");
    sql.exec("INSERT INTO third VALUES (1, '{')");
    connect();
    // The empty name in the middle of the list makes the run throw. failure() returns the thrown
    // error's message.
    const std::string message = failure([&] { run({"first", "", "third"}); });
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(text("SELECT t FROM first"), "\x9A"); // the table before stays converted
    EXPECT_EQ(text("SELECT t FROM third"), "{");    // the one after is not visited
    EXPECT_EQ(observer.statuses.back(), "");        // the status names the failing line
    EXPECT_EQ(observer.positions.back(), 0);
    // The table dataset is closed after the failure.
    EXPECT_FALSE(converter.tbTable.active());
}

// Each row moves progress to i * 100 / 8, rounded half to even: 12.5 becomes 12, 37.5 becomes 38,
// 62.5 becomes 62 and 87.5 becomes 88. The last 100 is the final report after the last row.
// Streaming and buffered connections must give the same sequence.
TEST_F(RunTest, ProgressFollowsTheRowsHalvesToEven)
{
    table("eight", "id int primary key, t varchar(10)");
    for (int i = 1; i <= 8; ++i)
        sql.exec("INSERT INTO eight VALUES (" + std::to_string(i) + ", 'x')");
    for (const auto& dsn : {bench.dsn, bench.bufferedDsn}) {
        SCOPED_TRACE(dsn);
        observer = RecordingObserver{};
        connect(dsn);
        run({"eight"});
        EXPECT_EQ(observer.positions, (std::vector<long long>{0, 12, 25, 38, 50, 62, 75, 88, 100, 100}));
    }
}

TEST_F(RunTest, RowCountComesFromTheDriverOrFromACountStatement)
{
    table("counted", "id int primary key, t varchar(10)");
    for (int i = 1; i <= 3; ++i)
        sql.exec("INSERT INTO counted VALUES (" + std::to_string(i) + ", 'x')");
    SpyApi spy;
    odbc::ScopedApi seam(spy);

    // The count statement is prepared once. With three rows, progress reads 33, 67 and 100, since
    // 66.67 rounds up, followed by the final 100.
    connect(bench.dsn); // streams: the driver cannot know the count before the end
    run({"counted"});
    EXPECT_EQ(spy.preparedStartingWith("SELECT Count(*) FROM \"counted\" "), 1u);
    EXPECT_EQ(observer.positions, (std::vector<long long>{0, 33, 67, 100, 100}));

    // A buffered connection knows the row count without a count statement. The only statement
    // prepared is the select.
    connect(bench.bufferedDsn);
    spy.prepared.clear(); // the session's own settings at connect aside
    run({"counted"});
    EXPECT_EQ(spy.preparedStartingWith("SELECT Count(*)"), 0u);
    EXPECT_EQ(spy.prepared, std::vector<std::string>{"SELECT * FROM \"counted\"\r\n"});
}

// A count text the driver refuses already at its prepare falls back to
// counting the rows, as a refusal at the execute does.
TEST_F(RunTest, ACountTextRefusedAtItsPrepareFallsBackToCountingTheRows)
{
    table("refused", "id int primary key, t varchar(10)");
    for (int i = 1; i <= 4; ++i)
        sql.exec("INSERT INTO refused VALUES (" + std::to_string(i) + ", '~')");
    // Any prepared text starting with "SELECT Count(*)" is swapped for a statement the driver
    // cannot parse. The refusal therefore happens at prepare.
    struct RefuseCount : SpyApi {
        SQLRETURN Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) override
        {
            if (std::string(reinterpret_cast<char*>(text), 15) == "SELECT Count(*)")
                return SpyApi::Prepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELEC nothing")), SQL_NTS);
            return SpyApi::Prepare(stmt, text, length);
        }
    } spy;
    odbc::ScopedApi seam(spy);
    connect(bench.dsn);
    run({"refused"});
    // Steps of 25 over four rows show the rows were counted after the refusal.
    EXPECT_EQ(observer.positions, (std::vector<long long>{0, 25, 50, 75, 100, 100}));
    EXPECT_EQ(text("SELECT t FROM refused WHERE id = 4"), "\xE8");
}

TEST_F(RunTest, AColumnOfAnUnknownTypeIsLeftAloneAndTheRestConverted)
{
    table("mixed", "id int primary key, a varchar(10), odd varchar(10), b varchar(10)");
    sql.exec("INSERT INTO mixed VALUES (1, '[', '[', '[')");
    SpyApi spy;
    // Column 3 ("odd") is reported with a type code the run does not handle. That column must be
    // neither written nor compared.
    spy.describe = [](SQLUSMALLINT column, std::string&, SQLSMALLINT& type) {
        if (column == 3)
            type = -152; // a type of the server's own (such as xml) that the run does not know
    };
    odbc::ScopedApi seam(spy);
    connect();
    run({"mixed"});
    EXPECT_EQ(sql.query("SELECT a, odd, b FROM mixed")[0],
              (Row{std::string("\x8A"), std::string("["), std::string("\x8A")}));
    // The UPDATE sets only a and b. Its WHERE clause locates the row by id and compares a and b by
    // bytes.
    EXPECT_EQ(spy.preparedStartingWith("UPDATE \"mixed\" SET \"a\" = ?, \"b\" = ? WHERE \"id\" = ? AND "
                                       + byBytes("\"a\"") + " = ? AND " + byBytes("\"b\"") + " = ?"),
              1u);
}

TEST_F(RunTest, TheTableListShowsTablesButNotViews)
{
    table("zeta", "id int primary key");
    table("alpha", "id int primary key");
    // Drops any view left from an earlier run; nothing fails if there is none.
    sql.tryExec("DROP VIEW IF EXISTS alpha_view");
    sql.exec("CREATE VIEW alpha_view AS SELECT id FROM alpha");
    const auto names = connect();
    auto position = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(position("alpha"), static_cast<long>(names.size()));
    EXPECT_LT(position("zeta"), static_cast<long>(names.size()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "alpha_view"), 0);
    if (bench.pg())
        EXPECT_LT(position("alpha"), position("zeta")); // the driver's order: by name
    else
        EXPECT_LT(position("zeta"), position("alpha")); // the driver's order: as created
    // The view is dropped so that alpha can be dropped and recreated later.
    sql.exec("DROP VIEW alpha_view");
}

TEST_F(RunTest, AnUnknownDataSourceFailsAtTheListingAndKeepsNothingOpen)
{
    // An unknown data source fails while listing tables. The driver's own text appears in the
    // message.
    const std::string message = failure([&] { converter.fDataSourceChange("NoSuchSource", "sa", ""); });
    EXPECT_NE(message.find("Data source name not found"), std::string::npos) << message;
    EXPECT_FALSE(converter.Database.connected());
}

TEST_F(RunTest, APasswordWithSemicolonAndBraceReachesTheDriverWhole)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has no logins";
    // The password is the first line of a file in the bench's state directory. The two ASSERTs
    // make sure it really contains ';' and '}', so the test shows these characters reach the
    // driver intact. Adding one character to it must make the login fail.
    std::ifstream file(bench.stateDir + "/pwuser.password");
    std::string password;
    std::getline(file, password);
    ASSERT_NE(password.find(';'), std::string::npos);
    ASSERT_NE(password.find('}'), std::string::npos);
    EXPECT_NO_THROW(converter.fDataSourceChange(bench.dsn, "pwuser", password));
    EXPECT_TRUE(converter.Database.connected());
    EXPECT_NE(failure([&] { converter.fDataSourceChange(bench.dsn, "pwuser", password + "x"); }), "");
}

} // namespace
} // namespace cc::test
