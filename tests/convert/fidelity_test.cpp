// After a run every value of every row is what it was, bit for bit, except
// the mapped bytes of converted text: the columns the run does not change
// travel through the UPDATE unharmed.

#include "tests/support/engine_fixture.h"

namespace cc::test {
namespace {

using FidelityTest = EngineTest;

// One column of every kind, in the drivers' own spellings.
std::string fidelityColumns(const TestBench& bench)
{
    const std::string bin = bench.blobType();
    return "id int primary key, txt varchar(100), num numeric(38,10), big bigint, small smallint, "
           "dbl double precision, rl real, d date, t time, ts timestamp, flag boolean, u uuid, "
           "bin "
           + bin + ", longtxt text, emptylong text, tail varchar(50), emptytxt varchar(10), "
           + (bench.pg() ? "fixed char(6)" : "fixed blob");
}

std::string longText()
{
    std::string s;
    for (int i = 0; s.size() < 70000; ++i)
        s += "dolga vrstica " + std::to_string(i) + " \t^@\r\n";
    return s;
}

TEST_F(FidelityTest, EveryStoredValueSurvivesTheRun)
{
    table("fidelity", fidelityColumns(bench));
    const std::string uuid
        = bench.pg() ? "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'" : "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'";
    const std::string bytesWithZeros = bench.pg() ? "'\\x00405b7b00ff'::bytea" : "x'00405b7b00ff'";
    const std::string emptyBytes = bench.pg() ? "''::bytea" : "x''";
    const std::string fixed1 = bench.pg() ? "'ab  '" : "x'000102030405'";
    const std::string fixed2 = bench.pg() ? "'a b'" : "x'7b7d00000000'";
    const std::string t = bench.pg() ? "true" : "1";
    const std::string f = bench.pg() ? "false" : "0";
    sql.exec("INSERT INTO fidelity VALUES (1, 'Ko~evje', 12345678901234567890123456.1234567891, "
             "9223372036854775807, 32767, 0.1, 0.1, '2024-02-29', '23:59:59.999999', "
             "'1999-12-31 23:59:59.123456', "
             + t + ", " + uuid + ", " + bytesWithZeros
             + ", NULL, '', "
               "'tail{ \t\r\n', '', "
             + fixed1 + ")");
    sql.exec("INSERT INTO fidelity VALUES (2, '[kofja Loka', -0.0000000001, -9223372036854775808, -32768, "
             "1e-300, 3.4028235e38, '0001-01-01', '00:00:00.000001', '2000-01-01 00:00:00.000001', "
             + f
             + ", "
               "NULL, "
             + emptyBytes + ", '', NULL, '  ', NULL, " + fixed2 + ")");
    sql.exec("INSERT INTO fidelity VALUES (3, '@', NULL, NULL, NULL, 2.2250738585072014e-308, NULL, NULL, NULL, "
             "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    sql.exec("INSERT INTO fidelity VALUES (4, '|', 0, 0, 0, 0.30000000000000004, 1.17549435e-38, '1970-01-01', "
             "'12:00:00', '1970-01-01 00:00:00', "
             + t
             + ", '00000000-0000-0000-0000-000000000000', NULL, NULL, NULL, "
               "NULL, NULL, NULL)");
    const std::string note = longText();
    sql.insert("UPDATE fidelity SET longtxt = ? WHERE id = 3", {note});

    // Exact forms to compare: every column as read, and on each server the
    // stored form itself (binary floats; SQLite's storage classes, and its
    // floats with all 17 digits, which its driver reads and writes with 15).
    const std::string exact = bench.pg() ? "SELECT *, float8send(dbl), float4send(rl) FROM fidelity ORDER BY id"
                                         : "SELECT *, typeof(num), typeof(big), typeof(dbl), typeof(rl), "
                                           "typeof(d), typeof(ts), typeof(flag), typeof(u), typeof(bin), "
                                           "typeof(emptylong), typeof(fixed), quote(dbl), quote(rl) "
                                           "FROM fidelity ORDER BY id";
    const auto before = sql.query(exact);
    ASSERT_EQ(before.size(), 4u);

    connect();
    run({"fidelity"});

    const auto after = sql.query(exact);
    ASSERT_EQ(after.size(), before.size());
    const std::vector<std::string> converted = {"Ko\xE8"
                                                "evje",
                                                "\x8A"
                                                "kofja Loka",
                                                "\x8E", "\xF0"};
    for (std::size_t r = 0; r < before.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        ASSERT_EQ(after[r].size(), before[r].size());
        for (std::size_t c = 0; c < before[r].size(); ++c) {
            if (c == 1)
                continue; // the converted text
            if (c == 13 || c == 15) {
                continue; // long text and the tail hold source characters: checked below
            }
            EXPECT_EQ(after[r][c], before[r][c]) << "column " << c;
        }
        EXPECT_EQ(after[r][1], converted[r]);
    }
    // Long text over 32768 bytes written whole, only its source bytes mapped.
    std::string expectedNote = note;
    for (char& ch : expectedNote)
        ch = ch == '^' ? '\xC8' : ch == '@' ? '\x8E' : ch;
    EXPECT_TRUE(after[2][13] == expectedNote);
    EXPECT_EQ(after[0][13], std::nullopt);
    EXPECT_EQ(after[1][13], std::string(""));
    // A converted value keeps its trailing blanks, tab and line end.
    EXPECT_EQ(after[0][15], std::string("tail\x9A \t\r\n"));
    EXPECT_EQ(after[1][15], std::string("  "));
}

} // namespace
} // namespace cc::test
