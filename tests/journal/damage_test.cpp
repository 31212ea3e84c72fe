// A journal cut short or damaged: the reader keeps what precedes the first
// unsound line and never reads a changed line as a record.
#include "journal/crc32.h"
#include "journal/error.h"
#include "journal/reader.h"
#include "tests/journal/journal_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cc::journal;
using cc::test::TempFolder;

// The sample journal: header on line 1, three rows on lines 2 to 4.
class JournalDamage : public ::testing::Test {
protected:
    // The three sample rows are written as a journal, then the file is read back as bytes and the
    // offset where each line starts is recorded.
    void SetUp() override
    {
        cc::test::writeJournal(folder.path() / "sample.jsonl", cc::test::sampleHeader(), rows);
        bytes = cc::test::fileBytes(folder.path() / "sample.jsonl");
        // Each '\n' found marks the start of the next line at the byte after it. The ++at moves
        // the search past that newline.
        for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; ++at)
            lineStarts.push_back(at + 1);
        lineStarts.insert(lineStarts.begin(), 0); // lineStarts[n - 1]: where line n starts; last: the end
        // Five entries mean four line starts plus the file's end. This holds only if the file has
        // exactly four lines and ends in '\n'.
        ASSERT_EQ(lineStarts.size(), 5u);
    }

    // The journal is read from memory under the name "test", which is the name that shows up in
    // the expected error messages.
    static JournalContents readText(const std::string& text)
    {
        std::istringstream in(text);
        return readJournal(in, "test");
    }

    // Line n is 1-based and includes its '\n'. For example, line(4) runs from lineStarts[3] to
    // lineStarts[4], which is the end of the file.
    std::string line(std::size_t n) const { return bytes.substr(lineStarts[n - 1], lineStarts[n] - lineStarts[n - 1]); }

    std::vector<RowRecord> firstRows(std::size_t n) const { return {rows.begin(), rows.begin() + long(n)}; }

    TempFolder folder;
    const std::vector<RowRecord> rows = cc::test::sampleRows();
    std::string bytes;
    std::vector<std::size_t> lineStarts;
};

TEST_F(JournalDamage, FileCutAtEveryByteOfItsLastRecord)
{
    const auto path = folder.path() / "cut.jsonl";
    for (std::size_t cut = lineStarts[3]; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(cut));
        }
        const JournalContents read = readJournal(path);
        const bool whole = cut == bytes.size(), gone = cut == lineStarts[3];
        EXPECT_TRUE(read.rows == firstRows(whole ? 3 : 2));
        ASSERT_EQ(read.damage.has_value(), !whole && !gone);
        if (read.damage) {
            EXPECT_EQ(read.damage->line, 4u);
            EXPECT_TRUE(read.damage->incomplete);
            EXPECT_EQ(read.damage->linesAfter, 0u);
            EXPECT_EQ(damageWarning("j", *read.damage),
                      "journal j: line 4 is incomplete (its run stopped while writing it) and is ignored");
        }
    }
}

// Every cut shorter than the whole header line throws, from an empty file up to the header without
// its '\n'. Without a sound header nothing is kept.
TEST_F(JournalDamage, FileCutInsideItsHeaderIsRefused)
{
    for (std::size_t cut = 0; cut < lineStarts[1]; ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_THROW(readText(bytes.substr(0, cut)), JournalError);
    }
}

TEST_F(JournalDamage, EveryChangedByteOfTheLastLineIsDetected)
{
    const std::string last = line(4);
    for (std::size_t i = 0; i < last.size(); ++i) {
        for (unsigned char mask : {0x01, 0x02, 0x10, 0x20, 0x80, 0xFF}) {
            std::string damaged = bytes;
            damaged[lineStarts[3] + i] = static_cast<char>(damaged[lineStarts[3] + i] ^ mask);
            SCOPED_TRACE("byte " + std::to_string(i) + " of the last line xor " + std::to_string(mask));
            const JournalContents read = readText(damaged);
            EXPECT_TRUE(read.rows == firstRows(2));
            ASSERT_TRUE(read.damage.has_value());
            EXPECT_EQ(read.damage->line, 4u);
        }
    }
}

TEST_F(JournalDamage, DamageInTheMiddleStopsTheReading)
{
    std::string damaged = bytes;
    damaged[lineStarts[2] + 20] ^= 0x04; // inside line 3, row 2
    const JournalContents read = readText(damaged);
    EXPECT_TRUE(read.rows == firstRows(1));
    ASSERT_TRUE(read.damage.has_value());
    EXPECT_EQ(read.damage->line, 3u);
    EXPECT_FALSE(read.damage->incomplete);
    EXPECT_EQ(read.damage->linesAfter, 1u);
    EXPECT_EQ(damageWarning("j", *read.damage),
              "journal j: line 3 is damaged (its checksum does not match); it and the 1 line after it are ignored");
}

// Each line here is whole with a sound checksum but stands in the wrong place or holds no record.
// The first two cases show that row numbers are checked in sequence.
TEST_F(JournalDamage, LinesOutOfPlaceAreDamage)
{
    const struct {
        const char* name;
        std::string text;
        std::size_t line;
        const char* reason;
        std::size_t rowsKept;
    } cases[] = {
        {"a row left out", line(1) + line(2) + line(4), 3, "row 3 where row 2 belongs", 1},
        {"a row twice", line(1) + line(2) + line(2) + line(3), 3, "row 1 where row 2 belongs", 1},
        {"a blank line", line(1) + line(2) + "\n" + line(3), 3, "too short to be a record", 1},
        {"Windows line ends", line(1) + line(2).insert(line(2).size() - 1, "\r"), 2, "no checksum at its end", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalContents read = readText(c.text);
        EXPECT_TRUE(read.rows == firstRows(c.rowsKept));
        ASSERT_TRUE(read.damage.has_value());
        EXPECT_EQ(read.damage->line, c.line);
        EXPECT_EQ(read.damage->reason, c.reason);
    }
}

// Two journals joined with cat may be of different runs and data sources,
// in either order: refused whole, naming the line where the second begins,
// also when the first ended in a torn line that swallowed the second's
// header, and when damage comes before the second journal.
TEST_F(JournalDamage, TwoJournalsJoinedAreRefused)
{
    std::string torn = bytes.substr(0, lineStarts[3] + 10); // line 4 cut short
    std::string changed = line(3);
    changed[20] ^= 0x04;
    const struct {
        const char* name;
        std::string text;
        std::size_t line;
    } cases[] = {
        {"joined whole", bytes + bytes, 5},
        {"a second header in the middle", line(1) + line(2) + line(1) + line(3), 3},
        {"the first ends torn", torn + bytes, 5},
        {"damage before the second", line(1) + line(2) + changed + bytes, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // try/catch is used instead of EXPECT_THROW so that the message, with its line number, can
        // be compared. ADD_FAILURE lets the remaining cases still run.
        try {
            readText(c.text);
            ADD_FAILURE() << "read two journals joined";
        } catch (const JournalError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "the journal test holds a second journal from line " + std::to_string(c.line)
                          + " on (two journals joined into one file): nothing is undone from it. Undo each run "
                            "from its own journal");
        }
    }
}

TEST_F(JournalDamage, DamagedHeaderIsRefused)
{
    std::string damaged = bytes;
    damaged[10] ^= 0x01;
    try {
        readText(damaged);
        FAIL() << "read a damaged header";
    } catch (const JournalError& e) {
        EXPECT_STREQ(e.what(),
                     "the journal test has no sound header: line 1 is no journal header (its checksum does not match)");
    }
}

// Lines sealed here by the rule docs/journal-format.md gives: the CRC-32 of the object
// without its checksum member, appended as the last member.
std::string sealed(const std::string& object)
{
    // The buffer holds eight hex digits plus the null that snprintf writes.
    char digits[9];
    // "%08x" keeps leading zeros, so the checksum is eight lowercase hex digits; for example,
    // 0xab12cd is written "00ab12cd".
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(crc32(object)));
    // The object's closing "}" is dropped and the crc32 member, a new "}" and '\n' are appended.
    // For example, {"a":1} becomes {"a":1,"crc32":"…"} followed by '\n'. The object must end in
    // "}" and already hold a member, or a comma would follow "{".
    return object.substr(0, object.size() - 1) + ",\"crc32\":\"" + digits + "\"}\n";
}

// The header is split in two, so tests can put another version between the halves or add a member
// before its final brace.
const std::string kHeaderStart = R"({"record":"header","format":"codeconvert journal",)";
const std::string kHeaderEnd
    = R"("program":"p","dataSource":"d","user":"u","map":{"from":"^","to":"Č"},"started":"2026-12-14T10:23:07Z"})";
const std::string kGoodHeader = kHeaderStart + R"("version":1,)" + kHeaderEnd;

// This is a single change of column c, in the text kind, with hex before and after values.
const std::string kChange = R"({"column":"c","before":{"kind":"text","hex":"7e"},"after":{"kind":"text","hex":"e8"}})";

// Row n with its table, key and changes as JSON text.
std::string rowWith(const std::string& table, const std::string& key, const std::string& changes, int n = 1)
{
    // The table, key and changes are pasted in as raw JSON. Callers therefore pass quoted names
    // such as "\"t\"", and can pass a wrong kind or empty list on purpose.
    return R"({"record":"row","row":)" + std::to_string(n) + R"(,"table":)" + table + R"(,"key":[)" + key
           + R"(],"changes":[)" + changes + "]}";
}

std::string row(const std::string& table, const std::string& value)
{
    // The key is one column, id, with the given value object, and the row carries the single
    // kChange.
    return rowWith(table, R"({"column":"id","value":)" + value + "}", kChange);
}

std::string endRecord(int rows, const std::string& result = "done")
{
    // The ended time is fixed; only the row count and the result vary between callers.
    return R"({"record":"end","rows":)" + std::to_string(rows) + R"(,"ended":"2026-12-14T10:25:00Z","result":")"
           + result + R"("})";
}

// Both lines are sealed, so this checks that the reader accepts content it did not write itself.
TEST(JournalSealedByHand, SoundLineIsRead)
{
    std::istringstream in(sealed(kGoodHeader) + sealed(row(R"("t")", R"({"kind":"wide","hex":"010D"})")));
    const JournalContents read = readJournal(in, "j");
    EXPECT_EQ(read.header.from, "^");
    // The map's "to" is given in the JSON as a UTF-8 character and is expected back as the single
    // byte \xC8.
    EXPECT_EQ(read.header.to, "\xC8");
    ASSERT_EQ(read.rows.size(), 1u);
    // Hex "010D" of kind wide reads back as the one code unit U+010D, with the high byte first.
    EXPECT_TRUE(read.rows[0].key[0].value == wideValue(u"\u010D"));
    EXPECT_FALSE(read.damage.has_value());
}

TEST(JournalSealedByHand, SoundChecksumOverWrongContentIsDamage)
{
    const struct {
        const char* object;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not JSON", R"({"record":"row",})", "not a JSON object"},
        {"unknown record", R"({"record":"final"})", "unknown record \"final\""},
        {"no table", R"({"record":"row","row":1,"key":[],"changes":[]})", "no \"table\""},
        {"table not text", row("7", R"({"kind":"text","hex":""})"), "\"table\" is not a string"},
        {"table not Windows-1250", row(R"("中")", R"({"kind":"text","hex":""})"),
         "\"table\": character U+4E2D at UTF-8 byte 0 cannot be stored in Windows-1250"},
        {"unknown kind", row(R"("t")", R"({"kind":"blob","hex":""})"), "unknown value kind \"blob\""},
        {"odd hex", row(R"("t")", R"({"kind":"text","hex":"abc"})"),
         "\"hex\" holds a character that is no hex digit, or an odd number of them"},
        {"no hex digit", row(R"("t")", R"({"kind":"bytes","hex":"0g"})"),
         "\"hex\" holds a character that is no hex digit, or an odd number of them"},
        {"half a code unit", row(R"("t")", R"({"kind":"wide","hex":"0041ab"})"),
         "wide text whose \"hex\" is not whole code units"},
        {"short double", row(R"("t")", R"({"kind":"double","hex":"3ff00000000000"})"),
         "a double whose \"hex\" is not 8 bytes"},
        {"NULL with hex", row(R"("t")", R"({"kind":"text","null":true,"hex":""})"),
         "a NULL value with \"hex\" or without \"null\": true"},
        {"no hex", row(R"("t")", R"({"kind":"text","readable":"x"})"), "no \"hex\""},
        // Sound values in a record no run writes: never used by an undo.
        {"empty table name", row(R"("")", R"({"kind":"text","hex":"31"})"), "the row has no table"},
        {"no key", rowWith(R"("t")", "", kChange), "the row has no key"},
        {"no changes",
         row(R"("t")", R"({"kind":"text","hex":"31"})")
             .replace(row(R"("t")", R"({"kind":"text","hex":"31"})").find(kChange), kChange.size(), ""),
         "the row has no changed column"},
        {"key column without a name", rowWith(R"("t")", R"({"column":"","value":{"kind":"text","hex":"31"}})", kChange),
         "a column of \"key\" has no name"},
        {"key column twice",
         rowWith(
             R"("t")",
             R"({"column":"id","value":{"kind":"text","hex":"31"}},{"column":"id","value":{"kind":"text","hex":"32"}})",
             kChange),
         "the column \"id\" is in \"key\" twice"},
        {"changed column twice",
         rowWith(R"("t")", R"({"column":"id","value":{"kind":"text","hex":"31"}})", kChange + "," + kChange),
         "the column \"c\" is in \"changes\" twice"},
        {"change without a column name",
         rowWith(R"("t")", R"({"column":"id","value":{"kind":"text","hex":"31"}})",
                 R"({"column":"","before":{"kind":"text","hex":"7e"},"after":{"kind":"text","hex":"e8"}})"),
         "a column of \"changes\" has no name"},
        {"end record without a count", R"({"record":"end","ended":"2026-12-14T10:25:00Z","result":"done"})",
         "the end record counts no rows"},
        {"end record of another result", endRecord(0, "maybe"),
         "the end record's result \"maybe\" is none of done, failed, interrupted"},
        {"end record counting other rows", endRecord(1), "the end record counts 1 rows where 0 come before it"},
    };
    // In the "no changes" case, row() is called twice but yields the same text, so the offset
    // found in one is valid in the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        std::istringstream in(sealed(kGoodHeader) + sealed(c.text));
        const JournalContents read = readJournal(in, "j");
        EXPECT_TRUE(read.rows.empty());
        ASSERT_TRUE(read.damage.has_value());
        EXPECT_EQ(read.damage->line, 2u);
        EXPECT_EQ(read.damage->reason, c.reason);
    }
}

TEST(JournalSealedByHand, HeaderThatIsNoneOfOursIsRefused)
{
    const struct {
        const char* header;
        std::string text;
        const char* message;
    } cases[] = {
        {"newer version", kHeaderStart + R"("version":2,)" + kHeaderEnd,
         "format version 2, which this program does not know (it reads 1)"},
        {"other format", R"({"record":"header","format":"x","version":1})", "not a codeconvert journal"},
        {"a row first", row(R"("t")", R"({"kind":"text","hex":""})"), "it is a row, not the header"},
        {"date that does not exist",
         kHeaderStart + R"("version":1,)"
             + R"("program":"p","dataSource":"d","user":"u","map":{"from":"^","to":"Č"},"started":"2026-02-30T10:23:07Z"})",
         "\"started\" is not a UTC time such as 2026-12-14T10:23:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        std::istringstream in(sealed(c.text));
        try {
            readJournal(in, "j");
            ADD_FAILURE() << "read it";
        } catch (const JournalError& e) {
            EXPECT_EQ(e.what(), "the journal j has no sound header: line 1 is no journal header ("
                                    + std::string(c.message) + ")");
        }
    }
}

} // namespace

namespace {

// The end record: the journal closes with it after its last row; a journal
// whose header promises one and has none may miss records at its end.
TEST(JournalEnd, TheEndRecordClosesTheJournal)
{
    // The header is rebuilt with an "endRecord": true member before its closing brace, so it
    // promises an end record.
    const std::string header
        = kHeaderStart + R"("version":1,)" + kHeaderEnd.substr(0, kHeaderEnd.size() - 1) + R"(,"endRecord":true})";
    const std::string row1 = sealed(row(R"("t")", R"({"kind":"text","hex":"31"})"));
    // Row 2 carries row number 2 and its own key, so the two rows run in sequence.
    const std::string row2
        = sealed(rowWith(R"("t")", R"({"column":"id","value":{"kind":"text","hex":"32"}})", kChange, 2));
    {
        // An end record whose result is "interrupted" still closes the journal: endMissing is
        // false and there is no damage.
        std::istringstream in(sealed(header) + row1 + row2 + sealed(endRecord(2, "interrupted")));
        const JournalContents read = readJournal(in, "j");
        EXPECT_TRUE(read.header.endRecord);
        EXPECT_EQ(read.rows.size(), 2u);
        ASSERT_TRUE(read.end.has_value());
        EXPECT_EQ(read.end->rows, 2u);
        EXPECT_EQ(read.end->result, "interrupted");
        EXPECT_FALSE(read.damage.has_value());
        EXPECT_FALSE(endMissing(read.header, read.end));
    }
    // Cut at a line boundary, or torn in its last line: no end record.
    for (const std::string& text : {sealed(header) + row1, sealed(header) + row1 + row2.substr(0, 20)}) {
        std::istringstream in(text);
        const JournalContents read = readJournal(in, "j");
        EXPECT_EQ(read.rows.size(), 1u);
        EXPECT_FALSE(read.end.has_value());
        EXPECT_TRUE(endMissing(read.header, read.end));
    }
    // A journal of before the end record: its end cannot be told.
    {
        // kGoodHeader has no endRecord member, so a missing end is not reported.
        std::istringstream in(sealed(kGoodHeader) + row1);
        const JournalContents read = readJournal(in, "j");
        EXPECT_FALSE(read.header.endRecord);
        EXPECT_FALSE(endMissing(read.header, read.end));
    }
    // A line after the end record is damage; a second journal there is refused.
    {
        std::istringstream in(sealed(header) + row1 + sealed(endRecord(1)) + row2);
        const JournalContents read = readJournal(in, "j");
        ASSERT_TRUE(read.end.has_value());
        ASSERT_TRUE(read.damage.has_value());
        EXPECT_EQ(read.damage->line, 4u);
        EXPECT_EQ(read.damage->reason, "it follows the end record");
    }
    {
        // A sealed header after the end record throws instead, the same way two joined journals
        // do.
        std::istringstream in(sealed(header) + row1 + sealed(endRecord(1)) + sealed(header) + row1);
        EXPECT_THROW(readJournal(in, "j"), JournalError);
    }
}

} // namespace
