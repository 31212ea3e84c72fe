// Literals and guards of each dialect as text. (That psql and sqlite3 read
// them back byte for byte is tested with the clients: tests/cli/export_test.cpp.)

#include "script/byte_guard.h"
#include "script/literal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cc::script {
namespace {

// A non-NULL text field; wide switches both the SQL type and the C type to their wide forms.
dataset::Field textField(const std::string& name, const std::string& typeName = "VARCHAR", bool wide = false)
{
    dataset::Field f;
    f.name = name;
    f.typeName = typeName;
    f.type = dataset::FieldType::ftString;
    f.sqlType = wide ? SQL_WVARCHAR : SQL_VARCHAR;
    f.wide = wide;
    f.cType = wide ? SQL_C_WCHAR : SQL_C_CHAR;
    f.isNull = false;
    return f;
}

// The raw bytes of UTF-16 units in native order, the form in which wide values are passed.
std::string wideBytes(const std::u16string& units)
{
    std::string out(units.size() * 2, '\0');
    std::memcpy(out.data(), units.data(), out.size());
    return out;
}

struct LiteralCase {
    Dialect dialect;
    std::string value;
    std::string literal;
};

TEST(ScriptLiteral, TextIsWrittenSoThatItsClientReadsItBack)
{
    const std::string cr = "a\rb";
    // Plain text is quoted with doubled quotes; in PostgreSQL a control byte switches to an E''
    // literal with \x escapes, where a backslash is doubled, SQLite splices control bytes in with
    // char(), and T-SQL builds a CONCAT whose first argument is an empty VARCHAR(MAX).
    const std::vector<LiteralCase> cases{
        {Dialect::PostgreSQL, "", "''"},
        {Dialect::PostgreSQL, "Kova\xE8 'd' \\ $$ */ --", "'Kova\xE8 ''d'' \\ $$ */ --'"},
        {Dialect::PostgreSQL, "a'\\\r\n\x01", "E'a''\\\\\\x0D\\x0A\\x01'"},
        {Dialect::SQLite, "", "''"},
        {Dialect::SQLite, "it's \\ $$", "'it''s \\ $$'"},
        {Dialect::SQLite, cr, "('a' || (char(13) || 'b'))"},
        {Dialect::SQLite, std::string("x\0", 2), "('x' || char(0))"},
        {Dialect::TSql, "", "''"},
        {Dialect::TSql, "O'Brien [\xC8]", "'O''Brien [\xC8]'"},
        {Dialect::TSql, "a\r\nb", "CONCAT(CAST('' AS VARCHAR(MAX)), 'a', CHAR(13), CHAR(10), 'b')"},
        {Dialect::TSql, std::string("\0", 1), "CONCAT(CAST('' AS VARCHAR(MAX)), CHAR(0))"},
        // sqlcmd replaces $(name) everywhere, in literals too.
        {Dialect::TSql, "cost $(x)", "CONCAT(CAST('' AS VARCHAR(MAX)), 'cost $', '(x)')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textLiteral(c.dialect, c.value), c.literal) << dialectName(c.dialect) << ": " << c.value;
}

TEST(ScriptLiteral, ManyControlCharactersGoInHexAndManyPartsStayShallow)
{
    std::string lines;
    for (int i = 0; i < 100; ++i)
        lines += "x\n";
    // rfind with position 0 returning 0 means the literal starts with that prefix: SQLite and
    // T-SQL turn the whole text into hex, PostgreSQL keeps \x escapes.
    EXPECT_EQ(textLiteral(Dialect::SQLite, lines).rfind("CAST(X'780A780A", 0), 0u);
    EXPECT_EQ(textLiteral(Dialect::TSql, lines).rfind("CONVERT(VARCHAR(MAX), 0x780A780A", 0), 0u);
    EXPECT_EQ(textLiteral(Dialect::PostgreSQL, lines).rfind("E'x\\x0Ax\\x0A", 0), 0u);

    // T-SQL's CONCAT takes at most 254 arguments: parts beyond go a level down.
    std::string runs;
    for (int i = 0; i < 300; ++i)
        runs += "$(";
    // Each "$(" must be split, so the text becomes some 300 parts, more than one CONCAT takes.
    const std::string nested = textLiteral(Dialect::TSql, runs);
    std::size_t most = 0;
    int depth = 0;
    std::vector<std::size_t> counts;
    bool inQuote = false;
    // Counts each parenthesis's arguments outside quoted text, one plus the commas at its level;
    // most keeps the largest count of any closed parenthesis.
    for (char c : nested) {
        if (c == '\'')
            inQuote = !inQuote;
        if (inQuote)
            continue;
        if (c == '(') {
            counts.push_back(1);
            ++depth;
        } else if (c == ')') {
            most = std::max(most, counts.back());
            counts.pop_back();
            --depth;
        } else if (c == ',' && !counts.empty()) {
            ++counts.back();
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_LE(most, 254u);
    EXPECT_EQ(nested.find("$("), std::string::npos);
}

TEST(ScriptLiteral, WideTextIsNationalInTsqlAndWindows1250Elsewhere)
{
    const dataset::Field f = textField("n", "NVARCHAR", true);
    // Text that fits the narrow code page goes as one N'' literal in those bytes; a unit that does
    // not fit becomes NCHAR with its code, 0x416 being 1046; SQLite throws for such a unit.
    EXPECT_EQ(valueLiteral(Dialect::TSql, f, wideBytes(u"\u010C\u017E")), "N'\xC8\x9E'");
    EXPECT_EQ(valueLiteral(Dialect::TSql, f, wideBytes(u"a\u0416")),
              "CONCAT(CAST(N'' AS NVARCHAR(MAX)), N'a', NCHAR(1046))");
    EXPECT_EQ(valueLiteral(Dialect::PostgreSQL, f, wideBytes(u"\u010C")), "'\xC8'");
    EXPECT_THROW(valueLiteral(Dialect::SQLite, f, wideBytes(u"\u0416")), std::runtime_error);
}

TEST(ScriptLiteral, NamesAreDelimitedPerDialect)
{
    // A delimiter inside a name is doubled: the double quote in the first two dialects, ] in
    // T-SQL.
    EXPECT_EQ(identifier(Dialect::PostgreSQL, "a \"b\""), "\"a \"\"b\"\"\"");
    EXPECT_EQ(identifier(Dialect::SQLite, "t"), "\"t\"");
    EXPECT_EQ(identifier(Dialect::TSql, "a]b ["), "[a]]b []");
}

TEST(ScriptGuard, TextIsComparedByItsBytesWhateverTheCollation)
{
    const dataset::Field note = textField("note");
    EXPECT_EQ(byteGuard(Dialect::PostgreSQL, note, "a "), "\"note\" COLLATE \"C\" = 'a '");
    EXPECT_EQ(byteGuard(Dialect::SQLite, note, "a "), "\"note\" = 'a ' COLLATE BINARY");
    // T-SQL's = ignores trailing blanks, so the guard also checks the byte length: 2 for "a ", 4
    // for two wide units.
    EXPECT_EQ(byteGuard(Dialect::TSql, note, "a "),
              "[note] COLLATE Slovenian_100_BIN2 = 'a ' AND DATALENGTH([note]) = 2");
    // Types without "=" compare as their text.
    const dataset::Field json = textField("doc", "json");
    // json is cast to VARCHAR here, ntext to NVARCHAR(MAX) below, before the comparison.
    EXPECT_EQ(byteGuard(Dialect::PostgreSQL, json, "{}"), "CAST(\"doc\" AS VARCHAR) COLLATE \"C\" = '{}'");
    const dataset::Field ntext = textField("memo", "ntext", true);
    EXPECT_EQ(byteGuard(Dialect::TSql, ntext, wideBytes(u"ab")),
              "CAST([memo] AS NVARCHAR(MAX)) COLLATE Slovenian_100_BIN2 = N'ab' AND DATALENGTH([memo]) = 4");
}

TEST(ScriptGuard, KeysOfEveryKind)
{
    dataset::Field id;
    id.name = "id";
    id.type = dataset::FieldType::ftInteger;
    id.cType = SQL_C_CHAR;
    // Integer keys go in as written.
    EXPECT_EQ(keyCondition(Dialect::TSql, id, false, "-42"), "[id] = -42");
    // A NULL key ignores the value and tests IS NULL.
    EXPECT_EQ(keyCondition(Dialect::SQLite, id, true, ""), "\"id\" IS NULL");
    dataset::Field price = id;
    price.type = dataset::FieldType::ftBCD;
    EXPECT_EQ(keyCondition(Dialect::PostgreSQL, price, false, "12.50"), "\"id\" = 12.50");
    dataset::Field ratio = id;
    ratio.type = dataset::FieldType::ftFloat;
    ratio.cType = SQL_C_DOUBLE;
    const double d = 0.1;
    std::string bytes(sizeof d, '\0');
    std::memcpy(bytes.data(), &d, sizeof d);
    // A double key arrives as its 8 bytes and is written with 17 significant digits, so 0.1 reads
    // back as the same double.
    EXPECT_EQ(keyCondition(Dialect::SQLite, ratio, false, bytes), "\"id\" = 0.10000000000000001");
    dataset::Field raw = id;
    raw.type = dataset::FieldType::ftBytes;
    raw.cType = SQL_C_BINARY;
    // Binary keys go as hex in each dialect's own form.
    EXPECT_EQ(keyCondition(Dialect::PostgreSQL, raw, false, "\x01\xAB"), "\"id\" = '\\x01AB'::bytea");
    EXPECT_EQ(keyCondition(Dialect::SQLite, raw, false, "\x01\xAB"), "\"id\" = X'01AB'");
    EXPECT_EQ(keyCondition(Dialect::TSql, raw, false, "\x01\xAB"), "[id] = 0x01AB");
    // A text key with a trailing blank is found by its bytes.
    EXPECT_EQ(keyCondition(Dialect::SQLite, textField("code"), false, "A-[3 "), "\"code\" = 'A-[3 ' COLLATE BINARY");
    // A number the driver gives in another form is compared as text.
    EXPECT_EQ(keyCondition(Dialect::PostgreSQL, id, false, "1e5"), "\"id\" = '1e5'");
}

} // namespace
} // namespace cc::script
