// A script's statements as text, and a whole T-SQL script statement by
// statement against the forms SQL Server's documentation gives (UPDATE,
// SET, IF ... ELSE, BEGIN/COMMIT TRANSACTION, RAISERROR, PRINT, DECLARE):
// no SQL Server runs here, so its script is checked as text.

#include "script/script_writer.h"
#include "script/statements.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace cc::script {
namespace {

using test::TempFolder;

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A row of a table "Partnerji" keyed by (id, code): its name and its wide
// note changed; the code, a key, changed too.
struct Row {
    std::vector<dataset::Field> fields;
    // Indexes into fields: id and code form the key that the WHERE clause matches.
    std::vector<std::size_t> keys{0, 1};
    // Indexes of the columns the UPDATE sets: code, naziv and opomba, while the id is only
    // matched.
    std::vector<std::size_t> columns{1, 2, 3};
    std::string table = "Partnerji";
    // Builds the RowChange from the members in the order table, fields, keys, columns.
    dataset::RowChange change() const { return {table, fields, keys, columns}; }
};

// The id becomes the integer key value, so each call gives a distinct row with the same code, name
// and note changes.
Row partner(int id)
{
    Row r;
    dataset::Field key;
    key.name = "id";
    key.type = dataset::FieldType::ftInteger;
    key.isNull = false;
    key.value = std::to_string(id);
    dataset::Field code;
    code.name = "code";
    code.type = dataset::FieldType::ftString;
    code.typeName = "varchar";
    code.isNull = false;
    // The value as read; newValue is what the forward update writes, and changed puts the column
    // in the SET list.
    code.value = "A-[ ";
    code.newValue = "A-\x8A ";
    code.changed = true;
    // name starts as a copy of code, so it keeps the varchar type, the non-null state and the
    // changed flag.
    dataset::Field name = code;
    name.name = "naziv";
    // The value holds quotes, CR LF, "$(" and "GO", the pieces the T-SQL writer must double, split
    // out or keep apart.
    name.value = "Kova~ 'd.o.o.'\r\n$(x) GO";
    name.newValue = "Kova\xE8 'd.o.o.'\r\n$(x) GO";
    // The note copies code too, then turns wide: its values are UTF-16 code units stored as raw
    // bytes.
    dataset::Field note = code;
    note.name = "opomba";
    note.typeName = "nvarchar";
    note.wide = true;
    note.cType = SQL_C_WCHAR;
    const std::u16string before = u"~\u0416", after = u"\u010D\u0416";
    // Two code units at 2 bytes each give 4 bytes, the DATALENGTH([opomba]) = 4 that the T-SQL
    // guard expects.
    note.value.assign(reinterpret_cast<const char*>(before.data()), before.size() * 2);
    note.newValue.assign(reinterpret_cast<const char*>(after.data()), after.size() * 2);
    r.fields = {key, code, name, note};
    return r;
}

TEST(ScriptStatements, ARowsTsqlUpdateIsGuardedAndItsOutcomeCounted)
{
    const Row r = partner(5);
    // false writes the change forward, guarding the old values and setting the new ones.
    const std::string forward = rowUpdate(Dialect::TSql, r.change(), false, 1);
    // Each changed column is matched by its bytes through a binary collation and by DATALENGTH.
    // 'A-[ ' is 4 bytes, and the old name is 23: 5 for "Kova~", a blank, 8 for "'d.o.o.'", 2 for
    // CR LF and 7 for "$(x) GO". CR and LF become CHAR(13) and CHAR(10), "$(" is split into '$'
    // and '(x) GO', and inner quotes are doubled. @@ROWCOUNT then picks one of three outcomes: 1
    // counts a change, 0 counts a skip with a level-10 message, and more rolls back and returns
    // with level 16.
    EXPECT_EQ(forward,
              "UPDATE [Partnerji] SET [code] = 'A-\x8A ', [naziv] = CONCAT(CAST('' AS VARCHAR(MAX)), 'Kova\xE8 "
              "''d.o.o.''', CHAR(13), CHAR(10), '$', '(x) GO'), [opomba] = CONCAT(CAST(N'' AS NVARCHAR(MAX)), N'\xE8', "
              "NCHAR(1046)) WHERE [id] = 5 AND [code] COLLATE Slovenian_100_BIN2 = 'A-[ ' AND DATALENGTH([code]) = 4 "
              "AND [naziv] COLLATE Slovenian_100_BIN2 = CONCAT(CAST('' AS VARCHAR(MAX)), 'Kova~ ''d.o.o.''', "
              "CHAR(13), CHAR(10), '$', '(x) GO') AND DATALENGTH([naziv]) = 23 AND [opomba] COLLATE Slovenian_100_BIN2 "
              "= CONCAT(CAST(N'' AS NVARCHAR(MAX)), N'~', NCHAR(1046)) AND DATALENGTH([opomba]) = 4;\n"
              "SET @rows = @@ROWCOUNT;\n"
              "IF @rows = 1 SET @changed += 1\n"
              "ELSE IF @rows = 0 BEGIN SET @skipped += 1; RAISERROR(N'skipped (changed since it was read, or gone): "
              "%s', 10, 1, N'\"Partnerji\", id=5, code=''A-[ ''') WITH NOWAIT; END\n"
              "ELSE BEGIN ROLLBACK TRANSACTION; RAISERROR(N'stopped: the key of %s names %d rows, so it does not "
              "identify the row; this group was rolled back', 16, 1, N'\"Partnerji\", id=5, code=''A-[ ''', @rows); "
              "RETURN; END;\n");
    // The undo: the values as read, where the row holds the new ones (the
    // changed key found by its new value).
    const std::string undo = rowUpdate(Dialect::TSql, r.change(), true, 1);
    // In the undo, SET writes back the values as read, including the old name with its CHAR(13),
    // CHAR(10) pieces.
    EXPECT_NE(undo.find("SET [code] = 'A-[ ', [naziv] = CONCAT(CAST('' AS VARCHAR(MAX)), 'Kova~"), std::string::npos)
        << undo;
    // The undo's guard compares code with the value the forward update wrote.
    EXPECT_NE(undo.find("WHERE [id] = 5 AND [code] COLLATE Slovenian_100_BIN2 = 'A-\x8A '"), std::string::npos) << undo;
    // The skip and stop messages name the row by its new code, with its quotes doubled inside the
    // N'' literal.
    EXPECT_NE(undo.find("code=''A-\x8A ''"), std::string::npos) << undo;
}

TEST(ScriptStatements, PostgresAndSqliteRecordEachRowsOutcome)
{
    const Row r = partner(7);
    // The narrow row leaves out the wide note and changes only code and naziv.
    Row narrow = r;
    narrow.columns = {1, 2};
    const std::string pg = rowUpdate(Dialect::PostgreSQL, narrow.change(), false, 3);
    // PostgreSQL keeps CR LF inside one E'' string as \x0D\x0A escapes and compares by the "C"
    // collation; rfind at 0 checks that the text starts with this prefix.
    EXPECT_EQ(pg.rfind("WITH changed AS (UPDATE \"Partnerji\" SET \"code\" = 'A-\x8A ', \"naziv\" = E'Kova\xE8 "
                       "''d.o.o.''\\x0D\\x0A$(x) GO' WHERE \"id\" = 7 AND \"code\" COLLATE \"C\" = 'A-[ ' AND",
                       0),
              0u)
        << pg;
    // The rows returned by the CTE are counted into a session temporary table, beside the 3 passed
    // in and the row's description, in place of T-SQL's IF chain.
    EXPECT_NE(pg.find(" RETURNING 1)\nINSERT INTO pg_temp.codeconvert_script_rows SELECT 3, '\"Partnerji\", id=7, "
                      "code=''A-[ ''', count(*) FROM changed;\n"),
              std::string::npos)
        << pg;
    const std::string lite = rowUpdate(Dialect::SQLite, narrow.change(), false, 3);
    // SQLite records the same outcome row with changes(), the number of rows its last statement
    // changed.
    EXPECT_NE(lite.find(";\nINSERT INTO temp.codeconvert_script_rows VALUES (3, '\"Partnerji\", id=7, code=''A-[ ''', "
                        "changes());\n"),
              std::string::npos)
        << lite;
}

// Each line of a T-SQL script is a comment, an sqlcmd command, or one of the
// statements the writer makes; every literal is closed on its line, no raw
// control character or "$(" reaches sqlcmd, and no line is a batch end.
TEST(ScriptStatements, ATsqlScriptIsMadeOfDocumentedStatementsOnly)
{
    TempFolder dir;
    const std::filesystem::path path = dir.path() / "changes.sql";
    {
        // Rows go 2 to a transaction: 5 rows make groups of 2, 2 and 1, hence the three
        // BEGIN/COMMIT pairs counted below.
        ScriptWriter writer(path, Dialect::TSql, 2);
        writer.beginTable("Partnerji");
        for (int id = 1; id <= 5; ++id)
            writer.row(partner(id).change());
        // This second table gets no rows; its name carries CR LF and "$(" into the text the writer
        // emits.
        writer.beginTable("Prazna $(x)\r\nGO");
        ScriptSource source;
        source.program = "codeconvert-cli test";
        source.dataSource = "Trelun";
        source.database = "TRELUN (Microsoft SQL Server 16.00)";
        source.readAt = "2026-12-15T06:00:00Z";
        source.from = "^@[]\\~`{}|";
        source.to = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0";
        source.options = "--batch 2";
        source.tables = {"Partnerji", "Prazna $(x)\r\nGO"};
        writer.finish(source);
        EXPECT_EQ(writer.rows(), 5);
        // 15 values are 5 rows times the 3 changed columns of each.
        EXPECT_EQ(writer.values(), 15);
    }
    // The undo script, at the path undoPath gives, must meet the same rules as the forward one.
    for (const auto& file : {path, ScriptWriter::undoPath(path)}) {
        const std::string text = readAll(file);
        ASSERT_FALSE(text.empty()) << file;
        // The empty second table adds nothing, so the header counts 1 table.
        EXPECT_NE(text.find("-- Changes:      5 rows, 15 values, in 1 tables\n"), std::string::npos);
        // No "$(" may appear anywhere, comments included, since sqlcmd reads it as a scripting
        // variable.
        EXPECT_EQ(text.find("$("), std::string::npos);
        // Every nonblank line must match one of these forms in full; the UPDATE form needs a
        // bracketed table, a SET and a WHERE.
        const std::vector<std::regex> forms{
            std::regex(R"(--( .*)?)"),
            std::regex(R"(:on error exit)"),
            std::regex(R"(SET (NOCOUNT|XACT_ABORT) ON;)"),
            std::regex(R"(SET LOCK_TIMEOUT [0-9]+;)"),
            std::regex(R"(DECLARE @rows INT, @changed INT = 0, @skipped INT = 0;)"),
            std::regex(R"((BEGIN|COMMIT) TRANSACTION;)"),
            std::regex(R"(UPDATE \[[^\]]+\] SET \[[^\]]+\] = .+ WHERE \[[^\]]+\] = .+;)"),
            std::regex(R"(SET @rows = @@ROWCOUNT;)"),
            std::regex(R"(IF @rows = 1 SET @changed \+= 1)"),
            std::regex(
                R"(ELSE IF @rows = 0 BEGIN SET @skipped \+= 1; RAISERROR\(N'[^']*%s', 10, 1, N'.*'\) WITH NOWAIT; END)"),
            std::regex(
                R"(ELSE BEGIN ROLLBACK TRANSACTION; RAISERROR\(N'[^']*%s[^']*%d[^']*', 16, 1, N'.*', @rows\); RETURN; END;)"),
            std::regex(R"(PRINT CONCAT\(N'[^']*', @changed, N'[^']*', @skipped, N'[^']*'\);)"),
        };
        std::istringstream lines(text);
        std::string line;
        int begins = 0, commits = 0;
        while (std::getline(lines, line)) {
            if (line.empty())
                continue;
            // getline splits on LF only, so a stray CR, such as the one in the second table's
            // name, would show up here as a control character.
            for (unsigned char c : line)
                ASSERT_FALSE(c < 0x20 || c == 0x7F) << "a control character in: " << line;
            // A GO line would end the sqlcmd batch, and the variables declared at the top would
            // not reach the statements after it.
            EXPECT_NE(line, "GO");
            EXPECT_TRUE(
                std::any_of(forms.begin(), forms.end(), [&](const std::regex& r) { return std::regex_match(line, r); }))
                << "not a statement of the script's forms: " << line;
            // Outside comments, quotes pair up on each line.
            if (line.rfind("--", 0) != 0) {
                // Doubled inner quotes keep the count even, so an odd count means a literal left
                // open on its line.
                EXPECT_EQ(std::count(line.begin(), line.end(), '\'') % 2, 0) << line;
            }
            begins += line == "BEGIN TRANSACTION;";
            commits += line == "COMMIT TRANSACTION;";
        }
        EXPECT_EQ(begins, 3) << "5 rows in groups of 2";
        EXPECT_EQ(commits, 3);
    }
    // The rows' parts beside the script are gone once it is in place.
    std::size_t files = 0;
    // Counting the folder's entries: 2 means only the script and its undo file remain.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2u);
}

TEST(ScriptStatements, AnUnfinishedScriptLeavesNothingAndItsOwnTableNameIsRefused)
{
    TempFolder dir;
    const std::filesystem::path path = dir.path() / "changes.sql";
    {
        // A PostgreSQL script in groups of 10; table "t" gets one row before the refusal.
        ScriptWriter writer(path, Dialect::PostgreSQL, 10);
        writer.beginTable("t");
        Row narrow = partner(1);
        narrow.columns = {1, 2}; // PostgreSQL's script holds Windows-1250 text only
        writer.row(narrow.change());
        Row own = narrow;
        own.table = "CodeConvert_Script_Rows";
        // The name differs only in case from codeconvert_script_rows, the outcome table the
        // PostgreSQL script writes into, and row refuses it.
        EXPECT_THROW(writer.row(own.change()), std::runtime_error);
    }
    // The writer is destroyed without finish, and nothing it wrote stays in the folder, not even
    // the row it already accepted.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace cc::script
