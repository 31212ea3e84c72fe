// The ODBC result check and the long-value read, against a scripted fake
// put in front of the driver manager: answers no real driver gives on
// demand (records past the real ones, over-long texts, short deliveries).
#include "datasource/connection.h"
#include "errors/errors.h"
#include "odbc/api.h"
#include "odbc/check.h"
#include "odbc/read_value.h"
#include "odbc/statement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using cc::EODBC;
using cc::HandleKind;
using cc::TErrorRec;

// Decides what GetDiagRec answers for a record number beyond the scripted records.
enum class Past {
    NoData,       // SQL_NO_DATA for record numbers past the real ones
    EmptySuccess, // SQL_SUCCESS with empty state and text
    Error,        // SQL_ERROR
};

// Stands in for the driver manager once installed with ScopedApi: diagnostics come from records,
// SQLGetData hands out value piece by piece, and each call is logged so the tests can inspect what
// was asked.
class FakeOdbc : public cc::odbc::Api {
public:
    // Diagnostics.
    std::vector<TErrorRec> records;
    Past past = Past::NoData;
    // When set, GetDiagField answers SQL_DIAG_NUMBER on record 0 with this count, which need not
    // match records.size().
    std::optional<SQLINTEGER> diagNumber; // none: SQL_DIAG_NUMBER fails
    // Counts GetDiagRec and GetDiagField calls, so a test can prove that no diagnostic was read.
    int diagCalls = 0;
    std::vector<SQLSMALLINT> typesSeen;
    std::vector<SQLHANDLE> handlesSeen;

    // GetData.
    std::optional<std::string> value; // none: NULL
    // Report SQL_NO_TOTAL instead of the remaining length, on the first call or on the later ones.
    bool noTotalFirst = false;
    bool noTotalLater = false;
    // Once more calls than this have been made, GetData answers SQL_NO_DATA even with bytes left,
    // like a driver that stops short.
    std::size_t deliveringCalls = 1000; // calls past this answer SQL_NO_DATA
    // When set, every GetData call returns this code and touches neither buffer nor indicator.
    std::optional<SQLRETURN> getDataFails;
    struct GetDataCall {
        SQLUSMALLINT column;
        SQLSMALLINT cType;
        SQLLEN bufferLen;
    };
    std::vector<GetDataCall> getDataCalls;

    // Record numbers start at 1, so record n answers records[n-1]; 0 or below is an error, and
    // numbers past the end follow past.
    SQLRETURN GetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                         SQLCHAR* text, SQLSMALLINT max, SQLSMALLINT* length) override
    {
        ++diagCalls;
        typesSeen.push_back(type);
        handlesSeen.push_back(handle);
        if (record < 1)
            return SQL_ERROR;
        if (static_cast<std::size_t>(record) <= records.size())
            return answer(records[record - 1], state, native, text, max, length);
        switch (past) {
        case Past::NoData: return SQL_NO_DATA;
        case Past::EmptySuccess: return answer(TErrorRec{}, state, native, text, max, length);
        case Past::Error: return SQL_ERROR;
        }
        // Reached only for a past outside the three listed values.
        return SQL_ERROR;
    }

    // Only the count on the header record is answered; every other field, and the count while
    // diagNumber is empty, fails.
    SQLRETURN GetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                           SQLSMALLINT, SQLSMALLINT*) override
    {
        ++diagCalls;
        typesSeen.push_back(type);
        handlesSeen.push_back(handle);
        if (record == 0 && field == SQL_DIAG_NUMBER && diagNumber) {
            *static_cast<SQLINTEGER*>(value) = *diagNumber;
            return SQL_SUCCESS;
        }
        return SQL_ERROR;
    }

    SQLRETURN GetData(SQLHSTMT, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLen,
                      SQLLEN* indicator) override
    {
        getDataCalls.push_back({column, cType, bufferLen});
        // The first call is told apart because it must deliver even an empty value.
        const bool first = getDataCalls.size() == 1;
        if (getDataFails)
            return *getDataFails;
        if (!value) {
            *indicator = SQL_NULL_DATA;
            return SQL_SUCCESS;
        }
        // The end of the value gives SQL_NO_DATA only from the second call on; for an empty value
        // the first call returns SQL_SUCCESS with an indicator of 0.
        if (getDataCalls.size() > deliveringCalls || (!first && offset_ >= value->size()))
            return SQL_NO_DATA;
        // Bytes kept for the terminator: one for narrow text, one SQLWCHAR for wide text, none for
        // binary.
        const std::size_t term = cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 0;
        std::size_t room = static_cast<std::size_t>(bufferLen) > term ? static_cast<std::size_t>(bufferLen) - term : 0;
        // Wide text is cut only at whole units, so a 5-byte SQL_C_WCHAR buffer carries 2 bytes,
        // not 3.
        if (cType == SQL_C_WCHAR)
            room -= room % sizeof(SQLWCHAR);
        const std::size_t remaining = value->size() - offset_;
        const std::size_t n = std::min(room, remaining);
        std::memcpy(buffer, value->data() + offset_, n);
        std::memset(static_cast<char*>(buffer) + n, 0, term);
        offset_ += n;
        *indicator = (first ? noTotalFirst : noTotalLater) ? SQL_NO_TOTAL : static_cast<SQLLEN>(remaining);
        // SQL_SUCCESS_WITH_INFO while bytes remain after this call, SQL_SUCCESS on the call that
        // copies the last of them.
        return n < remaining ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }

    // Just enough for a connection handle and a statement handle without a
    // database; the environment stays the driver manager's own.
    SQLRETURN AllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) override
    {
        // Only the environment comes from the real driver manager; connection and statement
        // handles are the addresses of dbc_ and stmt_, distinct and non-null without any database.
        if (type == SQL_HANDLE_ENV)
            return Api::AllocHandle(type, input, output);
        *output = type == SQL_HANDLE_DBC ? static_cast<SQLHANDLE>(&dbc_) : static_cast<SQLHANDLE>(&stmt_);
        return SQL_SUCCESS;
    }
    SQLRETURN FreeHandle(SQLSMALLINT type, SQLHANDLE handle) override
    {
        // Handles the fake made up are released by doing nothing.
        return type == SQL_HANDLE_ENV ? Api::FreeHandle(type, handle) : SQL_SUCCESS;
    }
    SQLRETURN GetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) override { return SQL_ERROR; }
    SQLRETURN SetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) override { return SQL_SUCCESS; }
    SQLRETURN FreeStmt(SQLHSTMT, SQLUSMALLINT) override { return SQL_SUCCESS; }

private:
    // Like a driver: state in 6 bytes, at most max-1 text bytes plus NUL,
    // the full length reported, SQL_SUCCESS_WITH_INFO when cut.
    static SQLRETURN answer(const TErrorRec& r, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT max,
                            SQLSMALLINT* length)
    {
        // The state buffer is taken to hold 6 bytes: all are cleared, then at most 5 state
        // characters copied, so a short or empty state stays terminated.
        std::memset(state, 0, 6);
        std::memcpy(state, r.SqlState.data(), std::min<std::size_t>(r.SqlState.size(), 5));
        *native = r.NativeError;
        // With max 0 nothing is written to text, yet length still reports the full size.
        const std::size_t room = max > 0 ? static_cast<std::size_t>(max) - 1 : 0;
        const std::size_t n = std::min(room, r.Message.size());
        if (max > 0) {
            std::memcpy(text, r.Message.data(), n);
            text[n] = 0;
        }
        if (length)
            *length = static_cast<SQLSMALLINT>(r.Message.size());
        // For a 600-byte message and a max of 256, 255 bytes arrive, length says 600, and the
        // answer is SQL_SUCCESS_WITH_INFO.
        return n < r.Message.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }

    // Only their addresses are used, as handles.
    static inline int dbc_ = 0, stmt_ = 0;
    // Bytes of value already delivered; it carries over from call to call, so one fake serves one
    // read.
    std::size_t offset_ = 0;
};

// The record the check gives when it could read none, and adds after the records read when reading
// then fails, as the cases below expect.
const TErrorRec kUnableToRetrieve{"", 0, "Unable to Retrieve ODBC Error"};

int dummy;
// An address used only as a handle; the fake records it but never reads through it.
const SQLHANDLE kHandle = &dummy;

// The EODBC check raises for rc; fails the test when it raises nothing.
std::optional<EODBC> raised(SQLRETURN rc, HandleKind kind = HandleKind::Statement,
                            cc::odbc::Connection* connection = nullptr)
{
    try {
        // Without a connection an empty ConnectionRef is passed.
        cc::odbc::check(rc, kind, kHandle, connection ? connection->ref() : cc::odbc::ConnectionRef());
    } catch (const EODBC& e) {
        return e;
    }
    // Reached when check returns, which for the codes passed here counts as a failure.
    ADD_FAILURE() << "no EODBC for return code " << rc;
    return std::nullopt;
}

TEST(OdbcCheck, SuccessAndWarningRaiseNothingAndReadNoDiagnostics)
{
    // A record is scripted so that any attempt to read it would show in diagCalls.
    for (SQLRETURN rc : {SQLRETURN(SQL_SUCCESS), SQLRETURN(SQL_SUCCESS_WITH_INFO)}) {
        SCOPED_TRACE(rc);
        FakeOdbc fake;
        fake.records = {{"01004", 1, "String data, right truncated"}};
        cc::odbc::ScopedApi scope(fake);
        // check hands back the code it was given.
        EXPECT_EQ(cc::odbc::check(rc, HandleKind::Statement, kHandle, {}), rc);
        EXPECT_TRUE(cc::odbc::checkData(rc, HandleKind::Statement, kHandle, {}));
        EXPECT_EQ(fake.diagCalls, 0);
    }
}

TEST(OdbcCheck, CheckDataTakesNoDataAsTheEndOfTheRows)
{
    FakeOdbc fake;
    cc::odbc::ScopedApi scope(fake);
    // SQL_NO_DATA is an answer here, not an error, so no diagnostic is read.
    EXPECT_FALSE(cc::odbc::checkData(SQL_NO_DATA, HandleKind::Statement, kHandle, {}));
    EXPECT_EQ(fake.diagCalls, 0);
    fake.records = {{"HY000", 7, "General error"}};
    try {
        cc::odbc::checkData(SQL_ERROR, HandleKind::Statement, kHandle, {});
        ADD_FAILURE() << "no EODBC for SQL_ERROR";
    } catch (const EODBC& e) {
        // Apart from SQL_NO_DATA, checkData fails like check, with the records read from the
        // handle.
        EXPECT_EQ(e.records(), fake.records);
    }
}

// SQL_ERROR: the records the driver gives, read until it has no more.
TEST(OdbcCheck, ErrorCarriesTheDiagnosticRecords)
{
    std::string longText;
    // 600 letters cycling through a to z, longer than the text the check gets back.
    for (int i = 0; i < 600; ++i)
        longText += static_cast<char>('a' + i % 26);

    const std::vector<TErrorRec> three = {
        {"42S02", 208, "Invalid object name 'Orders'."},
        {"42000", 8180, "Statement(s) could not be prepared."},
        {"01000", 0, "Third"},
    };
    struct Case {
        const char* name;
        std::vector<TErrorRec> scripted;
        Past past;
        std::optional<SQLINTEGER> diagNumber;
        std::vector<TErrorRec> expected;
    };
    // Reading stops at SQL_NO_DATA, at the SQL_DIAG_NUMBER count when there is one, or at a record
    // with neither state nor text; an error while reading adds kUnableToRetrieve after the records
    // already read, and no record at all gives kUnableToRetrieve alone.
    const Case cases[] = {
        {"three records, no count", three, Past::NoData, std::nullopt, three},
        {"three records, counted", three, Past::NoData, 3, three},
        {"no record", {}, Past::NoData, std::nullopt, {kUnableToRetrieve}},
        {"no record, counted 0", {}, Past::NoData, 0, {kUnableToRetrieve}},
        {"empty records past the real ones",
         {three[0], three[1]},
         Past::EmptySuccess,
         std::nullopt,
         {three[0], three[1]}},
        {"empty records only", {}, Past::EmptySuccess, std::nullopt, {kUnableToRetrieve}},
        {"the count bounds the loop", three, Past::EmptySuccess, 2, {three[0], three[1]}},
        {"the count bounds the loop, no data past", three, Past::NoData, 1, {three[0]}},
        {"error after one record", {three[0]}, Past::Error, std::nullopt, {three[0], kUnableToRetrieve}},
        {"error at once", {}, Past::Error, std::nullopt, {kUnableToRetrieve}},
        {"state without text and text without state are records",
         {{"HY000", 1, ""}, {"", 2, "Only text"}},
         Past::NoData,
         std::nullopt,
         {{"HY000", 1, ""}, {"", 2, "Only text"}}},
        {"a 600-character text arrives cut to 255",
         {{"42000", 50000, longText}, three[2]},
         Past::NoData,
         std::nullopt,
         {{"42000", 50000, longText.substr(0, 255)}, three[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOdbc fake;
        fake.records = c.scripted;
        fake.past = c.past;
        fake.diagNumber = c.diagNumber;
        cc::odbc::ScopedApi scope(fake);
        const auto e = raised(SQL_ERROR);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->records(), c.expected);
        // The message and what() both carry the first record's text.
        EXPECT_EQ(e->message(), c.expected.front().Message);
        EXPECT_STREQ(e->what(), c.expected.front().Message.c_str());
        EXPECT_EQ(e->returnCode(), SQL_ERROR);
    }
}

TEST(OdbcCheck, RecordsAreReadFromTheFailedHandleOfItsKind)
{
    struct Case {
        HandleKind kind;
        SQLSMALLINT type;
    };
    const Case cases[] = {
        {HandleKind::Environment, SQL_HANDLE_ENV},
        {HandleKind::Connection, SQL_HANDLE_DBC},
        {HandleKind::Statement, SQL_HANDLE_STMT},
    };
    // Used only for the reference the error keeps; its address is what gets compared.
    cc::datasource::Connection connection; // never opened
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FakeOdbc fake;
        fake.records = {{"08S01", 10054, "Communication link failure"}};
        cc::odbc::ScopedApi scope(fake);
        const auto e = raised(SQL_ERROR, c.kind, &connection);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind(), c.kind);
        EXPECT_EQ(e->connection(), &connection);
        EXPECT_EQ(e->records(), fake.records);
        ASSERT_FALSE(fake.typesSeen.empty());
        // Every diagnostic call, not only the first, must name the handle type of kind and the
        // failed handle itself.
        for (std::size_t i = 0; i < fake.typesSeen.size(); ++i) {
            EXPECT_EQ(fake.typesSeen[i], c.type);
            EXPECT_EQ(fake.handlesSeen[i], kHandle);
        }
    }
}

TEST(OdbcCheck, OtherReturnCodesGetAMadeUpRecord)
{
    struct Case {
        SQLRETURN rc;
        const char* message;
    };
    const Case cases[] = {
        {SQL_INVALID_HANDLE, "Invalid ODBC Handle"},
        {SQL_NO_DATA, "No Data Found"},
        {SQL_NEED_DATA, "ODBC Return Code 99"},
        {SQL_STILL_EXECUTING, "ODBC Return Code 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FakeOdbc fake;
        fake.records = {{"HY000", 1, "A record that must not be used"}};
        cc::odbc::ScopedApi scope(fake);
        const auto e = raised(c.rc);
        ASSERT_TRUE(e);
        // The scripted record is ignored: the error holds one made-up record with empty state,
        // native code 0 and a fixed text, "ODBC Return Code" with the number for codes without a
        // name of their own.
        EXPECT_EQ(e->records(), (std::vector<TErrorRec>{{"", 0, c.message}}));
        EXPECT_EQ(e->message(), c.message);
        EXPECT_EQ(e->returnCode(), c.rc);
    }
}

TEST(OdbcCheck, ConnectionLostWhenAnyStateIsOfClass08)
{
    struct Case {
        std::vector<std::string> states;
        bool lost;
    };
    // Only the first two characters count: "HY080" holds "08" further in, and "0" and "" are too
    // short.
    const Case cases[] = {
        {{"08S01"}, true},
        {{"08001"}, true},
        {{"HY000", "08003"}, true},
        {{"HY000"}, false},
        {{"01000", "42S02"}, false},
        {{"HY080"}, false},
        {{"80000"}, false},
        {{"0"}, false},
        {{""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.states));
        std::vector<TErrorRec> records;
        for (const auto& s : c.states)
            records.push_back({s, 1, "text"});
        // Built directly, so no diagnostic call is involved.
        const EODBC e(HandleKind::Connection, {}, SQL_ERROR, records);
        EXPECT_EQ(e.connectionLost(), c.lost);
    }
}

// readWhole through a statement on a connection that exists only in the fake.
class ReadWhole : public testing::Test {
protected:
    // Serves the tests that script it directly; tests with cases install a fresh fake per case
    // over it.
    FakeOdbc fake;
    // Declared after fake and before connection, so it is installed once the fake exists and
    // removed before the fake is destroyed.
    cc::odbc::ScopedApi scope{fake};
    cc::datasource::Connection connection;

    // The buffer length of each SQLGetData call, each for column 3 in cType.
    static std::vector<SQLLEN> bufferLengths(const FakeOdbc& script, SQLSMALLINT cType)
    {
        // Also checks that every call asked for column 3 in cType.
        std::vector<SQLLEN> lens;
        for (const auto& call : script.getDataCalls) {
            EXPECT_EQ(call.column, 3);
            EXPECT_EQ(call.cType, cType);
            lens.push_back(call.bufferLen);
        }
        return lens;
    }
    // "ČŽŠĆĐ" as the bytes of UTF-16.
    static std::string wideText()
    {
        // Five UTF-16 units, 10 bytes, in native byte order as SQL_C_WCHAR data arrives.
        const std::u16string wide = u"\u010C\u017D\u0160\u0106\u0110";
        return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
    }
};

TEST_F(ReadWhole, AsksForTheLengthThenForTheWholeValue)
{
    const std::string wideBytes = wideText();
    struct Case {
        const char* name;
        SQLSMALLINT cType;
        std::string value;
        std::vector<SQLLEN> bufferLens;
    };
    // A first call with buffer length 0 learns the length, then one call asks for all of it plus
    // the terminator: 10 narrow bytes take 11, 6 binary bytes 6, 10 wide bytes 12, and 70000 bytes
    // 70001 though that exceeds a piece; an empty value ends after the first call, which reports 0
    // with SQL_SUCCESS.
    const Case cases[] = {
        {"text", SQL_C_CHAR, "abcdefghij", {0, 11}},
        {"empty, not NULL", SQL_C_CHAR, "", {0}},
        {"binary has no terminator", SQL_C_BINARY, std::string("\0\x01\xFF\x03\x04\x05", 6), {0, 6}},
        {"wide text has a two-byte terminator", SQL_C_WCHAR, wideBytes, {0, 12}},
        {"longer than a piece", SQL_C_CHAR, std::string(70000, 'x'), {0, 70001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOdbc script;
        // Installed over the fixture's fake, so offset_ and the call log start fresh for each
        // case.
        cc::odbc::ScopedApi inner(script);
        script.value = c.value;
        cc::odbc::Statement statement(connection);
        const auto read = cc::odbc::readWhole(statement, 3, c.cType);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.value);
        EXPECT_EQ(bufferLengths(script, c.cType), c.bufferLens);
    }
}

TEST_F(ReadWhole, PiecesAskOnlyForWhatIsMissing)
{
    const std::string wideBytes = wideText();
    struct Case {
        const char* name;
        SQLSMALLINT cType;
        std::string value;
        std::size_t piece;
        bool noTotalLater;
        std::vector<SQLLEN> bufferLens;
    };
    // Each call asks for at most one piece or the bytes still missing, plus the terminator:
    // "abcdefghij" in 4-byte pieces asks 5, 5, then 3 for the last 2; 10 wide bytes go as 4, 4 and
    // 2 through 6, 6 and 4; the default piece gives 32769 twice, then 70000 - 65536 + 1.
    const Case cases[] = {
        {"three pieces", SQL_C_CHAR, "abcdefghij", 4, false, {5, 5, 3}},
        {"two whole pieces", SQL_C_CHAR, "abcdefgh", 4, false, {5, 5}},
        {"one whole piece", SQL_C_CHAR, "abcd", 4, false, {5}},
        {"shorter than a piece", SQL_C_CHAR, "ab", 4, false, {5}},
        {"empty, not NULL", SQL_C_CHAR, "", 4, false, {5}},
        {"binary has no terminator", SQL_C_BINARY, std::string("\0\x01\xFF\x03\x04\x05", 6), 4, false, {4, 2}},
        {"wide text has a two-byte terminator", SQL_C_WCHAR, wideBytes, 4, false, {6, 6, 4}},
        {"later pieces without a total", SQL_C_CHAR, "abcdefghij", 4, true, {5, 5, 3}},
        {"default piece size",
         SQL_C_CHAR,
         std::string(70000, 'x'),
         cc::odbc::kPieceSize,
         false,
         {32769, 32769, 70000 - 65536 + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOdbc script;
        cc::odbc::ScopedApi inner(script);
        script.value = c.value;
        script.noTotalLater = c.noTotalLater;
        cc::odbc::Statement statement(connection);
        std::string read;
        std::size_t told = 0;
        ASSERT_TRUE(cc::odbc::readPieces(
            statement, 3, c.cType,
            [&](std::string_view bytes, std::size_t total) {
                read.append(bytes);
                told = total;
            },
            c.piece));
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(told, c.value.size());
        EXPECT_EQ(bufferLengths(script, c.cType), c.bufferLens);
    }
}

TEST_F(ReadWhole, NullGivesNoValue)
{
    // With no value the fake answers SQL_NULL_DATA on the first call.
    fake.value.reset();
    cc::odbc::Statement statement(connection);
    EXPECT_FALSE(cc::odbc::readWhole(statement, 1, SQL_C_CHAR, 4));
    // NULL is known from the first call, so nothing more is asked.
    EXPECT_EQ(fake.getDataCalls.size(), 1u);
}

TEST_F(ReadWhole, ADriverThatCannotTellTheLengthFailsTheRead)
{
    fake.value = "abcdefghij";
    fake.noTotalFirst = true;
    cc::odbc::Statement statement(connection);
    EXPECT_THROW(cc::odbc::readWhole(statement, 1, SQL_C_CHAR, 4), cc::EODBCExpress);
    // At once: nothing more is asked of a driver that cannot say how much.
    EXPECT_EQ(fake.getDataCalls.size(), 1u);
}

TEST_F(ReadWhole, ADriverThatStopsShortFailsTheRead)
{
    fake.value = "abcdefghij";
    // The length call delivers, and the call for the bytes gets SQL_NO_DATA.
    fake.deliveringCalls = 1; // tells the length, then gives nothing
    cc::odbc::Statement statement(connection);
    EXPECT_THROW(cc::odbc::readWhole(statement, 1, SQL_C_CHAR, 4), cc::EODBCExpress);
    cc::odbc::Statement pieces(connection);
    fake.deliveringCalls = 2;
    // Clearing the log makes the next call count as the first again; offset_ is still 0 because
    // the length query copied nothing, so two calls deliver 4 bytes each and the third gets
    // SQL_NO_DATA with 2 bytes missing.
    fake.getDataCalls.clear();
    EXPECT_THROW(cc::odbc::readPieces(
                     pieces, 1, SQL_C_CHAR, [](std::string_view, std::size_t) {}, 4),
                 cc::EODBCExpress);
}

TEST_F(ReadWhole, AFailedCallRaisesTheStatementsRecords)
{
    fake.value = "abc";
    // Every GetData call fails, so the first one raises.
    fake.getDataFails = SQL_ERROR;
    fake.records = {{"HY010", 0, "Function sequence error"}};
    cc::odbc::Statement statement(connection);
    try {
        cc::odbc::readWhole(statement, 1, SQL_C_CHAR, 4);
        ADD_FAILURE() << "no EODBC";
    } catch (const EODBC& e) {
        EXPECT_EQ(e.kind(), HandleKind::Statement);
        EXPECT_EQ(e.connection(), &connection);
        EXPECT_EQ(e.records(), fake.records);
        ASSERT_FALSE(fake.handlesSeen.empty());
        // Diagnostics were read from the statement's own handle.
        EXPECT_EQ(fake.handlesSeen.front(), statement.handle());
    }
}

} // namespace
