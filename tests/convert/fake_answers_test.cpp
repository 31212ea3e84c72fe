// Answers no driver on this machine gives, scripted in front of the real
// driver: wide text columns and a long value of unknown length.

#include "odbc/api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/spy_api.h"

#include <cstring>

namespace cc::test {
namespace {

using FakeAnswersTest = EngineTest;

// Reports column 2 as wide text holding `value`, and takes the place of the
// driver for the UPDATE, keeping what it was given.
class WideColumn : public SpyApi {
public:
    // The wide text handed back for column 2 in place of what the driver holds.
    std::u16string value;
    struct Bound {
        SQLSMALLINT cType, sqlType;
        std::string bytes;
    };
    // Indexed by parameter number minus one, so the vector grows to the highest number bound on
    // the UPDATE.
    std::vector<Bound> parameters;

    SQLRETURN DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameMax, SQLSMALLINT* nameLen,
                          SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) override
    {
        // The real driver still fills name, size, digits and nullability; only the type of column
        // 2 (w in these tests) is turned into wide text.
        SQLRETURN rc = SpyApi::DescribeCol(stmt, column, name, nameMax, nameLen, type, size, digits, nullable);
        if (column == 2)
            *type = SQL_WVARCHAR;
        return rc;
    }
    SQLRETURN GetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLen,
                      SQLLEN* indicator) override
    {
        if (column != 2 || cType != SQL_C_WCHAR)
            return SpyApi::GetData(stmt, column, cType, buffer, bufferLen, indicator);
        // The byte length without the terminator: the nine characters of the tests give 18 bytes,
        // so only a buffer of at least 20 bytes gets the value.
        const std::size_t bytes = value.size() * sizeof(char16_t);
        *indicator = static_cast<SQLLEN>(bytes);
        // Its length alone (no room), or all of it.
        if (static_cast<std::size_t>(bufferLen) < bytes + sizeof(char16_t)) {
            // A buffer that is too small must be the zero-length probe for the length; any other
            // short buffer fails the test.
            EXPECT_EQ(bufferLen, 0) << "a part of the value was asked for";
            return SQL_SUCCESS_WITH_INFO;
        }
        std::memcpy(buffer, value.data(), bytes);
        // Ends the copy with a two-byte zero, as a wide-text read does.
        std::memset(static_cast<char*>(buffer) + bytes, 0, sizeof(char16_t));
        return SQL_SUCCESS;
    }
    SQLRETURN Prepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) override
    {
        // Only a statement whose text starts with UPDATE is remembered, and a later one replaces
        // an earlier one.
        if (std::strncmp(reinterpret_cast<char*>(text), "UPDATE", 6) == 0)
            update = stmt;
        return SpyApi::Prepare(stmt, text, length);
    }
    SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                            SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER buffer, SQLLEN bufferLen,
                            SQLLEN* indicator) override
    {
        if (stmt == update) {
            // Parameters may be bound in any order; number starts at 1.
            parameters.resize(std::max<std::size_t>(parameters.size(), number));
            parameters[number - 1]
                = {cType, sqlType,
                   *indicator < 0 ? std::string()
                                  : std::string(static_cast<char*>(buffer), static_cast<std::size_t>(*indicator))};
        }
        // The binding still reaches the real driver.
        return SpyApi::BindParameter(stmt, number, ioType, cType, sqlType, size, digits, buffer, bufferLen, indicator);
    }
    // The UPDATE never runs on the driver, so the table keeps 'x'; RowCount then reports one row
    // so the run counts the write as done.
    SQLRETURN Execute(SQLHSTMT stmt) override { return stmt == update ? SQL_SUCCESS : SpyApi::Execute(stmt); }
    SQLRETURN RowCount(SQLHSTMT stmt, SQLLEN* count) override
    {
        if (stmt != update)
            return SpyApi::RowCount(stmt, count);
        *count = 1;
        return SQL_SUCCESS;
    }

private:
    // Null until an UPDATE is prepared, so no statement matches it before then.
    SQLHSTMT update = SQL_NULL_HANDLE;
};

TEST_F(FakeAnswersTest, WideTextIsConvertedByCharacterAndKeepsWhatWindows1250CannotHold)
{
    table("wide", "id int primary key, w varchar(20)");
    sql.exec("INSERT INTO wide VALUES (1, 'x')");
    WideColumn fake;
    fake.value = u"\u0416~[ \u2605 x\t "; // Cyrillic Zhe and a star are not in Windows-1250
    odbc::ScopedApi seam(fake);
    connect();
    run({"wide"});
    ASSERT_EQ(fake.parameters.size(), 3u); // w, the key, and w as read
    // '~' becomes U+010D and '[' U+0160; Zhe, the star, the tab and the trailing blank pass
    // through as they were.
    const std::u16string written = u"\u0416\u010D\u0160 \u2605 x\t ";
    auto bytes = [](const std::u16string& s) {
        return std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t));
    };
    // Parameters 0 and 2 are text; 1 is the key.
    for (std::size_t n : {0u, 2u}) {
        EXPECT_EQ(fake.parameters[n].cType, SQL_C_WCHAR);
        EXPECT_EQ(fake.parameters[n].sqlType, SQL_WVARCHAR);
    }
    EXPECT_EQ(fake.parameters[0].bytes, bytes(written));
    EXPECT_EQ(fake.parameters[2].bytes, bytes(fake.value));
}

TEST_F(FakeAnswersTest, WideTextKeepsWhatTheTextHookKeeps)
{
    table("wide", "id int primary key, w varchar(20)");
    sql.exec("INSERT INTO wide VALUES (1, 'x')");
    WideColumn fake;
    fake.value = u"\u0416~[ \u2605 x\t ";
    odbc::ScopedApi seam(fake);
    connect();
    // Keeps "[": the hook sees the text as Windows-1250, "?" for what it
    // cannot hold, position for position.
    std::vector<std::string> seen;
    converter.Options.keepText = [&](const std::string& column, std::string_view value, const convert::KeepPart& keep) {
        seen.push_back(column + "=" + std::string(value));
        // The part kept from position 2 covers '[', while the '~' at position 1 is still
        // converted, as the written value below shows.
        keep(2, 3);
    };
    run({"wide"});
    // The hook's text ends at "x": the trailing tab and blank are not shown to it, though the
    // written value keeps them.
    EXPECT_EQ(seen, (std::vector<std::string>{"w=?~[ ? x"}));
    ASSERT_EQ(fake.parameters.size(), 3u); // w, the key, and w as read
    const std::u16string written = u"\u0416\u010D[ \u2605 x\t ";
    EXPECT_EQ(fake.parameters[0].bytes,
              std::string(reinterpret_cast<const char*>(written.data()), written.size() * sizeof(char16_t)));
}

TEST_F(FakeAnswersTest, ALongValueOfUnknownLengthStopsTheRun)
{
    table("blobs", "id int primary key, note text");
    sql.exec("INSERT INTO blobs VALUES (1, '[')");
    struct NoTotal : SpyApi {
        bool armed = false; // the table listing reads column 2 too
        SQLRETURN GetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLen,
                          SQLLEN* indicator) override
        {
            // The real read fills the buffer first; only its indicator is replaced.
            SQLRETURN rc = SpyApi::GetData(stmt, column, cType, buffer, bufferLen, indicator);
            if (armed && column == 2)
                *indicator = SQL_NO_TOTAL;
            return rc;
        }
    } fake;
    odbc::ScopedApi seam(fake);
    connect();
    // Armed after connecting, so the table listing reads normally.
    fake.armed = true;
    EXPECT_EQ(failure([&] { run({"blobs"}); }),
              "Unable to retrieve blob.  You may have to increase the BlobSize property.");
    converter.tbTable.setSql(""); // release SQLite's lock before the check
    // The note is still '[': the run stopped before writing it.
    EXPECT_EQ(text("SELECT note FROM blobs"), "[");
}

} // namespace
} // namespace cc::test
