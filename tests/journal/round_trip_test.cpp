// Every kind of value, and the header, written by the writer and read back
// by the reader exactly; and the file's layout of a value as docs/journal-format.md
// documents it for people and tools.
#include "journal/crc32.h"
#include "journal/error.h"
#include "journal/reader.h"
#include "journal/value_json.h"
#include "journal/writer.h"
#include "tests/journal/journal_fixture.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace cc::journal;
using cc::test::TempFolder;

struct Case {
    const char* name;
    Value value;
};

std::string allBytes()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s.push_back(static_cast<char>(b));
    return s;
}

// Over 1 MB, every byte value at every position modulo 256 and beyond.
std::string longBytes()
{
    std::string s;
    for (std::size_t i = 0; s.size() < 1'300'000; ++i)
        s.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    return s;
}

std::vector<Case> valueCases()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"NULL text", nullValue(Kind::Text)},
        {"NULL wide", nullValue(Kind::Wide)},
        {"NULL bytes", nullValue(Kind::Bytes)},
        {"NULL double", nullValue(Kind::Double)},
        {"empty text", textValue("")},
        {"empty wide", wideValue(u"")},
        {"empty bytes", bytesValue("")},
        {"text of every byte", textValue(allBytes())},
        {"bytes 0x00 to 0xFF", bytesValue(allBytes())},
        {"text over 1 MB", textValue(longBytes())},
        {"bytes over 1 MB", bytesValue(longBytes())},
        {"trailing blanks", textValue("abc   ")},
        {"wide with a surrogate pair", wideValue(u"Ko\u010D \U0001F600 \U00010000\U0010FFFF")},
        {"wide with unpaired surrogates", wideValue(std::u16string{0xDC00, u'a', 0xD800, 0xDFFF, 0xD800, 0xD800})},
        {"wide NUL and U+FFFF", wideValue(std::u16string{0x0000, 0xFFFF, 0xFFFE, 0x0041})},
        {"double", doubleValue(3.141592653589793)},
        {"negative zero", doubleValue(-0.0)},
        {"NaN", doubleValue(std::numeric_limits<double>::quiet_NaN())},
        {"infinity", doubleValue(-inf)},
        {"smallest denormal", doubleValue(std::numeric_limits<double>::denorm_min())},
        {"largest double", doubleValue(std::numeric_limits<double>::max())},
    };
}

TEST(JournalRoundTrip, EveryValueKindComesBackExactly)
{
    const auto cases = valueCases();
    std::vector<RowRecord> rows;
    for (const auto& c : cases) {
        // The value in all three places a row holds one, after beside a
        // different value so that before and after cannot be swapped unseen.
        rows.push_back({"t", {{"k", c.value}}, {{"c", c.value, textValue("x")}, {"d", textValue("y"), c.value}}});
    }
    TempFolder folder;
    const auto path = folder.path() / "values.journal.jsonl";
    cc::test::writeJournal(path, cc::test::sampleHeader(), rows);

    const JournalContents read = readJournal(path);
    EXPECT_FALSE(read.damage.has_value());
    ASSERT_EQ(read.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(read.rows[i] == rows[i]);
    }
}

// The undo's reading: the journal read through once keeping no values,
// then each row read again from where its line begins, newest first.
TEST(JournalRoundTrip, EveryRowReadAgainByTheIndexIsTheRowWritten)
{
    const auto cases = valueCases();
    std::vector<RowRecord> rows;
    for (const auto& c : cases)
        rows.push_back({"t", {{"k", c.value}}, {{"c", c.value, textValue("x")}, {"d", textValue("y"), c.value}}});
    TempFolder folder;
    const auto path = folder.path() / "index.journal.jsonl";
    cc::test::writeJournal(path, cc::test::sampleHeader(), rows);

    JournalIndex index(path);
    EXPECT_TRUE(index.header() == cc::test::sampleHeader());
    EXPECT_FALSE(index.damage().has_value());
    ASSERT_EQ(index.rows(), rows.size());
    for (std::size_t i = rows.size(); i-- > 0;) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(index.row(i) == rows[i]);
    }

    // A file changed after it was read through is not trusted.
    std::string bytes = cc::test::fileBytes(path);
    bytes[bytes.size() - 30] ^= 0x01;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    EXPECT_THROW(index.row(rows.size() - 1), JournalError);
}

TEST(JournalRoundTrip, NullAndEmptyStayApart)
{
    EXPECT_FALSE(nullValue(Kind::Text) == textValue(""));
    EXPECT_FALSE(nullValue(Kind::Bytes) == bytesValue(""));
    EXPECT_FALSE(nullValue(Kind::Wide) == wideValue(u""));
    EXPECT_FALSE(doubleValue(0.0) == doubleValue(-0.0));
    EXPECT_FALSE(textValue("a") == bytesValue("a"));
}

TEST(JournalRoundTrip, HeaderComesBackExactly)
{
    TempFolder folder;
    const auto path = folder.path() / "header.journal.jsonl";
    const Header header = cc::test::sampleHeader();
    cc::test::writeJournal(path, header, {});

    const JournalContents read = readJournal(path);
    EXPECT_TRUE(read.header == header);
    EXPECT_TRUE(read.rows.empty());
    EXPECT_FALSE(read.damage.has_value());
}

// The database the driver reported is kept when there is one; a journal
// written before it was kept (no such member) reads with none.
TEST(JournalRoundTrip, TheDatabaseNameIsKeptWhenKnown)
{
    TempFolder folder;
    for (const std::string database : {"w1250", ""}) {
        SCOPED_TRACE(database);
        const auto path = folder.path() / ("db" + database + ".journal.jsonl");
        Header header = cc::test::sampleHeader();
        header.database = database;
        cc::test::writeJournal(path, header, {});
        EXPECT_TRUE(readJournal(path).header == header);
        const std::string file = cc::test::fileBytes(path);
        if (database.empty())
            EXPECT_EQ(file.find(R"("database")"), std::string::npos) << file;
        else
            EXPECT_NE(file.find(R"("dataSource":"Trelun Demo č","database":"w1250","user")"), std::string::npos)
                << file;
    }
}

// So is the run's default schema (none for SQLite, and in older journals).
TEST(JournalRoundTrip, TheDefaultSchemaIsKeptWhenKnown)
{
    TempFolder folder;
    for (const std::string schema : {"dbo", ""}) {
        SCOPED_TRACE(schema);
        const auto path = folder.path() / ("schema" + schema + ".journal.jsonl");
        Header header = cc::test::sampleHeader();
        header.defaultSchema = schema;
        cc::test::writeJournal(path, header, {});
        EXPECT_TRUE(readJournal(path).header == header);
        const std::string file = cc::test::fileBytes(path);
        EXPECT_EQ(file.find(R"("defaultSchema":"dbo","user")") != std::string::npos, !schema.empty()) << file;
        EXPECT_EQ(file.find(R"("defaultSchema")") != std::string::npos, !schema.empty()) << file;
    }
}

TEST(JournalRoundTrip, RowsComeBackInTheOrderWritten)
{
    TempFolder folder;
    const auto path = folder.path() / "rows.journal.jsonl";
    const auto rows = cc::test::sampleRows();
    cc::test::writeJournal(path, cc::test::sampleHeader(), rows);
    EXPECT_TRUE(readJournal(path).rows == rows);
}

// How a value looks in the file, member by member: exact hex, and the
// rendering for people in UTF-8.
TEST(JournalLayout, ValuesAsDocumented)
{
    const struct {
        Value value;
        std::string json;
    } cases[] = {
        {textValue(cc::text::fromUtf8("Kovač")), R"({"kind":"text","hex":"4b6f7661e8","readable":"Kovač"})"},
        {textValue("a\"\\\n"), R"({"kind":"text","hex":"61225c0a","readable":"a\"\\\n"})"},
        {textValue(""), R"({"kind":"text","hex":"","readable":""})"},
        {nullValue(Kind::Text), R"({"kind":"text","null":true})"},
        {wideValue(u"Ž\U0001F600"), R"({"kind":"wide","hex":"017dd83dde00","readable":"Ž😀"})"},
        {wideValue(std::u16string{0xD800}), R"({"kind":"wide","hex":"d800","readable":"�"})"},
        {bytesValue(std::string("\x00\xff", 2)), R"({"kind":"bytes","hex":"00ff"})"},
        {doubleValue(0.1), R"({"kind":"double","hex":"3fb999999999999a","readable":"0.1"})"},
    };
    TempFolder folder;
    const auto path = folder.path() / "layout.journal.jsonl";
    std::vector<RowRecord> rows;
    for (const auto& c : cases)
        rows.push_back({"t", {{"k", c.value}}, {}});
    cc::test::writeJournal(path, cc::test::sampleHeader(), rows);

    const std::string file = cc::test::fileBytes(path);
    for (const auto& c : cases)
        EXPECT_NE(file.find(R"("key":[{"column":"k","value":)" + c.json + "}]"), std::string::npos) << c.json;
}

// A table of the default schema is its bare name, as journals always held
// it (a dot in it included); one of another schema an object, which an
// older reader takes for no record rather than for a table of its default
// schema. Both read back as the written form the run carried.
TEST(JournalLayout, TablesOfOtherSchemasAsDocumented)
{
    const struct {
        std::string table; // written form (text/table_name.h)
        std::string json;
    } cases[] = {
        {"t", R"("table":"t")"},
        {"\"a.b\"", R"("table":"a.b")"},
        {"s2.t", R"("table":{"schema":"s2","name":"t"})"},
        {"\"s.x\".\"y.z\"", R"("table":{"schema":"s.x","name":"y.z"})"},
        {"s\x8a.\"\"\"q\"", R"("table":{"schema":"sŠ","name":"\"q"})"},
    };
    TempFolder folder;
    const auto path = folder.path() / "schemas.journal.jsonl";
    std::vector<RowRecord> rows;
    for (const auto& c : cases)
        rows.push_back({c.table, {{"k", textValue("1")}}, {{"c", textValue("a"), textValue("b")}}});
    cc::test::writeJournal(path, cc::test::sampleHeader(), rows);

    const std::string file = cc::test::fileBytes(path);
    for (const auto& c : cases)
        EXPECT_NE(file.find(R"("row":)" + std::to_string(&c - cases + 1) + "," + c.json + R"(,"key":)"),
                  std::string::npos)
            << c.json;
    const auto read = readJournal(path);
    EXPECT_FALSE(read.damage.has_value());
    EXPECT_TRUE(read.rows == rows);
}

TEST(JournalLayout, HeaderAsDocumented)
{
    TempFolder folder;
    const auto path = folder.path() / "layout.journal.jsonl";
    cc::test::writeJournal(path, cc::test::sampleHeader(), {});
    const std::string file = cc::test::fileBytes(path);
    EXPECT_TRUE(file.starts_with(
        R"({"record":"header","format":"codeconvert journal","version":1,"program":"codeconvert-cli test",)"
        R"("dataSource":"Trelun Demo č","user":"Žiga","map":{"from":"^@[]\\~`{}|","to":"ČŽŠĆĐčžšćđ"},)"
        R"("started":"2026-12-14T10:23:07Z","endRecord":true,"crc32":")"))
        << file;
    EXPECT_EQ(file.find(R"("database")"), std::string::npos) << "written when the driver reported none";
    EXPECT_EQ(file.find('\n'), file.size() - 1);
}

// A long value goes to the file in pieces: the line holds exactly what
// the value's record built whole would hold.
TEST(JournalLayout, ALongValueWrittenInPiecesIsTheValueBuiltWhole)
{
    const Value values[] = {textValue(longBytes()), bytesValue(longBytes()), textValue(allBytes() + allBytes())};
    TempFolder folder;
    const auto path = folder.path() / "long.journal.jsonl";
    std::vector<RowRecord> rows;
    for (const auto& v : values)
        rows.push_back({"t", {{"k", textValue("1")}}, {{"c", v, textValue("x")}}});
    cc::test::writeJournal(path, cc::test::sampleHeader(), rows);

    const std::string file = cc::test::fileBytes(path);
    for (const auto& v : values)
        EXPECT_NE(file.find(R"("before":)" + valueJson(v).dump(-1, ' ', false, Json::error_handler_t::strict)
                            + R"(,"after":)"),
                  std::string::npos);
    EXPECT_FALSE(readJournal(path).damage.has_value());
}

// The line of a row as nlohmann's json builds it whole, as every journal
// was written before rows were made directly: the reference each line the
// writer makes is held to, byte for byte.
std::string lineBuiltWhole(const RowRecord& row, std::uint64_t number)
{
    const auto utf8 = [](const std::string& w1250) { return cc::text::toUtf8(w1250); };
    Json j = Json::object();
    j["record"] = "row";
    j["row"] = number;
    j["table"] = utf8(row.table);
    j["key"] = Json::array();
    for (const auto& k : row.key)
        j["key"].push_back(Json{{"column", utf8(k.column)}, {"value", valueJson(k.value)}});
    j["changes"] = Json::array();
    for (const auto& c : row.changes)
        j["changes"].push_back(
            Json{{"column", utf8(c.column)}, {"before", valueJson(c.before)}, {"after", valueJson(c.after)}});
    std::string line = j.dump(-1, ' ', false, Json::error_handler_t::strict);
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(crc32(line)));
    line.pop_back();
    return line + R"(,"crc32":")" + checksum + "\"}";
}

// A group of rows appended with one sync at its end, as the runner writes
// them: lines gather in the writer's buffer, which goes out when full, and
// a long value goes out in pieces from the middle of the buffer. Every
// line is the record built whole, and reads back as the row.
TEST(JournalLayout, AGroupOfRowsIsWrittenAsEachRecordBuiltWhole)
{
    const std::string escapes = "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f";
    std::vector<RowRecord> rows = {
        // Names that need escaping, and Windows-1250 beyond ASCII (0x81 has no character).
        {"t" + escapes + "\x8a\xe8\x81",
         {{"k" + escapes, textValue("1")}},
         {{"\x9e\xa9", textValue("a"), textValue("b")}}},
    };
    for (const auto& c : valueCases())
        rows.push_back({"t", {{"k", c.value}}, {{"c", c.value, textValue(escapes)}}});
    // Lines of some 60 KB each, that fill the buffer (and go past it) one after another.
    for (int i = 0; i < 4; ++i)
        rows.push_back({"t",
                        {{"k", textValue(std::to_string(i))}},
                        {{"c", textValue(std::string(20000, '~')), textValue(allBytes())}}});
    rows.push_back({"t", {{"k", bytesValue(longBytes())}}, {{"c", textValue(escapes), textValue(longBytes())}}});

    TempFolder folder;
    const auto path = folder.path() / "group.journal.jsonl";
    {
        JournalWriter writer(path, cc::test::sampleHeader());
        for (const auto& row : rows)
            writer.append(row);
        writer.sync();
    }

    std::istringstream file(cc::test::fileBytes(path));
    std::string line;
    std::getline(file, line);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        ASSERT_TRUE(std::getline(file, line));
        EXPECT_TRUE(line == lineBuiltWhole(rows[i], i + 1)) << line.substr(0, 300);
    }
    EXPECT_FALSE(std::getline(file, line));
    const JournalContents read = readJournal(path);
    EXPECT_FALSE(read.damage.has_value());
    EXPECT_TRUE(read.rows == rows);
}

} // namespace

// The run's tables and column options come back exactly, names in
// Windows-1250; a journal without them (an older one) reads with none.
TEST(JournalRoundTrip, TheRunsChoicesAreKeptForAResume)
{
    TempFolder folder;
    const auto path = folder.path() / "run.journal.jsonl";
    Header header = cc::test::sampleHeader();
    header.run = RunSettings{{cc::text::fromUtf8("partnerji"), cc::text::fromUtf8("šifre")},
                             {cc::text::fromUtf8("partnerji.eposta")},
                             {cc::text::fromUtf8("šifre.oznake")},
                             "email,url",
                             true};
    cc::test::writeJournal(path, header, cc::test::sampleRows());
    EXPECT_TRUE(readJournal(path).header == header);
    EXPECT_NE(cc::test::fileBytes(path).find(
                  R"("run":{"tables":["partnerji","šifre"],"exclude":["partnerji.eposta"],"include":["šifre.oznake"],"protect":"email,url","readAll":true})"),
              std::string::npos);
}

// A resumed run writes on after the last sound record: a torn last line is
// cut off first, and the rows are numbered on, so that the file reads as one
// journal.
TEST(JournalRoundTrip, AJournalWrittenOnReadsAsOne)
{
    TempFolder folder;
    const auto path = folder.path() / "on.journal.jsonl";
    const auto rows = cc::test::sampleRows();
    ASSERT_GE(rows.size(), 2u);
    cc::test::writeJournal(path, cc::test::sampleHeader(), {rows[0]});
    const std::string sound = cc::test::fileBytes(path);
    {
        std::ofstream torn(path, std::ios::binary | std::ios::app);
        torn << R"({"record":"row","row":2,"table":"par)";
    }
    const JournalEnd end = readJournalEnd(path);
    EXPECT_EQ(end.rows, 1u);
    EXPECT_EQ(end.lastTable, rows[0].table);
    EXPECT_EQ(end.soundBytes, sound.size());
    ASSERT_TRUE(end.damage);
    EXPECT_TRUE(end.damage->incomplete);
    {
        JournalWriter writer(path, end.rows, ContinueAt{end.soundBytes});
        writer.append(rows[1]);
        writer.sync();
    }
    const JournalContents read = readJournal(path);
    EXPECT_FALSE(read.damage);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_TRUE(read.rows[1] == rows[1]);
    EXPECT_THROW(JournalWriter(path, 2, ContinueAt{cc::test::fileBytes(path).size() + 1}), JournalError)
        << "a journal shorter than when it was read";

    // Damage before the end is found (read the thorough way) and named.
    std::string damaged = cc::test::fileBytes(path);
    damaged[damaged.find(R"("row":1,)") + 6] = '7';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    const JournalEnd bad = readJournalEnd(path);
    EXPECT_EQ(bad.rows, 0u);
    ASSERT_TRUE(bad.damage);
    EXPECT_FALSE(bad.damage->incomplete);
    EXPECT_EQ(bad.damage->line, 2u);
    EXPECT_EQ(bad.damage->linesAfter, 1u);
}
