// The client's side of comparing a long value by its digest: SHA-256 as the
// database's encode(sha256(...), 'hex') spells it. (That the database's
// expression agrees on real values is the undo's test against PostgreSQL.)
#include "dataset/value_digest.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueDigest, Sha256AsLowercaseHex)
{
    struct Case {
        std::string bytes;
        const char* hex;
    };
    // FIPS 180-2's examples, and a byte of each kind Windows-1250 text holds.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string("Kova\xE8\0x", 7), "716272be48263173cfcd88b431c3a32a17a6d5fcf347ffed6b516ce00893cc71"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 10));
        EXPECT_EQ(cc::dataset::sha256Hex(c.bytes), c.hex);
    }
}

TEST(ValueDigest, OnlyPostgreSQLsUnpaddedNarrowTextHasAnExpression)
{
    struct Case {
        const char* dbms;
        const char* typeName;
        bool wide;
        bool expression;
    };
    const Case cases[] = {
        {"PostgreSQL", "text", false, true},
        {"PostgreSQL", "varchar", false, true},
        {"PostgreSQL", "bpchar", false, false}, // its trailing blanks
        {"PostgreSQL", "unknown", false, false},
        {"PostgreSQL", "text", true, false}, // read as UTF-16
        {"SQLite", "text", false, false},
        {"Microsoft SQL Server", "varchar", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dbms) + " " + c.typeName);
        cc::dataset::Field f;
        f.name = "n";
        f.typeName = c.typeName;
        f.wide = c.wide;
        EXPECT_EQ(cc::dataset::digestSql(f, c.dbms).has_value(), c.expression);
    }
}

} // namespace
